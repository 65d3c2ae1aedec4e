/*
 * Evaluates a system of nonlinear equations in scaled unknowns and takes its Jacobian from
 * automatic derivatives. A call of the object runs prepare_, the residual calculation and
 * packResults_ in that order: the first unscales X into the unknowns and, when a Jacobian is
 * wanted, opens a derivative context and seeds them; the last copies the residuals, fills the
 * matrix and closes the context. The scaler vectors run parallel to the unknowns of the base class
 * and must grow with them. Vertex objects compute their own residuals first and then hand out
 * copies.
 */
#include "velta/core/ObjectiveNleAd.h"

#include "velta/core/ScopeExit.h"
#include "StopWatch.h"
#include "velta/core/Jacobian.h"
#include "velta/core/QuantityTag.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Error.h"
#include "velta/value/DerivativeContext.h"

#include <optional>

ObjectiveNleAd::ObjectiveNleAd(std::string name) : ObjectiveNleAuto(std::move(name)) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::ObjectiveNleAd", "Entered for " << this->name());
}

// Usable only while the scalers and the unknowns have the same count, so it must not be called
// halfway through adding an unknown.
unsigned ObjectiveNleAd::size() const {
  const unsigned s = ObjectiveNleAuto::size();
  VELTA_ASSERT_AS(s == scaler_.size(), "s == scaler_.size()", "subprojects/core/src/ObjectiveNleAd",
                  __LINE__);
  return s;
}

unsigned ObjectiveNleAd::addUnknown(Value *p, const Scaler &s, const std::string &tag) {
  VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAd::addUnknown",
            "Setting " << size() << "-th variable to " << tag << " with scaling " << s.modeName());
  // The vectors of this class grow before the base class adds the unknown, and size() is called
  // only when all are in step again. It returns the new count, not the index: the first unknown
  // added gives 1.
  scaler_.push_back(s);
  mergedEnclosedScaler_.emplace_back();
  ObjectiveNleAuto::addUnknown(p, tag);
  return size();
}

void ObjectiveNleAd::setUnknown(unsigned i, Value *p, const Scaler &s, const std::string &tag) {
  ObjectiveNleAuto::setUnknown(i, p, tag);
  scaler_[i] = s;
  // A scaler remembered from a merge belonged to the replaced unknown; without the reset,
  // enclosedScaler(i) would still return it.
  mergedEnclosedScaler_[i].reset();
}

Scaler ObjectiveNleAd::enclosedScaler(unsigned i) const {
  return mergedEnclosedScaler_[i].value_or(scaler_[i]);
}

void ObjectiveNleAd::addObjectiveFunction(const ObjectiveNleAd &other) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::addObjectiveFunction", "Entered for " << name());
  merge(other, false);
}

void ObjectiveNleAd::encloseObjectiveFunction(const ObjectiveNleAd &other) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::encloseObjectiveFunction",
            "Entered for " << name());
  merge(other, true);
}

// Appends the unknowns of the other system by pointer, so both systems then work on the same
// values. Tags get the other's name in front: "T" of a system "A" becomes "A/T".
void ObjectiveNleAd::merge(const ObjectiveNleAd &other, bool enclosing) {
  const unsigned n = other.size();
  for (unsigned i = 0; i < n; ++i) {
    const Scaler enclosed = other.enclosedScaler(i);
    // Enclosing uses the enclosed scaler at once, while adding uses the scaler that is active in
    // the other system.
    addUnknown(other.unknown(i), enclosing ? enclosed : other.scaler_[i],
               other.name() + "/" + other.unknownTag(i));
    // addUnknown has just appended an empty entry. It is filled in both cases, so the enclosed
    // scaler survives a chain of merges and is still found when the result is enclosed later.
    mergedEnclosedScaler_.back() = enclosed;
  }
}

// Converts in place from physical to scaled values; unscalex does the reverse.
void ObjectiveNleAd::scalex(double *X) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::scalex", "Entered");
  for (unsigned i = 0; i < scaler_.size(); ++i)
    X[i] = scaler_[i].X(X[i]);
}

void ObjectiveNleAd::prepare_(double *X, Jacobian *J) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::prepare_",
            "Entered with size = " << scaler_.size());
  const unsigned n = size();
  if (J != nullptr) {
    StopWatch watch(assemblySeconds_);
    VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAd::prepare_",
              "Setting " << n << " active variables");
    // The context must be open before the unknowns are made active in it. Without a Jacobian this
    // whole block is skipped and only values are set.
    openDerivativeContext();
    // Lists of a dozen entries and more are folded where the model folds
    // them (a flowsheet, at the inlets of its units): shorter ones cost less
    // than the extra row of an intermediate.
    if (J->allowsIntermediates() && J->isSparse())
      currentDerivativeContext().enableFolding(12);
    for (unsigned i = 0; i < n; ++i) {
      VELTA_ASSERT(xp_[i] != nullptr);
      if (logEnabledAt(2)) {
        const std::optional<std::string> tag = quantityFullTag(xp_[i]);
        if (tag)
          VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAd::prepare_",
                    "Activating unknown[" << i << "] " << *tag);
        else
          VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAd::prepare_",
                    "Activating unknown[" << i << "]");
      }
      // The position i in this system is also the column of the unknown in the Jacobian.
      xp_[i]->activeValue().setActive(static_cast<int>(i));
    }
  }
  for (unsigned i = 0; i < n; ++i) {
    VELTA_ASSERT(xp_[i] != nullptr);
    // Replaces only the number; the seed set above stays in place.
    xp_[i]->activeValue().value() = scaler_[i].x(X[i]);
    VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAd::prepare_",
              "scaled " << i << "-th unknown = " << X[i] << " unscaled " << i
                        << "-th var = " << xp_[i]->activeValue().toString());
  }
  VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAd::prepare_", "done");
}

void ObjectiveNleAd::packResults_(double *X, double *y, Jacobian *J) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::packResults_", "Entered");
  // The residuals are wanted with or without a Jacobian, so they are copied before the early
  // return.
  copyResidualValues(y, "ObjectiveNleAd::packResults_");
  if (J == nullptr)
    return;
  StopWatch watch(assemblySeconds_);
  const unsigned n = size();
  VELTA_ASSERT_AS(n == static_cast<unsigned>(J->size()), "size() == J->size()",
                  "subprojects/core/src/ObjectiveNleAd", __LINE__);
  J->clear();
  std::vector<double> factors(n), columnSums(n);
  // The derivatives are taken by the unscaled x, but the caller varies X, so column i needs the
  // factor dx/dX. With x = 1000 X, a derivative of 0.002 becomes 2.
  for (unsigned i = 0; i < n; ++i)
    factors[i] = scaler_[i].dx(X[i]);
  J->fillColumns(residuals, factors.data(), columnSums.data());
  if (!currentDerivativeContext().intermediates().empty())
    releaseIntermediates();
  // Written at every verbosity but the lowest: such a column makes the
  // matrix singular, which the solver reports later by its status code.
  for (unsigned i = 0; i < n; ++i) {
    if (columnSums[i] != 0.0)
      continue;
    const std::optional<std::string> tag = quantityFullTag(xp_[i]);
    if (tag)
      VELTA_LOG(verbosity() + ownVerbosity(), -2, "ObjectiveNleAd::packResults_",
                "In the Jacobian of " << name() << ", unknown " << i << " [" << *tag
                                      << "] has no effect on any equation: singularity");
    else
      VELTA_LOG(verbosity() + ownVerbosity(), -2, "ObjectiveNleAd::packResults_",
                "In the Jacobian of " << name() << ", unknown " << i
                                      << " has no effect on any equation: singularity");
  }
  // Comes last, because the derivatives read above belong to this context. It also clears the
  // flag, so the guard in the calling operator finds nothing left to release.
  closeDerivativeContext("ObjectiveNleAd::packResults_");
}

void ObjectiveNleAd::operator()(double *X, double *y, Jacobian *J) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::operator ()", "Entered for " << name());
  VELTA_TRACE_BEGIN
  ScopeExit release([this] { releaseDerivativeContext(); });
  prepare_(X, J);
  calculateResiduals(residuals, 0);
  packResults_(X, y, J);
  VELTA_TRACE_END("ObjectiveNleAd::operator ()")
}

void ObjectiveNleAd::unscalex(double *X) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAd::unscalex", "Entered");
  const unsigned n = size();
  for (unsigned i = 0; i < n; ++i)
    X[i] = scaler_[i].x(X[i]);
  // The guard below is declared after the context and so runs before it ends: the unknowns are
  // inactivated while their context still exists, also when the calculation throws.
  DerivativeContextScope context(static_cast<int>(n));
  ScopeExit unseed([this] { inactivate(); });
  setValues(X);
  clearderivatives();
  // Evaluates the model once more at the final values, so that the quantities computed from the
  // unknowns match the solution.
  calculateResiduals(residuals, 0);
}

ObjectiveNleAdVertex::ObjectiveNleAdVertex(std::string name) : ObjectiveNleAd(std::move(name)) {}

// Copies residuals that were computed earlier and computes nothing itself. With start = 3 and two
// unknowns, y[3] and y[4] receive residuals 0 and 1; the returned count lets a caller advance to
// the next block.
unsigned ObjectiveNleAdVertex::calculateResiduals(std::vector<Value> &y, unsigned start) {
  const unsigned n = size();
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAdVertex::calculateResiduals",
            "Entered for " << name() << " with size = " << n);
  for (unsigned i = start; i < start + n; ++i) {
    VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAdVertex::calculateResiduals",
              "copying the value of " << residuals[i - start] << " into " << i
                                      << "-th element = " << y[i]);
    y[i] = residuals[i - start];
  }
  VELTA_LOG(logVerbosity(), 2, "ObjectiveNleAdVertex::calculateResiduals", "done for " << name());
  return n;
}

void ObjectiveNleAdVertex::operator()(double *X, double *y, Jacobian *J) {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAdVertex::operator ()", "Entered for " << name());
  VELTA_TRACE_BEGIN
  ScopeExit release([this] { releaseDerivativeContext(); });
  prepare_(X, J);
  // Takes the place of calculateResiduals, which in this class would only copy the old residuals.
  calculateResidualsLocal();
  ObjectiveNleAd::packResults_(X, y, J);
  VELTA_TRACE_END("ObjectiveNleAdVertex::operator ()")
}

// Sets the unknowns to their unscaled values and drops their derivatives, but unlike the base
// class does not evaluate the residuals again.
void ObjectiveNleAdVertex::unscalex(double *X) {
  const unsigned n = size();
  for (unsigned i = 0; i < n; ++i)
    X[i] = scaler_[i].x(X[i]);
  DerivativeContextScope context(static_cast<int>(n));
  ScopeExit unseed([this] { inactivate(); });
  setValues(X);
  clearderivatives();
}

ObjectiveNleAdFlowsheet::ObjectiveNleAdFlowsheet(std::string name)
    : ObjectiveNleAdVertex(std::move(name)) {}

ObjectiveNleAdFlowsheet::~ObjectiveNleAdFlowsheet() {
  VELTA_LOG(logVerbosity(), 1, "ObjectiveNleAdFlowsheet::~ObjectiveNleAdFlowsheet", "Entered");
}
