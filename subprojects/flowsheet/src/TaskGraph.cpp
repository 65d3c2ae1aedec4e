// Scheduling of a flowsheet's task graph (levels, list scheduling on
// virtual processors, the attempt loop) and the passes over the scheduled
// tasks.

#include "velta/flowsheet/TaskGraph.h"

#include "velta/core/EdgeBase.h"
#include "velta/core/IterationHistory.h"
#include "velta/core/ObjectiveNleAd.h"
#include "velta/core/VertexBase.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Error.h"
#include "velta/utility/Timer.h"

#include <boost/graph/depth_first_search.hpp>

#include <algorithm>
#include <limits>

namespace {

// Abscissas of the process-wide iteration histories: one sample per unit
// run, counted from 0 over the whole process.
int sequentialSamples = 0;
int simultaneousSamples = 0;

// Raises the level of each predecessor of a finished vertex above its own.
struct LevelSetter : boost::default_dfs_visitor {
  // A vertex finishes after everything reachable from it, so in an acyclic graph its level is
  // final when it is passed upstream. In the chain a to b to c, c keeps 0, b gets 1 and a gets 2.
  // A vertex with several successors ends one above the highest of them.
  template <class V, class G> void finish_vertex(V u, const G &g) const {
    for (auto [e, end] = boost::in_edges(u, g); e != end; ++e) {
      VertexBase *w = g[boost::source(*e, g)];
      w->setLevel(std::max(w->level(), g[u]->level() + 1));
    }
  }
};

} // namespace

// Leaves the graph as it is. Both addCuts and parallelize hand their chosen tag to this method,
// and with this body a cyclic graph ends in the ErrorConnectivity of doSchedule.
void TaskGraph::cutStream(std::string) {}

// Makes the graph acyclic if needed, then repeats list scheduling, each time letting parallelize
// pick one more stream to cut, until the make span is close to the ideal or no cut is suggested.
void TaskGraph::doSchedule(int level, int nProcessors, Node *) {
  static const char *const name = "TaskGraph::doSchedule";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  const bool dag = isDag();
  VELTA_LOG(verbosity(), 2, name, "TaskGraph is DAG ? " << (dag ? "True" : "False"));
  // Levels and list scheduling both rely on predecessors coming first, which a cycle makes
  // impossible, so tearing has to precede them. makeDag_ only collects streams on copies of the
  // graph; addCuts passes them on to cutStream.
  if (!dag) {
    findStrongComponents();
    std::vector<EdgeBase *> chosen;
    makeDag_(graph_, chosen);
    addCuts(chosen);
    if (!isDag()) {
      // The hook left cycles: name what tearing chose, and the streams from
      // a unit to itself, which no choice of tearing removes.
      std::string list;
      const auto add = [&list](const std::string &tag) {
        list += (list.empty() ? "" : ", ") + tag;
      };
      for (const EdgeBase *edge : chosen)
        add(edge->tag());
      for (auto [e, end] = boost::edges(graph_); e != end; ++e)
        if (boost::source(*e, graph_) == boost::target(*e, graph_))
          add(graph_[*e]->tag());
      throw ErrorConnectivity(name, "flowsheet", ("is cyclic: cut the stream(s) " + list).c_str());
    }
  }
  VELTA_LOG(verbosity(), 2, name, "NTHREADS = " << nProcessors);
  VELTA_LOG(verbosity(), 2, name, "NODES = " << nVertices());
  VELTA_LOG(verbosity(), 2, name, "ARCS = " << nEdges());
  VELTA_LOG(verbosity(), 2, name,
            "ARCS/NODES = " << static_cast<double>(nEdges()) / static_cast<double>(nVertices()));
  // A request for zero or fewer processors is treated as one, which also keeps the division for
  // the ideal make span valid.
  const auto processors = static_cast<std::size_t>(std::max(nProcessors, 1));
  current_.assign(processors, -1);
  taskLists_.assign(processors, {});
  readyTime_.assign(processors, 0.0);
  // Fills order_ for the first cpMisf, which empties it.
  setLevels();
  const double cost = totalCost();
  const double ideal = cost / static_cast<double>(processors);
  // Numbers the output files as well as the attempts: the first writes start4.dot and the last
  // possible one start49.dot, which allows 46 attempts.
  int attempt = 4;
  bool suggested = false;
  double span = 0.0;
  do {
    // cpMisf appends to these lists, so a task left from the previous attempt would be run twice
    // in a pass.
    for (auto &tasks : taskLists_)
      tasks.clear();
    std::fill(current_.begin(), current_.end(), -1);
    std::fill(readyTime_.begin(), readyTime_.end(), 0.0);
    cpMisf();
    // The files show processors and start times, so they are written after cpMisf has set them and
    // before parallelize may cut a stream.
    printDot("start" + std::to_string(attempt) + ".dot");
    printSvg("tasks" + std::to_string(attempt) + ".svg");
    ++attempt;
    // cpMisf has used up order_; parallelize walks the rebuilt one, and the next attempt schedules
    // from it.
    setLevels();
    suggested = parallelize(level);
    span = makeSpan();
    // With a total cost of 120 and a span of 40 on 4 processors this gives 300 %, against an ideal
    // of 400 %, so the last ratio logged is 75 %.
    const double speedup = cost * 100.0 / span;
    VELTA_LOG(verbosity(), 2, name, "Total cost = " << cost);
    VELTA_LOG(verbosity(), 2, name, "Ideal make span = " << ideal);
    VELTA_LOG(verbosity(), 2, name, "Make span = " << span);
    VELTA_LOG(verbosity(), 2, name, "Speedup = " << speedup << " %");
    VELTA_LOG(verbosity(), 2, name, "Ideal speedup = " << processors * 100 << " %");
    VELTA_LOG(verbosity(), 2, name,
              "Speedup/isIdeal speedup = " << speedup / static_cast<double>(processors) << " %");
  } while (suggested && span > 1.1 * ideal && attempt < 50);
  scheduled_ = true;
}

double TaskGraph::totalCost() const {
  double cost = 0.0;
  for (auto [v, end] = boost::vertices(graph_); v != end; ++v)
    cost += graph_[*v]->cost();
  return cost;
}

// The span is read from the finish of the vertex "sink", so it holds only after cpMisf has placed
// that vertex, and only if no other task finishes later.
double TaskGraph::makeSpan() const {
  const auto sink = vertexMap_.find("sink");
  VELTA_ASSERT_AS(sink != vertexMap_.end(), "sink", __FILE__, __LINE__);
  return graph_[sink->second]->finish();
}

// Computes each vertex's level, the length in edges of its longest path downstream, and refills
// order_ so that cpMisf can take the most urgent task from the back. The graph must be acyclic.
void TaskGraph::setLevels() {
  static const char *const name = "TaskGraph::setLevels";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  order_.clear();
  for (auto [v, end] = boost::vertices(graph_); v != end; ++v) {
    order_.push_back(*v);
    // LevelSetter only raises levels, so values from an earlier call have to be cleared first.
    graph_[*v]->setLevel(0);
  }
  if (nVertices() > 0) {
    std::vector<boost::default_color_type> colors(nVertices());
    boost::depth_first_search(
        graph_, LevelSetter(),
        boost::make_iterator_property_map(colors.begin(), boost::get(boost::vertex_index, graph_)));
  }
  Graph::printDot("cpMisf.dot", 0);
  // Taken from the end: by decreasing level, ties by increasing index.
  std::sort(order_.begin(), order_.end(), [this](VertexDescriptor a, VertexDescriptor b) {
    // With levels 2, 1 and 1 for vertices 0, 1 and 2, order_ becomes 2, 1, 0 and the tasks are
    // taken as 0, 1, 2.
    const int la = graph_[a]->level(), lb = graph_[b]->level();
    return la != lb ? la < lb : a > b;
  });
  VELTA_LOG(verbosity(), 2, name, "Done");
}

// current_ holds the vertex index of the task running on each processor, or -1 if idle, so a
// predecessor is busy exactly when its index is found there.
bool TaskGraph::predecessorIsBusy(VertexDescriptor v) const {
  for (auto [e, end] = boost::in_edges(v, graph_); e != end; ++e) {
    const auto w = static_cast<int>(boost::source(*e, graph_));
    if (std::find(current_.begin(), current_.end(), w) != current_.end())
      return true;
  }
  return false;
}

// Moves the clock to the next finish and frees every processor whose task ends then. At least one
// task must be running; otherwise the smallest remaining time stays infinite and so would the
// clock.
void TaskGraph::advanceClock(double &clock) {
  double smallest = std::numeric_limits<double>::infinity();
  for (const int task : current_)
    if (task >= 0) {
      const VertexBase *unit = graph_[static_cast<VertexDescriptor>(task)];
      smallest = std::min(smallest, unit->cost() - (clock - unit->start()));
    }
  for (int &task : current_)
    if (task >= 0) {
      const VertexBase *unit = graph_[static_cast<VertexDescriptor>(task)];
      // Exact equality works because the same expression is evaluated with the clock still
      // unchanged. At clock 2, a task of cost 5 started at 0 and one of cost 3 started at 2 both
      // have 3 left, so both are freed and the clock moves to 5.
      if (unit->cost() - (clock - unit->start()) == smallest)
        task = -1;
    }
  clock += smallest;
}

// Simulates the processors over time, giving each task from the back of order_ a processor and a
// start, and returns the time at which the last one falls idle. It consumes order_ and expects
// empty task lists, idle processors and zero ready times.
double TaskGraph::cpMisf() {
  static const char *const name = "TaskGraph::cpMisf";
  VELTA_LOG(verbosity(), 1, name, "Entered with m = " << current_.size());
  const auto idle = [this] {
    return std::find(current_.begin(), current_.end(), -1) != current_.end();
  };
  const auto busy = [this] {
    return std::any_of(current_.begin(), current_.end(), [](int task) { return task >= 0; });
  };
  double clock = 0.0;
  for (;;) {
    while (idle() && !order_.empty()) {
      const VertexDescriptor v = order_.back();
      // Only the task at the back is considered: while it waits for a predecessor, no task of
      // lower priority overtakes it.
      if (predecessorIsBusy(v))
        break;
      // Predecessors have higher levels and were therefore taken from order_ earlier, so their
      // finish times belong to this schedule.
      double ready = 0.0;
      for (auto [e, end] = boost::in_edges(v, graph_); e != end; ++e)
        ready = std::max(ready, graph_[boost::source(*e, graph_)]->finish());
      int processor = -1;
      double start = 0.0;
      for (std::size_t p = 0; p < current_.size(); ++p) {
        // The idle processor giving the earliest start wins, and the lowest index on a tie. With
        // ready = 5 and ready times 7, 3 and 4, the candidates are 7, 5 and 5, so processor 1 is
        // chosen.
        const double candidate = std::max(ready, readyTime_[p]);
        if (current_[p] == -1 && (processor < 0 || candidate < start)) {
          processor = static_cast<int>(p);
          start = candidate;
        }
      }
      VELTA_ASSERT(processor >= 0);
      const auto p = static_cast<std::size_t>(processor);
      VertexBase *task = graph_[v];
      task->setProcessor(processor);
      taskLists_[p].push_back(v);
      readyTime_[p] = task->setStart(start);
      // A start can lie before the clock when the task was held up behind another one. At clock
      // 10, a task starting at 4 with cost 3 is already over at 7, so its processor stays idle;
      // this also covers tasks of cost 0.
      if (task->finish() > clock)
        current_[p] = static_cast<int>(v);
      VELTA_LOG(verbosity(), 2, name,
                "Scheduled task " << v << " to process " << processor << " at time = " << start);
      order_.pop_back();
    }
    if (order_.empty())
      break;
    // Either condition implies a running task, as advanceClock requires. order_ is not empty here,
    // so back() is valid.
    while (!idle() || predecessorIsBusy(order_.back()))
      advanceClock(clock);
  }
  while (busy())
    advanceClock(clock);
  return clock;
}

// Looks for a stream whose cut could let a late task start earlier, passes it to cutStream and
// returns true. False tells doSchedule to stop trying.
bool TaskGraph::parallelize(int level) {
  static const char *const name = "TaskGraph::parallelize";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  if (level > 0 || current_.size() < 2) {
    VELTA_LOG(verbosity(), 2, name, "Done (single core)");
    return false;
  }
  // The ideal make span plus 1 %: a total cost of 100 on 2 processors gives 50.5, and a task
  // starting at or after that is too late for a good schedule.
  const double bound = totalCost() / static_cast<double>(current_.size()) * 1.01;
  // From the task of highest level towards the front, to the first task
  // that starts at or after the bound.
  std::size_t at = order_.size();
  while (at > 0 && graph_[order_[at - 1]]->start() < bound) {
    --at;
    if (at > 0) {
      const VertexBase *task = graph_[order_[at - 1]];
      VELTA_LOG(verbosity(), 2, name,
                "Examined task " << task->id() << " with level = " << task->level()
                                 << " and starting time " << task->start());
    }
  }
  // No task designated: every task starts before the bound, or the walk
  // never moved (only possible with tasks of cost 0).
  if (at == 0 || at == order_.size()) {
    VELTA_LOG(verbosity(), 2, name, "Done");
    return false;
  }
  const VertexDescriptor e = order_[at - 1];
  const VertexBase *task = graph_[e];
  auto [in, end] = boost::in_edges(e, graph_);
  if (in == end) {
    VELTA_LOG(verbosity(), 2, name, "Done");
    return false;
  }
  // The wanted stream comes from the predecessor that finishes just as the task starts, as that
  // one holds it back. If none matches, because the task waited for a processor instead, the last
  // in-edge is used.
  EdgeDescriptor arc = *in;
  for (; in != end; ++in) {
    arc = *in;
    if (graph_[boost::source(arc, graph_)]->finish() == task->start())
      break;
  }
  const VertexBase *predecessor = graph_[boost::source(arc, graph_)];
  VELTA_LOG(verbosity(), 2, name,
            "The suggested arc to tear to enhance parallelization is from "
                << predecessor->tag() << " to " << task->tag());
  // Streams leaving the source or entering the sink are not offered for cutting.
  if (predecessor->tag() == "source" || task->tag() == "sink") {
    VELTA_LOG(verbosity(), 2, name, "Done");
    return false;
  }
  cutStream(graph_[arc]->tag());
  VELTA_LOG(verbosity(), 2, name, "Done");
  return true;
}

// ------------------------------------------------------------------ passes

void TaskGraph::singlePass(SolutionMode mode, int level) {
  static const char *const name = "TaskGraph::singlePass";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  // A nested flowsheet runs task list 0 only and without locks, so this covers its whole graph
  // only if it was scheduled on one processor.
  if (level > 0) {
    if (!taskLists_.empty())
      coreSinglePass(0, mode, level);
  } else {
    VELTA_LOG(verbosity(), 2, name, "=== set up locks");
    // Done for all lists before any task runs, since an in-edge of a task may start at a unit on
    // another processor's list.
    for (int p = 0; p < nProcessors(); ++p)
      setLocks_(p);
    VELTA_LOG(verbosity(), 2, name, "=== synch all threads");
    VELTA_LOG(verbosity(), 2, name, "=== start actual computation");
    for (int p = 0; p < nProcessors(); ++p)
      coreSinglePass(p, mode, 0);
  }
  VELTA_LOG(verbosity(), 1, name, "Done");
}

void TaskGraph::setLocks_(int processor) {
  static const char *const name = "TaskGraph::setLocks_";
  VELTA_LOG(verbosity(), 1, name, "Entered for TaskList " << processor);
  // The lock counter wraps around, so a long study never runs out of lock
  // numbers: a lock only matters during the pass that created it.
  for (const VertexDescriptor v : taskLists_[static_cast<std::size_t>(processor)]) {
    VELTA_LOG(verbosity(), 2, name,
              "Processing task " << graph_[v]->id() << " to run on core " << processor);
    for (auto [e, end] = boost::out_edges(v, graph_); e != end; ++e) {
      VELTA_LOG(verbosity(), 2, name, "  edge (" << v << "," << boost::target(*e, graph_) << ")");
      // Each edge is locked from the start of the pass and released in coreSinglePass once its
      // source unit has run.
      graph_[*e]->createLock();
      graph_[*e]->acquire();
    }
  }
}

// Runs one processor's tasks in the order cpMisf placed them. At level 0 a task takes the locks of
// its in-edges and does not give them back, so every pass needs the new ones made by setLocks_.
void TaskGraph::coreSinglePass(int processor, SolutionMode mode, int level) {
  static const char *const name = "TaskGraph::coreSinglePass";
  for (const VertexDescriptor v : taskLists_[static_cast<std::size_t>(processor)]) {
    if (level == 0)
      for (auto [e, end] = boost::in_edges(v, graph_); e != end; ++e)
        graph_[*e]->acquire();
    VELTA_LOG(verbosity(), 0, name,
              std::string(static_cast<std::size_t>(std::max(level + 1, 0)), '=')
                  << " " << graph_[v]->fullTag());
    runTask(v, mode, level);
    if (level == 0)
      for (auto [e, end] = boost::out_edges(v, graph_); e != end; ++e)
        graph_[*e]->release();
  }
}

// Runs one unit, then flashes its outlets so that downstream units find them ready, and checks the
// balance last, when both are done. Only the sequential branch times the unit, and that time
// leaves out the outlets.
void TaskGraph::runTask(VertexDescriptor v, SolutionMode mode, int level) {
  VertexBase *unit = graph_[v];
  // Evaluating residuals, a unit only writes them (simultaneous); a nested
  // flowsheet runs its own pass and its Assignments' residuals, which its
  // enclosing system then reads.
  const SolutionMode unitMode = mode == SolutionMode::onePass ? SolutionMode::simultaneous : mode;
  if (mode == SolutionMode::onePass) {
    // Folding the inlets' derivatives keeps each unit's work local.
    for (auto [e, end] = boost::in_edges(v, graph_); e != end; ++e)
      graph_[*e]->foldDerivatives();
    // The nested case has to be tested first, because go would treat the flowsheet as an ordinary
    // unit.
    if (auto *nested = dynamic_cast<ObjectiveNleAdFlowsheet *>(unit))
      nested->calculateResidualsLocal();
    else
      unit->go(SolutionMode::simultaneous, level + 1);
    simultaneousIterations().addSample(simultaneousSamples++);
  } else {
    Timer timer;
    unit->go(mode, level + 1);
    unit->setElapsedTime(timer.elapsed());
    sequentialIterations().addSample(sequentialSamples++);
  }
  // The source flashes its own outlets, and a unit whose equation system
  // is its outlet's flash has solved that outlet already: flashing it
  // again would take the solved state for the specification and leave a
  // residual that no unknown moves. Other outlets are flashed here.
  ObjectiveNleAd *own = unit->objectiveFunction();
  // A unit without an equation system has a null own, so the null test is needed: an outlet that
  // also has none would otherwise compare equal and be skipped.
  if (unit->tag() != "source")
    for (auto [e, end] = boost::out_edges(v, graph_); e != end; ++e)
      if (own == nullptr || graph_[*e]->objectiveFunction() != own)
        graph_[*e]->go(unitMode, level + 1);
  unit->checkBalance();
}
