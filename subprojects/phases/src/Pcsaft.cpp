#include "velta/phases/Pcsaft.h"

#include "velta/phases/CarriesDerivatives.h"

#include "velta/components/ListComponents.h"
#include "velta/core/NumericHelpers.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <cmath>
#include <limits>
#include <numbers>
#include <optional>
#include <sstream>

namespace Phase {

using Velta::Utility::PhaseType;

namespace {

// The component count checked before the tables are touched.
int checkedCount(const char *function) {
  if (NCOMPONENTS > NC) {
    std::ostringstream text;
    text << "a PC-SAFT phase holds at most " << NC << " components; the component list has "
         << NCOMPONENTS;
    throw ErrorRunTime(function, text.str().c_str());
  }
  return NCOMPONENTS;
}

} // namespace

Pcsaft::Pcsaft() {
  static const char *const name = "Phase::Pcsaft::Pcsaft";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  // Close packing of equal spheres, with the double-precision pi.
  betamax_ = std::numbers::pi / (3.0 * std::numbers::sqrt2);
  betamin_ = 0.0;
  pcsaftSetNcomp(checkedCount(name));
  VELTA_TRACE_END(name)
}

Pcsaft::~Pcsaft() = default;

void Pcsaft::initializeNonPersistents(Vector, const Value &, const Value &) {}

void Pcsaft::prepare(const Value &T, Vector x) {
  static const char *const name = "Phase::Pcsaft::prepare";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  precompute(T, x);
  VELTA_TRACE_END(name)
}

void Pcsaft::preparefugacity(const Value &P, const Value &T, Vector x, const Value &sumx) {
  static const char *const name = "Phase::Pcsaft::preparefugacity";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  // The coefficients read the last pressure and precompute: both at (T, x).
  if (!pressureAt_.matches({&T, &beta}, x) || !precomputedAt_.matches({&T}, x)) {
    requirePacking(name);
    calculate_P_(P, T, x, sumx);
  }
  preparefugacity_eos(P, T, x, sumx, phaseType(), lnphi_);
  VELTA_TRACE_END(name)
}

const Value &Pcsaft::calculate_P_(const Value &, const Value &T, Vector x, const Value &sumx) {
  static const char *const name = "Phase::Pcsaft::calculate_P_";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  calculatePressureEos_(T, x, sumx, phaseType(), P_);
  pressureAt_.record({&T, &beta}, x);
  return P_;
  VELTA_TRACE_END(name)
}

const Value &Pcsaft::calculate_rho_(const Value &, const Value &T, Vector x) {
  static const char *const name = "Phase::Pcsaft::calculate_rho_";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  // The density of the current packing fraction at the given T and x, not
  // that of the last pressure evaluation: a stream flashing at a set
  // density (RT, RH) asks for it before any pressure at the new state.
  requirePacking(name);
  precompute(T, x);
  rhomol_ = rho_(beta, Value(1.0));
  VELTA_LOG(verbosity(), 2, name, "rho = " << rhomol_);
  return rhomol_;
  VELTA_TRACE_END(name)
}

void Pcsaft::estimate(const Value &P, const Value &T, Vector x, int) {
  static const char *const name = "Phase::Pcsaft::estimate";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  precompute(T, x);
  setbeta(Ideal::calculate_rho_(P, T, x));
  if (phaseType() == static_cast<int>(Velta::Utility::PhaseType::liquid))
    climbToTheLiquidRoot_(P, T, x);
  VELTA_TRACE_END(name)
}

void Pcsaft::climbToTheLiquidRoot_(const Value &P, const Value &T, Vector x) {
  // A liquid whose correlated density lies below the model's starts where
  // the PC-SAFT pressure is negative and the smooth floor flattens it:
  // Newton's method could not climb from there (propane/n-butane at 250 K
  // and 2 MPa, 10 % below the model's density). Pressure rises with the
  // packing fraction on the liquid branch: the start goes up to the root.
  const Value sum(1.0);
  const double start = beta.value(), target = P.value();
  const auto excess = [&](double b) {
    beta = Value(b);
    return calculate_P_(P, T, x, sum).value() - target;
  };
  const double atStart = excess(start);
  const double top = betamax();
  if (!(atStart < 0.0) || !(top > start)) {
    beta = Value(start);
    return;
  }
  const double atTop = excess(top);
  const std::optional<double> root = rootBetween(excess, start, top, atStart, atTop, 40);
  beta = Value(root ? *root : start);
}

bool Pcsaft::onBranchOfItsKind(const Value &T, Vector x) {
  requirePacking("Phase::Pcsaft::onBranchOfItsKind");
  const Value held = beta;
  const bool liquid = phaseType() == static_cast<int>(PhaseType::liquid);
  const double from = liquid ? held.value() : 0.0, to = liquid ? betamax() : held.value();
  // Fine enough to see the fall between the spinodals, which spans a good
  // share of the packing fraction below the critical temperature.
  constexpr int steps = 200;
  constexpr double flat = 1e-10;
  const Value sum(1.0);
  bool rising = true;
  double previous = -std::numeric_limits<double>::infinity();
  // A vapour's scan starts one step above zero, where there is no pressure.
  for (int k = liquid ? 0 : 1; k <= steps && rising; ++k) {
    beta = Value(from + (to - from) * k / steps);
    const double pressure = calculate_P_(sum, T, x, sum).value();
    rising = std::isfinite(pressure) && pressure >= previous * (1.0 - flat);
    previous = pressure;
  }
  beta = held;
  calculate_P_(sum, T, x, sum);
  return rising;
}

bool Pcsaft::startOnTheRootOfItsKind(const Value &P, const Value &T, Vector x) {
  precompute(T, x);
  const Value held = beta;
  const bool liquid = phaseType() == static_cast<int>(PhaseType::liquid);
  const double top = betamax(), target = P.value();
  const Value sum(1.0);
  const auto excess = [&](double b) {
    beta = Value(b);
    return calculate_P_(P, T, x, sum).value() - target;
  };
  // Steps fine enough not to step over the two roots about a spinodal; the
  // walk's zero end lies just above zero, below any vapour root. The first
  // root met is the phase type's unless it lies off its branch.
  constexpr int steps = 200;
  const auto at = [&](int k) {
    const int fromZero = liquid ? steps - k : k;
    return fromZero > 0 ? top * fromZero / steps : top * 1e-9;
  };
  double previous = at(0), atPrevious = excess(previous);
  for (int k = 1; k <= steps; ++k) {
    const double next = at(k), atNext = excess(next);
    const bool crossed = (atPrevious < 0.0) != (atNext < 0.0);
    if (crossed && std::isfinite(atPrevious) && std::isfinite(atNext)) {
      const std::optional<double> root =
          rootBetween(excess, previous, next, atPrevious, atNext, 40);
      if (root) {
        beta = Value(*root);
        if (onBranchOfItsKind(T, x))
          return true;
        break;
      }
    }
    previous = next;
    atPrevious = atNext;
  }
  beta = held;
  return false;
}

void Pcsaft::requirePacking(const char *function) const {
  if (beta.units().isInvalid())
    throw ErrorRunTime(function, "no PC-SAFT packing fraction: estimate first");
}

Vector Pcsaft::moleFractions_(Vector x) {
  const Value sum = x.sum();
  const bool fractions = std::fabs(sum.value() - 1.0) <= 1e-14 && !carriesDerivatives(sum.activeValue());
  if (fractions || !(sum.value() > 0.0) || !std::isfinite(sum.value()))
    return x;
  fractions_.resize(static_cast<std::size_t>(x.size()));
  for (int i = 0; i < x.size(); ++i)
    fractions_[static_cast<std::size_t>(i)] = x[i] / sum;
  return Vector(&fractions_);
}

void Pcsaft::precompute(const Value &T, Vector x) {
  // The equations take mole fractions; a flash hands its phases the split's
  // amounts, which sum to 1 only at a two-phase solution: an incipient
  // liquid of sum 0.64 was taken for a mixture of 0.64 molecules, and no
  // one-phase state of a vapour-liquid stream converged.
  EosPcsaft::precompute(T, moleFractions_(x));
  precomputedAt_.record({&T}, x);
}

void Pcsaft::calculateResiduals(const Value &, const Value &, const Value &) {}

void Pcsaft::ensureResiduals(const Value &P, const Value &T, Vector x) {
  if (residualsAt_.matches({&P, &T, &beta}, x))
    return;
  caloricResiduals(P, T, moleFractions_(x), x.sum());
  residualsAt_.record({&P, &T, &beta}, x);
}

const Value &Pcsaft::calculate_H_(const Value &P, const Value &T, Vector x) {
  static const char *const name = "Phase::Pcsaft::calculate_H_";
  VELTA_TRACE_BEGIN
  ensureResiduals(P, T, x);
  enthalpyAs_(static_cast<int>(PhaseType::vapor), P, T, x, name);
  hmol_ += hResidual_;
  return hmol_;
  VELTA_TRACE_END(name)
}

const Value &Pcsaft::calculate_S_(const Value &P, const Value &T, Vector x) {
  static const char *const name = "Phase::Pcsaft::calculate_S_";
  VELTA_TRACE_BEGIN
  ensureResiduals(P, T, x);
  entropyAs_(static_cast<int>(PhaseType::vapor), P, T, x, name);
  smol_ += sResidual_;
  return smol_;
  VELTA_TRACE_END(name)
}

const Value &Pcsaft::calculate_Cp_(const Value &P, const Value &T, Vector x) {
  static const char *const name = "Phase::Pcsaft::calculate_Cp_";
  VELTA_TRACE_BEGIN
  ensureResiduals(P, T, x);
  heatCapacityAs_(static_cast<int>(PhaseType::vapor), P, T, x, name);
  cpmol_ += cpResidual_;
  return cpmol_;
  VELTA_TRACE_END(name)
}

} // namespace Phase
