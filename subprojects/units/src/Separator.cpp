/*
 * Mixes the connected inlets and distributes each component over the outlets by split fractions. A
 * calculation binds the streams, normalizes the splits, gathers the inlets into the first outlet,
 * sets the outlet pressures, spreads the flows and then either solves each outlet or evaluates its
 * residuals. The first outlet doubles as the mixing stream, so flows_ and fractions_ must hold the
 * mixture before the outlet flows are written over it. The duty is the enthalpy flow of the
 * mixture less that of the outlets.
 */
#include "velta/units/Separator.h"

#include "velta/components/ListComponents.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <climits>
#include <sstream>

using Velta::Utility::FlashMode;

const char *const Separator::typeName = "Separator";

Separator::Separator(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      Connectivity(defaults, id, persistency), ObjectiveNleAdVertex("Separator"),
      T("T", "Temperature", 298.15, "K", nullptr), P("P", "Pressure", 101325.0, "Pa", nullptr),
      duty("duty", "Duty inlet-outlet", 0.0, "W", nullptr),
      deltaP("deltaP", "Overall pressure drop", 0.0, "Pa", nullptr),
      flowcoefficient("flowcoefficient", "Flow coefficient", 1000.0, "kg/m7", nullptr),
      deltaPMax("deltaPMax", "Maximum allowable pressure drop", 0.0, "Pa", nullptr),
      beta("beta", "Fraction of deltaPmax when the pressure drop limitation logic will start acting",
           Value(0.9), nullptr),
      Tavg("Tavg", "Mass-weighted average inlet temperature", 298.15, "K", nullptr),
      option("option", "Pressure option: {DPKS}", "P", nullptr),
      nOutlets("nOutlets", "The number of outlets", 2, nullptr) {
  static const char *const name = "Separator::Separator";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered");
  if (NCOMPONENTS <= 0)
    throw ErrorRunTime(name, "no components defined");
  // The number of outlets is needed before anything else is sized: outSplit, outSplitTotal,
  // deltaPstream and maxNOut all follow from it, and the loops over the outlets index these
  // vectors without a further check.
  nOutlets = retrieveInteger(defaults, id, persistency, "nOutlets", 1, INT_MAX, -1);
  const auto n = static_cast<unsigned>(nOutlets.value());
  flows_.resize(static_cast<std::size_t>(NCOMPONENTS));
  fractions_.resize(static_cast<std::size_t>(NCOMPONENTS));
  for (Quantity *q : {&T, &P, &duty, &deltaP, &flowcoefficient, &deltaPMax, &beta, &Tavg})
    addVariable(*q);
  addVariable(option);
  addVariable(nOutlets);
  addVector(outSplitTotal, "outSplitTotal", "Split fraction for all components", n, Value(0.0));
  addVector(deltaPstream, "deltaPstream", "Pressure drop for individual streams", n,
            Value(0.0, "Pa"));
  outSplit.resize(n);
  // Starting all splits at 1 relies on normalize_(): two outlets give 1 and 0, since the last
  // takes the remainder, while three outlets sum to 3 and get one third each.
  for (unsigned i = 0; i < n; ++i)
    addComponentVector(outSplit[i], "outSplit[" + std::to_string(i) + "]",
                       "Split to out[" + std::to_string(i) + "]", Value(1.0));
  // The value only: maxNOut keeps its own tag and description.
  maxNOut = nOutlets.value();
  for (Quantity *q : {&T, &P, &duty, &deltaP, &Tavg})
    q->setOutput();
  appendToName(fullTag());
  VELTA_TRACE_END(name)
}

Separator::~Separator() {
  VELTA_LOG(verbosity(), 1, "Separator::~Separator", "Entered with " << id());
}

// Returns true when at least one inlet and all nOutlets outlets are connected and the outlets
// share one representation. It also rebuilds inletstreams_ and outletstreams_, which the other
// methods use without checking, so it has to succeed before they run.
bool Separator::testconnect_() {
  static const char *const name = "Separator::testconnect_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name,
            "Entered for " << fullTag() << " with nOutlets = " << nOutlets.value());
  if (nIn.value() < 1) {
    setError("no inlet connected, nothing to do");
    return false;
  }
  bool complete = nOut.value() == nOutlets.value();
  for (unsigned i = 0; complete && i < static_cast<unsigned>(nOutlets.value()); ++i)
    complete = outletConnected(i);
  if (!complete) {
    setError("not all outlets are properly connected, nothing to do");
    return false;
  }
  // Both lists are emptied first because this runs at every calculation; otherwise the streams
  // would pile up as duplicates.
  inletstreams_.clear();
  for (Node *node : connectedInlets())
    inletstreams_.push_back(my_cast<Stream *>(node, name));
  outletstreams_.clear();
  for (unsigned i = 0; i < static_cast<unsigned>(nOutlets.value()); ++i)
    outletstreams_.push_back(outletStream(i, name));
  // The flows are gathered in the first outlet's representation and then shared out to all
  // outlets, which works only if they all count in the same basis.
  for (const Stream *out : outletstreams_)
    if (out->representation() != outletstreams_.front()->representation()) {
      setError("outlets of different mass-balance representations, nothing to do");
      return false;
    }
  return true;
  VELTA_TRACE_END(name)
}

// Registers the outlets' objective functions once; the flag keeps a second call from adding them
// again. If the connections are incomplete the flag stays unset, so a later call tries again.
void Separator::setup_of() {
  if (isSetUp())
    return;
  if (!testconnect_())
    return;
  for (Stream *out : outletstreams_)
    addObjectiveFunction(*out->objectiveFunction());
  VELTA_LOG(verbosity(), 2, "Separator::setup_of", "pointers and scalers are set");
  setSetUp(true);
}

void Separator::calculateResidualsLocal() {
  static const char *const name = "Separator::calculateResidualsLocal";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  // The running count is also the offset at which the next outlet writes its residuals, so the
  // blocks follow each other in the order of outletstreams_.
  unsigned count = 0;
  for (Stream *out : outletstreams_)
    count += out->objectiveFunction()->calculateResiduals(residuals, count);
  VELTA_TRACE_END(name)
}

// Fills splits_ with fractions that, once negative ones are taken as 0, add up to 1 for each
// component. The last outlet normally takes what the others leave, so its given split counts only
// when the others exceed 1 together.
void Separator::normalize_() {
  static const char *const name = "Separator::normalize_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  const std::size_t n = outSplit.size();
  const auto positive = [](const Value &v) { return v.value() > 0.0 ? v : Value(0.0); };
  splits_.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    splits_[i].assign(outSplit[i].begin(), outSplit[i].end());
  for (std::size_t j = 0; j < flows_.size(); ++j) {
    Value s(0.0);
    for (std::size_t i = 0; i + 1 < n; ++i)
      s += positive(outSplit[i][j]);
    // Splits of 0.8, 0.6 and 0.6 have s = 1.4, so all three are divided by 2.0 and become 0.4, 0.3
    // and 0.3. The divisor exceeds 1 here and cannot be zero.
    if (s.value() > 1.0) {
      const Value divisor = s + positive(outSplit[n - 1][j]);
      for (std::size_t i = 0; i < n; ++i)
        splits_[i][j] = outSplit[i][j] / divisor;
    } else {
      // Splits of 0.3 and 0.5 leave 0.2 for a third outlet, whatever value was given for it.
      splits_[n - 1][j] = Value(1.0) - s;
    }
  }
  // The given splits take their normalized values, except a split that is
  // an unknown of the equations being solved (a design equation's target):
  // its value is the solver's, and a Newton step may carry it past 1 for a
  // while.
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t j = 0; j < flows_.size(); ++j)
      if (!outSplit[i][j].activeValue().isActive())
        outSplit[i][j] = splits_[i][j];
  VELTA_TRACE_END(name)
}

// Writes the total flow and composition of each outlet from flows_ and splits_. It reads the
// stored copies and not the first outlet, whose mixture is overwritten in the first round of the
// loop.
void Separator::calculateFlows_() {
  static const char *const name = "Separator::calculateFlows_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  VELTA_LOG(verbosity(), 2, name, "calculate outlet flows from splits");
  for (std::size_t i = 0; i < outletstreams_.size(); ++i) {
    Phase::Mass &total = *outletstreams_[i]->Tphase;
    Value &flow = Stream::totalFlowOf(total);
    flow.setZero();
    outSplitTotal[i] = Value(0.0);
    std::vector<Value> split(flows_.size());
    for (std::size_t j = 0; j < flows_.size(); ++j) {
      // normalize_() counts negative splits as 0 in its sums but can leave them in splits_;
      // cutting them here keeps the outlet flows adding up to the feed.
      const Value e = splits_[i][j].value() > 0.0 ? splits_[i][j] : Value(0.0);
      VELTA_LOG(verbosity(), 2, name, "outSplit[" << i << "][" << j << "] = " << e);
      split[j] = flows_[j] * e;
      flow += split[j];
      outSplitTotal[i] += e;
    }
    VELTA_LOG(verbosity(), 2, name, "outletstreams_[" << i << "] = " << flow);
    VELTA_LOG(verbosity(), 2, name, "outSplitTotal[" << i << "] = " << outSplitTotal[i]);
    for (std::size_t j = 0; j < flows_.size(); ++j) {
      Value &fraction = total.frac(static_cast<int>(j));
      // An outlet without flow takes the composition of the mixture, which avoids dividing by zero
      // and leaves it with defined fractions for the flash.
      fraction = flow.value() != 0.0 ? split[j] / flow : fractions_[j];
      VELTA_LOG(verbosity(), 2, name,
                "outletstreams_[" << i << "]:Tphase.x[" << j << "] = " << fraction);
    }
  }
  VELTA_TRACE_END(name)
}

void Separator::go(SolutionMode mode, int level) {
  static const char *const name = "Separator::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  // Old errors are cleared before the connection test, so that an error set by the test survives
  // the early return.
  resetErrors();
  // The streams are bound again at every calculation: connections made
  // after the set-up count, and a fault found here stops the calculation.
  if (!testconnect_())
    return;
  setup_of();
  normalize_();

  Stream &first = *outletstreams_.front();
  std::vector<Node *> inlets(inletstreams_.begin(), inletstreams_.end());
  // The mixture is built in the first outlet. From here on deltaPMax is read as the inlet
  // pressure, under the name Pin.
  gather(verbosity(), &first, inlets, deltaPMax, Tavg);
  auto *mixed = dynamic_cast<Phase::MassMolarProperties *>(first.Tphase);
  // The duty starts as the enthalpy flow of the mixture and has to be taken now, before
  // calculateFlows_() replaces the first outlet's flow with its own share.
  duty = mixed ? Value(mixed->mdot * mixed->h) : Value(0.0, "W");
  if (Velta::Utility::logEnabled(verbosity(), 2)) {
    std::ostringstream json;
    first.printJson(json, 0);
    VELTA_LOG(verbosity(), 2, name, json.str());
  }
  Phase::Mass &total = *first.Tphase;
  for (std::size_t j = 0; j < flows_.size(); ++j) {
    flows_[j] = total.flow(static_cast<int>(j));
    fractions_[j] = total.frac(static_cast<int>(j));
  }
  // Without molar properties the volume flow assumes a density of 1000 kg/m3, so 3600 kg/h count
  // as 3.6 m3/h.
  const Value V = mixed ? Value(mixed->vdot) : total.mdot / Value(1000.0, "kg/m3");
  const Value &Pin = deltaPMax;
  // Option S gives each outlet its own pressure drop from deltaPstream; the other options compute
  // one drop and copy it to all outlets.
  if (option.value() == "S") {
    Value largest(0.0, "Pa");
    for (std::size_t i = 0; i < outletstreams_.size(); ++i) {
      Stream &out = *outletstreams_[i];
      // The drop is limited to the fraction beta of the inlet pressure, which keeps the outlet
      // pressure positive for beta below 1. With beta = 0.9 and an inlet of 10 bar, a requested
      // 9.5 bar is held at 9 and the outlet leaves at 1 bar.
      if (deltaPstream[i] > beta * Pin)
        out.P = Pin * (Value(1.0) - beta);
      else
        out.P = Pin - deltaPstream[i];
      const Value drop = Pin - out.P;
      // The first outlet sets the starting value even when its drop is negative, so a unit whose
      // outlets all rise in pressure does not report a drop of 0.
      if (i == 0 || drop > largest)
        largest = drop;
    }
    deltaP = largest;
    // P becomes the lowest outlet pressure, since deltaP is the largest drop.
    P = Pin - deltaP;
    flowcoefficient = deltaP / V / V;
  } else {
    pressureDrop(option.value(), deltaP, deltaPMax, beta, deltaPMax, P, flowcoefficient, V, name);
    for (std::size_t i = 0; i < outletstreams_.size(); ++i) {
      outletstreams_[i]->P = P;
      deltaPstream[i] = deltaP;
    }
  }
  calculateFlows_();

  VELTA_LOG(verbosity(), 2, name, "Flash outlet streams and compute duty");
  for (Stream *out : outletstreams_) {
    out->T = T;
    out->setFlash(static_cast<int>(FlashMode::PT));
  }
  // On its own, the unit estimates and solves each outlet in turn. In a simultaneous solution the
  // outer solver moves the unknowns, so only the residuals and the phase compositions are
  // evaluated. Both branches need the flows, P and T set above.
  if (!inSimultaneousSolution(mode)) {
    for (Stream *out : outletstreams_) {
      VELTA_LOG(verbosity(), 2, name, "Calculate stream " << out->fullTag());
      out->flowoption = Velta::Utility::massBalanceModeName(out->representation());
      out->estimate(out->P, out->T);
      out->prepare_residuals();
      out->estimateFlash();
      out->go(mode, level);
    }
  } else {
    VELTA_LOG(verbosity(), 2, name, "Calculate local residuals");
    calculateResidualsLocal();
    for (Stream *out : outletstreams_) {
      VELTA_LOG(verbosity(), 2, name, "Calculate stream " << out->fullTag());
      out->calculateX(out->representation());
    }
  }
  for (Stream *out : outletstreams_) {
    auto *props = dynamic_cast<Phase::MassMolarProperties *>(out->Tphase);
    if (props && props->mdot.value() > 0.0) {
      const Value contribution = props->h * props->mdot;
      VELTA_LOG(verbosity(), 2, name, out->fullTag() << "duty contribution = " << contribution);
      // Positive when the inlets bring in more enthalpy than the outlets carry off: 500 W in
      // against 200 W and 250 W out leaves 50 W.
      duty -= contribution;
    }
  }
  incrementCalculations();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}
