#include "velta/streams/StreamOne.h"

#include "ComponentsBesidesWater.h"
#include "TangentPlane.h"

#include "velta/streams/EmbeddedType.h"

#include "velta/persistency/NodeFactory.h"
#include "velta/phases/EosCubicInterface.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/phases/Iapws.h"
#include "velta/phases/IapwsHelmholtz.h"
#include "velta/phases/Pcsaft.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <locale>
#include <optional>
#include <sstream>
#include <vector>

using Velta::Utility::FlashMode;

namespace {

bool is(int mode, FlashMode m) { return mode == static_cast<int>(m); }

// G / RT of a held phase that a split must lower for the phase to be
// metastable: far above the mismatch of the phases a converged two-phase
// solve hands on at its split (a saturated vapour, a condenser's liquid),
// and some 0.005 K of a pure component's supersaturation.
constexpr double splitMargin = 1e-4;

// A PC-SAFT phase flashed PH or PS whose root of its kind reaches the set
// enthalpy or entropy at no temperature at the set pressure (it ends at
// the phase's spinodal short of it): a failure, beside the flash's codes.
constexpr int noStateAtTheSetPoint = 27;

// The temperature within the flash's bounds where excess(T), the enthalpy
// or entropy less its set point on the root of a phase's kind at the set
// pressure (none where there is no such root at T), is zero. Both rise with
// T along the root, which ends at the spinodal: above it for a liquid,
// below it for a vapour; a missing root counts as the side beyond that end.
// From start (onto the root where it has none there) outwards in steps of
// 20 % to a bracket, then bisection in log T. None where the root ends
// short of the set point.
std::optional<double>
temperatureOnTheRoot(const std::function<std::optional<double>(double)> &excess, bool liquid,
                     double start) {
  const auto above = [&](const std::optional<double> &e) { return e ? *e > 0.0 : liquid; };
  const double lowest = minimumTemperature.value(), highest = maximumTemperature.value();
  const auto within = [&](double T) { return std::clamp(T, lowest, highest); };
  constexpr double factor = 1.2;
  double T = std::isfinite(start) ? within(start) : 298.15;
  std::optional<double> atT = excess(T);
  while (!atT && T > lowest && T < highest) {
    T = within(liquid ? T / factor : T * factor);
    atT = excess(T);
  }
  if (!atT)
    return std::nullopt;
  const bool cooler = *atT > 0.0;
  double lo = T, hi = T;
  for (bool beyond = false; !beyond;) {
    if (cooler ? lo == lowest : hi == highest)
      return std::nullopt;
    (cooler ? hi : lo) = T;
    T = within(cooler ? T / factor : T * factor);
    (cooler ? lo : hi) = T;
    beyond = above(excess(T)) != cooler;
  }
  while (hi / lo - 1.0 > 1e-12) {
    const double mid = std::sqrt(lo * hi);
    (above(excess(mid)) ? hi : lo) = mid;
  }
  // A set point beyond the root's end has its bracket at the spinodal, with
  // one end that has no root.
  const std::optional<double> atLo = excess(lo), atHi = excess(hi);
  if (!atLo || !atHi)
    return std::nullopt;
  return std::fabs(*atLo) < std::fabs(*atHi) ? lo : hi;
}

} // namespace

StreamOne::StreamOne(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root), Stream(defaults, id, persistency, parent, root),
      embeddedTypePhase("embeddedTypePhase", "Type of the embedded phase", "PhaseIdeal<vapor>",
                        nullptr) {
  static const char *const name = "StreamOne::StreamOne";
  setType("StreamOne");
  VELTA_LOG(streamVerbosity(), 1, name, "Entered");
  addVariable(embeddedTypePhase);
  embeddedTypePhase = retrieveString(defaults, id, persistency, "embeddedTypePhase", " ");
  retrieveIntegersAndStrings(persistency);
  requireEmbeddedType(embeddedTypePhase.value(), "embeddedTypePhase", name);
  phases_.assign(1, nullptr);
  Tphase = addPhase(embeddedTypePhase.value(), "Tphase", "Total phase", 0, persistency);
  phase_ = dynamic_cast<Phase::Generic *>(Tphase);
  if (!phase_)
    throw ErrorDynamicCast(name, Tphase->type().c_str(), "Phase::Generic", Tphase->tag().c_str());
  if (auto *water = dynamic_cast<Phase::Iapws *>(&phase_->model()))
    water->setSinglePhase(true);
  x_ = &phase_->x;
  postconstruct_(id);
  appendToName("StreamOne[" + Velta::Utility::phaseTypeName(phase_->phaseType()) + ":" +
               embeddedTypePhase.value() + "]:" + fullTag());
  VELTA_LOG(streamVerbosity(), 2, name, "Done");
}

StreamOne::~StreamOne() = default;

std::unique_ptr<Node> StreamOne::clone() const {
  auto copy = std::make_unique<StreamOne>(defaults(), 0, nullptr, nullptr, nullptr);
  copy->Object::operator=(static_cast<const Node &>(*this));
  copy->registerVariables();
  return copy;
}

void StreamOne::prepare_residuals() {
  prepare_Flash_residuals();
  sumx_ = Vector(x_).sum();
  VELTA_LOG(streamVerbosity() + verbosity(), 2, "StreamOne::prepare_residuals",
            "Now prepare residuals for phase " << phase_->fullTag());
  phase_->prepare(FlashBase::T);
}

int StreamOne::solveFlash(bool simultaneous, bool skip) {
  static const char *const name = "StreamOne::solveFlash";
  VELTA_TRACE_BEGIN
  if (simultaneous || skip)
    return Flash::solveFlash(simultaneous, skip);
  // As for water, a metastable state is the flash's own failure: a drum
  // that solves its outlet's flash learns it too.
  const auto splitTested = [&](int status) {
    return status <= 0 && eachSolveTested() && !offItsRoot() && splitsInTwo() ? metastablePhase
                                                                               : status;
  };
  if (auto *pcsaft = dynamic_cast<Phase::Pcsaft *>(&phase_->model()))
    return splitTested(solveFlashPcsaft(*pcsaft));
  auto *water = dynamic_cast<Phase::Iapws *>(&phase_->model());
  auto *cubic = dynamic_cast<Phase::EosCubic::Interface *>(&phase_->model());
  const bool vaporOrLiquid =
      phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor) ||
      phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::liquid);
  if (!water && cubic && vaporOrLiquid)
    return splitTested(solveFlashCubic(*cubic));
  if (!water)
    return splitTested(solveFlashOnTheRisingBranch());
  const auto stateOfWater = [&](int status) { return status <= 0 && checkHeldState() == 0; };
  // Above the critical temperature a PT set point whose fluid lies beyond
  // the phase type's bounds has no root within them: the solve starts there.
  if (is(mode, FlashMode::PT) && !(Tset_.value() < Phase::IapwsCoefficients::criticalTemperature)) {
    const Phase::IapwsStableState state = Phase::iapwsStableState(Pset_.value(), Tset_.value());
    const auto own = Phase::Iapws::deltaBounds(phase_->phaseType());
    if (state.found && !(state.delta > *own.first && state.delta < *own.second))
      waterStart(*water);
  }
  fitDensityBounds(*water);
  int status = Flash::solveFlash(false, false);
  if (stateOfWater(status))
    return status;
  if (waterStart(*water)) {
    VELTA_LOG(streamVerbosity(), 2, name, "Starting again from water's stable state");
    fitDensityBounds(*water);
    status = Flash::solveFlash(false, false);
    if (stateOfWater(status))
      return status;
  }
  if (status > 0)
    return status;
  const int held = checkHeldState();
  return held != 0 ? held : beyondSpinodal;
  VELTA_TRACE_END(name)
}

std::vector<Value> StreamOne::unknownValues_() {
  std::vector<Value> values;
  for (unsigned i = 0; i < size(); ++i)
    values.push_back(*unknown(i));
  return values;
}

void StreamOne::restoreUnknowns_(const std::vector<Value> &values) {
  for (unsigned i = 0; i < size(); ++i)
    *unknown(i) = values[i];
  prepare_residuals();
}

int StreamOne::solveFlashOnTheRisingBranch() {
  const int status = Flash::solveFlash(false, false);
  if (status <= 0 || !(is(mode, FlashMode::PH) || is(mode, FlashMode::PS)))
    return status;
  // Where the walk finds no bracket, or the solve from it fails too, the
  // first solve's state stands, to be judged as it was.
  const std::vector<Value> failed = unknownValues_();
  // An ideal liquid's enthalpy, from its vapour's less the heat of
  // vaporisation of the vapour-pressure record, can fall with T over a
  // range (a hydrogen column's stripping feed, 77 % Chemical1 in water at
  // 3.5 bar: a maximum at 405 K, a minimum at 430 K). Newton's method from
  // a last state in or above that range stalls at the maximum or the
  // minimum, short of a set point below them whose state lies on the rising
  // branch underneath: a walk in T from the last state to a bracket of the
  // set point, and the solve from there.
  const bool liquid = phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::liquid);
  if (startAtTheSetPoint([] { return true; }, liquid)) {
    VELTA_LOG(streamVerbosity(), 2, "StreamOne::solveFlash",
              "Starting again from the set point's bracket in temperature");
    const int again = Flash::solveFlash(false, false);
    if (again <= 0)
      return again;
  }
  restoreUnknowns_(failed);
  return status;
}

int StreamOne::solveFlashPcsaft(Phase::Pcsaft &pcsaft) {
  const int status = Flash::solveFlash(false, false);
  if (status <= 0 && !offItsRoot())
    return status;
  // Again from the root of the phase's kind: in PH and PS at the
  // temperature where it meets the set point, otherwise at the stream's
  // temperature and pressure (the set point in PT); without one, from the
  // estimate as before, since the estimate has replaced the state solved.
  // In PT, PH and PS that phase has no state. In PH and PS the stream's
  // temperature is the start the first solve failed from: n-butane's liquid
  // from 250 K and 1 bar to the enthalpy of its liquid at 380 K stepped
  // beyond the liquid's spinodal and ended "exceeded maximum iterations
  // limit", where PT tells that the state is metastable.
  const bool setPointByTemperature = is(mode, FlashMode::PH) || is(mode, FlashMode::PS);
  bool ownRoot = false;
  if (setPointByTemperature) {
    ownRoot = startAtTheSetPoint(
        [&] { return pcsaft.startOnTheRootOfItsKind(FlashBase::P, FlashBase::T, X(0)); },
        phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::liquid));
  } else {
    Flash::estimate(Stream::P, Stream::T);
    ownRoot = pcsaft.startOnTheRootOfItsKind(FlashBase::P, FlashBase::T, X(0));
  }
  VELTA_LOG(streamVerbosity(), 2, "StreamOne::solveFlashPcsaft",
            (ownRoot ? "Starting again from the root of its kind" : "No root of its kind"));
  const int again = Flash::solveFlash(false, false);
  if (ownRoot)
    return again;
  if (setPointByTemperature)
    return again > 0 ? noStateAtTheSetPoint : again;
  return is(mode, FlashMode::PT) ? noRootOfItsKind : again;
}

bool StreamOne::startAtTheSetPoint(const std::function<bool()> &startOnTheRoot,
                                   bool endsAbove) {
  const bool enthalpy = is(mode, FlashMode::PH) || is(mode, FlashMode::RH);
  const double set = (enthalpy ? Hset_ : Sset_).value();
  // In RH the pressure is free: startOnTheRoot sets it.
  const Value &P = is(mode, FlashMode::RH) ? Stream::P : Pset_;
  const auto excess = [&](double T) -> std::optional<double> {
    Flash::estimate(P, Value(T, "K"));
    prepare_residuals();
    if (!startOnTheRoot())
      return std::nullopt;
    const double value = (enthalpy ? calculateTotalH() : calculateTotalS()).value();
    return std::isfinite(value) ? std::optional<double>(value - set) : std::nullopt;
  };
  const std::optional<double> T = temperatureOnTheRoot(excess, endsAbove, Stream::T.value());
  return T && excess(*T).has_value();
}

int StreamOne::solveFlashCubic(Phase::EosCubic::Interface &cubic) {
  // A state held on the one fluid root beyond the phase's own bound (a
  // stored one, or the last solve's) solves from that root first: from
  // within the bound, a check of SRK Chemical1 stored at 480 K and 150 bar
  // ran 500 iterations before it got there. Where that fails the solve goes
  // on as for any other state.
  const std::vector<Value> held = unknownValues_();
  const auto heldOnTheFluidRoot = [&] {
    try {
      prepare_residuals();
      return fluidRoot(cubic).has_value();
    } catch (const Error &) {
      return false;
    }
  };
  if (beyondItsBound(cubic) && heldOnTheFluidRoot()) {
    const std::optional<int> fluid = solveOnTheFluidRoot(cubic);
    if (fluid && *fluid <= 0)
      return *fluid;
    restoreUnknowns_(held);
  }
  // Every solve starts within the phase's own bound, which keeps it off the
  // other kind's root where the equation has three.
  const bool vapor = phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor);
  cubic.oneFluidRoot = false;
  boundDensityUnknown(&cubic.beta, vapor ? 0.0 : cubic.betamin(), vapor ? cubic.betamax() : 1.0);
  const int status = Flash::solveFlash(false, false);
  if (status <= 0 && !(eachSolveTested() && offItsRoot()))
    return status;
  const std::vector<Value> solved = unknownValues_();
  const std::optional<int> again = solveOnTheFluidRoot(cubic);
  if (again)
    return *again;
  // The first solve's state stands, to be judged as it was.
  restoreUnknowns_(solved);
  return status;
}

std::optional<int> StreamOne::solveOnTheFluidRoot(Phase::EosCubic::Interface &cubic) {
  // Above the pseudo-critical temperature the equation has one root, the
  // fluid's. A dense one lies beyond a vapour's bound (CO2 at 310 K and 100
  // bar has its SRK root at b/v 0.382, past 0.312, and every mode ended on
  // its iteration limit); a gas-like one below a liquid's, where the
  // liquid's pressure is a continuation (SRK water at 727.94 K and 323.6
  // bar was "no liquid root there"). It solves from that root, with the
  // bound of the one fluid and, for a liquid, the equation's own pressure.
  const auto startOnTheFluidRoot = [&] {
    const std::optional<double> beta = fluidRoot(cubic);
    if (beta)
      cubic.beta = Value(*beta);
    return beta.has_value();
  };
  // At the set density the state at T is explicit: P is the equation's.
  const auto startOnTheSetDensity = [&] {
    const Value &sumx = this->sumx(0);
    if (!(FlashBase::T.value() > cubic.Tcm(sumx).value()))
      return false;
    const double beta = cubic.B().value() * rhoset_.value() / sumx.value();
    if (!(beta > 0.0 && beta < 1.0))
      return false;
    const double P = cubic.eos(FlashBase::T, Value(beta), sumx).value();
    if (!(P > 0.0 && std::isfinite(P)))
      return false;
    cubic.beta = Value(beta);
    FlashBase::P = Value(P, "Pa");
    return true;
  };
  bool start = false;
  if (is(mode, FlashMode::PT) || is(mode, FlashMode::RT)) {
    Flash::estimate(is(mode, FlashMode::PT) ? Pset_ : Stream::P, Tset_);
    prepare_residuals();
    start = is(mode, FlashMode::PT) ? startOnTheFluidRoot() : startOnTheSetDensity();
  } else if (is(mode, FlashMode::PH) || is(mode, FlashMode::PS)) {
    start = startAtTheSetPoint(startOnTheFluidRoot, false);
  } else if (is(mode, FlashMode::RH)) {
    start = startAtTheSetPoint(startOnTheSetDensity, false);
  }
  if (!start) {
    cubic.oneFluidRoot = false;
    return std::nullopt;
  }
  VELTA_LOG(streamVerbosity(), 2, "StreamOne::solveOnTheFluidRoot",
            "Starting again from the one fluid root");
  cubic.oneFluidRoot = phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::liquid);
  boundDensityUnknown(&cubic.beta, 0.0, 1.0);
  const int again = Flash::solveFlash(false, false);
  if (again > 0)
    return again;
  // Solved beyond the phase's bound, the state must still be the one
  // fluid's: below the pseudo-critical temperature it would be the other
  // kind's.
  prepare_residuals();
  return beyondItsBound(cubic) && !fluidRoot(cubic) ? noRootOfItsKind : again;
}

bool StreamOne::beyondItsBound(Phase::EosCubic::Interface &cubic) {
  const double beta = cubic.beta.value();
  return phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor)
             ? beta > cubic.betamax()
             : beta < cubic.betamin();
}

std::optional<double> StreamOne::fluidRoot(Phase::EosCubic::Interface &cubic) {
  const Value &T = FlashBase::T;
  const Value &sumx = this->sumx(0);
  if (!(T.value() > cubic.Tcm(sumx).value()))
    return std::nullopt;
  // There the pressure rises with beta from 0 to its pole at 1.
  const double P = FlashBase::P.value();
  double lo = 0.0, hi = 1.0;
  while (hi - lo > 1e-15) {
    const double mid = 0.5 * (lo + hi);
    if (mid == lo || mid == hi)
      break;
    const double p = cubic.eos(T, Value(mid), sumx).value();
    if (!std::isfinite(p))
      return std::nullopt;
    (p < P ? lo : hi) = mid;
  }
  return 0.5 * (lo + hi);
}

void StreamOne::initializeNonPersistents() {
  Stream::initializeNonPersistents();
  auto *cubic = dynamic_cast<Phase::EosCubic::Interface *>(&phase_->model());
  // A PC-SAFT liquid has its own roots, on its own bounds.
  const bool liquid = phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::liquid);
  if (cubic && (phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor) ||
                (liquid && !dynamic_cast<Phase::Pcsaft *>(&phase_->model()))))
    keepFluidRoot(*cubic);
}

void StreamOne::keepFluidRoot(Phase::EosCubic::Interface &cubic) {
  // The phase's restore has formed the covolume of its x.
  const Value sumx = Vector(x_).sum();
  const double stored = (cubic.B() * (phase_->rho / phase_->AMW) / sumx).value();
  const auto type = static_cast<Velta::Utility::PhaseType>(phase_->phaseType());
  const bool clipped = type == Velta::Utility::PhaseType::vapor    ? stored > cubic.beta.value()
                       : type == Velta::Utility::PhaseType::liquid ? stored < cubic.beta.value()
                                                                   : false;
  if (!(clipped && stored > 0.0 && stored < 1.0))
    return;
  phase_->prepare(FlashBase::T);
  if (FlashBase::T.value() > cubic.Tcm(sumx).value()) {
    cubic.beta = Value(stored);
    cubic.oneFluidRoot = type == Velta::Utility::PhaseType::liquid;
  }
}

int StreamOne::checkHeldState() {
  auto *water = dynamic_cast<Phase::Iapws *>(&phase_->model());
  if (water) {
    if (water->beyondSpinodal(FlashBase::T.value()))
      return beyondSpinodal;
    return metastable() ? metastableWater : 0;
  }
  if (offItsRoot())
    return noRootOfItsKind;
  return splitsInTwo() ? metastablePhase : 0;
}

bool StreamOne::metastable() const {
  // Beyond the saturation's own accuracy (1e-6 K): a phase that a flash
  // split off at saturation holds that state.
  // Above the critical temperature the phase is the one fluid.
  const double T = FlashBase::T.value();
  if (!(T < Phase::IapwsCoefficients::criticalTemperature))
    return false;
  const double Tsat = Phase::iapwsSaturationTemperature(FlashBase::P.value());
  if (!std::isfinite(Tsat))
    return false;
  const bool vapor = phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor);
  return vapor ? T < Tsat - 1e-5 : T > Tsat + 1e-5;
}

int StreamOne::checkCalculatedState(int status) {
  // A column's passes go through such states and leave the test to the
  // column's held-state test of its converged profile.
  if (status > 0 || !eachSolveTested())
    return status;
  if (dynamic_cast<Phase::Iapws *>(&phase_->model())) {
    warnOfComponentsBesidesWater(*this);
    return status;
  }
  return offItsRoot() ? noRootOfItsKind : status;
}

bool StreamOne::splitsInTwo() {
  splitTrial_ = LiquidStabilityTrial();
  // The cubic equations (van der Waals, SRK, PR), PC-SAFT, and GERG-2004,
  // whose phase holds the states of its SRK engine.
  if (!dynamic_cast<Phase::EosCubic::Interface *>(&phase_->model()))
    return false;
  const double T = FlashBase::T.value(), P = FlashBase::P.value();
  if (!(T > 0.0 && P > 0.0 && std::isfinite(T) && std::isfinite(P)))
    return false;
  // A state the test cannot evaluate is left to the errors of its solve.
  const bool made = !splitTest_;
  try {
    if (made)
      splitTest_ = vaporLiquidStream("SPLIT");
  } catch (const Error &) {
    return false;
  }
  auto *vapor = splitTest_ && splitTest_->hasChild("Vphase")
                    ? dynamic_cast<Phase::Generic *>(&splitTest_->child("Vphase"))
                    : nullptr;
  auto *liquid = splitTest_ && splitTest_->hasChild("Lphase")
                     ? dynamic_cast<Phase::Generic *>(&splitTest_->child("Lphase"))
                     : nullptr;
  if (!vapor || !liquid)
    return false;
  if (made) {
    // The test puts back the packing fractions it found: never set, a
    // GERG-2004 phase's next preparation evaluated its density without
    // units and threw, and the test held every state after the first clean.
    // They start at the held phase's.
    const Value &held = dynamic_cast<Phase::EosInterface &>(phase_->model()).beta;
    for (Phase::Generic *side : {vapor, liquid})
      if (auto *eos = dynamic_cast<Phase::EosInterface *>(&side->model()))
        eos->beta = Value(held.value());
  }
  std::vector<double> z(x_->size());
  for (std::size_t i = 0; i < z.size(); ++i)
    z[i] = (*x_)[i].value();
  const bool heldVapor =
      phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor);
  try {
    const std::optional<LiquidStabilityTrial> trial =
        vaporLiquidSplitTrial(*vapor, *liquid, z, T, P, heldVapor);
    if (!trial || !(trial->sumY > 1.0 + splitMargin))
      return false;
    splitTrial_ = *trial;
    return true;
  } catch (const Error &) {
    return false;
  }
}

std::unique_ptr<Node> StreamOne::vaporLiquidStream(const std::string &tag) const {
  const std::string &phase = embeddedTypePhase.value();
  std::string model;
  for (const char *kind : {"<vapor>", "<liquid>"}) {
    const std::string suffix(kind);
    if (phase.size() > suffix.size() &&
        phase.compare(phase.size() - suffix.size(), suffix.size(), suffix) == 0)
      model = phase.substr(0, phase.size() - suffix.size());
  }
  if (model.empty() || model == "PhaseIdeal" || model == "PhaseSimple")
    return nullptr;
  Defaults options(tag, "");
  if (model == "PhaseIapws")
    return NodeFactory().create("StreamIapwsLiquidVapor", options, 0, nullptr, nullptr, nullptr);
  options.setString("embeddedTypePhase[0]", model + "<vapor>");
  options.setString("embeddedTypePhase[1]", model + "<liquid>");
  return NodeFactory().create("StreamVlTx", options, 0, nullptr, nullptr, nullptr);
}

bool StreamOne::offItsRoot() {
  // PC-SAFT is built on a cubic engine but has no continuation: it is
  // asked first.
  auto *pcsaft = dynamic_cast<Phase::Pcsaft *>(&phase_->model());
  auto *cubic = dynamic_cast<Phase::EosCubic::Interface *>(&phase_->model());
  if (!pcsaft && !cubic)
    return false;
  static const Value anyDensity(1.0, "kmol/m3");
  const double P = FlashBase::P.value();
  // Evaluated afresh at the held state, not read from where the model was
  // last left; a state that cannot be evaluated, or whose pressure is not
  // P at all (an unsolved one), is left to the errors of its solve.
  try {
    prepare_residuals();
    const Value p = phase_->model().calculate_P_(anyDensity, FlashBase::T, X(0), sumx(0));
    if (!(std::fabs(p.value() / P - 1.0) < 1e-6))
      return false;
    return pcsaft ? !pcsaft->onBranchOfItsKind(FlashBase::T, X(0))
                  : !tangentplane::realRoot(*cubic, P);
  } catch (const Error &) {
    return false;
  }
}

std::string StreamOne::solverMessage(int code) {
  if (code == metastableWater) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(6) << "the stream's "
         << Velta::Utility::phaseTypeName(phase_->phaseType()) << " phase ("
         << embeddedTypePhase.value() << ") holds a metastable state at T = "
         << FlashBase::T.value() << " K and P = " << FlashBase::P.value()
         << " Pa, beyond water's saturation at " << Phase::iapwsSaturationTemperature(FlashBase::P.value())
         << " K; a stream of vapour and liquid holds the state";
    return text.str();
  }
  if (code == metastablePhase) {
    const bool vapor = phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor);
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(6) << "the stream's "
         << Velta::Utility::phaseTypeName(phase_->phaseType()) << " phase ("
         << embeddedTypePhase.value() << ") holds a metastable state at T = "
         << FlashBase::T.value() << " K and P = " << FlashBase::P.value() << " Pa, "
         << (vapor ? "below its dew point: a liquid of " : "above its bubble point: a vapour of ")
         << moleFractionsText(splitTrial_.W) << " splits off with lower Gibbs energy (sum Y "
         << splitTrial_.sumY << "); a stream of vapour and liquid holds the state";
    return text.str();
  }
  if (code == noStateAtTheSetPoint) {
    const bool enthalpy = is(mode, FlashMode::PH);
    const std::string &kind = Velta::Utility::phaseTypeName(phase_->phaseType());
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << std::setprecision(6) << "the stream's " << kind << " phase ("
         << embeddedTypePhase.value() << ") has no state of its kind with "
         << (enthalpy ? "H = " : "S = ") << (enthalpy ? Hset_ : Sset_).value()
         << (enthalpy ? " J/kmol" : " J/(kmol*K)") << " at P = " << Pset_.value()
         << " Pa (the " << kind
         << " root of its equation of state ends at its spinodal short of it)";
    return text.str();
  }
  if (code != noRootOfItsKind)
    return Flash::solverMessage(code);
  const std::string &kind = Velta::Utility::phaseTypeName(phase_->phaseType());
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(6) << "the stream's " << kind << " phase ("
       << embeddedTypePhase.value() << ") has no state of its kind at T = "
       << FlashBase::T.value() << " K and P = " << FlashBase::P.value()
       << " Pa (its equation of state has no " << kind << " root there)";
  return text.str();
}

bool StreamOne::waterStart(Phase::Iapws &water) {
  const double criticalTemperature = Phase::IapwsCoefficients::criticalTemperature;
  const bool vapor = phase_->phaseType() == static_cast<int>(Velta::Utility::PhaseType::vapor);
  if (is(mode, FlashMode::PT)) {
    const Phase::IapwsStableState state = Phase::iapwsStableState(Pset_.value(), Tset_.value());
    if (!state.found || (Tset_.value() < criticalTemperature && state.vaporSide() != vapor))
      return false;
    Flash::estimate(Pset_, Tset_);
    water.delta = Value(state.delta);
    return true;
  }
  if (is(mode, FlashMode::RT) || is(mode, FlashMode::RH)) {
    // The density set point is the phase's own density.
    const double delta = rhoset_.value() * Phase::IapwsCoefficients::molarMass /
                         Phase::IapwsCoefficients::criticalDensity;
    if (!(delta > 0.0 && std::isfinite(delta)))
      return false;
    Flash::estimate(Stream::P, Stream::T);
    water.delta = Value(delta);
    return true;
  }
  if (!is(mode, FlashMode::PH) && !is(mode, FlashMode::PS))
    return false;
  const bool enthalpy = is(mode, FlashMode::PH);
  const Phase::IapwsTemperatureBracket bracket =
      Phase::iapwsTemperatureOf(Pset_.value(), (enthalpy ? Hset_ : Sset_).value(), enthalpy);
  const double T = 0.5 * (bracket.lo + bracket.hi);
  // Inside the jump at saturation the ends are the saturated liquid and
  // vapour, and no single phase has the set point; above the critical
  // temperature the fluid crosses the critical density without one.
  const bool jump =
      bracket.low.vaporSide() != bracket.high.vaporSide() && bracket.hi < criticalTemperature;
  if (!bracket.found || jump || (T < criticalTemperature && bracket.low.vaporSide() != vapor))
    return false;
  Flash::estimate(Pset_, Value(T, "K"));
  water.delta = Value(bracket.low.delta);
  return true;
}

void StreamOne::fitDensityBounds(Phase::Iapws &water) {
  // A start within the phase type's bounds solves as it always did: those
  // keep a vapour or liquid on its side of the critical density, where it
  // has its states below the critical temperature. A start beyond them is
  // a fluid above it (a state held or a start found there), whose density
  // is the single phase's at any value.
  const auto own = Phase::Iapws::deltaBounds(phase_->phaseType());
  const double delta = water.delta.value();
  const auto bounds =
      delta > *own.first && delta < *own.second ? own : Phase::Iapws::fluidDeltaBounds();
  boundDensityUnknown(&water.delta, *bounds.first, *bounds.second);
}
