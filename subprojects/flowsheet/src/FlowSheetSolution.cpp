// Solution of a flowsheet: the choice of mode, the sequential loop over the
// Assignments, the simultaneous Newton solution, the assembly of the
// equation system and its residuals.

#include "SavedState.h"

#include "velta/core/MyCast.h"
#include "velta/core/ScopeExit.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/flowsheet/FlowSheetPrivate.h"
#include "velta/flowsheet/SubstitutionAccelerator.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Flash.h"
#include "velta/streams/FlashBase.h"
#include "velta/streams/FlashVl.h"
#include "velta/streams/Stream.h"
#include "velta/units/Compressor.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Error.h"
#include "velta/value/DerivativeContext.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>

using Velta::Utility::CutsSolution;
using Velta::Utility::ScalingMode;

void FlowSheet::calculate(int level) {
  // Passes and Newton iterations meet failures that later ones clear: the
  // messages of the calculation are logged only if they are still there
  // when the case reports them, so that the log holds what is counted.
  const ProvisionalErrors provisional;
  if (isRoot() && supportsSimultaneous() && NITER.value() != -1) {
    // Newton's method from the last state can fail where the new one is
    // far from it (a drum's vapour condensing when its temperature moved
    // 20 K) although a new flowsheet converges: it then starts again as a
    // new flowsheet would, from this calculation's start.
    const SavedState start(*this);
    calculateFromState_(level);
    if (failedAnywhere(*this)) {
      VELTA_LOG(verbosity(), -1, "FlowSheet::calculate",
                "Starting again as a new flowsheet: the solution from the last state failed");
      resetErrors();
      start.restore(*this);
      makeFresh(*this);
      calculateFromState_(level);
    }
  } else {
    calculateFromState_(level);
  }
}

void FlowSheet::calculateFromState_(int level) {
  if (!supportsSimultaneous()) {
    go(SolutionMode::sequential, level);
  } else {
    if (NITER.value() == -1) {
      VELTA_LOG(verbosity(), -1, "FlowSheet::calculate", "Starting sequential pre-computation");
      go(SolutionMode::sequential, level);
      convergeRecycles(level);
      VELTA_LOG(verbosity(), -1, "FlowSheet::calculate", "Switch to simultaneous computation");
    }
    go(SolutionMode::simultaneous, level);
  }
  // A nested flowsheet's balance is checked by its parent's passes; nobody
  // runs the root, whose balance would keep its initial values.
  if (isRoot()) {
    checkBalance();
    checkPhases();
    checkDesign();
  }
}

void FlowSheet::checkDesign() {
  for (const auto &[tag, child] : children())
    if (auto *sheet = dynamic_cast<FlowSheet *>(child.get()))
      sheet->checkDesign();
}

bool FlowSheet::failedAnywhere(const Model &model) {
  if (!model.errors.value().empty())
    return true;
  for (const auto &[tag, child] : model.children())
    if (const auto *unit = dynamic_cast<const Model *>(child.get()); unit && failedAnywhere(*unit))
      return true;
  return false;
}

void FlowSheet::makeFresh(Model &model) {
  model.setPristine();
  if (auto *flowsheet = dynamic_cast<FlowSheet *>(&model))
    flowsheet->NITER = -1;
  for (const auto &[tag, child] : model.children())
    if (auto *unit = dynamic_cast<Model *>(child.get()))
      makeFresh(*unit);
}

void FlowSheet::checkPhases() {
  // A drum whose outlet is one of the flowsheet's streams is tested with
  // the stream; a drum's own internal outlet, with the drum.
  std::set<const Stream *> streams;
  for (const auto &[tag, child] : children())
    if (auto *stream = dynamic_cast<Stream *>(child.get())) {
      streams.insert(stream);
      if (const int status = stream->checkHeldState(); status != 0)
        stream->setErrorOnce(stream->solverMessage(status));
    }
  for (const auto &[tag, child] : children()) {
    if (auto *drum = dynamic_cast<FlashDrumBase *>(child.get())) {
      if (streams.count(drum->myout()) == 0)
        drum->checkOutletPhases();
    } else if (auto *compressor = dynamic_cast<Compressor *>(child.get())) {
      compressor->checkIsentropicState();
    } else if (auto *sheet = dynamic_cast<FlowSheet *>(child.get())) {
      sheet->checkPhases();
    }
  }
}

namespace {

void testFlashesEachSolveBelow(Node &node, bool tested) {
  for (const auto &[tag, child] : node.children()) {
    if (auto *flash = dynamic_cast<FlashBase *>(child.get()))
      flash->testEachSolve(tested);
    if (auto *drum = dynamic_cast<FlashDrumBase *>(child.get()))
      drum->testOutletEachSolve(tested);
    testFlashesEachSolveBelow(*child, tested);
  }
}

} // namespace

void FlowSheet::testFlashesEachSolve(bool tested) { testFlashesEachSolveBelow(*this, tested); }

FlowSheet::PassDecision FlowSheet::beforePass(int) { return PassDecision::goOn; }

void FlowSheet::go(SolutionMode mode, int level) {
  static const char *const name = "FlowSheet::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name,
            "Entered with solutionMode = " << modeNumber(mode) << " level = " << level);
  if (childCount() <= 2) {
    setError("flowsheet contains no unis, bypassing");
    return;
  }
  if (mode == SolutionMode::automatic)
    mode = supportsSimultaneous() ? SolutionMode::simultaneous : SolutionMode::sequential;
  if (!taskGraph().scheduled())
    taskGraph().doSchedule(level, 1, isRoot() ? static_cast<Node *>(this) : parentNode());
  setup_of();
  my_cast<Model *>(&child("sink"), name)->setPristine();
  const int n = std::max(private_->maxIterations_, sequential());
  if (!isRoot())
    private_->copyInlets();
  switch (mode) {
  case SolutionMode::sequential:
    goSequential(n, level);
    break;
  case SolutionMode::simultaneous:
    goSimultaneous(level);
    break;
  case SolutionMode::onePass:
    VELTA_LOG(verbosity(), 2, name, "Calculating one pass with level = " << level);
    pre(SolutionMode::onePass, level);
    taskGraph().singlePass(SolutionMode::onePass, level);
    post(SolutionMode::onePass, level);
    break;
  default:
    throw ErrorSmartEnum(name, "Solution mode ", std::to_string(modeNumber(mode)).c_str());
  }
  if (!isRoot())
    private_->copyOutlets();
  incrementCalculations();
  VELTA_TRACE_END(name)
}

void FlowSheet::goSequential(int n, int level) {
  static const char *const name = "FlowSheet::go";
  VELTA_LOG(
      verbosity(), 2, name,
      "Calculating sequentially flowsheet with maximum iterations = " << n << " level = " << level);
  if (cutsSolution_ != CutsSolution::direct && cutsSolution_ != CutsSolution::wegstein)
    return;
  int count = 0;
  int k = 0;
  if (accelerator_ && acceleratorStart_ == AcceleratorStart::resumed)
    accelerator_->resume();
  else if (accelerator_)
    accelerator_->reset();
  bool asked = false;
  while (k < n) {
    resetErrors();
    if (beforePass(level) != PassDecision::goOn) {
      asked = true;
      break;
    }
    pre(SolutionMode::sequential, level);
    taskGraph().singlePass(SolutionMode::sequential, level);
    post(SolutionMode::sequential, level);
    Position p = firstAssignment();
    makeSequentialAssembly(p);
    if (k < 10 || cutsSolution_ == CutsSolution::direct)
      directstep();
    else
      wegsteinstep();
    // Steps that the limit cut stay at the limit pass after pass and read
    // as a mode about to converge: a jump of many of them would undo the
    // limit, and a section would wander on from where it landed. They only
    // tell the accelerator of an oscillation.
    if (accelerator_ && cutsSolution_ == CutsSolution::direct)
      accelerator_->afterStep(ass_, k, stepLimited());
    const double prev = seqErr.value();
    seqErr = Value(deltaseq());
    VELTA_LOG(verbosity(), -1, name,
              std::string(static_cast<std::size_t>(std::max(level + 1, 0)), '=')
                  << " Iter = " << k << " Error = " << seqErr.value());
    if (seqErr.value() < sequentialTolerance() || passesEnd())
      break;
    if (std::fabs(seqErr.value() / prev) > 0.99) {
      if (++count > stallingPasses_)
        break;
    } else {
      count = 0;
    }
    if (std::isnan(seqErr.value()))
      break;
    ++k;
  }
  NITER = k;
  if (asked)
    return;
  if (NITER.value() >= n)
    setError("flowsheet sequential convergence failure: maximum iterations reached;");
  if (count > stallingPasses_)
    setError("flowsheet sequential convergence failure: non decreasing residues;");
  if (std::isnan(seqErr.value()))
    setError("flowsheet sequential convergence failure: NaN residue;");
}

void FlowSheet::accelerateSubstitution(AcceleratorStart start) {
  if (!accelerator_)
    accelerator_ = std::make_unique<SubstitutionAccelerator>();
  acceleratorStart_ = start;
}

void FlowSheet::goSimultaneous(int level) {
  static const char *const name = "FlowSheet::go";
  if (!supportsSimultaneous())
    throw ErrorRunTime(name, "Simultaneous mode not supported");
  VELTA_LOG(verbosity(), 2, name, "Calculating simultaneously flowsheet with level = " << level);
  SolverNleRecipesAutomatic &solver = private_->solver_;
  solver.setVerbosity(1);
  solver.resize(static_cast<int>(size()));
  // The units' outlets are folded into intermediates of a sparse system, so
  // a Newton iteration costs in proportion to the units, not their square.
  solver.jacobian().allowIntermediates(size() >= minimumUnknownsToFold);
  init(solver.x());
  const NewtonOptions options{.tolf = 1e-11,
                              .maxIterations = maxIterations(),
                              .judgedByResiduals = true,
                              .patience = newtonPatience()};
  int status = countedSolve(solver, options);
  // The solver's last evaluation ran the pass before the user equations
  // refreshed the values they assign from the final unknowns (the filter's
  // other splits follow its water split, for one): one more evaluation at
  // the solution leaves every unit and stream in the solved state.
  calculateResidualsLocal();
  status = solveSplitsPlain(solver, options, status);
  recordSimultaneousSolve(solver, options, status);
  NITER = solver.iterations();
}

namespace {

// The two-phase streams below node whose split lies under a single-phase
// correction, drums' own outlets among them (a column's stages).
void gatherSplitsUnderCorrection(const Node &node, std::vector<FlashVl *> &splits) {
  const auto take = [&splits](Node *stream) {
    if (auto *split = dynamic_cast<FlashVl *>(stream);
        split != nullptr && split->splitUnderCorrection() &&
        std::find(splits.begin(), splits.end(), split) == splits.end())
      splits.push_back(split);
  };
  for (const auto &[tag, child] : node.children()) {
    take(child.get());
    if (auto *drum = dynamic_cast<FlashDrumBase *>(child.get()))
      take(drum->myout());
    gatherSplitsUnderCorrection(*child, splits);
  }
}

} // namespace

int FlowSheet::countedSolve(SolverNleRecipesAutomatic &solver, const NewtonOptions &options) {
  const int status = solver.solve(options);
  newtonIterations_ += solver.iterations();
  return status;
}

int FlowSheet::solveSplitsPlain(SolverNleRecipesAutomatic &solver, const NewtonOptions &options,
                                int status) {
  // A solve that failed, or stopped far from a solution (a column without
  // a steady state ends on a plateau at residuals of hundreds), goes on as
  // before: its state is no solution to polish. One that ran out of
  // iterations, or of patience, near it is: the splits under correction
  // are what made it creep there.
  if (status > 0 && status != SolverNleRecipes::exceededMaximumIterations &&
      status != SolverNleRecipes::noProgress)
    return status;
  const double firstLargest = largestResidual().value;
  if (!(firstLargest <= nearlySolved()))
    return status;
  std::vector<FlashVl *> splits;
  gatherSplitsUnderCorrection(*this, splits);
  if (splits.empty())
    return status;
  VELTA_LOG(verbosity(), -1, "FlowSheet::go",
            splits.size() << " two-phase streams end under a single-phase correction: "
                             "solving again without it");
  // The unknowns too: not all of them are quantities (a torn stream's flash
  // keeps its own), and a restore of the quantities alone left a column
  // 1.6e-5 from the state it had reached, which it then started again.
  const SavedState first(*this);
  std::vector<double> firstUnknowns(size());
  init(firstUnknowns.data());
  int plain;
  {
    for (FlashVl *split : splits)
      split->setSinglePhaseCorrections(false);
    const ScopeExit corrected([&splits] {
      for (FlashVl *split : splits)
        split->setSinglePhaseCorrections(true);
    });
    init(solver.x());
    plain = countedSolve(solver, options);
  }
  // The solver's residuals and the model's state are the corrected ones at
  // the state kept: the new one when it converged, or at least left the
  // corrected residuals no larger, up to the share plainSlack() of them (a
  // difference in the last digits of a residual that sits at rounding).
  solver.verifySolution();
  calculateResidualsLocal();
  const double plainLargest = largestResidual().value;
  const bool kept = plain == SolverNleRecipes::convergedFine ||
                    (plain <= 0 && plainLargest <= firstLargest * (1.0 + plainSlack()));
  if (!kept) {
    first.restore(*this);
    setValues(firstUnknowns.data());
    solver.verifySolution();
    calculateResidualsLocal();
  }
  VELTA_LOG(verbosity(), -1, "FlowSheet::go",
            (kept ? "Kept: " : "Not kept: ")
                << solver.statusText(plain) << ", largest residual " << plainLargest
                << " (before: " << firstLargest << ")");
  return kept ? plain : status;
}

FlowSheet::LargestResidual FlowSheet::largestResidual() const {
  LargestResidual largest;
  for (std::size_t i = 0; i < residuals.size(); ++i) {
    const double r = std::fabs(residuals[i].value());
    if (!(r <= largest.value)) {
      largest = {r, static_cast<int>(i)};
      if (std::isnan(r))
        break;
    }
  }
  return largest;
}

void FlowSheet::recordSimultaneousSolve(SolverNleRecipesAutomatic &solver,
                                        const NewtonOptions & /*options*/, int status) {
  recordSolve(solver, status, "simultaneous convergence failure;");
}

void FlowSheet::makeSequentialAssembly(Position &p) {
  static const char *const name = "FlowSheet::makeSequentialAssembly";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id() << " and " << cuts_.size() << " cuts.");
  for (const auto &[cutTag, cut] : cuts_)
    makeCutAssignments(p, *cut);
  makeUserEquations(p);
  if (enableAssignment.size() == ass_.size()) {
    for (std::size_t i = 0; i < enableAssignment.size(); ++i)
      VELTA_LOG(verbosity(), 2, name, "enableAssignment[" << i << "] = " << enableAssignment[i]);
  } else {
    VELTA_LOG(verbosity(), 2, name,
              "Initializing enableAssignment vector with enableAssignment.size = "
                  << enableAssignment.size() << " and ass_.size = " << ass_.size());
    const std::size_t kept = std::min(enableAssignment.size(), ass_.size());
    enableAssignment.resize(ass_.size());
    for (std::size_t i = kept; i < ass_.size(); ++i)
      enableAssignment[i] = 1;
  }
  VELTA_TRACE_END(name)
}

void FlowSheet::makeCutAssignments(Position &p, const CutPair &cut) {
  static const char *const name = "FlowSheet::makeSequentialAssembly";
  Stream *in = cut.in;
  Stream *out = cut.out;
  VELTA_LOG(verbosity(), 2, name, "Processing cut (" << in->tag() << ", " << out->tag() << ")");
  VELTA_ASSERT(in->representation() == out->representation());
  // A torn stream's pressure, enthalpy and flows share one step limit.
  beginGroup();
  // The pressure's residual is weighted per 1e5 Pa: the unknown is solved as
  // its logarithm, whose last bit is about 2e-10 Pa at 1 atm, so a residual
  // in Pa could never fall below the simultaneous solution's tolerance and a
  // converged flowsheet would end on its step size instead.
  makeAssignment(p, &in->P, Value(out->P), "Pressure for stream " + in->tag(),
                 "cut.second->out()->P", 0, ScalingMode::log, 1.0, 101325.0, Value(1e-5));
  auto *inProperties = dynamic_cast<Phase::MassMolarProperties *>(in->Tphase);
  auto *outProperties = dynamic_cast<Phase::MassMolarProperties *>(out->Tphase);
  if (inProperties != nullptr) {
    VELTA_ASSERT_AS(outProperties != nullptr, "out_Tphase_MNP != nullptr", __FILE__, __LINE__);
    makeAssignment(p, &inProperties->H, Value(outProperties->H),
                   "Enthalpy for stream " + in->fullTag(), "out_Tphase_MNP->H", 0,
                   ScalingMode::noscaling, 1.0, 10.0, Value(1e-5));
  } else {
    VELTA_ASSERT_AS(outProperties == nullptr, "out_Tphase_MNP == nullptr", __FILE__, __LINE__);
  }
  for (int i = 0; i < components.count(); ++i)
    makeAssignment(p, &in->Tphase->flow(i), Value(out->Tphase->flow(i)),
                   "Flow for component " + components[i]->name() + " in stream " + in->fullTag(),
                   "cut.second->out()->Tphase->flow(i)", i, ScalingMode::noscaling, 0.0, 1.0,
                   Value(1.0));
  endGroup();
}

void FlowSheet::setup_of() {
  static const char *const name = "FlowSheet::setup_of";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  if (isSetUp())
    return;
  Position p = firstAssignment();
  makeSequentialAssembly(p);
  VELTA_LOG(verbosity(), 1, name, "Gather unknowns and residuals based on Assignments");
  std::size_t k = 0;
  for (const auto &assignment : ass_)
    addUnknown(assignment->LHSP, *scalers_[k++], assignment->tag);
  private_->nEquations_ = static_cast<int>(ass_.size());
  VELTA_LOG(verbosity(), 1, name, "Pick up objective functions in blocks and feed streams");
  private_->nObjectives_ = 0;
  for (const auto &[childTag, child] : children()) {
    VELTA_LOG(verbosity(), 2, name, "Examining object " << childTag);
    if (auto *stream = dynamic_cast<Stream *>(child.get())) {
      if (stream->fromTAG.value() != "source")
        continue;
      if (isRoot()) {
        VELTA_LOG(verbosity(), 2, name,
                  "not inside flowsheet-in-flowsheet, hence include Flash of" << childTag);
      } else if (!stream->cutsource.value().empty()) {
        VELTA_LOG(verbosity(), 2, name,
                  "inside flowsheet-in-flowsheet but cut stream, hence include Flash of"
                      << childTag);
      } else {
        continue;
      }
      ObjectiveNleAd *flash = stream->objectiveFunction();
      VELTA_LOG(verbosity(), 2, name,
                "stream " << childTag << " has " << flash->size() << " unknowns");
      private_->include(flash);
      continue;
    }
    auto *model = dynamic_cast<Model *>(child.get());
    if (model == nullptr)
      continue;
    ObjectiveNleAd *system = model->objectiveFunction();
    if (system == nullptr)
      continue;
    if (auto *vertexSystem = dynamic_cast<ObjectiveNleAdVertex *>(system))
      vertexSystem->setup_of();
    VELTA_LOG(verbosity(), 2, name,
              model->type() << " " << childTag << " has " << system->size() << " unknowns");
    private_->include(system);
  }
  VELTA_LOG(verbosity(), 1, name, "Pick up my own objective function if present");
  if (ownObjective_ != nullptr)
    private_->include(ownObjective_);
  private_->nEquations_ = static_cast<int>(ass_.size());
  VELTA_LOG(verbosity(), 2, name,
            "Finished with " << private_->nEquations_ << " equations and " << private_->nObjectives_
                             << " objective functions");
  setSetUp(true);
  VELTA_TRACE_END(name)
}

void FlowSheet::calculateResidualsLocal() {
  static const char *const name = "FlowSheet::calculateResidualsLocal";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag() << " with " << size() << " unknowns.");
  resetErrors();
  VELTA_LOG(verbosity(), 1, name, "Calculating local residuals for flowsheet with level = " << 0);
  go(SolutionMode::onePass, 0);
  Position p = firstAssignment();
  makeSequentialAssembly(p);
  VELTA_LOG(verbosity(), 1, name, "Equations based on Assignments");
  residuals.resize(size());
  unsigned k = 0;
  const bool withDerivatives = currentDerivativeContext().directions() > 0;
  for (const auto &assignment : ass_) {
    Value residual = (*assignment->LHSP - assignment->RHS) * assignment->scale;
    if (withDerivatives && residual.activeValue().reducedDerivativeSum() < 4.440892098500626e-16) {
      setWarning("degenerate equation " + assignment->tag);
      Value unit = *assignment->LHSP;
      unit.activeValue().value() = 0.0;
      residual += Value(unit.activeValue(), residual.units());
    }
    VELTA_LOG(verbosity(), 2, name,
              "*assignment->LHSP = " << *assignment->LHSP
                                     << " assignment->RHS = " << assignment->RHS);
    VELTA_LOG(verbosity(), 2, name,
              "Equation " << k << " " << assignment->tag << " = " << residual);
    residuals[k++] = residual;
  }
  VELTA_LOG(verbosity(), 1, name, "Equations based on objective functions");
  unsigned offset = k;
  for (ObjectiveNleAd *system : private_->objectives_) {
    VELTA_LOG(verbosity(), 2, name,
              "About to process objective function " << system->name() << " with " << system->size()
                                                     << " unknowns starting at " << offset);
    if (system->size() == 0)
      continue;
    system->calculateResiduals(residuals, offset);
    VELTA_LOG(verbosity(), 2, name, "Processed objective function " << system->name());
    offset += system->size();
  }
  VELTA_LOG(verbosity(), 2, name, "Done for " << fullTag());
  VELTA_TRACE_END(name)
}

void FlowSheet::releaseIntermediates() {
  forEachQuantityValue([](Value &value) {
    if (value.activeValue().holdsIntermediates())
      value.activeValue().clearSparseDerivatives();
  });
}

void FlowSheet::setup() {
  static const char *const name = "FlowSheet::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  for (const auto &[childTag, child] : children())
    if (auto *model = dynamic_cast<Model *>(child.get())) {
      VELTA_LOG(verbosity(), 2, name, "Invoking setup() of sub-model: " << childTag);
      model->setup();
    }
  VELTA_TRACE_END(name)
}

void FlowSheet::initializeNonPersistents() {
  static const char *const name = "FlowSheet::initializeNonPersistents";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  for (const auto &[childTag, child] : children())
    if (auto *model = dynamic_cast<Model *>(child.get())) {
      VELTA_LOG(verbosity(), 2, name, "About to estimate object " << childTag);
      model->initializeNonPersistents();
    }
  VELTA_TRACE_END(name)
}
