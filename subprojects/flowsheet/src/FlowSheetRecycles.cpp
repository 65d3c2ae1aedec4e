// The recycles of a flowsheet converged one by one before its first
// simultaneous solution.
//
// A sequential pass steps every cut once, so along a chain of recycles a
// change of the feed reaches one recycle further with each pass and the
// passes leave the far end of a long chain near where it started. The
// Newton solution then crosses the chain in many short steps, each with
// all the chain's units. Passing round each recycle on its own, in schedule
// order, carries the feed through the whole chain in one pass whose work
// grows with the units only.
//
// A recycle that sends back most of what reaches it (95 % of a vacuum
// pump's gas) takes off a few per cent of its error per round and would
// need hundreds of rounds; Newton's method started that far away crawls.
// Its rounds go on while they take off less, and the accelerator jumps
// along the slow mode once the ratio of its steps is steady. A nested
// flowsheet on the recycle makes its own passes with every round: its cost
// is counted as the unit runs of those passes.

#include "velta/flowsheet/FlowSheet.h"
#include "velta/flowsheet/SubstitutionAccelerator.h"
#include "velta/flowsheet/TaskGraph.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <vector>

using Velta::Utility::CutsSolution;

namespace {

// A recycle is passed round again while each step takes its cut's error
// below this share of the step before.
constexpr double reductionToContinue = 0.9;

// A recycle whose error falls by less than that goes on for this many
// rounds without a jump of the accelerator, which needs three steps with a
// steady ratio and four after a jump before it jumps again.
constexpr int slowRoundsWithoutJump = 6;
// ... as long as its error stays below this multiple of the smallest it
// had: a recycle through a nested flowsheet that is filling up (the vacuum
// pump's, 95 % of it sent back) rose from 0.044 to 0.22 for three rounds
// on its way to converging alone.
constexpr double largestRise = 10.0;

// The accelerator's largest jump on a recycle, in last steps (r = 0.91):
// the vacuum pump's recycle of 95 % (r = 0.964) jumped 27 steps at once
// and its error rose from 0.037 to 0.9, where a jump of 10 converges it.
constexpr double largestJumpOnARecycle = 10.0;

// The unit runs allowed to all recycles together, as so many full passes:
// nested recycles pass round the inner ones with every round of the outer.
constexpr std::size_t passesAllowed = 50;

// The unit runs of the task's last run: one for a unit; for a nested
// flowsheet, its passes (NITER + 1) over its own tasks' runs.
std::size_t unitRuns(VertexBase *task) {
  auto *sheet = dynamic_cast<FlowSheet *>(task);
  if (sheet == nullptr || !sheet->taskGraph().scheduled() ||
      sheet->taskGraph().taskLists().empty())
    return 1;
  std::size_t pass = 0;
  for (const auto vertex : sheet->taskGraph().taskLists().front())
    pass += unitRuns(sheet->taskGraph().graph()[vertex]);
  const int passes = std::max(static_cast<int>(sheet->NITER.value()), 0) + 1;
  return std::max<std::size_t>(pass, 1) * static_cast<std::size_t>(passes);
}

} // namespace

// One cut with its place in the schedule: the unit its "bis" stream feeds
// (from) and the unit computing the torn stream (to); from after to is a
// cut whose downstream unit runs later in the same pass. Only a recycle
// that is passed round alone has rounds.
struct FlowSheet::Recycle {
  const CutPair *cut;
  Position first;
  std::size_t from;
  std::size_t to;
  bool alone;
  bool inside(const Recycle &outer) const { return from >= outer.from && from <= outer.to; }
};

bool FlowSheet::recycleContinues(double error, double previous, double tolerance) {
  return error >= tolerance && error < reductionToContinue * previous;
}

double FlowSheet::stepRecycle(const Recycle &recycle, int level,
                              SubstitutionAccelerator *accelerator, int step, double *jump) {
  Position p = recycle.first;
  makeCutAssignments(p, *recycle.cut);
  double error = 0.0;
  bool limited = false;
  for (Position a = recycle.first; a != p; ++a) {
    limited = limited || (*a)->limitFactor(maxRelativeStepChange_, (*a)->magnitude()) < 1.0;
    (*a)->directstep(damping_, maxRelativeStepChange_);
    error += (*a)->delta();
  }
  if (accelerator != nullptr)
    *jump = accelerator->afterStep(recycle.first, p, step, limited);
  // The "bis" stream's consumer reads its new state before the next pass
  // of the source would flash it.
  recycle.cut->in->go(SolutionMode::sequential, level + 1);
  return error;
}

int FlowSheet::convergeRecycles(int level) {
  static const char *const name = "FlowSheet::convergeRecycles";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const bool stepped =
      cutsSolution_ == CutsSolution::direct || cutsSolution_ == CutsSolution::wegstein;
  // A NaN error is not above the tolerance either.
  if (!isRoot() || cuts_.empty() || !taskGraph().scheduled() || taskGraph().taskLists().empty() ||
      !stepped ||
      !(seqErr.value() >= seqTol.value()))
    return 0;
  TaskGraph &tasks = taskGraph();
  const std::vector<Graph::VertexDescriptor> &order = tasks.taskLists().front();
  std::map<std::string, std::size_t> place;
  for (std::size_t t = 0; t < order.size(); ++t)
    place[tasks.graph()[order[t]]->tag()] = t;

  // A flowsheet whose passes extrapolate (a column, whose sections are
  // nested flowsheets run only by its passes) passes round alone only the
  // recycles outside nested flowsheets, only while their error falls fast
  // and without jumps.
  const bool extended = accelerator_ == nullptr;

  // Each cut's run of Assignments, found by refreshing them once (the state
  // has not changed since the last pass assembled them), and the cuts
  // computed by each task.
  std::vector<Recycle> recycles;
  std::vector<std::vector<std::size_t>> computedBy(order.size());
  Position p = firstAssignment();
  for (const auto &[tag, cut] : cuts_) {
    const Position first = p;
    makeCutAssignments(p, *cut);
    const auto from = place.find(cut->in->toTAG.value());
    const auto to = place.find(cut->out->fromTAG.value());
    if (from == place.end() || to == place.end())
      continue;
    bool alone = from->second <= to->second;
    for (std::size_t q = from->second; alone && !extended && q <= to->second; ++q)
      alone = dynamic_cast<FlowSheet *>(tasks.graph()[order[q]]) == nullptr;
    computedBy[to->second].push_back(recycles.size());
    recycles.push_back(Recycle{cut.get(), first, from->second, to->second, alone});
  }
  if (std::none_of(recycles.begin(), recycles.end(), [](const Recycle &r) { return r.alone; }))
    return 0;

  // The tasks' costs as the passes left them, refreshed after every run.
  std::vector<std::size_t> cost(order.size());
  for (std::size_t t = 0; t < order.size(); ++t)
    cost[t] = unitRuns(tasks.graph()[order[t]]);
  std::size_t pass = 0;
  for (const std::size_t c : cost)
    pass += c;
  const std::size_t allowed = passesAllowed * pass;
  const auto run = [&](std::size_t t) {
    tasks.runTask(order[t], SolutionMode::sequential, level);
    cost[t] = unitRuns(tasks.graph()[order[t]]);
    return cost[t];
  };
  std::size_t runs = 0;
  int converged = 0;
  pre(SolutionMode::sequential, level);
  for (std::size_t t = 0; t < order.size(); ++t) {
    runs += run(t);
    for (const std::size_t r : computedBy[t]) {
      const Recycle &recycle = recycles[r];
      SubstitutionAccelerator accelerator(largestJumpOnARecycle);
      double previous = std::numeric_limits<double>::infinity();
      double smallest = previous;
      int steps = 0, jumps = 0, slowRounds = 0;
      for (;;) {
        double jump = 0.0;
        const double error =
            stepRecycle(recycle, level, extended ? &accelerator : nullptr, steps, &jump);
        ++steps;
        if (jump != 0.0) {
          ++jumps;
          slowRounds = 0;
        }
        std::size_t round = 0;
        for (std::size_t q = recycle.from; recycle.alone && q <= recycle.to; ++q)
          round += cost[q];
        const bool fast = recycleContinues(error, previous, seqTol.value());
        const bool slow = extended && !fast && error >= seqTol.value() &&
                          error < largestRise * smallest && slowRounds < slowRoundsWithoutJump;
        if (!recycle.alone || !(fast || slow) || runs + round > allowed) {
          converged += error < seqTol.value();
          VELTA_LOG(verbosity(), 2, name,
                    "Recycle " << recycle.cut->out->tag() << ": " << steps << " steps, "
                               << jumps << " jumps, error = " << error);
          break;
        }
        slowRounds = fast ? 0 : slowRounds + 1;
        previous = error;
        smallest = std::min(smallest, error);
        // One round: the recycle's units, stepping the cuts whose
        // downstream units are among them (inner recycles step once).
        for (std::size_t q = recycle.from; q <= recycle.to; ++q) {
          runs += run(q);
          for (const std::size_t inner : computedBy[q])
            if (inner != r && recycles[inner].inside(recycle))
              stepRecycle(recycles[inner], level);
        }
      }
    }
  }
  post(SolutionMode::sequential, level);
  VELTA_LOG(verbosity(), 0, name,
            "Recycles converged on their own: " << converged << " of " << recycles.size()
                                                << " in " << runs << " unit runs");
  return static_cast<int>(runs);
  VELTA_TRACE_END(name)
}
