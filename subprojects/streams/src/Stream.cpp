/*
 * Runs a stream's calculation: go chooses the flash mode, updates the total phase, solves the
 * flash and has calculateX spread the result over the phases. The stream keeps its own P and T
 * beside those of the flash; setFlash passes set points in and updateFlash brings solved values
 * back. A state recorded by holdSolvedState can spare the next go the flash and the property
 * calculations, provided the recorded numbers still match. Phases have to be added before
 * postconstruct_, which collects their density unknowns for the solver.
 */
#include "velta/streams/Stream.h"

#include "velta/core/SolverNleInterface.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <cmath>
#include <locale>
#include <sstream>

using Velta::Utility::FlashMode;
using Velta::Utility::flashModeName;
using Velta::Utility::PhaseIndex;
using Velta::Utility::PhaseType;

namespace {

// Spacing of doubles at 1, the base of the tolerances here: 100 epsilon is about 2.2e-14, 1000
// epsilon about 2.2e-13.
constexpr double epsilon = 2.220446049250313e-16;

bool is(int mode, FlashMode m) { return mode == static_cast<int>(m); }

// A set temperature that is no absolute temperature (zero, negative, NaN) is
// refused: a stream at 0 K came out with NaN entropies stored as 0 and a
// calculation reported done. Low positive temperatures stay: liquid
// hydrogen at 20 K is an ordinary state of its records.
void requireComputableTemperature(const char *function, const Value &T) {
  // Written as a test for the good case because NaN fails every comparison and so reaches the
  // throw.
  if (T.value() > 0.0)
    return;
  std::ostringstream text;
  // Keeps the decimal point in the message whatever the global locale is.
  text.imbue(std::locale::classic());
  text << "temperature " << T.value() << " K is no absolute temperature above 0 K";
  throw ErrorRunTime(function, text.str().c_str());
}

} // namespace

Stream::Stream(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : EdgeBase(defaults, id, persistency, parent, root),
      T("T", "Temperature", referenceTemperature, nullptr),
      P("P", "Pressure", referencePressure, nullptr),
      NITER_NLEFlash("NITER_NLEFlash", "Number of iterations for Flash", -1, nullptr),
      flowoption("flowoption", "Feed stream flow configuration", "Nx", nullptr),
      flashoption("flashoption", "Feed stream Flash configuration", "PT", nullptr) {
  VELTA_LOG(streamVerbosity(), 1, "Stream::Stream", "Entered");
  registerVariables();
  retrieveIntegersAndStrings(persistency);
  T.setOutput();
  P.setOutput();
  VELTA_LOG(streamVerbosity(), 2, "Stream::Stream", "Done");
}

Stream::~Stream() = default;

void Stream::registerVariables() {
  addVariable(T);
  addVariable(P);
  addVariable(NITER_NLEFlash);
  addVariable(flowoption);
  addVariable(flashoption);
}

// ---------------------------------------------------------------- building

Phase::Mass *Stream::addPhase(const std::string &type, const std::string &tag,
                              const std::string &description, int index,
                              Persistency *persistency) {
  static const char *const name = "Stream::addPhase";
  VELTA_LOG(streamVerbosity(), 1, name, "Entered adding phase " << type);
  // With a persistency the child has to exist under this tag already; otherwise it is created
  // here. Either way it is then looked up by tag and its real type checked.
  if (!persistency)
    addChild(type, Defaults(tag, description));
  Object &child = at(tag);
  auto *phase = dynamic_cast<Phase::Mass *>(&child);
  if (!phase)
    throw ErrorDynamicCast(name, child.type().c_str(), "Phase::Mass", tag.c_str());
  if (phase->representation() != representation())
    throw ErrorRunTime(name, ("phase " + tag + " of type " + type + " keeps its balance as " +
                              Velta::Utility::massBalanceModeName(phase->representation()) +
                              ", the stream as " +
                              Velta::Utility::massBalanceModeName(representation()))
                                 .c_str());
  // A stored case names its phases' types itself: a phase of another kind
  // than its place asks for is a fault of the stored case, not of the code.
  auto place = [&](PhaseIndex base, int &count, int limit, const char *what) {
    VELTA_LOG(streamVerbosity(), 2, name, what);
    const auto refuse = [&](const std::string &fault) {
      throw ErrorRunTime(name, ("phase " + tag + " of type " + child.type() + " is a " +
                                Velta::Utility::phaseTypeName(phase->phaseType()) + " phase " +
                                fault)
                                   .c_str());
    };
    // Tested before anything is stored: with three liquids in place, a fourth is refused and the
    // maps stay as they were.
    if (count >= limit)
      refuse("beyond the " + std::to_string(limit) + " that the stream holds of that kind");
    if (index < 0)
      refuse("where the stream keeps its total phase");
    if (static_cast<std::size_t>(index) >= phases_.size())
      refuse("at place " + std::to_string(index) + ", beyond the stream's " +
             std::to_string(phases_.size()) + " phases");
    // The key is the kind's first index plus the number already placed. The third liquid finds
    // count = 2 and is entered under liquid1 + 2, pointing to its position in phases_.
    phasesmap[static_cast<int>(base) + count] = static_cast<unsigned>(index);
    phases_[static_cast<std::size_t>(index)] = phase;
    // Needs the count from before the increment, so that the phase's own index equals the key just
    // used in phasesmap.
    phase->setPhaseIndex(base, count);
    ++count;
  };
  switch (phase->phaseType()) {
  case static_cast<int>(PhaseType::vapor):
    place(PhaseIndex::vapor, vphases_, 1, "Vapor phase");
    break;
  case static_cast<int>(PhaseType::liquid):
    place(PhaseIndex::liquid1, lphases_, 3, "Liquid phase");
    break;
  case static_cast<int>(PhaseType::solid):
    place(PhaseIndex::solid1, sphases_, 9, "solid phase");
    break;
  default:
    VELTA_LOG(streamVerbosity(), 2, name, "Unrecognized phase");
    // Only the total phase stands outside the phases' places.
    if (index >= 0)
      throw ErrorRunTime(name, ("phase " + tag + " of type " + child.type() +
                                " is neither vapour, liquid nor solid, as its place in the "
                                "stream needs")
                                   .c_str());
  }
  return phase;
}

void Stream::postconstruct_(int id) {
  static const char *const name = "Stream::postconstruct_";
  VELTA_LOG(streamVerbosity(), 1, name, "Entered with " << phases_.size() << " phases");
  std::vector<Value *> unknowns;
  std::vector<const double *> lower, upper;
  for (Phase::Mass *phase : phases_) {
    if (!phase)
      continue;
    VELTA_LOG(streamVerbosity(), 2, name, "Looking at phase " << phase->tag());
    // A negative id starts the phases with equal shares, 1/3 each for three phases; otherwise
    // their fractions are left alone.
    if (id < 0) {
      VELTA_LOG(streamVerbosity(), 2, name, "fraction = " << phase->fraction);
      phase->fraction = Value(1.0 / static_cast<double>(phases_.size()));
    }
    // Appends to the three vectors in step, so that entry i of lower and upper bounds unknown i.
    // Phases without a density unknown add nothing.
    addEosUnknown(*phase, unknowns, lower, upper);
  }
  addUnknowns(unknowns, lower, upper);
}

// ---------------------------------------------------------------- driver

Stream::MassBalanceMode Stream::goMassBalanceMode(bool cutMode) const {
  // In cut mode flowoption is passed over: the balance uses the flow-only form of the total
  // phase's own representation.
  if (cutMode)
    return Phase::flowonly(Tphase->representation());
  return static_cast<MassBalanceMode>(Velta::Utility::massBalanceModeIndex(flowoption.value()));
}

// Order matters here: set points, total balance, first estimate, flash, then phase balances and
// properties. In the simultaneous solution it returns after the properties, leaving iteration
// count, messages and calculation count untouched.
void Stream::go(SolutionMode mode) {
  static const char *const name = "Stream::go";
  const bool simultaneous = inSimultaneousSolution(mode);
  // A torn copy follows the cut from its first calculation on; in the
  // simultaneous solution always, where its pressure, enthalpy and flows are
  // unknowns of the flowsheet, also when a reset made it pristine again.
  const bool cutMode = !cutsource.value().empty() && (nCalculations.value() > 0 || simultaneous);
  // A state that the filling unit handed over solved (holdSolvedState) and
  // that nothing has changed since.
  bool held = !simultaneous && !cutMode && !isPristine() && heldState_(false);
  // A record serves one calculation at most. It is cleared only after the comparison above has
  // read it, and before setFlash and the balances can change what it describes.
  solvedState_.forget();
  VELTA_LOG(streamVerbosity(), 1, name,
            "Entered for " << fullTag() << " with flowoption = " << flowoption.value()
                           << ", flashoption = " << flashoption.value()
                           << " and cut mode = " << (cutMode ? "true" : "false"));
  VELTA_LOG(streamVerbosity(), 2, name, "Now setting Flash variables");
  if (cutMode)
    setFlash(dynamic_cast<Phase::MassMolarProperties *>(Tphase)
                 ? static_cast<int>(FlashMode::PH)
                 : static_cast<int>(FlashMode::PT));
  else
    setFlash(Velta::Utility::flashModeIndex(flashoption.value()));
  // Comes before the estimate and the flash, since the total flow it leaves decides whether
  // solveFlash is told that the stream is empty.
  Tphase->calculateX(goMassBalanceMode(cutMode));
  if (!simultaneous && isPristine()) {
    estimate(P, T);
    precompute_isIdeal();
  }
  VELTA_LOG(streamVerbosity(), 2, name, "Tphase->totalFlow() = " << Tphase->totalFlow());
  // The match was made before the flash mode was set, so the mode is tested again here.
  // acceptSolvedState is called only if both hold; if it declines, the flash is solved as usual.
  held = held && is(this->mode, FlashMode::PH) && acceptSolvedState();
  int status = held ? 0
                    : solveFlash(simultaneous,
                                 std::fabs(Tphase->totalFlow().value()) <= 100.0 * epsilon);
  if (!held && !simultaneous)
    status = checkCalculatedState(status);
  // Switched on only around calculateX, where keepsProperties_ reads it. The handler below clears
  // it with the held phases, so a failed calculation leaves nothing that a later one could take
  // for current.
  propertiesHeld_ = held;
  try {
    calculateX(goMassBalanceMode(cutMode));
  } catch (...) {
    propertiesHeld_ = false;
    heldPhases_.clear();
    throw;
  }
  propertiesHeld_ = false;
  heldPhases_.clear();
  if (simultaneous)
    return;
  NITER_NLEFlash = static_cast<int>(iterations());
  // The sign of the status carries the severity: negative gives a warning, positive an error, zero
  // no message.
  if (status < 0)
    setWarning(solverMessage(status));
  else if (status > 0)
    setError(solverMessage(status));
  // Only a converged flash is counted. The count matters beyond statistics: a torn copy outside
  // the simultaneous solution enters cut mode only once it is above zero.
  if (solver().notConverged())
    setError("Flash convergence failure in stream::calculate;");
  else
    incrementCalculations();
}

void Stream::calculate(int) { go(SolutionMode::sequential); }

// With fm = 0 the mode is read from flashoption; any other value is written to it, so the option
// and the flash agree. Only the five modes handled below can be set from here; PA and SA end in
// the throw.
void Stream::setFlash(int fm) {
  static const char *const name = "Stream::setFlash";
  VELTA_TRACE_BEGIN
  if (fm != 0)
    flashoption = flashModeName(fm);
  else
    fm = Velta::Utility::flashModeIndex(flashoption.value());
  auto *props = dynamic_cast<Phase::MassMolarProperties *>(Tphase);
  if (props)
    VELTA_LOG(streamVerbosity(), 1, name,
              "Entered with fm = " << flashoption.value() << " P = " << P << " T = " << T
                                   << " H = " << props->H << " S = " << props->S
                                   << " rho = " << props->rho);
  else
    VELTA_LOG(streamVerbosity(), 1, name,
              "Entered with fm = " << flashoption.value() << " P = " << P << " T = " << T);
  // Without properties the set points are zeros of their units, made only
  // then (a unit text costs a look-up).
  const auto setWith = [&](const Value &s1, const Value *s2, double zero, const char *unit) {
    if (s2)
      setFlash_(fm, s1, *s2, true);
    else
      setFlash_(fm, s1, Value(zero, unit), true);
  };
  const auto rho = [&]() {
    // The density set point is the reciprocal of the total phase's molar volume: v = 0.025 m3/kmol
    // gives 40 kmol/m3.
    return props ? Value(dimensionlessOne / props->v) : Value(0.0, "kmol/m3");
  };
  // Only these two modes take T as a set point. The others solve for it, so the stream's present T
  // need not be usable.
  if (is(fm, FlashMode::PT) || is(fm, FlashMode::RT))
    requireComputableTemperature(name, T);
  if (is(fm, FlashMode::PT))
    setFlash_(fm, P, T, true);
  else if (is(fm, FlashMode::PH))
    setWith(P, props ? &props->H : nullptr, 0.0, "J/kmol");
  else if (is(fm, FlashMode::RH))
    setWith(rho(), props ? &props->H : nullptr, 0.0, "J/kmol");
  else if (is(fm, FlashMode::RT))
    setFlash_(fm, rho(), T, true);
  else if (is(fm, FlashMode::PS))
    setWith(P, props ? &props->S : nullptr, 0.0, "J/(kmol*K)");
  else
    throw ErrorSmartEnum(name, "Flash mode", flashModeName(fm).c_str());
  VELTA_LOG(streamVerbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// Records the solved state so that the next go may skip the flash. The phases in current are those
// whose properties are up to date; each molar one gets a key of P, T, flow and composition.
void Stream::holdSolvedState(const std::vector<Phase::Mass *> &current) {
  heldPhases_.clear();
  // The negated comparison also turns away a NaN flow. heldState_(true) stands last because it
  // writes the record, which should happen only when flow and mode qualify.
  if (!(std::fabs(Tphase->totalFlow().value()) > 100.0 * epsilon) ||
      !is(this->mode, FlashMode::PH) || !heldState_(true)) {
    solvedState_.forget();
    return;
  }
  for (Phase::Mass *phase : current) {
    auto *molar = dynamic_cast<Phase::MassMolar *>(phase);
    if (!molar)
      continue;
    heldPhases_.emplace_back(phase, Phase::StateKey());
    heldPhases_.back().second.record({&P, &T, &molar->mdot}, Vector(&molar->x));
  }
}

// Records or compares, depending on the argument. One list of numbers serves both, so the two
// cannot drift apart. Without a total phase that carries properties there is no enthalpy to
// compare, and the answer is false.
bool Stream::heldState_(bool record) {
  auto *props = dynamic_cast<Phase::MassMolarProperties *>(Tphase);
  if (!props)
    return false;
  // What the flash's PH solution follows from.
  const std::initializer_list<const Value *> numbers = {
      &P, &T, &(FlashBase::P), &(FlashBase::T), &props->H, &props->ndot};
  // The stream's P and T are listed beside the flash's own, so a change on either side alone
  // breaks the match.
  const Vector x(&props->x);
  if (!record)
    return solvedState_.matches(numbers, x);
  solvedState_.record(numbers, x);
  return true;
}

// Tells calculateX whether a phase may skip its property calculation. Being listed is not enough:
// the balances have run since the record was made, so P, T, flow and composition are compared
// again.
bool Stream::keepsProperties_(Phase::Mass &phase) const {
  if (!propertiesHeld_)
    return false;
  for (const auto &[held, key] : heldPhases_)
    if (held == &phase) {
      // The reference cast cannot fail, as holdSolvedState lists only phases that passed the same
      // cast.
      auto &molar = dynamic_cast<Phase::MassMolar &>(phase);
      return key.matches({&P, &T, &molar.mdot}, Vector(&molar.x));
    }
  return false;
}

// Copies back what the flash solved for and leaves the set points alone: PH brings T, RT brings P,
// RH and SA bring both, and PT neither.
void Stream::updateFlash() {
  static const char *const name = "Stream::updateFlash";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name, "Entered for " << fullTag());
  if (mode < 1 || mode > 7)
    throw ErrorSmartEnum(name, "Flash mode", flashModeName(mode).c_str());
  const bool newT = is(mode, FlashMode::PA) || is(mode, FlashMode::PH) ||
                    is(mode, FlashMode::PS) || is(mode, FlashMode::RH) ||
                    is(mode, FlashMode::SA);
  const bool newP = is(mode, FlashMode::RT) || is(mode, FlashMode::RH) || is(mode, FlashMode::SA);
  if (newT)
    T = FlashBase::T;
  if (newP)
    P = FlashBase::P;
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- balances

void Stream::calculateX(MassBalanceMode mb) {
  static const char *const name = "Stream::calculateX";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name,
            "Entered for " << fullTag() << " of type " << type() << " with MassBalanceMode = "
                           << Velta::Utility::massBalanceModeName(mb));
  VELTA_LOG(streamVerbosity(), 2, name, "Now calculating phase separation balances");
  // The solved P and T have to reach the stream first, because the property calls below use the
  // stream's values. The balances come next, to give those calls current flows and compositions.
  updateFlash();
  VELTA_LOG(streamVerbosity(), 2, name, "Perform the mass balances for the phases");
  calculateXnoFlash(mb);
  VELTA_LOG(streamVerbosity(), 2, name,
            "Now computing P- and T-dependent properties for the phases");
  // A stream with at most one placed phase skips this loop and calculates only the total phase's
  // properties.
  if (vphases_ + lphases_ + sphases_ > 1) {
    for (Phase::Mass *phase : phases_) {
      VELTA_LOG(streamVerbosity(), 2, name,
                "Now processing " << Velta::Utility::phaseIndexName(phase->phaseIndex()));
      if (!keepsProperties_(*phase))
        phase->calculateProperties(P, T, true);
    }
  }
  VELTA_LOG(streamVerbosity(), 2, name, "Now computing total properties for the total phase");
  // The last argument is false for a torn copy, which has a cut source, and true for other
  // streams.
  if (!keepsProperties_(*Tphase))
    Tphase->calculateProperties(P, T, cutsource.value().empty());
  VELTA_TRACE_END(name)
}

// Splits the total flow over the phases by their fractions, without touching the flash. Fractions
// and flows out of range are reported as errors or warnings, but the balances are still completed.
void Stream::calculateXnoFlash(MassBalanceMode mb) {
  static const char *const name = "Stream::calculateXnoFlash";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name, "Entered for " << fullTag());
  Tphase->calculateX(mb);
  const Value F = Tphase->totalFlow();
  if (F.value() < -1000.0 * epsilon)
    setError("negative material flow");
  else if (std::fabs(F.value()) <= 1000.0 * epsilon)
    setWarning("zero material flow");
  if (phases_.size() == 1)
    return;
  // About 1.5e-7, so that rounding left by the flash in a fraction near 0 or 1 raises no error.
  const double tol = 10.0 * std::sqrt(epsilon);
  const double n = static_cast<double>(phases_.size());
  Value sum(0.0);
  for (std::size_t i = 0; i < phases_.size(); ++i) {
    Phase::Mass &phase = *phases_[i];
    VELTA_LOG(streamVerbosity(), 2, name,
              "Now processing " << Velta::Utility::phaseTypeName(phase.phaseType()));
    // This test is exact, unlike the warning above: a flow of 1e-14 is warned about but keeps its
    // fractions, while a true zero gives each phase an equal share.
    if (F.value() == 0.0)
      phase.fraction = Value(1.0 / n);
    const bool last = i + 1 == phases_.size();
    // With fractions 0.2 and 0.5 before it, the last phase gets 0.3 whatever value it held; a
    // total flow of 100 then splits into 20, 50 and 30.
    if (last) {
      if (sum.value() > 1.0 + tol)
        setError("sum of phase fractions exceeds one");
      // The last fraction closes the sum before its flows are derived, so
      // that the phase flows add up to the total.
      phase.fraction = dimensionlessOne - sum;
    }
    // Has to precede the phase's calculateX, which derives the component flows from this total.
    totalFlowOf(phase) = F * phase.fraction;
    phase.calculateX(Tphase->representation());
    if (!last) {
      if (phase.fraction.value() < -tol)
        setError("negative phase fraction in Stream::calculateXnoFlash");
      if (phase.fraction.value() > 1.0 + tol)
        setError("phase fraction larger than one in Stream::calculateXnoFlash");
      sum += phase.fraction;
    }
  }
  VELTA_TRACE_END(name)
}

// The reverse of updateFlash: the flash's own P and T start from the stream's values, and then
// each phase restores its derived data.
void Stream::initializeNonPersistents() {
  static const char *const name = "Stream::initializeNonPersistents";
  VELTA_LOG(streamVerbosity(), 1, name, "Entered for " << fullTag());
  FlashBase::P = P;
  FlashBase::T = T;
  for (Phase::Mass *phase : phases_)
    phase->initializeNonPersistents();
  VELTA_LOG(streamVerbosity(), 2, name, "Done");
}

// Returns a reference so that the caller can assign the flow: moles for a molar phase, mass for
// any other.
Value &Stream::totalFlowOf(Phase::Mass &phase) {
  if (auto *molar = dynamic_cast<Phase::MassMolar *>(&phase))
    return molar->ndot;
  return phase.mdot;
}

const Value &Stream::phaseFraction(const Phase::Mass &phase) {
  return Fraction(phase.phaseIndex(), false);
}
