/*
 * Keeps the mass flow of one phase consistent with its composition. The state is the total mdot,
 * the component flows mdotcomps and the fractions w. A caller fills part of it, for instance with
 * a composition setter, and calculateX derives the rest: mode Mw starts from w and mdot, mode M
 * from mdotcomps. The setters write just the array their mode names, so the other values are stale
 * until calculateX runs in that mode. The arithmetic operators need no such call afterwards.
 */
#include "velta/phases/Mass.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <stdexcept>
#include <string>

namespace Phase {

using Velta::Utility::massBalanceModeName;

namespace {

const Value &kgPerSecond() {
  static const Value unit(1.0, "kg/s");
  return unit;
}

// The bare number without its unit, so that it can scale a kg/s flow or act as a weight in a
// dimensionless fraction.
double molarMass(int i) { return components[i]->MW().value(); }

} // namespace

// Turns a mode that starts from fractions into the one that starts from component flows, on the
// same basis as its total: Mw and Mx give M, Nw and Nx give N. addComponents needs this after it
// has changed flows.
MassBalanceMode flowonly(MassBalanceMode mode) {
  switch (mode) {
  case MassBalanceMode::Mx:
  case MassBalanceMode::Mw:
  case MassBalanceMode::M:
    return MassBalanceMode::M;
  case MassBalanceMode::Nx:
  case MassBalanceMode::Nw:
  case MassBalanceMode::N:
    return MassBalanceMode::N;
  }
  throw ErrorSmartEnum("Phase::flowonly", "massbalance", massBalanceModeName(mode).c_str());
}

// ---------------------------------------------------------------- lifetime

Mass::Mass(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Model(defaults, id, persistency, parent, root),
      fraction("fraction", "phase fraction", Value(1.0), this),
      mdot("mdot", "mass flow", 10000.0, "kg/h", this) {
  // Has to come before initializeMassVariables, which divides by NCOMPONENTS.
  if (NCOMPONENTS == 0)
    throw ErrorRunTime("Phase::Mass::Mass", "no components defined");
  initializeMassVariables();
  retrieveIntegersAndStrings(persistency);
}

Mass::~Mass() = default;

void Mass::initializeMassVariables() {
  addVariable(fraction);
  addVariable(mdot);
  // Equal shares make the start values agree: with 4 components each w is 0.25 and each flow 2500
  // kg/h, which adds up to the 10000 kg/h of mdot.
  const double share = 1.0 / NCOMPONENTS;
  addComponentVector(w, "w", "mass fraction", Value(share));
  addComponentVector(mdotcomps, "mdotcomps", "mass flow", Value(10000.0 * share, "kg/h"));
  fraction.setOutput();
  mdot.setOutput();
  for (Quantity &fractionOfComponent : w)
    fractionOfComponent.setOutput();
}

Defaults Mass::optionSet() const {
  if (NodeFactory().isRegistered(type()))
    return defaults();
  return Defaults(tag(), description());
}

// ---------------------------------------------------------------- checks

void Mass::requireComponents(const char *function) {
  if (NCOMPONENTS <= 0)
    throw ErrorRunTime(function, "No components defined");
}

void Mass::requireKey(const char *function, int key) {
  if (key < 0 || key >= NCOMPONENTS)
    throw ErrorRunTime(function, std::to_string(key).c_str());
}

void Mass::throwMode(const char *function, MassBalanceMode mode) {
  throw ErrorSmartEnum(function, "massbalance", massBalanceModeName(mode).c_str());
}

// True for Mw, where w is the given array, false for M, where mdotcomps is; a molar mode throws.
// Callers run it before they write anything, so a rejected mode leaves the phase unchanged.
bool Mass::massMode(const char *function, MassBalanceMode mode) {
  if (mode == MassBalanceMode::Mw)
    return true;
  if (mode != MassBalanceMode::M)
    throwMode(function, mode);
  return false;
}

// Checks against the vector's own size, not NCOMPONENTS, so an operand with a shorter vector
// raises std::out_of_range instead of being read past its end.
const Quantity &Mass::checkedAt(const std::vector<Quantity> &vector, int i) {
  if (i < 0 || static_cast<std::size_t>(i) >= vector.size())
    throw std::out_of_range("invalid vector subscript");
  return vector[static_cast<std::size_t>(i)];
}

// ---------------------------------------------------------------- Model

void Mass::calculate(int) {
  requireComponents("Phase::Mass::calculate");
  VELTA_TRACE_BEGIN
  Mass::calculateMw_();
  VELTA_TRACE_END("Phase::Mass::calculate")
}

void Mass::setup() { requireComponents("Phase::Mass::setup"); }

std::string Mass::standAloneShortfall() {
  if (!isRoot())
    return {};
  return "no stream to hold it; a phase calculates only as a phase of a stream";
}

// ---------------------------------------------------------------- balances

void Mass::calculateM_() {
  // Takes mdotcomps as given: flows of 1 and 3 kg/s give mdot 4 kg/s and w of 0.25 and 0.75.
  VELTA_TRACE_BEGIN
  mdot.setZero();
  for (const Quantity &flowOfComponent : mdotcomps)
    mdot += flowOfComponent;
  // With a zero total the fractions become 0, since 0/0 would fill w with NaN.
  const bool empty = mdot.value() == 0.0;
  for (std::size_t i = 0; i < w.size(); ++i) {
    if (empty)
      w[i] = dimensionlessZero;
    else
      w[i] = mdotcomps[i] / mdot;
  }
  VELTA_TRACE_END("Phase::Mass::calculateM_")
}

// Takes w and mdot as given. w need not add up to 1, as it is divided by its sum first: for w of 2
// and 3 and mdot 10 kg/s, w becomes 0.4 and 0.6 and the flows 4 and 6 kg/s. If the sum is 0 the
// flows become 0, while w and mdot keep their values.
void Mass::calculateMw_() {
  VELTA_TRACE_BEGIN
  Value sum(dimensionlessZero);
  for (const Quantity &fractionOfComponent : w)
    sum += fractionOfComponent;
  if (sum.value() != 0.0) {
    for (std::size_t i = 0; i < w.size(); ++i) {
      w[i] = w[i] / sum;
      mdotcomps[i] = w[i] * mdot;
    }
  } else {
    for (Quantity &flowOfComponent : mdotcomps)
      flowOfComponent.setZero();
  }
  VELTA_TRACE_END("Phase::Mass::calculateMw_")
}

void Mass::calculateX(MassBalanceMode mode) {
  static const char *const name = "Phase::Mass::calculateX";
  requireComponents(name);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << massBalanceModeName(mode));
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  if (fractionsGiven)
    calculateMw_();
  else
    calculateM_();
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- type and index

void Mass::setPhaseType(int type) { phaseType_ = type; }

void Mass::setPhaseIndex(Velta::Utility::PhaseIndex base, int offset) {
  phaseIndex_ = static_cast<int>(base);
  Velta::Utility::advanceIndex(phaseIndex_, offset);
}

// ---------------------------------------------------------------- access

MassBalanceMode Mass::representation() const { return MassBalanceMode::Mw; }

const Value &Mass::totalFlow() const { return mdot; }

const Value &Mass::flow(int i) const {
  requireComponents("Phase::Mass::flow");
  return checkedAt(mdotcomps, i);
}

Value &Mass::flow(int i) {
  requireComponents("Phase::Mass::flow");
  return mdotcomps[static_cast<std::size_t>(i)];
}

Value &Mass::frac(int i) {
  requireComponents("Phase::Mass::frac");
  return w[static_cast<std::size_t>(i)];
}

std::vector<Quantity> &Mass::fracs() {
  requireComponents("Phase::Mass::fracs");
  return w;
}

void Mass::calculateProperties(const Value &, const Value &, bool writeH) {
  requireComponents("Phase::Mass::calculateProperties");
  VELTA_LOG(verbosity(), 1, "Phase::Mass::calculateProperties",
            "Entered with writeH = " << (writeH ? "true" : "false"));
}

// ---------------------------------------------------------------- composition

void Mass::clearComposition(MassBalanceMode mode) {
  // Touches one array and leaves mdot to calculateX. In mode M the zero is built from the kg/s
  // unit, so it is a flow and not a bare number.
  static const char *const name = "Phase::Mass::clearComposition";
  requireComponents(name);
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  for (int i = 0; i < NCOMPONENTS; ++i) {
    if (fractionsGiven)
      w[i] = dimensionlessZero;
    else
      mdotcomps[i] = kgPerSecond() * 0.0;
  }
  VELTA_TRACE_END(name)
}

void Mass::setEquimass(MassBalanceMode mode) {
  static const char *const name = "Phase::Mass::setEquimass";
  requireComponents(name);
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  for (int i = 0; i < NCOMPONENTS; ++i) {
    if (fractionsGiven)
      w[i] = dimensionlessOne / static_cast<double>(NCOMPONENTS);
    else
      mdotcomps[i] = kgPerSecond();
  }
  VELTA_TRACE_END(name)
}

// For 3 components and key 0, w ends as 0, 0.5 and 0.5. The loops fill the key's entry too, so it
// has to be written after them.
void Mass::setEquimassNoKey(MassBalanceMode mode, int key) {
  static const char *const name = "Phase::Mass::setEquimassNoKey";
  requireComponents(name);
  requireKey(name, key);
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  if (fractionsGiven) {
    // With one component the key is the only one: its share stays 0.
    for (int i = 0; i < NCOMPONENTS; ++i)
      w[i] = dimensionlessOne / static_cast<double>(NCOMPONENTS - 1);
    w[key] = dimensionlessZero;
  } else {
    for (int i = 0; i < NCOMPONENTS; ++i)
      mdotcomps[i] = kgPerSecond();
    mdotcomps[key] = kgPerSecond() * 0.0;
  }
  VELTA_TRACE_END(name)
}

// Equal moles weigh in proportion to molar mass. With molar masses 2 and 32, w first holds 2 and
// 32, then, divided by the sum 34, about 0.059 and 0.941. Mode M gives flows of 2 and 32 kg/s.
void Mass::setEquimolar(MassBalanceMode mode) {
  static const char *const name = "Phase::Mass::setEquimolar";
  requireComponents(name);
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  if (fractionsGiven) {
    Value sum(dimensionlessZero);
    for (int i = 0; i < NCOMPONENTS; ++i) {
      w[i] = Value(molarMass(i));
      sum += w[i];
    }
    for (int i = 0; i < NCOMPONENTS; ++i)
      w[i] = w[i] / sum;
  } else {
    for (int i = 0; i < NCOMPONENTS; ++i)
      mdotcomps[i] = kgPerSecond() * molarMass(i);
  }
  VELTA_TRACE_END(name)
}

// As setEquimolar, but the key has weight 0 and adds nothing to the sum. Molar masses 2, 18 and 32
// with key 1 give w of 2/34, 0 and 32/34.
void Mass::setEquimolarNoKey(MassBalanceMode mode, int key) {
  static const char *const name = "Phase::Mass::setEquimolarNoKey";
  requireComponents(name);
  requireKey(name, key);
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  if (fractionsGiven) {
    Value sum(dimensionlessZero);
    for (int i = 0; i < NCOMPONENTS; ++i) {
      w[i] = i == key ? Value(dimensionlessZero) : Value(molarMass(i));
      sum += w[i];
    }
    for (int i = 0; i < NCOMPONENTS; ++i)
      w[i] = w[i] / sum;
  } else {
    for (int i = 0; i < NCOMPONENTS; ++i)
      mdotcomps[i] = kgPerSecond() * (i == key ? 0.0 : molarMass(i));
  }
  VELTA_TRACE_END(name)
}

// Every component but the key gets impurity, and the key takes the rest of 1: with 4 components
// and impurity 0.01 it gets 0.97. That is non-negative only while impurity is at most
// 1/(NCOMPONENTS - 1). Mode M uses the same numbers in kg/s, so the flows add up to 1 kg/s.
void Mass::setImpure(MassBalanceMode mode, int key, double impurity) {
  static const char *const name = "Phase::Mass::setImpure";
  requireComponents(name);
  requireKey(name, key);
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  const double keyShare = 1.0 - (NCOMPONENTS - 1) * impurity;
  if (fractionsGiven) {
    for (int i = 0; i < NCOMPONENTS; ++i)
      w[i] = Value(impurity);
    w[key] = dimensionlessOne - (NCOMPONENTS - 1) * impurity;
  } else {
    for (int i = 0; i < NCOMPONENTS; ++i)
      mdotcomps[i] = kgPerSecond() * impurity;
    mdotcomps[key] = kgPerSecond() * keyShare;
  }
  VELTA_TRACE_END(name)
}

void Mass::setPure(MassBalanceMode mode, int key) {
  static const char *const name = "Phase::Mass::setPure";
  requireComponents(name);
  requireKey(name, key);
  const bool fractionsGiven = massMode(name, mode);
  VELTA_TRACE_BEGIN
  if (fractionsGiven) {
    for (int i = 0; i < NCOMPONENTS; ++i)
      w[i] = dimensionlessZero;
    w[key] = dimensionlessOne;
  } else {
    for (int i = 0; i < NCOMPONENTS; ++i)
      mdotcomps[i] = kgPerSecond() * 0.0;
    mdotcomps[key] = kgPerSecond();
  }
  VELTA_TRACE_END(name)
}

// The comparison is exact: one w must be 1 and the others 0. A second 1 or any other value ends
// the search with false, and an all-zero w is not pure either, because no 1 was found.
bool Mass::isPure() {
  requireComponents("Phase::Mass::isPure");
  bool pure = false;
  for (const Quantity &fractionOfComponent : w) {
    const double value = fractionOfComponent.value();
    if (value == 1.0) {
      if (pure)
        return false;
      pure = true;
    } else if (value != 0.0) {
      return false;
    }
  }
  return pure;
}

// ---------------------------------------------------------------- arithmetic

Mass &Mass::operator*=(const Value &factor) {
  // One factor for the total and the components leaves their ratios unchanged, so w needs no
  // update.
  static const char *const name = "Phase::Mass::operator *=";
  requireComponents(name);
  VELTA_LOG(verbosity(), 1, name, "Entered with factor = " << factor);
  VELTA_TRACE_BEGIN
  mdot *= factor;
  for (Quantity &flowOfComponent : mdotcomps)
    flowOfComponent *= factor;
  VELTA_TRACE_END(name)
  return *this;
}

Mass &Mass::operator+=(const Mass &rhs) {
  static const char *const name = "Phase::Mass::operator +=";
  requireComponents(name);
  VELTA_TRACE_BEGIN
  for (int i = 0; i < NCOMPONENTS; ++i)
    mdotcomps[i] += checkedAt(rhs.mdotcomps, i);
  calculateM_();
  VELTA_TRACE_END(name)
  return *this;
}

// No component is taken below 0. Subtracting 1 and 3 from 5 and 2 kg/s leaves 4 and 0, so mdot
// becomes 4 and not 7 - 4 = 3; the total therefore has to be summed anew by calculateM_.
Mass &Mass::operator-=(const Mass &rhs) {
  static const char *const name = "Phase::Mass::operator -=";
  requireComponents(name);
  VELTA_TRACE_BEGIN
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Quantity &subtrahend = checkedAt(rhs.mdotcomps, i);
    if (mdotcomps[i] < subtrahend)
      mdotcomps[i] = kgPerSecond() * 0.0;
    else
      mdotcomps[i] -= subtrahend;
  }
  calculateM_();
  VELTA_TRACE_END(name)
  return *this;
}

// The range excludes its end: from 1 and to 3 adds components 1 and 2. Both phases must share one
// representation, because flow() is a mass flow where that is Mw and a molar flow where it is Nx.
void Mass::addComponents(const Mass &rhs, int from, int to) {
  static const char *const name = "Phase::Mass::addComponents";
  requireComponents(name);
  VELTA_ASSERT_AS(representation() == rhs.representation(),
                  "representation() == rhs.representation()", "subprojects/phases/src/Mass",
                  __LINE__);
  VELTA_TRACE_BEGIN
  for (int a = from; a < to; ++a)
    flow(a) += rhs.flow(a);
  // The flows are now the given values. Recomputing in the fraction mode itself would overwrite
  // them from the old fractions.
  calculateX(flowonly(representation()));
  VELTA_TRACE_END(name)
}

} // namespace Phase
