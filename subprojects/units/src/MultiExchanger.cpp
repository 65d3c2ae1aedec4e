/*
 * Models several streams that each exchange heat with one common solid, with optional reactions in
 * the outlets. go() copies the inlets to the outlets, applies pressure drops and reactions, then
 * solves the unit's equations by Newton's method or, in a simultaneous solution, evaluates the
 * residuals once. The unknowns are the solid temperature Ts, the flash unknowns of each outlet and
 * the extents of equilibrium reactions. Mode "Ts" fixes the solid temperature and yields netDuty;
 * mode "UA" takes netDuty as given and finds Ts. setup() must link the streams before residuals
 * can be evaluated.
 */
#include "velta/units/MultiExchanger.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/NumericHelpers.h"
#include "velta/core/ValueHelpers.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/phases/PhaseTotal.h"
#include "velta/streams/Stream.h"
#include "velta/units/Exchanger.h"
#include "velta/units/MultiReaction.h"
#include "velta/units/Reaction.h"
#include "velta/units/ReactionEquilibrium.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>

using Velta::Utility::FlashMode;
using Velta::Utility::MassBalanceMode;
using Velta::Utility::PhaseIndex;
using Velta::Utility::ScalingMode;

const char *const MultiExchanger::typeName = "MultiExchanger";

namespace {

// The steps of go() share this name, so their log lines and errors are reported under go().
constexpr const char *goName = "MultiExchanger::go";

// The settings of the unit's Newton solves.
constexpr NewtonOptions newtonOptions{
    .alf = 1e-8, .tolx = 1e-10, .tolf = 1e-11, .maxIterations = 100, .stepMax = 0.5};

// The slot counts come from the caller or from storage: a broken count is an
// error of the input, reported with the condition's text.
void require(bool condition, const char *function, const char *text) {
  if (!condition)
    throw ErrorRunTime(function, text);
}

// Views the stream's total phase as the type that carries both the mass-based pair mdot, h and the
// molar pair ndot, H used in the heat balances.
Phase::MassMolarProperties &properties(Stream &stream, const char *caller) {
  return *my_cast<Phase::MassMolarProperties *>(stream.Tphase, caller);
}

Value enthalpyFlowOf(Stream &stream, const char *caller) {
  Phase::MassMolarProperties &total = properties(stream, caller);
  return total.mdot * total.h;
}

} // namespace

// The order of the body matters: the counts are read first because they size the vectors, the type
// names are filled next, and the reactions are built from them last. The solver starts with size 0
// and gets its real size in boundUnknowns_(), once the unknowns are collected.
MultiExchanger::MultiExchanger(Defaults defaults, int id, Persistency *persistency, Node *parent,
                               Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      Connectivity(defaults, id, persistency), ObjectiveNleAdVertex("MultiExchanger"),
      Ts("Ts", "Solid temperature", 298.15, "K", nullptr),
      TsSet("TsSet", "Solid temperature set value used when option is set to Ts", 298.15, "K",
            nullptr),
      A("A", "Heat transfer area", 10.0, "m2", nullptr),
      beta("beta", "Fraction of deltaPmax when the pressure drop limitation logic will start acting",
           Value(0.9), nullptr),
      netDuty("netDuty", "Heat losses", 0.0, "W", nullptr),
      totDuty("totDuty", "Sum of heat transfer duties", 0.0, "W", nullptr),
      apparentDuty("apparentDuty", "Duty from overall heat balance", 0.0, "W", nullptr),
      maxT("maxT", "Maximum allowable temperature at outlet", 50.0, "K", nullptr),
      minT("minT", "Minimum allowable temperature at outlet", 1500.0, "K", nullptr),
      NITER_Exchanger("NITER_Exchanger", "Number of iterations", -1, nullptr),
      nStreams("nStreams", "Number of stream couples connected", 2, nullptr),
      nReactions("nReactions", "Number of reactions", 0, nullptr),
      nmultiReactions("nmultiReactions", "Number of multistream reactions", 0, nullptr),
      nreactionEquilibriums("nreactionEquilibriums", "Number of equilibrium reactions", 0,
                            nullptr),
      option("option", "Calculation mode", "UA", nullptr),
      reactionOrder("reactionOrder", "Order of Reaction conversion computation", "reactionsfirst",
                    nullptr),
      MTDoption("MTDoption", "MTD calculation mode", "LMTD", nullptr), solver_(0, this) {
  static const char *const name = "MultiExchanger::MultiExchanger";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id << " and options " << defaults);
  nReactions = retrieveInteger(defaults, id, persistency, "nReactions", -1, INT_MAX, 0);
  nmultiReactions = retrieveInteger(defaults, id, persistency, "nmultiReactions", -1, INT_MAX, 0);
  nStreams = retrieveInteger(defaults, id, persistency, "nStreams", 0, INT_MAX, 2);
  const unsigned n = static_cast<unsigned>(nStreams.value());
  addVector(T, "T", "Temperature of outlet stream", n, Value(298.15, "K"));
  addVector(P, "P", "Pressure of outlet stream", n, Value(101325.0, "Pa"));
  addVector(duty, "duty", "Heat transfer duty", n, Value(0.0, "W"));
  addVector(Qoffset, "Qoffset", "Duty offset", n, Value(0.0, "W"));
  addVector(U, "U", "Overall heat transfer coefficient", n, Value(100.0, "W/(m2*K)"));
  addVector(deltaT, "deltaT", "Temperature difference", n, Value(0.0, "K"));
  addVector(deltaP, "deltaP", "Pressure difference", n, Value(0.0, "Pa"));
  addVector(MTD, "MTD", "Mean temperature difference", n, Value(0.0, "K"));
  addVector(inletApproach, "inletApproach", "Temperature approach at inlet", n, Value(-10.0, "K"));
  // The start of -10 K puts the outlets below the solid, which agrees with the first Ts of "UA"
  // mode, set above the hottest inlet.
  addVector(outletApproach, "outletApproach", "Temperature approach at outlet", n,
            Value(-10.0, "K"));
  addVector(hfluxin, "hfluxin", "Heat flux inlet", n, Value(0.0, "W"));
  addVector(flowcoefficient, "flowcoefficient", "Flow coefficient", n, Value(1000.0, "kg/m7"));
  addVector(deltaPMax, "deltaPMax", "Maximum allowable pressure drop", n, Value(0.0, "Pa"));
  addVector(pressureOption, "pressureOption", "Pressure computation option", n, "D");
  for (Quantity *q : {&Ts, &TsSet, &A, &beta, &netDuty, &totDuty, &apparentDuty, &maxT, &minT})
    addVariable(*q);
  addVariable(NITER_Exchanger);
  for (String *s : {&option, &reactionOrder, &MTDoption})
    addVariable(*s);
  addVariable(nStreams);
  // Each couple has one inlet and one outlet, so the same count limits both sides.
  maxNIn = nStreams.value();
  maxNOut = nStreams.value();
  addVariable(nReactions);
  addVariable(nmultiReactions);
  addVariable(nreactionEquilibriums);
  const unsigned nr = static_cast<unsigned>(nReactions.value());
  const unsigned nm = static_cast<unsigned>(nmultiReactions.value());
  addVector(reactionSides, "reactionSides", "heat exchange side the reactions are taking place",
            nr, -1);
  addVector(embeddedTypeReactions, "embeddedTypeReactions", "type of the embedded reaction", nr,
            " ");
  addVector(embeddedTypemultiReactions, "embeddedTypemultiReactions",
            "type of the embedded multireaction", nm, " ");
  if (persistency) {
    retrieveIntegersAndStrings(persistency);
  } else {
    // The types the sub-objects are built from, kept with the unit.
    for (unsigned i = 0; i < nr; ++i)
      embeddedTypeReactions[i] = retrieveString(
          defaults, id, persistency, "embeddedTypeReactions[" + std::to_string(i) + "]", " ");
    for (unsigned i = 0; i < nm; ++i)
      embeddedTypemultiReactions[i] = retrieveString(
          defaults, id, persistency, "embeddedTypemultiReactions[" + std::to_string(i) + "]", " ");
  }
  addSubObjects(-1, defaults, persistency, nReactions.value(), "embeddedTypeReactions",
                "Reaction", "reactions", "embedded Reaction", reactions);
  // Runs parallel to reactions: entry j is null unless reaction j is an equilibrium reaction. The
  // count is rebuilt from the actual types, and go() derives hasEquilibria_ from it.
  reactionEquilibria_.assign(reactions.size(), nullptr);
  nreactionEquilibriums = 0;
  for (std::size_t j = 0; j < reactions.size(); ++j) {
    reactionEquilibria_[j] = dynamic_cast<ReactionEquilibrium *>(reactions[j]);
    if (reactionEquilibria_[j])
      nreactionEquilibriums += 1;
  }
  addSubObjects(-1, defaults, persistency, nmultiReactions.value(), "embeddedTypemultiReactions",
                "MultiReaction", "multiReactions", "embedded MultiReaction", multiReactions);
  for (std::vector<Quantity> *v :
       {&T, &P, &duty, &deltaT, &deltaP, &inletApproach, &outletApproach})
    for (Quantity &q : *v)
      q.setOutput();
  for (Quantity *q : {&Ts, &A, &netDuty, &totDuty, &apparentDuty})
    q->setOutput();
  setOwnVerbosity(0);
  // With exactly two couples the ports also answer to hot and cold names. These are labels only:
  // the direction of each duty follows from the temperatures, not from the port used.
  if (nStreams.value() == 2) {
    registerSynonym("hotin", "in1");
    registerSynonym("hotout", "out1");
    registerSynonym("coldin", "in2");
    registerSynonym("coldout", "out2");
  }
  appendToName(fullTag());
  VELTA_TRACE_END(name)
}

MultiExchanger::~MultiExchanger() {
  VELTA_LOG(verbosity(), 1, "MultiExchanger::~MultiExchanger",
            "Entered with " << id() << " and nReactions = " << nReactions.value());
  VELTA_LOG(verbosity(), 2, "MultiExchanger::~MultiExchanger", "Done");
}

void MultiExchanger::initializeNonPersistents() {
  VELTA_LOG(verbosity(), 1, "MultiExchanger::initializeNonPersistents", "Entered for " << tag());
  VELTA_LOG(verbosity(), 2, "MultiExchanger::initializeNonPersistents", "Done");
}

void MultiExchanger::calculate(int level) {
  VELTA_LOG(verbosity(), 1, "MultiExchanger::calculate", "Entered for " << fullTag());
  go(SolutionMode::sequential, level);
  VELTA_LOG(verbosity(), 2, "MultiExchanger::calculate", "Done");
}

// In "Ts" mode netDuty is the sum of duties and reaction heats from the last residual evaluation;
// in "UA" mode it is the given value the balance is solved for. Nothing is recalculated here.
Value MultiExchanger::energyBalance() {
  static const char *const name = "MultiExchanger::energyBalance";
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag() << " with netDuty = " << netDuty);
  VELTA_LOG(verbosity(), 2, name, "Done, ebtot = " << netDuty);
  return netDuty;
}

// Maps a port name to a location from 0 to 3 by its prefix and the parity of its number: in1 gives
// 0, out1 gives 1, out2 gives 2 and in2 gives 3. Higher couples repeat the pattern, so in3 gives 0
// again. A name without a digit counts as number 0 and is therefore even.
int MultiExchanger::locationFromPort(std::string port) {
  const auto digit = std::find_if(port.begin(), port.end(),
                                  [](unsigned char c) { return std::isdigit(c) != 0; });
  const long n = digit == port.end() ? 0 : std::strtol(&*digit, nullptr, 10);
  const bool odd = n % 2 != 0;
  if (port.rfind("in", 0) == 0)
    return odd ? 0 : 3;
  return odd ? 1 : 2;
}

// ---------------------------------------------------------------- set-up

void MultiExchanger::checkSlots_(const char *function, bool withInlets) const {
  // A negative count is raised to 0 before the conversion, which would otherwise turn it into a
  // huge unsigned size.
  const auto n = static_cast<std::size_t>(std::max(nStreams.value(), 0));
  // go() asks for both sides to be checked, while setup_of() needs the outlets only.
  if (withInlets)
    require(inlets_.size() == n, function,
            "equal_unsigned_signed(inlets_.size(), nStreams.value())");
  require(outlets_.size() == n, function,
          "equal_unsigned_signed(outlets_.size(), nStreams.value())");
  if (withInlets)
    require(nStreams.value() == nIn.value(), function, "nStreams.value() == nIn.value()");
  require(nStreams.value() == nOut.value(), function, "nStreams.value() == nOut.value()");
}

// reactionSides holds the zero-based index of the couple whose outlet the reaction acts on. The
// initial value -1 means not set and fails here as well.
bool MultiExchanger::sideValid_(std::size_t j) const {
  const int side = reactionSides[j].value();
  return side >= 0 && side < static_cast<int>(outletStreams_.size());
}

// Caches the stream pointers and points each reaction with a valid side at the phase of its
// outlet, so that reactions later work directly on the outlet flows. A missing or bad side sets an
// error and leaves that reaction unlinked, and the loop goes on with the next one.
void MultiExchanger::setup() {
  static const char *const name = "MultiExchanger::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  const auto n = static_cast<unsigned>(std::max(nStreams.value(), 0));
  inletStreams_.assign(n, nullptr);
  outletStreams_.assign(n, nullptr);
  for (unsigned i = 0; i < n; ++i) {
    inletStreams_[i] = inletStream(i, name);
    outletStreams_[i] = outletStream(i, name);
  }
  for (std::size_t j = 0; j < reactions.size(); ++j) {
    if (reactionSides[j].value() == -1)
      setError("ReactionSide not set");
    else if (!sideValid_(j))
      setError("ReactionSide out of range");
    else
      reactions[j]->setOutlet(outletStreams_[static_cast<std::size_t>(reactionSides[j].value())]
                                  ->Tphase);
  }
  for (std::size_t j = 0; j < multiReactions.size(); ++j) {
    VELTA_LOG(verbosity(), 2, name, "Setting outp for " << j << "-th MultiReaction");
    MultiReaction<2> &block = *multiReactions[j];
    const auto phases = static_cast<std::size_t>(std::max(block.nPhases.value(), 0));
    // Phase k of a multistream reaction belongs to couple k. A phase without a matching couple
    // sets an error instead of reading past the end of outletStreams_.
    for (std::size_t k = 0; k < phases && k < block.outp.size(); ++k)
      if (k < outletStreams_.size())
        block.outp[k] = outletStreams_[k]->Tphase;
      else
        setError("MultiReaction with more reacting phases than couples");
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// Builds the vector of unknowns, and returns early while isSetUp() holds. The order is shared with
// calculateResidualsLocal(): Ts first, then the flash unknowns of each outlet, then the extents of
// the equilibrium reactions. A change of order here needs the same change there.
void MultiExchanger::setup_of() {
  static const char *const name = "MultiExchanger::setup_of";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, " Entered for " << tag());
  checkSlots_(name, false);
  if (isSetUp())
    return;
  if (outletStreams_.size() != outlets_.size())
    setup();
  addUnknown(&Ts, Scaler(ScalingMode::log, 0.1, 1500.0, 1.0, 10.0), "Ts");
  // F is the position of the current flash's first unknown. Two flashes with 3 and 4 unknowns
  // start at positions 1 and 4, and the first extent then lands at position 8.
  unsigned F = 1;
  for (std::size_t j = 0; j < outletStreams_.size(); ++j) {
    ObjectiveNleAd &flash = *outletStreams_[j]->objectiveFunction();
    const unsigned n = flash.size();
    VELTA_LOG(verbosity(), 2, name,
              "stream " << outletStreams_[j]->fullTag() << " has " << n
                        << " unknowns; set at position " << F);
    addObjectiveFunction(flash);
    // The flash's first unknown, its temperature, is replaced by the approach to the solid.
    // calculateResidualsLocal() turns the approach back into a temperature and writes it to the
    // flash's own unknown 0.
    setUnknown(F, &outletApproach[j], Scaler(ScalingMode::linear, 0.0, -50.0, 1.0, 10.0),
               "outletApproach[" + std::to_string(j) + "]");
    F += n;
  }
  // Adds one unknown per equilibrium reaction. Each is matched by one calculateResidual() call at
  // the end of the residuals, which keeps the numbers of equations and unknowns equal.
  for (std::size_t k = 0; k < reactions.size(); ++k) {
    if (!reactionEquilibria_[k])
      continue;
    prepareEquilibriumUnknown(*reactions[k]);
    addUnknown(&reactions[k]->conv, Scaler(ScalingMode::linear, -0.001, 0.001, 1.0, 10.0),
               "reaction[" + std::to_string(k) + "].conv");
    VELTA_LOG(verbosity(), 2, name, "Set variable to " << reactions[k]->fullTag() << ".conv");
  }
  setSetUp(true);
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- reactions

void MultiExchanger::computeReactionConversions_() {
  // Rebuilds the outlet flows from the inlets before applying the reactions, so that repeated
  // calls do not pile up conversions. go() calls it once when the extents are fixed;
  // calculateResidualsLocal() calls it on each evaluation when they are unknowns.
  static const char *const name = "MultiExchanger::computeReactionConversions_";
  VELTA_TRACE_BEGIN
  const std::size_t n = outletStreams_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Node &target = *outletStreams_[i]->Tphase;
    target = static_cast<const Node &>(*inletStreams_[i]->Tphase);
  }
  // The order counts because a reaction meets the flows left by those before it. reactionOrder
  // decides whether the single reactions run before or after the multistream ones.
  const auto single = [&] {
    for (std::size_t j = 0; j < reactions.size(); ++j) {
      VELTA_LOG(verbosity(), 2, name, "Now computing Reaction " << j);
      reactions[j]->calculate(0);
    }
  };
  if (reactionOrder.value() == "reactionsfirst")
    single();
  for (std::size_t j = 0; j < multiReactions.size(); ++j) {
    VELTA_LOG(verbosity(), 2, name, "Now computing multiphase Reaction " << j);
    MultiReaction<2> &block = *multiReactions[j];
    block.calculate(0);
    const auto phases = static_cast<std::size_t>(std::max(block.nPhases.value(), 0));
    // The phases of the block hold changes in flow, not totals, so they are added to the outlets:
    // a component consumed at 0.2 mol/s enters as -0.2 mol/s.
    for (std::size_t k = 0; k < phases && k < n && k < block.phases.size(); ++k)
      *outletStreams_[k]->Tphase += *block.phases[k];
  }
  if (reactionOrder.value() == "multireactionfirst")
    single();
  // Reactions may change the number of moles but not the mass, so the totals over all couples must
  // agree. A single couple may differ, since a multistream reaction can move mass from one stream
  // to another.
  Value in(0.0, "kg/s"), out(0.0, "kg/s");
  for (std::size_t i = 0; i < n; ++i) {
    outletStreams_[i]->Tphase->calculateX(MassBalanceMode::N);
    in += inletStreams_[i]->Tphase->mdot;
    out += outletStreams_[i]->Tphase->mdot;
  }
  checkReactionMassBalance(*this, in, out, "unbalanced reactions");
  VELTA_TRACE_END(name)
}

// Gives each equilibrium reaction the temperature, pressure and vapor composition of its outlet.
// It has to run after the loop over the couples, which sets the pressures, and before
// calculateResidual() is called on the reactions.
void MultiExchanger::computeReactionEquilibria_() {
  static const char *const name = "MultiExchanger::computeReactionEquilibria_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  for (std::size_t j = 0; j < reactions.size(); ++j) {
    ReactionEquilibrium *equilibrium = reactionEquilibria_[j];
    if (!equilibrium || !sideValid_(j))
      continue;
    Stream &out = *outletStreams_[static_cast<std::size_t>(reactionSides[j].value())];
    equilibrium->Tact = out.T;
    equilibrium->P = out.P;
    equilibrium->calculateEquilibrium(out.X(static_cast<int>(PhaseIndex::vapor)));
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- residuals

void MultiExchanger::calculateResidualsLocal() {
  // Turns the current unknowns into residuals in one pass: approaches become outlet temperatures,
  // duties and reaction heats become outlet enthalpies, and the PH flash of each outlet adds its
  // own residuals for that enthalpy. Entry 0 belongs to the solid and is filled last, because it
  // needs the sums over all couples.
  static const char *const name = "MultiExchanger::calculateResidualsLocal";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const std::size_t n = outletStreams_.size();
  for (std::size_t i = 0; i < n; ++i) {
    Stream &out = *outletStreams_[i];
    inletApproach[i] = inletStreams_[i]->T - Ts;
    // With Ts = 350 K and an approach of -10 K the outlet is tried at 340 K. The stream and its
    // flash both hold the temperature, so both are set.
    const Value Tout = outletApproach[i] + Ts;
    out.T = Tout;
    out.objectiveFunction()->setUnknownValue(0, Tout);
    VELTA_LOG(verbosity(), 2, name,
              "inletApproach[" << i << "] = " << inletApproach[i] << " outletApproach[" << i
                               << "] = " << outletApproach[i] << " Ts = " << Ts);
  }
  // Here the extents are unknowns, so the outlet flows change with them. They must be renewed
  // before the loop below divides by ndot.
  if (hasEquilibria_)
    computeReactionConversions_();
  const bool fixedTs = option.value() == "Ts";
  if (!fixedTs && option.value() != "UA")
    throw ErrorBrowsing(name, tag().c_str(), "Calculation mode", option.value().c_str());
  // The solid's balance: sum of duty + Qr over the couples, W.
  Value balance(0.0, "W");
  // netDuty is a result in "Ts" mode and is summed from zero. In "UA" mode it is an input of the
  // balance and must keep its value.
  if (fixedTs)
    netDuty = Value(0.0, "W");
  totDuty = Value(0.0, "W");
  // Entry 0 is kept free for the solid. Each flash returns the number of residuals it wrote, which
  // moves m in step with F in setup_of().
  unsigned m = 1;
  for (std::size_t i = 0; i < n; ++i) {
    Stream &in = *inletStreams_[i];
    Stream &out = *outletStreams_[i];
    Phase::MassMolarProperties &outTotal = properties(out, name);
    VELTA_LOG(verbosity(), 2, name, "pi = " << in.tag() << " po = " << out.tag());
    VELTA_LOG(verbosity(), 2, name, "pi->T = " << in.T << " po->T = " << out.T);
    calculateAverage(MTDoption.value(), inletApproach[i], outletApproach[i], MTD[i]);
    // A positive duty flows from the stream to the solid. With U = 100 W/(m2*K), A = 10 m2, MTD =
    // 20 K and no offset it is 20000 W.
    duty[i] = U[i] * A * MTD[i] + Qoffset[i];
    totDuty += duty[i];

    // Reaction heat, released at the solid temperature.
    Value Qr(0.0, "W");
    // The blocks are built for two phases, so only couples 0 and 1 can take part in multistream
    // reactions.
    if (i < 2) {
      for (std::size_t j = 0; j < multiReactions.size(); ++j) {
        MultiReaction<2> &block = *multiReactions[j];
        if (static_cast<int>(i) >= block.nPhases.value() || i >= block.phases.size())
          continue;
        VELTA_LOG(verbosity(), 2, name, "Now computing Reaction heat for multiphase Reaction " << j);
        for (int k = 0; k < NCOMPONENTS; ++k) {
          // The minus sign makes Qr positive for released heat: if the products carry 3000 W less
          // enthalpy than the reactants consumed, Qr is 3000 W.
          Qr -= block.phases[i]->ndotcomps[static_cast<std::size_t>(k)] *
                components[k]->hv(Ts, out.P);
          VELTA_LOG(verbosity(), 2, name,
                    "after MultiReaction " << j << " component " << k << " Qr = " << Qr);
        }
      }
    }
    for (std::size_t j = 0; j < reactions.size(); ++j) {
      if (reactionSides[j].value() != static_cast<int>(i))
        continue;
      VELTA_LOG(verbosity(), 2, name, "Now computing Reaction heat for Reaction " << j);
      for (int k = 0; k < NCOMPONENTS; ++k) {
        // conv times coeff is the component's change in flow: conv = 0.1 and coeff = -2 give -0.2,
        // a consumption.
        Qr -= reactions[j]->conv * reactions[j]->coeff[static_cast<std::size_t>(k)] *
              components[k]->hv(Ts, out.P);
        VELTA_LOG(verbosity(), 2, name,
                  "after Reaction " << j << " component " << k << " Qr = " << Qr);
      }
    }
    // Both modes sum the same terms. With 5000 W from one couple and -4800 W from the other, "Ts"
    // mode reports netDuty = 200 W, while "UA" mode compares the 200 W with the given netDuty and
    // moves Ts until they agree.
    if (fixedTs)
      netDuty += duty[i] + Qr;
    else
      balance += duty[i] + Qr;

    // Duty and reaction heat both go to the solid, so both leave the stream. An inflow of 50000 W,
    // a duty of 20000 W and a Qr of 3000 W leave 27000 W, and dividing by the molar flow gives the
    // molar enthalpy for the flash.
    outTotal.H = (hfluxin[i] - duty[i] - Qr) / outTotal.ndot;
    VELTA_LOG(verbosity(), 2, name, "hfluxin[i] = " << hfluxin[i]);
    VELTA_LOG(verbosity(), 2, name, "duty[i] = " << duty[i]);
    VELTA_LOG(verbosity(), 2, name, "Qr = " << Qr);
    VELTA_LOG(verbosity(), 2, name, "(*po)->Tphase->ndot = " << outTotal.ndot);
    out.P = P[i];
    // solveCouples_() sets the flash to PT mode for its estimate. The balance needs PH mode, with
    // the enthalpy just computed as the target.
    out.setFlash(static_cast<int>(FlashMode::PH));
    m += out.objectiveFunction()->calculateResiduals(residuals, m);
    VELTA_LOG(verbosity(), 2, name,
              "MTD[" << i << "] = " << MTD[i] << " Qr = " << Qr << " duty[" << i
                     << "] = " << duty[i]);
  }
  // The equilibria use the pressures set in the loop above. Their residuals fill the places behind
  // the last flash, in the same order as their extents in setup_of().
  if (hasEquilibria_) {
    computeReactionEquilibria_();
    for (ReactionEquilibrium *equilibrium : reactionEquilibria_)
      if (equilibrium)
        equilibrium->calculateResidual(residuals[m++]);
  }
  // In K ("Ts") or W ("UA"), stored as the plain SI number so that a change
  // of mode keeps the residual's units.
  if (fixedTs)
    residuals[0] = (TsSet - Ts) / Value(1.0, "K");
  else
    residuals[0] = (balance - netDuty) / Value(1.0, "W");
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- calculation

double MultiExchanger::coupleDuty_(std::size_t i, double solid) {
  // Finds the duty of one couple for a trial solid temperature without the Newton solver, by a
  // root search between no duty and the duty that brings the outlet to the solid's temperature.
  // NaN reports a failed flash or search.
  Stream &in = *inletStreams_[i];
  Stream &out = *outletStreams_[i];
  Phase::MassMolarProperties &outTotal = properties(out, goName);
  const Value solidT(solid, "K");
  inletApproach[i] = in.T - solidT;
  // The duty less what the area transfers (U A MTD + Qoffset) with the
  // outlet flashed at the duty's enthalpy; with the outlet at the solid's
  // temperature the area transfers nothing more.
  const std::function<double(double)> residual = [&](double d) {
    duty[i] = Value(d, "W");
    if (!flashOnItsOwn(out, P[i], (hfluxin[i] - duty[i]) / outTotal.ndot))
      return std::nan("");
    outletApproach[i] = flashTemperature(out) - solidT;
    // Approaches of opposite sign mean that the outlet has passed the solid's temperature, where a
    // mean difference has no meaning. An inlet at 400 K, a solid at 350 K and an outlet at 345 K
    // give 50 K and -5 K, a product of -250. A zero approach is treated the same way.
    if (outletApproach[i].value() * inletApproach[i].value() <= 0.0)
      return d - Qoffset[i].value();
    calculateAverage(MTDoption.value(), inletApproach[i], outletApproach[i], MTD[i]);
    return d - (U[i] * A * MTD[i] + Qoffset[i]).value();
  };
  // At the solid's temperature the couple exchanges its offset only.
  if (std::fabs(inletApproach[i].value()) <= 1e-9 * solid)
    return std::isnan(residual(Qoffset[i].value())) ? std::nan("") : Qoffset[i].value();
  // The largest duty brings the outlet to the solid's temperature.
  if (!flashOnItsOwnAt(out, P[i], solidT))
    return std::nan("");
  // The value is negative for a stream colder than the solid: 50000 W at the inlet and 62000 W at
  // the solid's temperature give -12000 W, so the search range then runs from 0 down to a negative
  // duty.
  const double largest = hfluxin[i].value() - (outTotal.ndot * outTotal.H).value();
  // The duty is read back from duty[i], which the residual writes at each trial, so it belongs to
  // the same trial as the outlet's state.
  return rootWithin(residual, 0.0, largest, 40) ? duty[i].value() : std::nan("");
}

// Provides a second start for units without reactions. An outer search varies the solid
// temperature and coupleDuty_() solves each couple for it; Ts and the outlet approaches are then
// left as the new starting point. It returns false when no such point is found.
bool MultiExchanger::startFromSolidSearch_() {
  // Reaction heat and extents are not in the couples' own balances.
  if (hasEquilibria_ || !reactions.empty() || !multiReactions.empty())
    return false;
  VELTA_LOG(verbosity(), 2, goName,
            "Starting again from the solid temperature where the couples' own balances close "
            "the solid's");
  // NaN from one couple makes the whole sum NaN, so a failed couple cannot be hidden by the
  // others.
  const std::function<double(double)> imbalance = [&](double solid) {
    double sum = 0.0;
    for (std::size_t i = 0; i < outletStreams_.size(); ++i)
      sum += coupleDuty_(i, solid);
    VELTA_LOG(verbosity(), 3, goName,
              "Ts = " << solid << " K: duties less netDuty " << sum - netDuty.value());
    return sum - netDuty.value();
  };
  double solid = TsSet.value();
  // A fixed solid temperature leaves nothing to search, but one evaluation is still needed: it
  // flashes the outlets whose temperatures give the approaches below.
  if (option.value() == "Ts") {
    if (std::isnan(imbalance(solid)))
      return false;
  } else {
    // The search runs from the lowest to the highest inlet temperature recorded by takeInlets_().
    // If it finds no root there, this start is given up.
    const std::optional<double> root = rootWithin(imbalance, minT.value(), maxT.value(), 40);
    if (!root)
      return false;
    solid = *root;
  }
  Ts = Value(solid, "K");
  for (std::size_t i = 0; i < outletStreams_.size(); ++i)
    outletApproach[i] = flashTemperature(*outletStreams_[i]) - Ts;
  return true;
}

// Provides the second start for units with equilibrium reactions. The first solve may have moved
// the unknowns, so they are put back to the saved estimates before the extents are derived from
// the equilibrium constants, one reaction after the other.
bool MultiExchanger::startEquilibriaFromTheirConstants_(const std::vector<double> &estimates) {
  VELTA_LOG(verbosity(), 2, goName,
            "Starting again from the extents of the equilibrium constants");
  setValues(estimates.data());
  // Each reaction meets the flows the reactions before it leave.
  for (std::size_t i = 0; i < outletStreams_.size(); ++i) {
    Node &target = *outletStreams_[i]->Tphase;
    target = static_cast<const Node &>(*inletStreams_[i]->Tphase);
  }
  for (std::size_t j = 0; j < reactions.size(); ++j) {
    if (!sideValid_(j))
      continue;
    const Stream &side = *outletStreams_[static_cast<std::size_t>(reactionSides[j].value())];
    if (ReactionEquilibrium *equilibrium = reactionEquilibria_[j])
      equilibrium->startFromTheConstant(side.T, side.P);
    reactions[j]->calculate(0);
  }
  return true;
}

// The order of the steps matters: the streams are linked before the inlets are read, and the
// inlets set the temperature range before the solid's start and its scaling use it. The results
// are stored once the outlets have their final state.
void MultiExchanger::go(SolutionMode mode, int) {
  VELTA_TRACE_BEGIN
  resetErrors();
  VELTA_LOG(verbosity(), 1, goName, "Entered for " << fullTag());
  checkCounts_();
  if (inletStreams_.size() != inlets_.size())
    setup();
  takeInlets_();
  // Whether the extents are unknowns does not depend on the history of the
  // object: a unit read back from storage decides it here as well.
  hasEquilibria_ = nreactionEquilibriums.value() > 0;
  // A pristine unit gets rough starts for the extents and the solid. Otherwise the solve begins
  // from the Ts and extents the unit already holds.
  if (isPristine()) {
    setup();
    if (mode == SolutionMode::sequential)
      startExtentsAndSolid_();
  }
  if (!hasEquilibria_)
    computeReactionConversions_();
  boundUnknowns_();
  // In a simultaneous solution the unit does not iterate itself: it only evaluates its residuals
  // at the current unknowns.
  if (!inSimultaneousSolution(mode))
    solveCouples_();
  else
    calculateResidualsLocal();
  storeResults_();
  incrementCalculations();
  VELTA_TRACE_END(goName)
}

void MultiExchanger::checkCounts_() const {
  // A single stream would have no partner to exchange heat with through the solid.
  require(nStreams.value() > 1, goName, "nStreams.value() > 1");
  VELTA_LOG(verbosity(), 2, goName,
            "nStreams = " << nStreams.value() << " inlets = " << inlets_.size()
                          << " outlets = " << outlets_.size());
  require(nreactionEquilibriums.value() >= 0, goName, "nreactionEquilibriums.value() >= 0");
  require(nReactions.value() >= 0, goName, "nReactions.value() >= 0");
  require(nmultiReactions.value() >= 0, goName, "nmultiReactions.value() >= 0");
  checkSlots_(goName, true);
}

void MultiExchanger::takeInlets_() {
  for (std::size_t i = 0; i < inletStreams_.size(); ++i) {
    Stream &in = *inletStreams_[i];
    Stream &out = *outletStreams_[i];
    // maxT and minT are running extremes of the inlet temperatures. They start crossed, at 50 K
    // and 1500 K, so ordinary inlets replace both: 300 K and 400 K give minT = 300 K and maxT =
    // 400 K.
    if (!(in.T < maxT))
      maxT = in.T;
    if (!(in.T > minT))
      minT = in.T;
    // The inlet pressure is the limit handed to pressureDrop(), since a larger drop would make the
    // outlet pressure negative.
    deltaPMax[i] = in.P;
    Node &target = *out.Tphase;
    target = static_cast<const Node &>(*in.Tphase);
    Phase::MassMolarProperties &inTotal = properties(in, goName);
    pressureDrop(pressureOption[i].value(), deltaP[i], deltaPMax[i], beta, in.P, P[i],
                 flowcoefficient[i], inTotal.vdot, goName);
    // This is the enthalpy flow in W that the couple starts from. The residuals and coupleDuty_()
    // subtract the duties from it, so it must be current before either runs.
    hfluxin[i] = inTotal.mdot * inTotal.h;
  }
  VELTA_LOG(verbosity(), 2, goName, "maxT = " << maxT << " minT = " << minT);
}

void MultiExchanger::startExtentsAndSolid_() {
  for (std::size_t j = 0; j < reactions.size(); ++j) {
    if (!reactionEquilibria_[j] || !sideValid_(j))
      continue;
    startEquilibriumExtent(*reactions[j], 0.001);
    VELTA_LOG(verbosity(), 2, goName,
              "reactions[i]->z = " << reactions[j]->z << " reactions[i]->conv = "
                                   << reactions[j]->conv);
  }
  // In "UA" mode a hottest inlet of 400 K gives a first Ts of 450 K, so the inlet approaches all
  // start negative. maxT must already hold the inlets' maximum, which is why takeInlets_() runs
  // earlier.
  if (option.value() == "Ts")
    Ts = TsSet;
  else
    Ts = maxT + Value(50.0, "K");
}

void MultiExchanger::boundUnknowns_() {
  setup_of();
  const Value oneK(1.0, "K");
  // The range for Ts stays at least 1 K wide even for equal inlets: 300 K and 400 K give 300 to
  // 400, while two inlets at 300 K give 299 to 301. It replaces the logarithmic scaling set in
  // setup_of() and so has to follow that call.
  const double low = std::min((maxT - oneK).value(), minT.value());
  const double high = std::max(maxT.value(), (minT + oneK).value());
  scaler_[0].setup(ScalingMode::linear, low, high, 1.0, 10.0);
  // The size is known only after setup_of() has collected the unknowns.
  solver_.resize(static_cast<int>(size()));
}

void MultiExchanger::solveCouples_() {
  for (std::size_t i = 0; i < inletStreams_.size(); ++i) {
    Stream &out = *outletStreams_[i];
    VELTA_LOG(verbosity(), 2, goName, "P[" << i << "] = " << P[i]);
    out.P = P[i];
    out.T = inletStreams_[i]->T;
    // At this point only the pressure and the inlet temperature are known, so the outlet is first
    // estimated in PT mode at the inlet's temperature.
    out.setFlash(static_cast<int>(FlashMode::PT));
    out.estimate(P[i], inletStreams_[i]->T);
    // With a fixed solid the approach follows directly from the estimated outlet. In "UA" mode Ts
    // is itself a guess, and outletApproach keeps the value it had.
    if (option.value() == "Ts")
      outletApproach[i] = out.T - Ts;
  }
  init(solver_.x());
  solver_.setVerbosity(0);
  // The copy keeps the starting point, because the Newton steps overwrite the solver's vector and
  // a second start may need the old values.
  const std::vector<double> estimates(solver_.x(), solver_.x() + solver_.size());
  const auto start = [this, &estimates] {
    return hasEquilibria_ ? startEquilibriaFromTheirConstants_(estimates)
                          : startFromSolidSearch_();
  };
  const UnitSolve solve = solveOrStartAgain(solver_, newtonOptions, *this, outletStreams_, start);
  recordUnitSolve(*this, solver_, solve, "MTD convergence failure;");
  NITER_Exchanger = solve.iterations;
}

void MultiExchanger::storeResults_() {
  const std::size_t n = inletStreams_.size();
  for (std::size_t i = 0; i < n; ++i) {
    T[i] = outletStreams_[i]->T;
    outletStreams_[i]->calculateX(MassBalanceMode::N);
  }
  apparentDuty = Value(0.0, "W");
  VELTA_LOG(verbosity(), 2, goName, "Ts = " << Ts);
  // The solved temperature becomes the set value, so a later switch to "Ts" mode holds the solid
  // where "UA" mode left it.
  if (option.value() != "Ts")
    TsSet = Ts;
  for (std::size_t i = 0; i < n; ++i) {
    // The sum is taken from the streams' side, outlet less inlet, so its sign is opposite to the
    // duties: a converged balance with netDuty = 200 W shows up here as about -200 W.
    apparentDuty += enthalpyFlowOf(*outletStreams_[i], goName) -
                    enthalpyFlowOf(*inletStreams_[i], goName);
    VELTA_LOG(verbosity(), 2, goName, "T[" << i << "] = " << T[i]);
    deltaT[i] = outletStreams_[i]->T - inletStreams_[i]->T;
  }
}
