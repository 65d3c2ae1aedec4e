/*
 * Holds the state shared by the Newton solvers (unknowns, residuals, Jacobian) and two ways of
 * filling the Jacobian: from the objective itself or by forward differences. Both leave the
 * residuals of the current unknowns in F_ and return half their sum of squares as the merit. The
 * arrays must be sized before any evaluation.
 */
#include "velta/core/SolverNleInterface.h"

#include "velta/core/ScopeExit.h"
#include "StopWatch.h"
#include "velta/core/ObjectiveNleAd.h"
#include "velta/core/ObjectiveNleInterface.h"

#include <algorithm>
#include <cmath>
#include <limits>

// The objective is kept as a plain pointer and not deleted by the destructor, so it must outlive
// the solver's use of it.
SolverNleInterface::SolverNleInterface(ObjectiveNleInterface *objective) : objective_(objective) {}

SolverNleInterface::~SolverNleInterface() {
  VELTA_LOG(logVerbosity(), 1, "SolverNleInterface::~SolverNleInterface", "Entered");
  VELTA_LOG(logVerbosity(), 2, "SolverNleInterface::~SolverNleInterface", "Done");
}

void SolverNleInterface::resize(int n) {
  n = std::max(n, 0); // a negative size means no unknowns
  // An unchanged size keeps the current unknowns and residuals; a new size resets both to zero.
  if (n == n_)
    return;
  n_ = n;
  VELTA_LOG(logVerbosity(), 2, "SolverNleInterface::resize", "Set size = " << n);
  F_.assign(static_cast<std::size_t>(n), 0.0);
  x_.assign(static_cast<std::size_t>(n), 0.0);
  J_.resize(static_cast<unsigned>(n));
}

// Judges the residuals already in F_ without evaluating again: a single residual of 0.04 gives
// 0.0008 and passes, one of 0.05 gives 0.00125 and does not.
bool SolverNleInterface::notConverged() const {
  const double f = halfSumOfSquares(F_.data());
  return f > 0.001 || std::isnan(f) || std::isinf(f);
}

double SolverNleInterface::largestResidual() const {
  double largest = 0.0;
  for (int i = 0; i < n_; ++i) {
    // std::max would drop a NaN, since comparisons with it are false, and hide the failed
    // residual.
    if (std::isnan(F_[static_cast<std::size_t>(i)]))
      return std::numeric_limits<double>::quiet_NaN();
    largest = std::max(largest, std::fabs(F_[static_cast<std::size_t>(i)]));
  }
  return largest;
}

void SolverNleInterface::logResiduals(const char *function) const {
  // These lines follow the plain rule: verbosityGlobal + verbosity() > L.
  const int local = verbosity() + 1;
  if (!Velta::Utility::logEnabled(local, 2))
    return;
  // Starting below zero lets even a residual of 0 be picked as the largest.
  double largest = -1.0;
  int at = 0;
  for (int i = 0; i < n_; ++i) {
    VELTA_LOG(local, 2, function, "F_[" << i << "] = " << F_[i]);
    if (std::fabs(F_[i]) > largest) {
      largest = std::fabs(F_[i]);
      at = i;
    }
  }
  VELTA_LOG(local, 2, function, at << "-th residual is max = " << largest);
}

double Automatic::evaluate() {
  StopWatch watch(statistics_.residualSeconds);
  (*objective_)(x_.data(), F_.data(), nullptr);
  // Reached only when the objective returns: an evaluation that throws is timed but not counted.
  ++statistics_.residualEvaluations;
  return halfSumOfSquares(F_.data());
}

double Automatic::calculateFJ() {
  StopWatch watch(statistics_.jacobianSeconds);
  (*objective_)(x_.data(), F_.data(), &J_);
  ++statistics_.automaticJacobians;
  return halfSumOfSquares(F_.data());
}

void Automatic::verifySolution() {
  const int local = verbosity() + 1;
  VELTA_LOG(local, 1, "Automatic::verifySolution", "Entered with size = " << n_);
  if (auto *scaled = dynamic_cast<ObjectiveNleAd *>(objective_)) {
    VELTA_LOG(local, 1, "Automatic::verifySolution", "f.size = " << scaled->size());
    scaled->init(x_.data());
  }
  objective_->scalex(x_.data());
  (*objective_)(x_.data(), F_.data(), &J_);
  objective_->unscalex(x_.data());
  logResiduals("Automatic::verifySolution");
}

Numeric::~Numeric() {
  VELTA_LOG(logVerbosity(), 1, "Numeric::~Numeric", "Entered");
  VELTA_LOG(logVerbosity(), 2, "Numeric::~Numeric", "Done");
}

void Numeric::resize(int n) {
  SolverNleInterface::resize(n);
  VELTA_LOG(logVerbosity(), 2, "Numeric::resize", "Set size = " << n);
  // Uses n_, which the base has already raised to 0 for a negative size; n itself would convert to
  // a huge count.
  perturbed_.assign(static_cast<std::size_t>(n_), 0.0);
}

double Numeric::evaluate() {
  StopWatch watch(statistics_.residualSeconds);
  (*objective_)(x_.data(), F_.data(), nullptr);
  ++statistics_.residualEvaluations;
  return halfSumOfSquares(F_.data());
}

// Costs n_ + 1 residual evaluations: the base case in F_, then one per unknown in perturbed_, so
// F_ still belongs to the unperturbed x_ at the end.
double Numeric::calculateFJ() {
  StopWatch watch(statistics_.jacobianSeconds);
  VELTA_LOG(logVerbosity(), 3, "Numeric::calculateFJ",
            "calculating reference base case, n_ = " << n_);
  (*objective_)(x_.data(), F_.data(), nullptr);
  for (int i = 0; i < n_; ++i) {
    const double xOld = x_[i];
    ScopeExit restore([this, i, xOld] { x_[i] = xOld; }); // also when the objective throws
    // The shift has an absolute and a relative part: from 0 the step is about 1.0001e-4, from 100
    // about 0.0101.
    x_[i] = (xOld + 1e-4) * 1.0001;
    // Near x = -(1 + 1e-4), the fixed point of the rule above, the step
    // vanishes; a step relative to the value avoids dividing by (nearly) 0.
    if (!(std::fabs(x_[i] - xOld) >= 1e-6 * std::max(1.0, std::fabs(xOld))))
      x_[i] = xOld + 1e-4 * std::max(1.0, std::fabs(xOld));
    VELTA_LOG(logVerbosity(), 3, "Numeric::calculateFJ",
              "Perturbing " << i << "-th variable from " << xOld << " to " << x_[i]);
    (*objective_)(x_.data(), perturbed_.data(), nullptr);
    // Taken from the stored value, so that the divisor is the step really made after rounding.
    const double step = x_[i] - xOld;
    for (int j = 0; j < n_; ++j) {
      const double entry = J_.set(j, i, (perturbed_[j] - F_[j]) / step);
      VELTA_LOG(logVerbosity(), 2, "Numeric::calculateFJ",
                "Derivative d y[" << j << "] / d x[" << i << "] = " << entry);
    }
  }
  ++statistics_.numericJacobians;
  return halfSumOfSquares(F_.data());
}

void Numeric::verifySolution() {
  VELTA_LOG(verbosity() + 1, 1, "Numeric::verifySolution", "Entered");
  objective_->scalex(x_.data());
  (*objective_)(x_.data(), F_.data(), nullptr);
  objective_->unscalex(x_.data());
  logResiduals("Numeric::verifySolution");
}
