#include "velta/units/Exchanger.h"

#include "velta/core/NumericHelpers.h"
#include "velta/core/ScopeExit.h"
#include "velta/core/ValueHelpers.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Flash.h"
#include "velta/streams/Stream.h"
#include "velta/units/Reaction.h"
#include "velta/units/ReactionEquilibrium.h"
#include "velta/units/TemperatureRounding.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <functional>
#include <limits>
#include <locale>
#include <optional>
#include <sstream>
#include <utility>
#include <vector>

using Velta::Utility::FlashMode;
using Velta::Utility::MassBalanceMode;
using Velta::Utility::PhaseIndex;
using Velta::Utility::ScalingMode;

const char *const Exchanger::typeName = "Exchanger";

namespace {

const char *const sourceFile = "subprojects/units/src/Exchanger";

// From this many transfer units a rating whose approach closes short of the
// most both sides deliver (co-current) is tried first at the searched duty:
// its effectiveness lies within exp(-20) = 2e-9 of its limit, an approach
// at the flashes' rounding, where Newton's method cannot settle. The
// searched duty is taken only where it closes an approach, so the number
// decides which way is tried first, not the duty.
constexpr double closingTransferUnits = 20.0;

// Ports and stored counts come from the caller or from storage: a broken
// count is an error of the input, said as a sentence that ends with the
// invariant's text.
void require(bool condition, const char *function, const std::string &sentence,
             const char *invariant) {
  if (!condition)
    throw ErrorRunTime(function,
                       (sentence + " (condition " + invariant + " failed)").c_str());
}

} // namespace

// ---------------------------------------------------------------- helpers

Value &flashTemperature(Stream &stream) { return static_cast<FlashBase &>(stream).T; }

void prepareEquilibriumUnknown(Reaction &reaction) {
  reaction.S("option") = "conv";
  auto *rY = dynamic_cast<ReactionYield *>(&reaction);
  VELTA_ASSERT_AS(rY != nullptr, "rY != nullptr", sourceFile, __LINE__);
  rY->silentBounding = true;
}

void startEquilibriumExtent(Reaction &reaction, double zStart) {
  if (reaction.z.value() == 0.0)
    reaction.z = Value(zStart);
  const int key = reaction.keycomp.value();
  reaction.conv = -reaction.outFlow(key) * reaction.z / reaction.coeff[key];
}

void checkReactionMassBalance(Model &unit, const Value &in, const Value &out,
                              const std::string &text) {
  const double d = std::fabs((in - out).value());
  const double s = std::fabs((in + out).value()) + Value(0.1, "kg/h").value();
  if (d > s / 1000.0)
    unit.setError(text);
  else if (d > s / 100000.0)
    unit.setWarning(text);
}

namespace {

bool flashAfresh(Stream &outlet, FlashMode mode) {
  outlet.setFlash(static_cast<int>(mode));
  const int calculations = outlet.nCalculations.value();
  outlet.setPristine();
  outlet.estimate(outlet.P, outlet.T);
  bool solved = false;
  try {
    solved = outlet.solveFlash(false, false) <= 0;
  } catch (const Error &) {
  }
  outlet.nCalculations = calculations;
  return solved;
}

} // namespace

bool flashOnItsOwn(Stream &outlet, const Value &P, const Value &H) {
  outlet.P = P;
  dynamic_cast<Phase::MassMolarProperties &>(*outlet.Tphase).H = H;
  return flashAfresh(outlet, FlashMode::PH);
}

bool flashOnItsOwnAt(Stream &outlet, const Value &P, const Value &T) {
  outlet.P = P;
  outlet.T = T;
  if (!flashAfresh(outlet, FlashMode::PT))
    return false;
  // The total's enthalpy follows from the state.
  try {
    outlet.calculateX(MassBalanceMode::N);
  } catch (const Error &) {
    return false;
  }
  return true;
}

namespace {

// The molar enthalpies of the outlet saturated as vapour and as liquid at P,
// when both lie at T: a side that boils or condenses at that one
// temperature, where every enthalpy between the two meets it. The outlet
// keeps its temperature and pressure, not its flash.
std::optional<std::pair<double, double>> saturationPlateau(Stream &outlet, const Value &P,
                                                           const Value &T) {
  if (!outlet.hasChild("Vphase"))
    return std::nullopt;
  const Value keptT = outlet.T, keptP = outlet.P;
  const ScopeExit restore([&] {
    outlet.T = keptT;
    outlet.P = keptP;
  });
  const auto saturated = [&](double fraction) -> std::optional<double> {
    outlet.P = P;
    outlet.T = T;
    outlet.Q("Vphase.fraction") = Value(fraction);
    if (!flashAfresh(outlet, FlashMode::PA) ||
        !(std::fabs(flashTemperature(outlet).value() - T.value()) <= 1e-9 * T.value()))
      return std::nullopt;
    // The total's enthalpy follows from the state.
    try {
      outlet.calculateX(MassBalanceMode::N);
    } catch (const Error &) {
      return std::nullopt;
    }
    return dynamic_cast<Phase::MassMolarProperties &>(*outlet.Tphase).H.value();
  };
  const std::optional<double> vapour = saturated(1.0);
  if (!vapour)
    return std::nullopt;
  const std::optional<double> liquid = saturated(0.0);
  if (!liquid || *liquid == *vapour)
    return std::nullopt;
  return std::pair{*vapour, *liquid};
}

} // namespace

UnitSolve solveOrStartAgain(SolverNleRecipesAutomatic &solver, const NewtonOptions &options,
                            ObjectiveNleAdVertex &unit, const std::vector<Stream *> &outlets,
                            const std::function<bool()> &start) {
  // A stop without an error code stands only with residuals within the
  // flash's landing tolerance.
  const auto landed = [&solver](int status) {
    return solver.landed(status, Flash::landingTolerance);
  };
  UnitSolve result;
  result.status = solver.solve(options);
  result.iterations = solver.iterations();
  result.converged = landed(result.status);
  // A converged solve can end at a root of an outlet's flash equations that
  // is no state of its contents (SRK water heated at 1 bar by 16 kW ended
  // as a "liquid" at 375 K).
  const bool elsewhere =
      result.converged && std::any_of(outlets.begin(), outlets.end(),
                                      [](Stream *s) { return s->checkHeldState() != 0; });
  if (result.converged && !elsewhere)
    return result;
  const std::vector<double> first(solver.x(), solver.x() + solver.size());
  if (start()) {
    unit.init(solver.x());
    const int again = solver.solve(options);
    result.iterations += solver.iterations();
    if (landed(again)) {
      result.status = again;
      result.converged = true;
      return result;
    }
  }
  unit.setValues(first.data());
  unit.calculateResidualsLocal();
  return result;
}

void recordUnitSolve(Model &unit, const SolverNleInterface &solver, const UnitSolve &solve,
                     const std::string &failure) {
  if (solve.status < 0)
    unit.setWarning(solver.statusText(solve.status));
  else if (solve.status > 0)
    unit.setError(solver.statusText(solve.status));
  if (!solve.converged)
    unit.setError(failure);
}

// ---------------------------------------------------------------- construction

Exchanger::Exchanger(Defaults defaults, int id, Persistency *persistency, Node *parent,
                     Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      Connectivity(defaults, id, persistency), ObjectiveNleAdVertex("Exchanger"),
      coldT("coldT", "Temperature of cold outlet stream", 298.15, "K", nullptr),
      coldP("coldP", "Pressure of cold outlet stream", 101325.0, "Pa", nullptr),
      hotT("hotT", "Temperature of hot outlet stream", 298.15, "K", nullptr),
      hotP("hotP", "Pressure of hot outlet stream", 101325.0, "Pa", nullptr),
      dutyhot("dutyhot", "Hot side duty absolute value", 0.0, "W", nullptr),
      dutycold("dutycold", "Cold side duty absolute value", 0.0, "W", nullptr),
      heat_losses("heat_losses", "Heat losses to environment dutyhot minus dutycold", 0.0, "W",
                  nullptr),
      eta("eta", "Heat transfer efficiency dutycold divided by dutyhot", Value(1.0), nullptr),
      U("U", "Overall heat transfer coefficient in terms of dutyhot", 100.0, "W/(m2*K)", nullptr),
      Ft("Ft", "MTD correction factor", Value(1.0), nullptr),
      A("A", "Heat transfer area", 10.0, "m2", nullptr),
      deltaTcold("deltaTcold", "Temperature difference for cold stream", 0.0, "K", nullptr),
      deltaThot("deltaThot", "Temperature difference for hot stream", 0.0, "K", nullptr),
      deltaPhot("deltaPhot", "Pressure difference for hot stream", 0.0, "Pa", nullptr),
      deltaPcold("deltaPcold", "Pressure difference for cold stream", 0.0, "Pa", nullptr),
      MTD("MTD", "Mean temperature difference", 0.0, "K", nullptr),
      deltaTcoldApproach("deltaTcoldApproach", "Temperature approach for cold stream", 0.0, "K",
                         nullptr),
      deltaThotApproach("deltaThotApproach", "Temperature approach for hot stream", 0.0, "K",
                        nullptr),
      coldhfluxin("coldhfluxin", "Heat flux cold side inlet", 0.0, "W", nullptr),
      hothfluxin("hothfluxin", "Heat flux hot side inlet", 0.0, "W", nullptr),
      coldflowcoefficient("coldflowcoefficient", "Flow coefficient cold side", 1000.0, "kg/m7",
                          nullptr),
      hotflowcoefficient("hotflowcoefficient", "Flow coefficient hot side", 1000.0, "kg/m7",
                         nullptr),
      deltaPcoldMax("deltaPcoldMax", "maximum allowable pressure drop, cold side", 0.0, "Pa",
                    nullptr),
      deltaPhotMax("deltaPhotMax", "maximum allowable pressure drop, hot side", 0.0, "Pa",
                   nullptr),
      beta("beta", "Fraction of deltaPmax when the pressure drop limitation logic will start acting",
           Value(0.9), nullptr),
      maxduty("maxduty", "Maximum allowable duty", 100.0, "kW", nullptr),
      NITER_Exchanger("NITER_Exchanger", "Number of iterations", -1, nullptr),
      option("option", "Calculation mode", "UA", nullptr),
      hotoption("hotoption", "Pressure computation option, hot side", "D", nullptr),
      coldoption("coldoption", "Pressure computation option, cold side", "D", nullptr),
      hotflowoption("hotflowoption", "Flow Direction option hot side", "backward", nullptr),
      coldflowoption("coldflowoption", "Flow Direction option cold side", "forward", nullptr),
      MTDoption("MTDoption", "MTD calculation mode", "LMTD", nullptr),
      nReactions("nReactions", "Number of reactions", 0, nullptr),
      nreactionEquilibriums("nreactionEquilibriums", "Number of equilibrium reactions", 0,
                            nullptr),
      solver_(5, this) {
  static const char *const name = "Exchanger::Exchanger";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id);
  maxNIn = 2;
  maxNOut = 2;
  inletRequired(0);
  inletRequired(1);
  nReactions = retrieveInteger(defaults, id, persistency, "nReactions", -1, INT_MAX, 0);
  registerVariables_();
  addReactions_(defaults, id, persistency);
  for (Quantity *q : {&coldT, &coldP, &hotT, &hotP, &dutyhot, &heat_losses, &A, &deltaTcold,
                      &deltaThot, &deltaPhot, &deltaPcold, &deltaTcoldApproach, &deltaThotApproach,
                      &coldflowcoefficient, &hotflowcoefficient})
    q->setOutput();
  registerSynonym("hotin", "in1");
  registerSynonym("hotout", "out1");
  registerSynonym("coldin", "in2");
  registerSynonym("coldout", "out2");
  negativeColdApproach_ = false;
  negativeHotApproach_ = false;
  appendToName(fullTag());
  VELTA_TRACE_END(name)
}

void Exchanger::registerVariables_() {
  for (Quantity *q :
       {&coldT, &coldP, &hotT, &hotP, &dutyhot, &dutycold, &heat_losses, &eta, &U, &Ft, &A,
        &deltaTcold, &deltaThot, &deltaPhot, &deltaPcold, &MTD, &deltaTcoldApproach,
        &deltaThotApproach, &coldhfluxin, &hothfluxin, &coldflowcoefficient, &hotflowcoefficient,
        &deltaPcoldMax, &deltaPhotMax, &beta, &maxduty})
    addVariable(*q);
  addVariable(NITER_Exchanger);
  for (String *s : {&option, &hotoption, &coldoption, &hotflowoption, &coldflowoption, &MTDoption})
    addVariable(*s);
  addVariable(nReactions);
  addVariable(nreactionEquilibriums);
  const unsigned n = static_cast<unsigned>(nReactions.value());
  addVector(reactionSides, "reactionSides", "heat exchange side the reactions are taking place", n,
            -1);
  addVector(embeddedTypeReactions, "embeddedTypeReactions", "type of the embedded reaction", n,
            " ");
}

void Exchanger::addReactions_(Defaults defaults, int id, Persistency *persistency) {
  // A restored exchanger reads its reactions' types with its other stored
  // integers and strings; a new one takes them from the options.
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  for (unsigned i = 0; i < reactionSides.size(); ++i) {
    const std::string element = "[" + std::to_string(i) + "]";
    reactionSides[i] =
        retrieveInteger(defaults, id, persistency, "reactionSides" + element, -1, INT_MAX, 0);
    if (!persistency)
      embeddedTypeReactions[i] =
          retrieveString(defaults, id, persistency, "embeddedTypeReactions" + element, " ");
  }
  addSubObjects(-1, defaults, persistency, nReactions.value(), "embeddedTypeReactions",
                "Reaction", "reactions", "embedded Reaction", reactions);
  reactionEquilibria.clear();
  int equilibria = 0;
  for (Reaction *reaction : reactions) {
    reactionEquilibria.push_back(dynamic_cast<ReactionEquilibrium *>(reaction));
    if (reactionEquilibria.back())
      ++equilibria;
  }
  nreactionEquilibriums = equilibria;
}

Exchanger::~Exchanger() {
  VELTA_LOG(verbosity(), 1, "Exchanger::~Exchanger",
            "Entered with " << id() << " and nReactions = " << nReactions.value());
  VELTA_LOG(verbosity(), 2, "Exchanger::~Exchanger", "Done");
}

int Exchanger::locationFromPort(std::string port) {
  if (port == "in1")
    return 0;
  if (port == "out1")
    return 1;
  if (port == "in2")
    return 3;
  return 2;
}

// ---------------------------------------------------------------- approaches

void Exchanger::calculateApproaches(bool warn, const Value &Tco, const Value &Tho) {
  static const char *const name = "Exchanger::calculateApproaches";
  VELTA_TRACE_BEGIN
  const Value &Thi = hoti_->T;
  const Value &Tci = coldi_->T;
  const std::string &hot = hotflowoption.value();
  const std::string &cold = coldflowoption.value();
  const bool hotPlug = hot == "backward" || hot == "forward";
  const bool coldPlug = cold == "backward" || cold == "forward";
  if (hotPlug && coldPlug && hot != cold) { // counter-current
    deltaTcoldApproach = Thi - Tco;
    deltaThotApproach = Tho - Tci;
  } else if (hotPlug && coldPlug) { // co-current
    deltaTcoldApproach = Tho - Tco;
    deltaThotApproach = Thi - Tci;
  } else if (hotPlug && cold == "mixed") {
    deltaTcoldApproach = Tho - Tco;
    deltaThotApproach = Thi - Tco;
  } else if (hot == "mixed" && coldPlug) {
    // The mirror of the cold-mixed case: the hot side sits at its outlet
    // temperature, the cold side runs from its inlet to its outlet.
    deltaTcoldApproach = Tho - Tco;
    deltaThotApproach = Tho - Tci;
  } else if (hot == "mixed" && cold == "mixed") {
    deltaTcoldApproach = Tho - Tco;
    deltaThotApproach = Tho - Tco;
  } else {
    throw ErrorBrowsing(name, tag().c_str(), hotflowoption.description().c_str(), hot.c_str());
  }
  if (!warn)
    return;
  const Value zero(0.0, "K");
  negativeColdApproach_ = deltaTcoldApproach <= zero;
  if (negativeColdApproach_) {
    setWarning("negative deltaTcoldApproach");
    deltaTcoldApproach = fabs(deltaTcoldApproach);
  }
  negativeHotApproach_ = deltaThotApproach <= zero;
  if (negativeHotApproach_) {
    setWarning("negative deltaThotApproach");
    deltaThotApproach = fabs(deltaThotApproach);
  }
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- streams

void Exchanger::bind_(const char *caller) {
  require(inlets_.size() == 2, caller,
          "exchanger " + tag() + " needs its hot and cold inlets in1 and in2 connected",
          "inlets_.size() == 2");
  require(outlets_.size() == 2, caller,
          "exchanger " + tag() + " needs its hot and cold outlets out1 and out2 connected",
          "outlets_.size() == 2");
  hoti_ = inletStream(0, caller);
  coldi_ = inletStream(1, caller);
  hoto_ = outletStream(0, caller);
  coldo_ = outletStream(1, caller);
  hotiTotal_ = my_cast<Phase::MassMolarProperties *>(hoti_->Tphase, caller);
  coldiTotal_ = my_cast<Phase::MassMolarProperties *>(coldi_->Tphase, caller);
  hotoTotal_ = my_cast<Phase::MassMolarProperties *>(hoto_->Tphase, caller);
  coldoTotal_ = my_cast<Phase::MassMolarProperties *>(coldo_->Tphase, caller);
}

Stream *Exchanger::sideOutlet_(std::size_t i) const {
  return reactionSides[i].value() == 0 ? hoto_ : coldo_;
}

// ---------------------------------------------------------------- reactions

void Exchanger::computeReactionConversions_() {
  static const char *const name = "Exchanger::computeReactionConversions_";
  VELTA_TRACE_BEGIN
  hoto_->assign(*hoti_);
  coldo_->assign(*coldi_);
  for (std::size_t i = 0; i < reactions.size(); ++i) {
    VELTA_LOG(verbosity(), 2, name, "Now computing Reaction " << i);
    reactions[i]->calculate(0);
  }
  hoto_->Tphase->calculateX(MassBalanceMode::N);
  coldo_->Tphase->calculateX(MassBalanceMode::N);
  checkReactionMassBalance(*this, hoti_->Tphase->mdot, hoto_->Tphase->mdot,
                           "unbalanced reactions, side 1");
  checkReactionMassBalance(*this, coldi_->Tphase->mdot, coldo_->Tphase->mdot,
                           "unbalanced reactions, side 2");
  VELTA_TRACE_END(name)
}

void Exchanger::computeReactionEquilibria_() {
  static const char *const name = "Exchanger::computeReactionEquilibria_";
  VELTA_TRACE_BEGIN
  for (std::size_t i = 0; i < reactions.size(); ++i) {
    ReactionEquilibrium *equilibrium = reactionEquilibria[i];
    if (!equilibrium)
      continue;
    Stream &out = *sideOutlet_(i);
    equilibrium->Teq = flashTemperature(out);
    equilibrium->Tact = flashTemperature(out);
    equilibrium->P = out.P;
    equilibrium->calculateEquilibrium(out.X(static_cast<int>(PhaseIndex::vapor)));
  }
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- equation system

void Exchanger::setup_of() {
  static const char *const name = "Exchanger::setup_of";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  if (isSetUp())
    return;
  bind_(name);
  addUnknown(&dutyhot, Scaler(ScalingMode::linear, 0.0, maxduty.value(), 1.0, 10.0), "duty");
  VELTA_LOG(verbosity(), 2, name, "pointer and Scaler for duty are set");
  addObjectiveFunction(*hoto_->objectiveFunction());
  addObjectiveFunction(*coldo_->objectiveFunction());
  VELTA_LOG(verbosity(), 2, name, "pointers and scalers are set");
  for (std::size_t i = 0; i < reactions.size(); ++i) {
    if (!reactionEquilibria[i])
      continue;
    prepareEquilibriumUnknown(*reactions[i]);
    addUnknown(&reactions[i]->conv, Scaler(ScalingMode::noscaling, -1.0, 1.0, 1.0, 10.0),
               "reaction[" + std::to_string(i) + "].conv");
    VELTA_LOG(verbosity(), 2, name, "Reaction " << i << " is set");
  }
  setSetUp(true);
  VELTA_TRACE_END(name)
}

void Exchanger::calculateResidualsLocal() {
  static const char *const name = "Exchanger::calculateResidualsLocal";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  VELTA_LOG(verbosity(), 2, name,
            " hoto_->T = " << flashTemperature(*hoto_) << "coldo_->T = "
                           << flashTemperature(*coldo_));
  if (nreactionEquilibriums.value() > 0)
    computeReactionConversions_();
  hothfluxin = hotiTotal_->mdot * hotiTotal_->h;
  coldhfluxin = coldiTotal_->mdot * coldiTotal_->h;

  const Value Hhot = (hothfluxin - dutyhot) / hotoTotal_->ndot;
  VELTA_LOG(verbosity(), 2, name, "H = " << Hhot << " dutyhot = " << dutyhot);
  hoto_->P = hotP;
  hotoTotal_->H = Hhot;
  hoto_->setFlash(static_cast<int>(FlashMode::PH));
  unsigned m = 1;
  m += hoto_->objectiveFunction()->calculateResiduals(residuals, m);

  dutycold = dutyhot * eta;
  const Value Hcold = (coldhfluxin + dutycold) / coldoTotal_->ndot;
  VELTA_LOG(verbosity(), 2, name, "H = " << Hcold << " dutycold = " << dutycold);
  coldo_->P = coldP;
  coldoTotal_->H = Hcold;
  coldo_->setFlash(static_cast<int>(FlashMode::PH));
  m += coldo_->objectiveFunction()->calculateResiduals(residuals, m);

  const Value &Tho = flashTemperature(*hoto_);
  const Value &Tco = flashTemperature(*coldo_);
  calculateApproaches(false, Tco, Tho);
  VELTA_LOG(verbosity(), 2, name,
            "deltaTcoldApproach = " << deltaTcoldApproach << " hoti_->T = " << hoti_->T
                                    << " coldo_->T = " << Tco);
  VELTA_LOG(verbosity(), 2, name,
            "deltaThotApproach = " << deltaThotApproach << " hoto_->T = " << Tho
                                   << "coldi_->T = " << coldi_->T);
  calculateAverage(MTDoption.value(), deltaTcoldApproach, deltaThotApproach, MTD);
  VELTA_LOG(verbosity(), 2, name,
            "deltaTcoldApproach - deltaThotApproach = "
                << deltaTcoldApproach - deltaThotApproach << " MTD = " << MTD);
  VELTA_LOG(verbosity(), 2, name, "dutyhot = " << dutyhot << " MTD = " << MTD);

  // In K for the temperature modes, in m2 for "UA"; stored as the plain SI
  // number so that a change of mode keeps the residual's units.
  if (option.value() == "Thot")
    residuals[0] = (hotT - Tho) / Value(1.0, "K");
  else if (option.value() == "Tcold")
    residuals[0] = (coldT - Tco) / Value(1.0, "K");
  else
    residuals[0] = (dutyhot / (U * Ft * MTD) - A) / Value(1.0, "m2");
  VELTA_LOG(verbosity(), 2, name, "y[0]= " << residuals[0]);

  if (nreactionEquilibriums.value() >= 1) {
    computeReactionEquilibria_();
    for (ReactionEquilibrium *equilibrium : reactionEquilibria)
      if (equilibrium)
        equilibrium->calculateResidual(residuals[m++]);
  }
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- calculation

void Exchanger::bypass_(SolutionMode mode, const std::string &warning) {
  setWarning(warning);
  if (inSimultaneousSolution(mode)) {
    setup_of();
    zero_residuals(residuals, 0);
  }
}

double Exchanger::dutyResidual_(double duty) {
  dutyhot = Value(duty, "W");
  dutycold = dutyhot * eta;
  if (!flashOnItsOwn(*hoto_, hotP, (hothfluxin - dutyhot) / hotoTotal_->ndot) ||
      !flashOnItsOwn(*coldo_, coldP, (coldhfluxin + dutycold) / coldoTotal_->ndot))
    return std::nan("");
  const Value &Tho = flashTemperature(*hoto_);
  const Value &Tco = flashTemperature(*coldo_);
  // The mean difference of these outlets, as the residuals take it: a duty
  // kept without a solve gets its area from it.
  calculateApproaches(false, Tco, Tho);
  calculateAverage(MTDoption.value(), deltaTcoldApproach, deltaThotApproach, MTD);
  if (option.value() == "Thot")
    return (hotT - Tho).value();
  if (option.value() == "Tcold")
    return (Tco - coldT).value();
  // The duty less what the area transfers. Approaches of one sign (both
  // negative with the hotter stream at the cold inlet) have a mean; a closed
  // or crossed one transfers nothing more.
  if (!(deltaTcoldApproach.value() * deltaThotApproach.value() > 0.0))
    return duty;
  return (dutyhot - U * Ft * A * MTD).value();
}

Value Exchanger::meanWithClosedApproaches_() {
  // At the most both sides deliver one approach is zero give or take the
  // flashes' rounding: its sign made the area 435 m2 or 8.9e18 m2 (and
  // -8.9e18 m2 turned round). Such an approach counts as closed.
  const auto closed = [](const Value &approach) {
    return closedApproach(approach.value()) ? Value(0.0, "K") : approach;
  };
  calculateApproaches(false, coldo_->T, hoto_->T);
  Value mean;
  calculateAverage(MTDoption.value(), closed(deltaTcoldApproach), closed(deltaThotApproach),
                   mean);
  return mean;
}

std::string Exchanger::unboundedArea_() const {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "The duty of " << dutyhot.value()
       << " W closes a temperature approach, which no finite area reaches: the area is left at "
       << A.value() << " m2";
  return text.str();
}

std::string Exchanger::unreachableOutletTemperature_() const {
  return option.value() == "Thot"
             ? "Specified hot side outlet temperature needs more duty than the cold side can take "
               "without temperature crossing"
             : "Specified cold side outlet temperature needs more duty than the hot side can give "
               "without temperature crossing";
}

std::string Exchanger::outletTemperatureAgainstTheFlow_() const {
  const bool hot = option.value() == "Thot";
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Specified " << (hot ? "hot" : "cold")
       << " side outlet temperature needs heat to flow from the colder side to the hotter: ";
  if (hasEquilibria_)
    text << "it takes a duty of " << dutyhot.value() << " W";
  else
    text << "with no duty the " << (hot ? "hot" : "cold") << " side leaves at "
         << noDutyOutletTemperature_ << " K";
  text << ", its reactions included";
  return text.str();
}

void Exchanger::checkAgainstTheFlow_() {
  // The residual rises with the duty (from 0 towards maxduty): above zero
  // already with no duty, a given outlet temperature lies beyond the one
  // the side reaches on its own (an endothermic reaction's), where only heat
  // from the colder side would bring it. Newton's method found such a
  // negative duty, or failed. The extents of equilibrium reactions are
  // unknowns that the outlets' own flashes do not know.
  againstTheFlow_ = false;
  metWithoutDuty_ = false;
  if (option.value() == "UA" || hasEquilibria_)
    return;
  const double towards = maxduty.value() < 0.0 ? -1.0 : 1.0;
  // The outlets' temperatures are the starts that follow.
  const Value hotStart = hoto_->T, coldStart = coldo_->T;
  const double f = dutyResidual_(0.0);
  hoto_->T = hotStart;
  coldo_->T = coldStart;
  // A temperature the side leaves at with no duty, give or take the
  // flashes' rounding (the steam flashed at its own enthalpy lands 2.6e-8 K
  // below its 460 K), is met by no duty: by the rounding's sign the
  // temperature was taken for one against the flow, with a convergence
  // failure, or Newton's method ended at 7e-9 W with an area of 1e-13 m2,
  // negative turned round.
  if (std::fabs(f) <= temperatureRounding) {
    metWithoutDuty_ = true;
    return;
  }
  if (!(towards * f > 0.0))
    return;
  againstTheFlow_ = true;
  noDutyOutletTemperature_ = option.value() == "Thot" ? hotT.value() - f : coldT.value() + f;
}

bool Exchanger::beyondTheMost_() {
  if (option.value() == "UA" || hasEquilibria_ || againstTheFlow_)
    return false;
  const double towards = maxduty.value() < 0.0 ? -1.0 : 1.0;
  // The outlets' temperatures are the starts that follow.
  const Value hotStart = hoto_->T, coldStart = coldo_->T;
  const bool beyond =
      towards * dutyResidual_(maxduty.value()) < 0.0 && towards * dutyResidual_(0.0) < 0.0;
  hoto_->T = hotStart;
  coldo_->T = coldStart;
  return beyond;
}

std::optional<double> Exchanger::leastDutyOfAPlateau_() {
  // Without reactions only: they change the side's enthalpy with the duty.
  if (option.value() == "UA" || !reactions.empty())
    return std::nullopt;
  const bool hot = option.value() == "Thot";
  Stream &outlet = hot ? *hoto_ : *coldo_;
  const Value &ndot = (hot ? hotoTotal_ : coldoTotal_)->ndot;
  const std::optional<std::pair<double, double>> plateau =
      saturationPlateau(outlet, hot ? hotP : coldP, hot ? hotT : coldT);
  if (!plateau)
    return std::nullopt;
  // The duty that leaves the side with molar enthalpy H.
  const auto dutyAt = [&](double H) {
    return hot ? (hothfluxin - ndot * Value(H, "J/kmol")).value()
               : ((ndot * Value(H, "J/kmol") - coldhfluxin) / eta).value();
  };
  const double first = dutyAt(plateau->first), second = dutyAt(plateau->second);
  const double least = std::fabs(first) < std::fabs(second) ? first : second;
  // Beyond what the other side can exchange the plateau is out of reach:
  // the temperature is unreachable, which the solve's checks say.
  if (!(std::fabs(least) <= std::fabs(maxduty.value())))
    return std::nullopt;
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "Specified " << (hot ? "hot" : "cold") << " side outlet temperature is the "
       << (hot ? "hot" : "cold")
       << " side's saturation temperature at its outlet pressure: every duty from "
       << std::min(first, second) << " W to " << std::max(first, second)
       << " W meets it; the least, " << least << " W, is taken";
  setError(text.str());
  return least;
}

bool Exchanger::startFromDutySearch_() {
  static const char *const name = "Exchanger::go";
  // The extents of equilibrium reactions are unknowns the outlets do not know.
  if (hasEquilibria_)
    return false;
  VELTA_LOG(verbosity() + 10, 2, name,
            "Starting again from the duty where the outlets' own flashes meet the calculation "
            "mode");
  // The duty does not change within a calculation: a failed solve from it
  // is followed by the same search (for the condenser co-current on
  // 3e4 m2, 92 duties of two IAPWS-95 flashes each).
  if (searchedDuty_)
    return !std::isnan(dutyResidual_(*searchedDuty_));
  const double high = maxduty.value();
  // With the hotter stream at the cold inlet the duty runs from 0 down to a
  // negative largest duty; the residual rises with the duty either way.
  const double towards = high < 0.0 ? -1.0 : 1.0;
  // The smaller approach, positive while both are open.
  const auto approach = [&] {
    return std::min(towards * deltaTcoldApproach.value(), towards * deltaThotApproach.value());
  };
  const double fLow = dutyResidual_(0.0);
  const double aLow = approach();
  // A flash that fails at the largest duty (an outlet brought to the other
  // side's inlet temperature) says only that the root lies short of it.
  double fHigh = dutyResidual_(high);
  const double aHigh = std::isnan(fHigh) ? std::nan("") : approach();
  VELTA_LOG(verbosity() + 10, 3, name,
            "residual " << fLow << " at no duty, " << fHigh << " at " << high << " W");
  if (option.value() != "UA" && towards * fLow < 0.0 && towards * fHigh < 0.0)
    unreachable_ = true;
  if (std::isnan(fHigh))
    fHigh = towards * std::numeric_limits<double>::max();
  const std::function<double(double)> residual = [&](double duty) {
    const double f = dutyResidual_(duty);
    VELTA_LOG(verbosity() + 10, 3, name, "duty = " << duty << " W: residual " << f);
    return f;
  };
  // The outlets are left at the flashes of the root.
  if (towards * fLow < 0.0 && option.value() == "UA" && aLow > 0.0 && aHigh <= 0.0)
    searchedDuty_ = rootBesideTheClosing_(residual, approach, {fLow, fHigh}, {aLow, aHigh});
  if (towards * fLow < 0.0 && !searchedDuty_)
    searchedDuty_ = rootBetween(residual, 0.0, high, fLow, fHigh, 40);
  if (searchedDuty_)
    return true;
  VELTA_LOG(verbosity() + 10, 2, name, "No duty found where the residual changes sign");
  return false;
}

std::optional<double> Exchanger::rootBesideTheClosing_(
    const std::function<double(double)> &residual, const std::function<double()> &approach,
    std::pair<double, double> f, std::pair<double, double> a) {
  // The area's residual jumps to the duty itself where an approach closes,
  // which the bracketing method took about two duties a bit to close in on
  // (92 for the condenser co-current on 3e4 m2). The approach is smooth in the duty:
  // its closing is bracketed first, between the largest duty that leaves
  // both approaches open and the least that closes one, and the residual's
  // root is searched on the side of the open one where the residual is
  // continuous, or between the two.
  const double high = maxduty.value();
  double open = 0.0, closed = high, fOpen = f.first, fClosed = f.second;
  const auto tracked = [&](double duty) {
    const double fDuty = residual(duty);
    if (std::isnan(fDuty))
      return fDuty;
    const double aDuty = approach();
    if (aDuty > 0.0 && std::fabs(duty) > std::fabs(open)) {
      open = duty;
      fOpen = fDuty;
    } else if (!(aDuty > 0.0) && std::fabs(duty) < std::fabs(closed)) {
      closed = duty;
      fClosed = fDuty;
    }
    return aDuty;
  };
  if (!rootBetween(tracked, 0.0, high, a.first, a.second, 40))
    return std::nullopt;
  const double towards = high < 0.0 ? -1.0 : 1.0;
  if (towards * fOpen < 0.0)
    return rootBetween(residual, open, closed, fOpen, fClosed, 40);
  return rootBetween(residual, 0.0, open, f.first, fOpen, 40);
}

double Exchanger::transferUnits_() const {
  return std::fabs((U * Ft * A).value() * (hoti_->T - coldi_->T).value() / maxduty.value());
}

std::optional<double> Exchanger::dutyClosingAnApproach_() {
  const double most = maxduty.value();
  const double towards = most < 0.0 ? -1.0 : 1.0;
  const Value hotStart = hoto_->T, coldStart = coldo_->T;
  const auto outside = [&] {
    const double lowest = std::min(hoti_->T.value(), coldi_->T.value()) - temperatureRounding;
    const double highest = std::max(hoti_->T.value(), coldi_->T.value()) + temperatureRounding;
    for (Stream *s : {hoto_, coldo_}) {
      const double T = flashTemperature(*s).value();
      if (!(T >= lowest && T <= highest))
        return true;
    }
    return false;
  };
  // Of the outlets the residual took last.
  const auto closedOrCrossed = [this] {
    return !(deltaTcoldApproach.value() * deltaThotApproach.value() > 0.0);
  };
  std::optional<double> duty;
  const double fMost = dutyResidual_(most);
  const bool closedAtTheMost = !std::isnan(fMost) && closedOrCrossed();
  if (towards * fMost < 0.0) {
    // Even over the mean of an approach at the flashes' rounding the area
    // transfers more than the most: the residual, which rises with the
    // duty, has no root short of it.
    duty = most;
  } else if (closedAtTheMost) {
    // The approach at the most closed by the rounding says nothing; a
    // residual below zero 1e-9 short of it puts the area's duty between the
    // two, where the search brackets it as it does after a failed solve.
    const double near = most * (1.0 - 1e-9);
    const double fNear = dutyResidual_(near);
    const bool closedNear = !std::isnan(fNear) && closedOrCrossed();
    if (towards * fNear < 0.0 && startFromDutySearch_()) {
      duty = dutyhot.value();
    } else if (closedNear && transferUnits_() >= closingTransferUnits && startFromDutySearch_() &&
               (closedApproach(deltaTcoldApproach.value()) ||
                closedApproach(deltaThotApproach.value()))) {
      // Still closed short of the most (co-current, the outlets meet at
      // one temperature), an approach closes where the area's duty lies
      // within the flashes' rounding of it. Newton's method could not
      // settle there: the condenser co-current on 3e4 m2 failed after
      // 51 iterations (152 turned round on 1e5 m2, some 2 s) before the
      // same search.
      duty = dutyhot.value();
    }
  }
  if (duty && outside())
    duty.reset();
  hoto_->T = hotStart;
  coldo_->T = coldStart;
  return duty;
}

bool Exchanger::outletsOnTheirOwnFlashes_() {
  const double hotT = flashTemperature(*hoto_).value();
  const double coldT = flashTemperature(*coldo_).value();
  if (std::isnan(dutyResidual_(dutyhot.value())))
    return false;
  return closedApproach(flashTemperature(*hoto_).value() - hotT) &&
         closedApproach(flashTemperature(*coldo_).value() - coldT);
}

bool Exchanger::startEquilibriaFromTheirConstants_(const std::vector<double> &estimates) {
  static const char *const name = "Exchanger::go";
  VELTA_LOG(verbosity() + 10, 2, name,
            "Starting again from the extents of the equilibrium constants");
  setValues(estimates.data());
  // Each reaction meets the flows the reactions before it leave, as the
  // residuals apply them.
  hoto_->assign(*hoti_);
  coldo_->assign(*coldi_);
  for (std::size_t i = 0; i < reactions.size(); ++i) {
    if (ReactionEquilibrium *equilibrium = reactionEquilibria[i])
      equilibrium->startFromTheConstant(sideOutlet_(i)->T, sideOutlet_(i)->P);
    reactions[i]->calculate(0);
  }
  return true;
}
