// The loading and flooding points of the packed column: the resistance
// coefficients of the packing at the present liquid-to-gas load, and the
// two small systems solved for the gas velocity at the loading point and
// for the gas velocity and hold-up at the flooding point.

#include "velta/units/HtuNtu.h"

#include "velta/utility/Assert.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <type_traits>

namespace {
constexpr double g = 9.806; // m/s2

// Coefficient C and exponent n of a resistance correlation: the low-load
// branch up to a flow parameter of 0.4, else the high-load one.
struct Branch {
  Value C;
  double n;
};

// The equations of both points are written once, for the solvers on plain
// numbers and, for the derivatives of the solved points, on numbers that
// carry the derivatives of the column's state.
double plain(const Value &v) { return v.value(); }
Active withDerivatives(const Value &v) { return v.activeValue(); }

double cubeRoot(double x) { return std::cbrt(x); }
Active cubeRoot(const Active &x) { return pow(x, 1.0 / 3.0); }

// The loading velocity (m/s) that belongs to the liquid load at gas
// velocity v (m/s), with the unit's liquid-to-gas mass ratio massRatio.
template <class Number>
auto loadingVelocity(const HtuNtu &u, const Value &massRatio, double v, Number number) {
  using std::pow;
  using std::sqrt;
  const auto rhov = number(u.rhov), rhol = number(u.rhol), ap = number(u.ap);
  const auto uLS = v * rhov * number(massRatio) / rhol;
  const auto t = 12.0 * number(u.mul) * uLS / (g * rhol);
  return sqrt(g / number(u.psiS)) *
         (number(u.epsilon) / pow(ap, 1.0 / 6.0) - sqrt(ap) * cubeRoot(t)) * pow(t, 1.0 / 6.0) *
         sqrt(rhol / rhov);
}

// The two equations of the flooding point at gas velocity v (m/s) and
// hold-up h.
template <class Number> auto floodingResiduals(const HtuNtu &u, double v, double h, Number number) {
  using std::pow;
  using std::sqrt;
  const auto epsilon = number(u.epsilon);
  using N = std::decay_t<decltype(epsilon)>;
  return std::array<N, 2>{
      pow(epsilon - h, 1.5) * sqrt(2.0 * g * h * number(u.rhol) /
                                   (number(u.psiFl) * epsilon * number(u.ap) * number(u.rhov))) -
          v,
      h * h * h * (3.0 * h - epsilon) - v / number(u.uVzero)};
}

// Central difference quotient of f at x, f plain.
template <class F> double slope(F f, double x) {
  const double step = 1e-6 * std::max(std::fabs(x), 1e-6);
  return (f(x + step) - f(x - step)) / (2.0 * step);
}

} // namespace

// ------------------------------------------------------------ ObjectiveLoad

ObjectiveLoad::ObjectiveLoad(HtuNtu *unit)
    : unit_(unit), scaler_(Velta::Utility::ScalingMode::rational, 0.0, 100.0, 1.0, 10.0) {}

double ObjectiveLoad::uVScalc(double v) const {
  return loadingVelocity(*unit_, unit_->massRatio_(), v, plain);
}

void ObjectiveLoad::operator()(double *x, double *y, Jacobian *J) {
  VELTA_ASSERT(J == nullptr);
  const double v = scaler_.x(x[0]);
  y[0] = uVScalc(v) - v;
}

void ObjectiveLoad::scalex(double *x) { x[0] = scaler_.X(x[0]); }

void ObjectiveLoad::unscalex(double *x) { x[0] = scaler_.x(x[0]); }

// ----------------------------------------------------------- ObjectiveFlood

ObjectiveFlood::ObjectiveFlood(HtuNtu *unit) : unit_(unit) {}

void ObjectiveFlood::operator()(double *x, double *y, Jacobian *J) {
  VELTA_ASSERT(J == nullptr);
  const auto residuals = floodingResiduals(*unit_, x[0] / 10.0, x[1], plain);
  y[0] = residuals[0];
  y[1] = residuals[1];
}

void ObjectiveFlood::scalex(double *x) { x[0] *= 10.0; }

void ObjectiveFlood::unscalex(double *x) { x[0] /= 10.0; }

// ------------------------------------------------------------------- HtuNtu

Value HtuNtu::massRatio_() const { return liquidMassFlow_ / gasMassFlow_; }

Value HtuNtu::flowParameter_() const { return massRatio_() * sqrt(rhov / rhol); }

void HtuNtu::calculateLoad_() {
  static const char *const name = "HtuNtu::calculateLoad_";
  VELTA_TRACE_BEGIN
  const Value LV = flowParameter_();
  VELTA_LOG(verbosity(), 2, name, "LV = " << LV);
  const Value viscosityRatio = mul / muv;
  const Branch branch = LV.value() <= 0.4
                            ? Branch{CS, -0.326}
                            : Branch{0.695 * CS * pow(viscosityRatio, 0.1588), -0.723};
  VELTA_LOG(verbosity(), 2, name, "CSactual = " << branch.C);
  psiS = Value(g, "m/s2") / (branch.C * branch.C) *
         pow(LV * pow(viscosityRatio, 0.4), -2.0 * branch.n);

  double u0 = uVFl.value() > 0.0 ? 0.5 * (2.0 * uV.value() + uVFl.value())
                                 : objectiveLoad_.uVScalc(2.0 * uV.value());
  uVS = Value(u0, "m/s");
  const double start = objectiveLoad_.uVScalc(u0);
  if (std::isnan(start) || std::fabs(start) > 1e5) {
    double v = 1e-4;
    do {
      const double value = objectiveLoad_.uVScalc(v);
      VELTA_LOG(verbosity(), 2, name, "guess: uVS = " << v << " value = " << value);
      if (std::fabs(value) < 1000.0) {
        u0 = v;
        break;
      }
      v *= 1.01;
    } while (v < 100.0);
    uVS = Value(u0, "m/s");
  }
  VELTA_LOG(verbosity(), 2, name,
            "initial estimate: uVS = " << u0 << " initial value = " << objectiveLoad_.uVScalc(u0));
  objectiveLoad_.setOwnVerbosity(0);
  solverLoad_.x()[0] = u0;
  const int status = solverLoad_.solve();
  recordSolve(solverLoad_, status, "load convergence failure in HtuNtu::calculateLoad_;");
  const double v = solverLoad_.x()[0];
  const Value massRatio = massRatio_();
  const double dFdv =
      slope([&](double w) { return loadingVelocity(*this, massRatio, w, plain); }, v) - 1.0;
  const Active dFdp = (loadingVelocity(*this, massRatio, v, withDerivatives) - v).derivativePart();
  uVS = Value(std::isfinite(dFdv) && dFdv != 0.0 ? v - dFdp / dFdv : Active(v), "m/s");
  NITER_load = solverLoad_.iterations();
  VELTA_TRACE_END(name)
}

void HtuNtu::calculateFlood_() {
  static const char *const name = "HtuNtu::calculateFlood_";
  VELTA_TRACE_BEGIN
  const Value LV = flowParameter_();
  VELTA_LOG(verbosity(), 2, name, "LV = " << LV);
  const Value viscosityRatio = mul / muv;
  const Branch branch = LV.value() <= 0.4
                            ? Branch{CFl, -0.194}
                            : Branch{0.6244 * CFl * pow(viscosityRatio, 0.1028), -0.708};
  psiFl = Value(g, "m/s2") / (branch.C * branch.C) *
          pow(LV * pow(viscosityRatio, 0.2), -2.0 * branch.n);
  VELTA_LOG(verbosity(), 2, name, "psiFl = " << psiFl);
  objectiveFlood_.setOwnVerbosity(0);
  solverFlood_.x()[0] = uVFl.value();
  solverFlood_.x()[1] = hLFl.value();
  const int status = solverFlood_.solve();
  recordSolve(solverFlood_, status, "flood convergence failure;");
  const double v = solverFlood_.x()[0], h = solverFlood_.x()[1];
  // dF/dx by columns, then dx = -(dF/dx)^-1 dF/dp.
  const auto byV = [&](int row) {
    return slope([&](double w) { return floodingResiduals(*this, w, h, plain)[row]; }, v);
  };
  const auto byH = [&](int row) {
    return slope([&](double w) { return floodingResiduals(*this, v, w, plain)[row]; }, h);
  };
  const double a = byV(0), b = byH(0), c = byV(1), d = byH(1);
  const double determinant = a * d - b * c;
  const auto dFdp = floodingResiduals(*this, v, h, withDerivatives);
  Active velocity(v), holdUp(h);
  if (std::isfinite(determinant) && determinant != 0.0) {
    velocity = v - (d * dFdp[0].derivativePart() - b * dFdp[1].derivativePart()) / determinant;
    holdUp = h - (a * dFdp[1].derivativePart() - c * dFdp[0].derivativePart()) / determinant;
  }
  uVFl = Value(velocity, "m/s");
  hLFl = Value(holdUp, dimensionless);
  NITER_flood = solverFlood_.iterations();
  VELTA_TRACE_END(name)
}
