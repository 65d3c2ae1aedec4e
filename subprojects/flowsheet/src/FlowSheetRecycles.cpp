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

namespace {
constexpr const char *convergeName = "FlowSheet::convergeRecycles";
} // namespace

// The pass of convergeRecycles: the schedule's tasks with their costs, the
// recycles with the tasks computing them, and the unit runs so far.
class FlowSheet::RecyclePass {
public:
  RecyclePass(FlowSheet &sheet, int level);

  // Whether any recycle is passed round alone.
  bool anyAlone() const {
    return std::any_of(recycles_.begin(), recycles_.end(),
                       [](const Recycle &r) { return r.alone; });
  }
  // The tasks' costs and the unit runs allowed, before run, where a
  // recycle is passed round alone.
  void priceTasks();
  // The tasks in schedule order, each followed by the rounds of the
  // recycles it computes.
  void run();
  std::size_t runs() const { return runs_; }
  int converged() const { return converged_; }
  std::size_t recycles() const { return recycles_.size(); }

private:
  // Each cut's run of Assignments, found by refreshing them once (the state
  // has not changed since the last pass assembled them), and the cuts
  // computed by each task.
  void findRecycles();
  // Runs task t; returns its unit runs.
  std::size_t runTask(std::size_t t);
  // Steps recycle r and passes round it while its error falls, within the
  // unit runs allowed.
  void converge(std::size_t r);
  // One round: the recycle's units, stepping the cuts whose downstream
  // units are among them (inner recycles step once).
  void passRound(std::size_t r);
  // The unit runs of one round of the recycle; none for one not alone.
  std::size_t roundCost(const Recycle &recycle) const;

  FlowSheet &sheet_;
  const int level_;
  TaskGraph &tasks_;
  const std::vector<Graph::VertexDescriptor> &order_;
  // A flowsheet whose passes extrapolate (a column, whose sections are
  // nested flowsheets run only by its passes) passes round alone only the
  // recycles outside nested flowsheets, only while their error falls fast
  // and without jumps.
  const bool extended_;
  std::vector<Recycle> recycles_;
  std::vector<std::vector<std::size_t>> computedBy_;
  // The tasks' costs as the passes left them, refreshed after every run.
  std::vector<std::size_t> cost_;
  std::size_t allowed_ = 0;
  std::size_t runs_ = 0;
  int converged_ = 0;
};

FlowSheet::RecyclePass::RecyclePass(FlowSheet &sheet, int level)
    : sheet_(sheet), level_(level), tasks_(sheet.taskGraph()), order_(tasks_.taskLists().front()),
      extended_(sheet.accelerator_ == nullptr), computedBy_(order_.size()) {
  findRecycles();
}

void FlowSheet::RecyclePass::findRecycles() {
  std::map<std::string, std::size_t> place;
  for (std::size_t t = 0; t < order_.size(); ++t)
    place[tasks_.graph()[order_[t]]->tag()] = t;
  Position p = sheet_.firstAssignment();
  for (const auto &[tag, cut] : sheet_.cuts_) {
    const Position first = p;
    sheet_.makeCutAssignments(p, *cut);
    const auto from = place.find(cut->in->toTAG.value());
    const auto to = place.find(cut->out->fromTAG.value());
    if (from == place.end() || to == place.end())
      continue;
    bool alone = from->second <= to->second;
    for (std::size_t q = from->second; alone && !extended_ && q <= to->second; ++q)
      alone = dynamic_cast<FlowSheet *>(tasks_.graph()[order_[q]]) == nullptr;
    computedBy_[to->second].push_back(recycles_.size());
    recycles_.push_back(Recycle{cut.get(), first, from->second, to->second, alone});
  }
}

void FlowSheet::RecyclePass::priceTasks() {
  cost_.resize(order_.size());
  for (std::size_t t = 0; t < order_.size(); ++t)
    cost_[t] = unitRuns(tasks_.graph()[order_[t]]);
  std::size_t pass = 0;
  for (const std::size_t c : cost_)
    pass += c;
  allowed_ = passesAllowed * pass;
}

std::size_t FlowSheet::RecyclePass::runTask(std::size_t t) {
  tasks_.runTask(order_[t], SolutionMode::sequential, level_);
  cost_[t] = unitRuns(tasks_.graph()[order_[t]]);
  return cost_[t];
}

void FlowSheet::RecyclePass::run() {
  for (std::size_t t = 0; t < order_.size(); ++t) {
    runs_ += runTask(t);
    for (const std::size_t r : computedBy_[t])
      converge(r);
  }
}

std::size_t FlowSheet::RecyclePass::roundCost(const Recycle &recycle) const {
  std::size_t round = 0;
  for (std::size_t q = recycle.from; recycle.alone && q <= recycle.to; ++q)
    round += cost_[q];
  return round;
}

void FlowSheet::RecyclePass::converge(std::size_t r) {
  const Recycle &recycle = recycles_[r];
  SubstitutionAccelerator accelerator(largestJumpOnARecycle);
  double previous = std::numeric_limits<double>::infinity();
  double smallest = previous;
  int steps = 0, jumps = 0, slowRounds = 0;
  for (;;) {
    double jump = 0.0;
    const double error =
        sheet_.stepRecycle(recycle, level_, extended_ ? &accelerator : nullptr, steps, &jump);
    ++steps;
    if (jump != 0.0) {
      ++jumps;
      slowRounds = 0;
    }
    const std::size_t round = roundCost(recycle);
    const double tolerance = sheet_.seqTol.value();
    const bool fast = recycleContinues(error, previous, tolerance);
    const bool slow = extended_ && !fast && error >= tolerance && error < largestRise * smallest &&
                      slowRounds < slowRoundsWithoutJump;
    if (!recycle.alone || !(fast || slow) || runs_ + round > allowed_) {
      converged_ += error < tolerance;
      VELTA_LOG(sheet_.verbosity(), 2, convergeName,
                "Recycle " << recycle.cut->out->tag() << ": " << steps << " steps, " << jumps
                           << " jumps, error = " << error);
      return;
    }
    slowRounds = fast ? 0 : slowRounds + 1;
    previous = error;
    smallest = std::min(smallest, error);
    passRound(r);
  }
}

void FlowSheet::RecyclePass::passRound(std::size_t r) {
  const Recycle &recycle = recycles_[r];
  for (std::size_t q = recycle.from; q <= recycle.to; ++q) {
    runs_ += runTask(q);
    for (const std::size_t inner : computedBy_[q])
      if (inner != r && recycles_[inner].inside(recycle))
        sheet_.stepRecycle(recycles_[inner], level_);
  }
}

int FlowSheet::convergeRecycles(int level) {
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, convergeName, "Entered for " << fullTag());
  const bool stepped =
      cutsSolution_ == CutsSolution::direct || cutsSolution_ == CutsSolution::wegstein;
  // A NaN error is not above the tolerance either.
  if (!isRoot() || cuts_.empty() || !taskGraph().scheduled() || taskGraph().taskLists().empty() ||
      !stepped ||
      !(seqErr.value() >= seqTol.value()))
    return 0;
  RecyclePass pass(*this, level);
  if (!pass.anyAlone())
    return 0;
  pass.priceTasks();
  pre(SolutionMode::sequential, level);
  pass.run();
  post(SolutionMode::sequential, level);
  VELTA_LOG(verbosity(), 0, convergeName,
            "Recycles converged on their own: " << pass.converged() << " of " << pass.recycles()
                                                << " in " << pass.runs() << " unit runs");
  return static_cast<int>(pass.runs());
  VELTA_TRACE_END(convergeName)
}
