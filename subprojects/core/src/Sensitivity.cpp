/*
 * Runs a model once for each point of a grid of controlled variables and records the monitored
 * ones. The ordering, built in the constructor, turns a round number into one digit per variable,
 * and the digit into a value to set. Execute first checks the whole study, then for each round
 * sets, calculates, records and writes the results file. A model snapshot is held between rounds,
 * so a round that ends with errors does not spoil the start of the next. Errors in the model's
 * list are counted and the study goes on, whereas an exception ends it.
 */
#include "velta/core/Sensitivity.h"

#include "velta/core/ScopeExit.h"
#include "StudyInputXml.h"
#include "StudyRun.h"
#include "velta/core/Model.h"
#include "velta/core/OrderingLexicographical.h"
#include "velta/core/OrderingReflectedGray.h"
#include "velta/core/OrderingSpiral.h"
#include "velta/utility/Error.h"
#include "velta/utility/Timer.h"

#include <algorithm>
#include <fstream>
#include <limits>

namespace {

constexpr const char *executeName = "Sensitivity::execute";

// The run's lines are written when verbosityGlobal + verbosity + 10 >= 0.
int logVerbosity(const Diagnostic &run) { return run.verbosity() + 11; }

// Reversed because an ordering treats radix 0 as the fastest digit, while the first controlled
// variable should be the slowest. Points 3 and 4 become {4, 3}; digit(round, j) reads position k -
// 1 - j and so undoes the reversal.
std::vector<int> radicesOf(const std::vector<ControlledVariable> &controlled) {
  std::vector<int> radices;
  for (const ControlledVariable &variable : controlled)
    radices.push_back(variable.points);
  std::reverse(radices.begin(), radices.end());
  return radices;
}

// The unit in which a controlled or monitored quantity is set and reported.
std::string unitOf(const MonitoredVariable &variable, const Value &quantity) {
  return variable.unit.empty() ? quantity.uom() : variable.unit;
}

// The run's counters, added up round by round and logged at its end.
struct Totals {
  double time = 0.0;
  int errors = 0, warnings = 0, iterations = 0, rows = 0;
  int errorfreeIterations = 0, errorfreeRows = 0;

  void add(const SensitivityResultRow &row) {
    errors += row.errors;
    warnings += row.warnings;
    iterations += row.iterations;
    // Iterations of failed rows stay in the overall total but not in the average, which covers
    // errorfree rows alone.
    if (row.errors == 0) {
      errorfreeIterations += row.iterations;
      errorfreeRows += 1;
    }
    rows += 1;
    time += row.time;
  }

  void log(int v) const {
    VELTA_LOG(v, -1, executeName, "Total calculation time = " << time << " s");
    VELTA_LOG(v, -1, executeName, "Total errors = " << errors);
    VELTA_LOG(v, -1, executeName, "Total warnings = " << warnings);
    VELTA_LOG(v, -1, executeName, "Total iterations = " << iterations);
    VELTA_LOG(v, -1, executeName, "Total iterations for errorfree rows = " << errorfreeIterations);
    // The casts keep the fraction: 7 iterations over 2 rows give 3.5, not 3.
    VELTA_LOG(v, -1, executeName,
              "Average iterations for each errorfree row = "
                  << static_cast<double>(errorfreeIterations) / static_cast<double>(errorfreeRows));
    // At least one row exists here, since a starting round at or past the last one is refused
    // before the loop.
    VELTA_LOG(v, -1, executeName,
              "Errorfree rows = " << errorfreeRows << " / " << rows << " = "
                                  << static_cast<double>(errorfreeRows) * 100.0 / rows << " %");
  }
};

// The state the next round starts from: after a round with errors the
// latest error-free one, whose snapshot is taken again so that a run of
// failing rounds always restarts from it; else the state just calculated.
void startNextRound(Model &model, bool failed) {
  if (failed) {
    // Popping goes back to the snapshot and pushing at once puts it in place again for the next
    // failure.
    model.pop();
    model.push();
    model.initializeNonPersistents();
    model.setPristineRecursive();
  } else {
    // The old snapshot is dropped first, so the stack holds one entry however many rounds are run.
    model.clear();
    model.push();
  }
}

} // namespace

Sensitivity::Sensitivity(SensitivityInput input, const char *resultsFile)
    : SensitivityInput(std::move(input)), resultsFile_(resultsFile) {
  // Without a valid grid no ordering is built; execute refuses the study.
  if (!controlled.empty() && gridProblem(controlled).empty())
    ordering_ = makeOrdering(order, radicesOf(controlled));
}

Sensitivity::~Sensitivity() = default;

// A name other than the two tested here, an empty one included, gives the lexicographical order
// rather than an error.
std::unique_ptr<Ordering> Sensitivity::makeOrdering(const std::string &order,
                                                    const std::vector<int> &radices) {
  if (order == "boustrophedon")
    return std::make_unique<OrderingReflectedGray>(radices);
  if (order == "quasi-spiral")
    return std::make_unique<OrderingSpiral>(radices, spiralStart(radices));
  return std::make_unique<OrderingLexicographical>(radices);
}

int Sensitivity::spiralStart(const std::vector<int> &radices) {
  int s = 0;
  for (int m : radices)
    s = s * m + m / 2;
  return s;
}

// Returns the reason why the grid cannot be walked, or an empty text. An empty list passes, which
// is why the constructor tests for it separately.
std::string Sensitivity::gridProblem(const std::vector<ControlledVariable> &controlled) {
  std::vector<int> radices;
  for (const ControlledVariable &variable : controlled) {
    // Checked before gridSize, which asserts that each radix is at least 1; here a bad count
    // becomes a readable message instead.
    if (variable.points < 1 || variable.points > StudyInputXml::largestPoints)
      return "Controlled variable " + variable.path + " has " + std::to_string(variable.points) +
             " points, not 1 to " + std::to_string(StudyInputXml::largestPoints);
    radices.push_back(variable.points);
  }
  if (Ordering::gridSize(radices) > std::numeric_limits<int>::max())
    return "Grid of more than 2147483647 points";
  return {};
}

void Sensitivity::execute() {
  VELTA_TRACE_BEGIN
  VELTA_LOG(logVerbosity(*this), -1, executeName, "Entered");
  Totals totals;
  // Must come before ordering_ is used: for an invalid grid that pointer is null, and this call
  // throws.
  Model &model = requireRunnable_();
  // Taken before the first round, so that a failure in that round has a state to return to.
  model.push();
  // No snapshot outlives the run, whichever way it ends.
  const ScopeExit dropSnapshots([&model] { model.clear(); });
  const int rounds = ordering_->maxRound();
  // Rounds before startinground are skipped, yet rows keep their number in the full grid.
  for (int i = startinground; i < rounds; ++i) {
    // Clears the lists first, so the counts in the row belong to this round alone.
    model.resetErrors();
    // The argument is evaluated first, so the controlled values are in the model before it is
    // calculated.
    const double t = calculateRound_(model, setRound_(model, i));
    const SensitivityResultRow &row = recordRow_(model, i, t);
    totals.add(row);
    // A file that cannot be written is passed over: the rows stay in memory.
    if (std::ofstream file(resultsFile_); file)
      SensitivityResult::write(file);
    // Comes after the row is recorded, because going back to the snapshot would replace the state
    // the row is read from.
    startNextRound(model, row.errors > 0);
  }
  totals.log(logVerbosity(*this));
  VELTA_LOG(logVerbosity(*this), -1, executeName, "Exit");
  VELTA_TRACE_END(executeName)
}

// Makes the checks in order of dependence: a defined study, a model, a valid grid, and then the
// starting round, which needs the ordering that a valid grid guarantees.
Model &Sensitivity::requireRunnable_() const {
  if (!isDefined())
    throw ErrorRunTime(executeName, "Sensitivity not defined");
  if (!model_)
    throw ErrorRunTime(executeName, "Model error");
  if (const std::string problem = gridProblem(controlled); !problem.empty())
    throw ErrorRunTime(executeName, problem.c_str());
  if (startinground >= ordering_->maxRound())
    throw ErrorRunTime(executeName, "Starting round outside upper limit");

  Model &model = *model_;
  // Resolving the paths and units now makes a wrong one fail at once, not after a long
  // calculation.
  for (const ControlledVariable &variable : controlled) {
    StudyRun::requireQuantity(model, variable.path, "controlled", executeName);
    StudyRun::requireUnitOf(model, variable.path, variable.unit, "controlled", executeName);
  }
  for (const MonitoredVariable &variable : monitored) {
    StudyRun::requireQuantity(model, variable.path, "monitored", executeName);
    StudyRun::requireUnitOf(model, variable.path, variable.unit, "monitored", executeName);
  }
  // Every row records the model's iteration count: a model without one (a
  // stream) stops the study here, not after its first calculation.
  try {
    // The value is discarded; the call is made to see whether it throws.
    model.I("NITER");
  } catch (Error &) {
    throw ErrorRunTime(executeName,
                       ("no iteration count \"NITER\" in " + model.type() + " " + model.tag() +
                        ", which every row of a sensitivity study records: study a flowsheet or "
                        "a unit that holds it")
                           .c_str());
  }
  return model;
}

// Returns the values as read back from the quantities after setting, in the order of the
// controlled list, so that calculateRound_ can check them one by one against the model.
std::vector<double> Sensitivity::setRound_(Model &model, int i) const {
  StudyRun::SetValues values;
  std::vector<double> set;
  for (std::size_t j = 0; j < controlled.size(); ++j) {
    const ControlledVariable &variable = controlled[j];
    Value &quantity = model.Q(variable.path);
    const int digit = ordering_->digit(i, static_cast<int>(j));
    quantity.set(variable.value(digit), unitOf(variable, quantity));
    values.add(variable.path, quantity.value());
    set.push_back(quantity.value());
  }
  VELTA_LOG(logVerbosity(*this), -1, executeName,
            "Performing round " << i << ": " << values.text());
  return set;
}

double Sensitivity::calculateRound_(Model &model, const std::vector<double> &set) const {
  // Read at the very end, so the reported time also covers the checks and the message report.
  const Timer timer;
  {
    // The inner block ends this guard's life straight after the calculation, before the messages
    // are reported.
    const StudyRun::QuietCalculation quiet;
    model.calculate(0);
  }
  for (std::size_t j = 0; j < controlled.size(); ++j)
    StudyRun::requireKept(model, controlled[j].path, set[j]);
  model.reportMessages();
  return timer.elapsed();
}

// Also records a round with errors, with whatever values the model then holds. Values follow the
// order of the input lists and use the units in which they were set. The returned reference is to
// the last row, so it is meant for use before the next one is added.
const SensitivityResultRow &Sensitivity::recordRow_(Model &model, int i, double t) {
  const int errors = static_cast<int>(model.errors.size());
  const int warnings = static_cast<int>(model.warnings.size());
  SensitivityResultRow row(i, t, errors, warnings, model.I("NITER"));
  for (const ControlledVariable &variable : controlled) {
    const Value &quantity = model.Q(variable.path);
    row.addControlled(quantity.toDouble(unitOf(variable, quantity)));
  }
  for (const MonitoredVariable &variable : monitored) {
    const Value &quantity = model.Q(variable.path);
    row.addMonitored(quantity.toDouble(unitOf(variable, quantity)));
  }
  rows.push_back(std::move(row));
  return rows.back();
}
