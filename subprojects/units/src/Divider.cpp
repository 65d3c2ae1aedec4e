/*
 * Splits one inlet stream over several outlets. A run first checks the connections, files an error
 * for each negative split fraction, then derives working fractions that add up to 1 and gives each
 * outlet a copy of the inlet scaled by its own. The given outSplit is only read: the corrected
 * fractions live in a local vector for that run.
 */
#include "velta/units/Divider.h"

#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <climits>
#include <locale>
#include <sstream>

const char *const Divider::typeName = "Divider";

Divider::Divider(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      SimpleUnit(defaults, id, persistency, typeName),
      nOutlets("nOutlets", "Number of streams connected at outlet", 2, nullptr) {
  VELTA_TRACE_BEGIN
  maxNIn = 1;
  maxNOut = -1;
  inletRequired(0);
  // outSplit takes its length from this count, and go() refuses to run when a different number of
  // outlets is connected.
  nOutlets = retrieveInteger(defaults, id, persistency, "nOutlets", 0, INT_MAX, 2);
  addVariable(nOutlets);
  const unsigned n = static_cast<unsigned>(nOutlets.value());
  addVector(outSplit, "outSplit", "Split fraction to outlets", n, Value(1.0 / n));
  for (Quantity &fraction : outSplit)
    fraction.setOutput();
  VELTA_TRACE_END("Divider::Divider")
}

Divider::~Divider() = default;

// The last outlet takes what the others leave, so its given value counts only in the test for a
// zero sum: 0.3, 0.2, 0.9 becomes 0.3, 0.2, 0.5.
std::vector<Value> Divider::effectiveFractions() const {
  const std::size_t n = outSplit.size();
  std::vector<Value> f(n);
  Value sum(0.0), rest(0.0);
  for (std::size_t i = 0; i < n; ++i) {
    const Quantity &given = outSplit[i];
    // A negative fraction counts as 0 but keeps its derivatives.
    f[i] = given.value() < 0.0 ? Value(given.activeValue().derivativePart(), given.units())
                               : Value(given);
    sum += given;
    if (i + 1 < n)
      rest += f[i];
  }
  // Fractions that are all zero mean an equal split: four outlets get 0.25 each.
  if (sum.value() == 0.0) {
    for (Value &fraction : f)
      fraction = Value(1.0 / static_cast<double>(n));
  } else if (rest.value() > 1.0) {
    // The others already exceed the whole, so they are scaled down and the last gets nothing: 0.8,
    // 0.8, 0.1 becomes 0.5, 0.5, 0.
    for (std::size_t i = 0; i + 1 < n; ++i)
      f[i] /= rest;
    f[n - 1] = Value(0.0);
  } else {
    f[n - 1] = Value(1.0) - rest;
  }
  return f;
}

void Divider::fileNegativeFractions_() {
  for (const Quantity &given : outSplit)
    if (given.value() < 0.0) {
      std::ostringstream text;
      text.imbue(std::locale::classic());
      text << "split fraction " << given.tag() << " = " << given.value()
           << " is negative: no outlet carries a negative flow";
      setError(text.str());
    }
}

void Divider::go(SolutionMode, int) {
  static const char *const name = "Divider::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  resetErrors();
  if (nIn.value() == 0) {
    setError("no inlet connected, nothing to do");
    return;
  }
  if (nOut.value() == 0) {
    setError("no outlet connected, nothing to do");
    return;
  }
  if (nOut.value() != nOutlets.value()) {
    setError(std::to_string(nOut.value()) + " outlets connected, " +
             std::to_string(nOutlets.value()) + " expected, nothing to do");
    return;
  }
  const Stream *in = inletStream(0, name);
  // Only a count of 1 gets here, as the checks above turn away 0; the inlet then passes whole and
  // outSplit is not read.
  if (nOutlets.value() < 2) {
    Stream *out = outletStream(0, name);
    out->assign(*in);
    prepareOutletFlash(*out);
  } else {
    fileNegativeFractions_();
    const std::vector<Value> f = effectiveFractions();
    VELTA_LOG(verbosity(), 2, name, "About to begin splitting computations");
    for (std::size_t i = 0; i < outlets_.size(); ++i) {
      Stream *out = my_cast<Stream *>(outlets_[i], name);
      VELTA_LOG(verbosity(), 2, name, "Splitting " << i << "-th stream");
      VELTA_LOG(verbosity(), 2, name, "Splitting " << out->fullTag());
      // Each outlet restarts from the full inlet before scaling, so repeated runs do not compound
      // the fractions.
      out->assign(*in);
      *out *= f[i];
      prepareOutletFlash(*out);
    }
  }
  incrementCalculations();
  VELTA_TRACE_END(name)
}
