/*
 * Flashes a mixed feed, with or without embedded reactions, to a specification such as PT or PH.
 * The unit binds its outlet and mixes the inlets, which leaves the feed in pin and the working
 * state in myout_. The calculation then fixes the pressure, passes the specification to the
 * outlet, applies the reactions, solves, and derives the quantities that were not specified. Flash
 * equations and equilibrium reactions form one system, so unknowns and residuals keep the same
 * order: flash first, reactions after.
 */
#include "velta/units/FlashDrumBase.h"

#include "velta/phases/Mass.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Flash.h"
#include "velta/streams/Stream.h"
#include "velta/units/Reaction.h"
#include "velta/units/ReactionCounts.h"
#include "velta/units/ReactionEquilibrium.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <climits>
#include <cmath>
#include <locale>
#include <sstream>
#include <vector>

using Velta::Utility::FlashMode;
using Velta::Utility::PhaseIndex;
using Velta::Utility::ScalingMode;

namespace {
// A phase fraction this far outside [0, 1] is an error of the drum.
constexpr double fractionTolerance = 2.220446049250313e-8;
// Absolute tolerance (W and W/K) of the given duty and entropy power
// against the balance of the converged outlet.
constexpr double balanceTolerance = 1000.0;
} // namespace

FlashDrumBase::FlashDrumBase(Defaults defaults, int id, Persistency *persistency)
    : ObjectiveNleAdVertex("FlashDrumBase"), T("T", "Temperature", 298.15, "K", nullptr),
      P("P", "Pressure", 101325.0, "Pa", nullptr),
      deltaP("deltaP", "Pressure drop", 0.0, "Pa", nullptr),
      alfa("alfa", "Molar vapor fraction", Value(0.5), nullptr),
      duty("duty", "Duty inlet - outlet", 0.0, "W", nullptr),
      deltas("deltas", "Entropy power", 0.0, "W/K", nullptr),
      flowcoefficient("flowcoefficient", "Flow coefficient", 1000.0, "kg/m7", nullptr),
      deltaPMax("deltaPMax", "Maximum allowable pressure drop", 0.0, "Pa", nullptr),
      beta("beta", "Fraction of deltaPmax when the pressure drop limitation logic will start acting",
           Value(0.9), nullptr),
      option("option", "Flash configuration", "PT", nullptr),
      reactionMode("reactionMode", "Reaction processing mode", "series", nullptr),
      nReactions("nReactions", "Number of reactions", 0, nullptr),
      nreactionEquilibriums("nreactionEquilibriums", "Number of equilibrium reactions", 0, nullptr),
      NITER("NITER", "Number of iterations", -1, nullptr),
      pin(defaults, 0, nullptr, this, this), solver_(0, this) {
  static const char *const name = "FlashDrumBase::FlashDrumBase";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id << " and options = " << defaults);
  for (Quantity *q : {&T, &P, &deltaP, &alfa, &duty, &deltas, &flowcoefficient, &deltaPMax, &beta})
    addVariable(*q);
  addVariable(option);
  addVariable(reactionMode);
  for (Integer *i : {&nReactions, &nreactionEquilibriums, &NITER})
    addVariable(*i);
  for (Quantity *q : {&T, &P, &deltaP, &alfa, &duty, &deltas, &flowcoefficient})
    q->setOutput();

  // The count comes first because it sizes the vector of types below and sets how many embedded
  // reactions are created.
  nReactions = retrieveInteger(defaults, id, persistency, "nReactions", -1, INT_MAX, 0);
  addVector(embeddedTypeReactions, "embeddedTypeReactions", "type of the embedded reaction",
            static_cast<unsigned>(nReactions.value()), " ");
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  addSubObjects<Reaction>(0, defaults, persistency, nReactions.value(), "embeddedTypeReactions",
                          "Reaction", "reactions", "embedded Reaction", reactions);
  // Runs parallel to reactions, with null for a reaction that is not an equilibrium one, so both
  // can be read with the same index. An ordinary reaction followed by two equilibrium ones gives
  // null and two pointers, and a count of 2. The count is taken from the objects created, whatever
  // value it had before.
  equilibria_.assign(reactions.size(), nullptr);
  nreactionEquilibriums = 0;
  for (std::size_t i = 0; i < reactions.size(); ++i)
    if ((equilibria_[i] = dynamic_cast<ReactionEquilibrium *>(reactions[i])))
      nreactionEquilibriums = nreactionEquilibriums.value() + 1;

  appendToName(fullTag());
  VELTA_TRACE_END(name)
}

FlashDrumBase::~FlashDrumBase() = default;

// Has to run before the methods that use myout_. The second pointer stays null when the outlet's
// total phase has no molar properties; the enthalpy and entropy options refuse such an outlet,
// while the T and A options work without them.
void FlashDrumBase::bindOutlet_(Stream *stream) {
  myout_ = stream;
  myout_Tphase_MNP = dynamic_cast<Phase::MassMolarProperties *>(stream->Tphase);
}

bool FlashDrumBase::mixInlets_(const std::vector<Node *> &inlets, Quantity &Tavg, SolutionMode mode,
                               const char *caller) {
  gather(verbosity(), myout_, inlets, deltaPMax, Tavg);
  VELTA_LOG(verbosity(), 2, caller, "Tavg = " << Tavg << " myout.T = " << myout_->T);
  if (isPristine() && mode == SolutionMode::sequential) {
    // Only a first sequential pass gets this starting temperature; later passes keep the outlet's
    // own. The default of 298.15 K counts as not given: T = 350 starts the outlet at 350 K, while
    // an untouched T starts it at the average of the inlets.
    myout_->T = T.value() == 298.15 ? Value(Tavg) : Value(T);
    VELTA_LOG(verbosity(), 2, caller, "Tavg = " << Tavg << " myout.T = " << myout_->T);
  }
  myout_->flowoption = Velta::Utility::massBalanceModeName(outletFlowMode(*myout_));
  if (myout_->Tphase->totalFlow().value() <= 0.0)
    return false;
  // Keeps the mixed feed before reactions and flash alter the outlet's total phase. The energy,
  // entropy and mass balances compare against this copy, and each pass through the reactions
  // starts from it again.
  static_cast<Object &>(pin) = static_cast<const Node &>(*myout_->Tphase);
  return true;
}

// An Nx outlet keeps its representation unchanged; the others are reduced to their flow-only form.
Velta::Utility::MassBalanceMode FlashDrumBase::outletFlowMode(const Stream &outlet) {
  const Velta::Utility::MassBalanceMode mode = outlet.representation();
  return mode == Velta::Utility::MassBalanceMode::Nx ? mode : Phase::flowonly(mode);
}

void FlashDrumBase::zeroResiduals_() { zero_residuals(residuals, 0); }

// Takes the second letter of the option, so "PT" gives "T" and "PH" gives "H"; the first letter
// goes to the pressure drop calculation. A one-letter option gives an empty string, which
// setFlash_ rejects, and an empty option makes substr throw.
std::string FlashDrumBase::thermalLetter() const { return option.value().substr(1, 1); }

// ---------------------------------------------------------------- set-up

void FlashDrumBase::setup() {
  static const char *const name = "FlashDrumBase::setup";
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id() << " and nReactions = " << nReactions);
  for (int i = 0; i < nReactions.value(); ++i)
    reactions[static_cast<std::size_t>(i)]->setOutlet(myout_->Tphase);
  VELTA_LOG(verbosity(), 2, name, "Done");
}

void FlashDrumBase::setup_of() {
  static const char *const name = "FlashDrumBase::setup_of";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id());
  // Without this guard a second call would add the flash equations and the reaction unknowns
  // again.
  if (isSetUp())
    return;
  ObjectiveNleAd &flash = *myout_->objectiveFunction();
  nFlash_ = static_cast<int>(flash.size());
  // One extra unknown for each equilibrium reaction: a flash of 3 equations with 2 such reactions
  // needs a system of 5.
  solver_.resize(nFlash_ + nreactionEquilibriums.value());
  setup();
  // The flash is added before the reaction rates, because calculateResidualsLocal writes the flash
  // residuals first and the reaction residuals behind them.
  addObjectiveFunction(flash);
  for (int i = 0; i < nReactions.value(); ++i) {
    ReactionEquilibrium *equilibrium = equilibria_[static_cast<std::size_t>(i)];
    if (!equilibrium)
      continue;
    // The solver drives the rate, not the fractional conversion, and an
    // iterate that overshoots is cut without a warning.
    auto *rY = dynamic_cast<ReactionYield *>(equilibrium);
    // The rate unknown lives in ReactionYield, so an equilibrium reaction that does not derive
    // from it cannot be solved here.
    VELTA_ASSERT_AS(rY != nullptr, "rY != nullptr", __FILE__, __LINE__);
    rY->option = "conv";
    rY->silentBounding = true;
    addUnknown(&rY->conv, Scaler(ScalingMode::noscaling, -1.0, 1.0, 1.0, 10.0),
               "reaction[" + std::to_string(i) + "].conv");
    VELTA_LOG(verbosity(), 2, name, "Reaction " << i << " is set");
  }
  setSetUp(true);
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- residuals

void FlashDrumBase::setEnthalpySetPoint_(const char *caller) {
  if (!myout_Tphase_MNP)
    throw ErrorRunTime(caller, ("option " + option.value() + " of " + fullTag() +
                                " needs an outlet whose total phase has properties")
                                   .c_str());
  // Energy balance per mole of outlet, with a positive duty taking energy out. In consistent
  // units, a feed of 2 with specific enthalpy 500, a duty of 100 and an outlet molar flow of 0.1
  // give (1000 - 100) / 0.1 = 9000. The molar flow must not be zero.
  myout_Tphase_MNP->H = (pin.mdot * pin.h - duty) / myout_Tphase_MNP->ndot;
  myout_->setFlash(static_cast<int>(FlashMode::PH));
}

void FlashDrumBase::setEntropySetPoint_(const char *caller) {
  if (!myout_Tphase_MNP)
    throw ErrorRunTime(caller, ("option " + option.value() + " of " + fullTag() +
                                " needs an outlet whose total phase has properties")
                                   .c_str());
  // The same form as the enthalpy set point: a positive deltas lowers the entropy of the outlet.
  myout_Tphase_MNP->S = (pin.mdot * pin.s - deltas) / myout_Tphase_MNP->ndot;
  myout_->setFlash(static_cast<int>(FlashMode::PS));
}

void FlashDrumBase::calculateResidualsLocal() {
  static const char *const name = "FlashDrumBase::calculateResidualsLocal";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id());
  // Has to precede the set points below, which divide by the molar flow the reactions leave.
  // Without equilibrium reactions the conversions do not depend on the iterate, and go has applied
  // them already.
  if (nreactionEquilibriums.value() > 0)
    computeReactionConversions_();
  // The reactions change the outlet's molar flow: the set points of the
  // energy and entropy balances follow it at every evaluation.
  const std::string letter = thermalLetter();
  if (letter == "H") {
    setEnthalpySetPoint_(name);
    VELTA_LOG(verbosity(), 2, name,
              "Calling outlet stream PH Flash with H = " << myout_Tphase_MNP->H
                                                         << " myout_->Tphase->ndot = "
                                                         << myout_Tphase_MNP->ndot);
    VELTA_LOG(verbosity(), 2, name,
              "pin.mdot x pin.h = " << Value(pin.mdot * pin.h) << " myout_->Tphase->mdot = "
                                    << myout_->Tphase->mdot);
  } else if (letter == "S") {
    setEntropySetPoint_(name);
    VELTA_LOG(verbosity(), 2, name, "Calling outlet stream PS Flash with S = " << myout_Tphase_MNP->S);
  }
  const unsigned n = myout_->objectiveFunction()->calculateResiduals(residuals, 0);
  if (nreactionEquilibriums.value() < 1)
    return;
  computeReactionEquilibria_();
  // Counts only the equilibrium reactions, so the residuals stay without gaps. With 3 flash
  // residuals and the pointers null, a, b, they go to positions 3 and 4, in the order in which
  // setup_of added the unknowns.
  unsigned k = 0;
  for (ReactionEquilibrium *equilibrium : equilibria_)
    if (equilibrium)
      equilibrium->calculateResidual(residuals[n + k++]);
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- calculation

std::string FlashDrumBase::outletName_() const { return myout_->tag(); }

void FlashDrumBase::setFlash_() {
  static const char *const name = "FlashDrumBase::setFlash_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered");
  // The pressure is part of the specification whatever the second letter is, so go works out the
  // pressure drop before it calls this method.
  myout_->P = P;
  const std::string letter = thermalLetter();
  if (letter == "T") {
    myout_->T = T;
    myout_->setFlash(static_cast<int>(FlashMode::PT));
  } else if (letter == "A") {
    if (!myout_->hasChild("Vphase"))
      throw ErrorRunTime(name, ("the vapour fraction that option " + option.value() + " of " +
                                tag() + " sets needs an outlet with a vapour phase, which " +
                                outletName_() + " has not")
                                   .c_str());
    myout_->Q("Vphase.fraction") = alfa;
    myout_->setFlash(static_cast<int>(FlashMode::PA));
  } else if (letter == "H") {
    // In go this uses the molar flow before the reactions; calculateResidualsLocal sets the point
    // again at each evaluation, with the flow after them.
    setEnthalpySetPoint_(name);
    VELTA_LOG(verbosity(), 2, name,
              "Calling outlet stream PH Flash with H = " << myout_Tphase_MNP->H
                                                         << " myout_:Tphase.ndot = "
                                                         << myout_Tphase_MNP->ndot);
  } else if (letter == "S") {
    setEntropySetPoint_(name);
    VELTA_LOG(verbosity(), 2, name, "Calling outlet stream PS Flash with S = " << myout_Tphase_MNP->S);
  } else {
    throw ErrorBrowsing(name, tag().c_str(), type().c_str(), option.description().c_str(),
                        option.value().c_str());
  }
  VELTA_TRACE_END(name)
}

void FlashDrumBase::estimate_() {
  static const char *const name = "FlashDrumBase::estimate_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered");
  myout_->estimate(myout_->P, myout_->T);
  if (nreactionEquilibriums.value() == 0)
    return;
  // Puts the feed back into the total phase, so the reaction estimates below start from unreacted
  // flows.
  static_cast<Object &>(*myout_->Tphase) = static_cast<const Node &>(pin);
  const bool series = reactionMode.value() == "series";
  for (std::size_t i = 0; i < reactions.size(); ++i) {
    if (ReactionEquilibrium *equilibrium = equilibria_[i]) {
      const std::size_t key = static_cast<std::size_t>(equilibrium->keycomp.value());
      // A z other than zero provides the starting rate directly. With a key flow of 2, z = 0.5 and
      // a key coefficient of -1, the rate starts at -2 * 0.5 / -1 = 1.
      if (equilibrium->z.value() != 0.0) {
        equilibrium->conv = -equilibrium->outFlow(static_cast<int>(key)) * equilibrium->z /
                            equilibrium->coeff[key];
      } else {
        // Without a z the start comes from the equilibrium constant, so temperature and pressure
        // must be set before it is calculated.
        equilibrium->Teq = myout_->T;
        equilibrium->P = myout_->P;
        VELTA_LOG(verbosity(), 2, name, "P = " << myout_->P << " T = " << myout_->T);
        equilibrium->calculateKSollwert();
        equilibrium->estimate(equilibrium->K);
      }
    }
    // In series the reaction is applied at once, so the next estimate sees the flows it left.
    // Parallel reactions are all estimated on the feed and applied together after the loop.
    if (series) {
      VELTA_LOG(verbosity(), 2, name, "Now computing Reaction " << i);
      reactions[i]->calculate(0);
    }
  }
  if (reactionMode.value() == "parallel")
    computeReactionConversions_();
  VELTA_TRACE_END(name)
}

void FlashDrumBase::solve_() {
  // Loads the current unknowns into the solver, so the state left by estimate_ or by the previous
  // pass is the starting point.
  init(solver_.x());
  int status = solver_.solve(newtonOptions_);
  // A stop (dubious: on the step size, at a local minimum, on a plateau;
  // or counted as converged on a short step) with residuals that are not
  // small is no solution either, as for a stream's flash. A column's drums
  // leave that to the column, whose simultaneous solution solves their
  // equations exactly: its passes go through such states, and refusing
  // them there moved three columns of the sweeps between converging and
  // failing, both ways.
  const bool failed = outletTested_ ? !solver_.landed(status, Flash::landingTolerance)
                                    : status > 0 || solver_.notConverged();
  // A converged solve can end at a root of the drum's equations that is not
  // the equilibrium of its contents: a "vapour" of liquid density split off
  // a feed that stays one liquid, or a split of a feed that stays one
  // vapour. The outlet's own flash starts from that equilibrium.
  const bool elsewhere = !failed && outletTested_ && myout_->checkHeldState() != 0;
  if (elsewhere)
    VELTA_LOG(verbosity(), 2, "FlashDrumBase::go",
              "The solution is not the equilibrium of the outlet at its T and P");
  // There is at most one restart. When it is refused, status still describes the first solve, and
  // that is what gets recorded below.
  if ((failed || elsewhere) && startFromOutletFlash_(elsewhere)) {
    init(solver_.x());
    status = solver_.solve(newtonOptions_);
  }
  recordSolve(solver_, status, "Flash convergence failure in FlashDrumBase::go;");
  // Nor is such a stop after the second start: a failure, where the
  // solver's test of the merit function alone passes it.
  if (outletTested_ && status <= 0 && !solver_.notConverged() &&
      !solver_.landed(status, Flash::landingTolerance)) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "Flash convergence failure in FlashDrumBase::go; its equations are left with a "
            "largest residual of "
         << solver_.largestResidual();
    setError(text.str());
  }
  NITER = solver_.iterations();
}

bool FlashDrumBase::startFromOutletFlash_(bool fromEquilibrium) {
  static const char *const name = "FlashDrumBase::go";
  // The rates of equilibrium reactions are unknowns the outlet does not know.
  if (nreactionEquilibriums.value() > 0)
    return false;
  // A copy is needed because the outlet's flash works on the same stream and changes the unknowns
  // held there.
  const std::vector<double> failed(solver_.x(), solver_.x() + solver_.size());
  VELTA_LOG(verbosity(), 2, name, "Starting again from the outlet stream's own flash");
  // Starts as a failure, so an exception caught below is handled like a flash that did not
  // converge.
  int status = 1;
  // A stream that has been calculated solves from its state first: as a
  // pristine one it starts from the equilibrium instead.
  const int calculations = myout_->nCalculations.value();
  if (fromEquilibrium)
    myout_->setPristine();
  myout_->testEachSolve(outletTested_);
  try {
    status = myout_->solveFlash(false, false);
  } catch (const Error &e) {
    VELTA_LOG(verbosity(), 2, name, "The outlet stream's own flash failed: " << e.message());
  }
  // Restored after success and failure alike, so this trial does not count as a calculation of the
  // stream.
  myout_->nCalculations = calculations;
  if (status <= 0)
    return true;
  // The reason the drum cannot converge, where the outlet's flash knows it.
  if (status == Flash::secondLiquid || status == Flash::denseFluid ||
      status == Flash::metastableWater || status == Flash::metastablePhase)
    setError(myout_->solverMessage(status));
  // The first solve's state stands: the unknowns and what follows from them.
  setValues(failed.data());
  // Evaluating the residuals again brings the dependent outlet values back in line with the
  // restored unknowns. Returning false then tells solve_ not to solve a second time.
  calculateResidualsLocal();
  return false;
}

// Can be called before an outlet is bound, in which case there is nothing to test. A status of 0
// means that the held state passed; another status is reported with the solver's message for it.
void FlashDrumBase::checkOutletPhases() {
  if (myout_ == nullptr)
    return;
  if (const int status = myout_->checkHeldState(); status != 0)
    setErrorOnce(myout_->solverMessage(status));
}

void FlashDrumBase::go(SolutionMode mode, int level) {
  static const char *const name = "FlashDrumBase::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name,
            "Entered for " << fullTag() << " with option = " << option.value() << ", "
                           << nReactions.value() << " reactions and myout_: " << myout_->tag());
  (void)level;
  resetErrors();
  // The counts are checked before set-up, which sizes the solver and indexes the reactions with
  // them.
  requireReactionCounts(*this, nReactions, nreactionEquilibriums, name);
  setup_of();

  pressureDrop(option.value().substr(0, 1), deltaP, deltaPMax, beta, deltaPMax, P,
               flowcoefficient, pin.vdot, name);
  setFlash_();
  // With equilibrium reactions present this is left to the residual evaluation, since their rates
  // are unknowns that change with each iterate.
  if (nreactionEquilibriums.value() == 0)
    computeReactionConversions_();
  // The unit calls the core only for an outlet with flow.
  myout_->zero_residuals_ = false;
  // A first sequential pass builds an estimate before solving, and later ones solve from the state
  // they find. In a simultaneous solution the drum only evaluates its residuals and leaves the
  // unknowns to the enclosing solution.
  if (isPristine() && mode == SolutionMode::sequential) {
    estimate_();
    solve_();
  } else if (!inSimultaneousSolution(mode)) {
    solve_();
  } else {
    calculateResidualsLocal();
  }

  VELTA_LOG(verbosity(), 2, name, "Calculating myout_ of type " << myout_->type());
  myout_->calculateX(myout_->representation());
  VELTA_LOG(verbosity(), 2, name, "Calculating duty and deltas if required and set local canonical state");
  deriveResults_();
  incrementCalculations();
  VELTA_TRACE_END(name)
}

void FlashDrumBase::deriveResults_() {
  static const char *const name = "FlashDrumBase::go";
  const std::string letter = thermalLetter();
  // A specified quantity is not overwritten: alfa is kept for option letter A, T for T, duty for H
  // and deltas for S. The others are read from the outlet or follow from the balances. An outlet
  // without a vapor phase gets alfa = 0.
  if (letter != "A") {
    Phase::Mass *vapor = myout_->findPhase(static_cast<int>(PhaseIndex::vapor));
    alfa = vapor ? Value(vapor->fraction) : Value(0.0);
  }
  if (letter != "T")
    T = myout_->T;
  const Phase::Mass &total = *myout_->Tphase;
  if (myout_Tphase_MNP) {
    // Feed minus outlet, the same sign as in the set points, so a duty calculated here and then
    // given with letter H leads back to the same enthalpy.
    const Value dutyBalance = pin.mdot * pin.h - total.mdot * myout_Tphase_MNP->h;
    const Value entropyBalance = pin.mdot * pin.s - total.mdot * myout_Tphase_MNP->s;
    if (letter != "H")
      duty = dutyBalance;
    else if (std::fabs(duty.value() - dutyBalance.value()) > balanceTolerance)
      setWarning("Dubious duty convergence");
    if (letter != "S") {
      VELTA_LOG(verbosity(), 2, name,
                "pin.mdot = " << pin.mdot << " pin.s = " << pin.s << " myout_->Tphase->mdot = "
                              << total.mdot << " myout_Tphase_MNP->s = " << myout_Tphase_MNP->s
                              << " myout_Tphase_MNP->h = " << myout_Tphase_MNP->h
                              << " myout_Tphase_MNP->H = " << myout_Tphase_MNP->H);
      deltas = entropyBalance;
    } else if (std::fabs(deltas.value() - entropyBalance.value()) > balanceTolerance) {
      setWarning("Dubious deltas convergence");
    }
  } else {
    // H and S need the properties (setFlash_ refuses them): only T and A
    // arrive here.
    duty = Value(0.0, "W");
    deltas = Value(0.0, "W/K");
  }
  // The range test needs two phases. A fraction of -1e-9 then passes as rounding, while -1e-7 lies
  // beyond the tolerance of about 2.2e-8 and is an error.
  if (myout_->nphases() < 2)
    return;
  // Written down to a combined verbosity of -9, without asterisks.
  if (alfa.value() < -fractionTolerance) {
    VELTA_LOG(verbosity() + 9, -2, name, "phase fraction = " << alfa);
    setError("negative phase fraction in FlashDrumBase::go");
  } else if (alfa.value() > 1.0 + fractionTolerance) {
    VELTA_LOG(verbosity() + 9, -2, name, "phase fraction = " << alfa);
    VELTA_LOG(verbosity() + 9, -2, name, "phase fraction - 1 = " << Value(alfa - 1.0));
    setError("phase fraction larger than one in FlashDrumBase::go");
  }
}
