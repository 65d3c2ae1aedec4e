/*
 * Calculates the rates at which components appear and disappear in two reacting phases, either
 * from one conversion with stoichiometric coefficients or from a transfer fraction per component.
 * Both calculate methods check the connections, write signed rates into the ndotcomps of phases,
 * limit them by the inlet flows and finish with completePhases. The inlets are read through outp,
 * whose slots start as null pointers, so connectionProblem has to pass before inletFlow is used.
 * The transfer model shares phases, outp and that check with its base, but its calculation uses
 * neither the key component nor the coefficients.
 */
#include "velta/units/MultiReaction.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/phases/Mass.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <string>

using Velta::Utility::MassBalanceMode;

template <> const char *const MultiReaction<2>::typeName = "MultiReaction<2>";

template <int N>
MultiReaction<N>::MultiReaction(Defaults defaults, int id, Persistency *persistency, Node *parent,
                                Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      nPhases("nPhases", "Number of reacting phases", N, this),
      z("z", "Set fractional conversion in terms of key component", Value(0.0), this),
      actz("actz", "Actual fractional conversion in terms of key component", Value(0.0), this),
      conv("conv", "Rate of Reaction", 0.0, "kmol/s", this),
      keyphase("keyphase", "Phase the key component is located in", -1, this),
      keycomp("keycomp", "Key component", -1, this) {
  static const char *const name = "MultiReaction<2>::MultiReaction";
  setType(typeName);
  addVariable(nPhases);
  addVariable(keyphase);
  addVariable(keycomp);
  addVariable(z);
  addVariable(actz);
  addVariable(conv);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id << " and options = " << defaults);
  VELTA_LOG(verbosity(), 2, name, "Now resizing outp");
  // One null slot per phase: connectionProblem recognizes an unconnected phase by a slot that is
  // still null.
  outp.assign(N, nullptr);
  VELTA_LOG(verbosity(), 2, name, "Now allocating " << N << " reacting phases");
  phases.reserve(N);
  for (int k = 0; k < N; ++k) {
    const std::string index = std::to_string(k);
    phases.push_back(std::make_unique<PhaseTotal>(
        defaults.relay("phases[" + index + "]", "reacting phase " + index), 0, nullptr, nullptr,
        nullptr));
  }
  VELTA_LOG(verbosity(), 2, name, "Now resizing coeffv");
  coeffv.resize(N);
  for (int k = 0; k < N; ++k) {
    std::vector<Quantity> &row = coeffv[static_cast<std::size_t>(k)];
    // Reserved first: the registry keeps the elements' addresses.
    row.reserve(static_cast<std::size_t>(NCOMPONENTS));
    for (int j = 0; j < NCOMPONENTS; ++j) {
      row.emplace_back("coeffv[" + std::to_string(k) + "][" + std::to_string(j) + "]",
                       "stoichiometric coefficient for component " + std::to_string(j) + " " +
                           std::to_string(k),
                       dimensionlessZero, this);
      addVariable(row.back());
    }
  }
  actz.setOutput();
  conv.setOutput();
}

template <int N> MultiReaction<N>::~MultiReaction() {
  VELTA_LOG(verbosity(), 1, "MultiReaction<2>::~MultiReaction", "Entered in " << id());
}

// Reads component j of the inlet connected to phase k. Neither index nor the pointer is checked
// here, so callers must have passed connectionProblem first.
template <int N> const Value &MultiReaction<N>::inletFlow(int k, int j) const {
  return static_cast<const Phase::Mass *>(outp[static_cast<std::size_t>(k)])->flow(j);
}

// Returns true, with the error recorded, when the block cannot be calculated. nPhases is a
// registered variable and can differ from the template's N, so it is compared with N before the
// slots of outp are examined.
template <int N> bool MultiReaction<N>::connectionProblem() {
  if (nPhases.value() == 0) {
    setError("No phases, nothing to do");
    return true;
  }
  if (nPhases.value() != N) {
    setError("Number of reacting phases does not match");
    return true;
  }
  for (Phase::Mass *phase : outp)
    if (!phase) {
      setError("Nothing connected, nothing to do");
      return true;
    }
  return false;
}

// The order of the tests matters: both indices must be in range before coeffv is read with them.
// The initial value -1 of keyphase and keycomp fails the range tests, so a key that was never
// chosen is reported and not used as an index.
template <int N> bool MultiReaction<N>::keyIsUsable() {
  const int K = keyphase.value();
  const int c = keycomp.value();
  std::string text;
  if (K < 0 || K >= N)
    text = "incorrect keyphase, bypassing block";
  else if (c < 0)
    text = "keycomp uninitialized, bypassing block";
  else if (c >= NCOMPONENTS)
    text = "incorrect keycomp, bypassing block";
  // The extent divides by the key coefficient.
  else if (coeffv[static_cast<std::size_t>(K)][static_cast<std::size_t>(c)].value() == 0.0)
    text = "zero coefficient of key component, bypassing block";
  if (text.empty())
    return true;
  setError(text);
  return false;
}

// Must run after the last change to ndotcomps, since it works on the phases as they stand; both
// calculate methods therefore call it after limiting the rates.
template <int N> void MultiReaction<N>::completePhases() {
  for (auto &phase : phases)
    phase->calculateX(MassBalanceMode::N);
}

// Turns the set conversion z into the extent conv and then into a rate for each component of both
// phases. The early returns leave the rates of the previous calculation in phases.
template <int N> void MultiReaction<N>::calculate(int) {
  static const char *const name = "MultiReaction<2>::calculate";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  resetErrors();
  if (connectionProblem())
    return;
  // Without flow every term comes out 0; the calculation goes on.
  for (int k = 0; k < N; ++k)
    if (outp[0]->totalFlow().value() <= 0.0 && outp[1]->totalFlow().value() <= 0.0)
      setError("Zero inlet streams, bypassing block");
  if (!keyIsUsable())
    return;
  VELTA_LOG(verbosity(), 4, name, static_cast<const Node &>(*this));
  const int K = keyphase.value();
  const int c = keycomp.value();
  const Value nK = inletFlow(K, c);
  const Value &nuK = coeffv[static_cast<std::size_t>(K)][static_cast<std::size_t>(c)];
  // Each calculation starts again from the set value, so a cut made last time does not persist; z
  // itself is never changed.
  actz = z;
  // The phase and component whose flow cuts the conversion, -1 without a cut.
  int cutPhase = -1, cutComponent = -1;
  VELTA_LOG(verbosity(), 2, name, "bound conversion if necessary");
  for (int k = 0; k < N; ++k) {
    VELTA_LOG(verbosity(), 2, name, "Looking at phase " << k);
    for (int j = 0; j < NCOMPONENTS; ++j) {
      const Value &n = inletFlow(k, j);
      const Value &nu = coeffv[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)];
      VELTA_LOG(verbosity(), 2, name,
                "Balancing component " << j << " inlet = " << n
                                       << " Reaction = " << (-nu * nK * actz / nuK));
      // A reactant is consumed forwards, a product when the extent runs
      // backwards (a negative z, or a product as the key): either is cut.
      if (nu.value() != 0.0) {
        // The amount used up at the present actz. With nK = 10, actz = 0.9, nuK = -1 and nu = -2
        // this is 18; for a product with nu = 1 it is -9, which a non-negative inlet flow cannot
        // fall below.
        const Value consumed = nu * nK * actz / nuK;
        if (n < consumed) {
          setError("Conversion too high for component " + components[j]->name() + ";");
          // Solves consumed = n for the conversion: an inlet of 15 in the example gives (-1 * 15)
          // / (-2 * 10) = 0.75. Later components are compared with this smaller value, so the last
          // cut is the tightest and the recorded indices belong to it. The cut is reported as an
          // error, yet the calculation continues with it.
          actz = (nuK * n) / (nu * nK);
          cutPhase = k;
          cutComponent = j;
        }
      }
    }
  }
  VELTA_LOG(verbosity(), 2, name, "outp[keyphase]->flow(keycomp) = " << nK);
  // The extent is positive when a reactant is the key and actz is positive: -10 * 0.75 / -1 = 7.5
  // in the example. Multiplied by nu = -2 it gives a rate of -15, exactly the inlet of the
  // limiting component.
  conv = (-nK) * actz / nuK;
  for (int k = 0; k < N; ++k) {
    std::vector<Quantity> &flows = phases[static_cast<std::size_t>(k)]->ndotcomps;
    for (int j = 0; j < NCOMPONENTS; ++j)
      flows[static_cast<std::size_t>(j)] =
          coeffv[static_cast<std::size_t>(k)][static_cast<std::size_t>(j)] * conv;
  }
  // The cut component is used up exactly: nu conv rounds to within an ulp of
  // its flow, which left outlets of -1e-17 kmol/s.
  if (cutPhase >= 0)
    phases[static_cast<std::size_t>(cutPhase)]->ndotcomps[static_cast<std::size_t>(cutComponent)] =
        -inletFlow(cutPhase, cutComponent);
  completePhases();
  incrementCalculations();
  VELTA_TRACE_END(name)
}

// The member bodies are in this source file, so this instantiation provides their code to other
// translation units. calculate reads outp[0] and outp[1] directly, so a different N takes more
// than another line like this one.
template class MultiReaction<2>;

const char *const MultiReactionTransfer::typeName = "MultiReactionTransfer";

MultiReactionTransfer::MultiReactionTransfer(Defaults defaults, int id, Persistency *persistency,
                                             Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root), MultiReaction<2>(defaults, id, persistency,
                                                                       parent, root),
      factor("factor", "bounding factor to prevent negative flows", Value(1.0), this) {
  setType(typeName);
  VELTA_LOG(verbosity(), 1, "MultiReactionTransfer::MultiReactionTransfer", "Entered in " << id);
  if (NCOMPONENTS == 0)
    throw ErrorRunTime("MultiReactionTransfer::MultiReactionTransfer", "no components defined");
  addComponentVector(theta, "theta", "Fractional conversion or stage cut", Value(0.0));
  addVariable(factor);
  // The fractions are specified from outside; calculate only reads them.
  for (Quantity &t : theta)
    t.setInput();
}

MultiReactionTransfer::~MultiReactionTransfer() = default;

void MultiReactionTransfer::calculate(int) {
  static const char *const name = "MultiReactionTransfer::calculate";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  resetErrors();
  if (connectionProblem())
    return;
  // One empty side is acceptable, since the other can still supply the transfer; only when neither
  // side has flow does the method stop here.
  if (outp[0]->totalFlow().value() <= 0.0 && outp[1]->totalFlow().value() <= 0.0) {
    setError("Zero inlet streams, bypassing block");
    return;
  }
  for (int j = 0; j < NCOMPONENTS; ++j) {
    const Quantity &t = theta[static_cast<std::size_t>(j)];
    // Equivalent to t * (n0 + n1) - n1, the change that leaves side 1 with the fraction t of the
    // combined flow. With inlets 8 and 2 and t = 0.5, r is 3 and both sides end with 5. Side 0
    // receives -r, so nothing is created or lost.
    const Value r = t * inletFlow(0, j) + inletFlow(1, j) * (t - 1.0);
    phases[1]->ndotcomps[static_cast<std::size_t>(j)] = r;
    phases[0]->ndotcomps[static_cast<std::size_t>(j)] = -r;
  }
  bound();
  completePhases();
  incrementCalculations();
  VELTA_TRACE_END(name)
}

// Finds one factor that keeps the transfer within the inlet flows and applies it to all
// components, so a single scarce component slows the whole exchange. It needs the unscaled rates
// that calculate has just written.
void MultiReactionTransfer::bound() {
  static const char *const name = "MultiReactionTransfer::bound";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  factor = dimensionlessOne;
  // The side and component whose flow cuts the transfer, -1 without a cut.
  int cutSide = -1, cutComponent = -1;
  for (int s = 0; s < 2; ++s)
    for (int j = 0; j < NCOMPONENTS; ++j) {
      const Value &rate =
          phases[static_cast<std::size_t>(s)]->ndotcomps[static_cast<std::size_t>(j)];
      const Value &n = inletFlow(s, j);
      VELTA_LOG(verbosity(), 2, name,
                "Bounding component " << j << " in side " << s << ", inlet = "
                                      << n.activeValue().toString() << " rate = " << rate);
      // The threshold leaves out zero and negligible rates, which also keeps the division below
      // away from a zero divisor. Comparing with the factor found so far means that a later
      // component can only lower it.
      if (rate.value() < -2.220446049250313e-15 && rate * factor < -n) {
        setWarning("Conversion too high for component " + components[j]->name() +
                   " in MultiReactionTransfer");
        // A rate of -10 against an inlet of 8 gives a factor of 0.8.
        factor = -n / rate;
        cutSide = s;
        cutComponent = j;
      }
    }
  // Scaling waits until both sides have been searched, because the comparison above expects
  // unscaled rates. Using the same factor on both sides keeps their rates equal and opposite.
  for (auto &phase : phases)
    for (Quantity &flow : phase->ndotcomps)
      flow *= factor;
  // The cut side gives up exactly its flow (rate * (-n / rate) rounds to
  // within an ulp of it, which left -1e-17 kmol/s), and the other side gets it.
  if (cutSide >= 0) {
    const Value n = inletFlow(cutSide, cutComponent);
    phases[static_cast<std::size_t>(cutSide)]->ndotcomps[static_cast<std::size_t>(cutComponent)] =
        -n;
    phases[static_cast<std::size_t>(1 - cutSide)]
        ->ndotcomps[static_cast<std::size_t>(cutComponent)] = n;
  }
  VELTA_LOG(verbosity(), 2, name, "factor = " << factor.activeValue().toString());
  VELTA_TRACE_END(name)
}
