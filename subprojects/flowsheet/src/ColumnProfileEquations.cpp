// The stage equations with the fits and Newton's method over all of them
// (see ColumnProfileSolver.h).

#include "ColumnProfileSolver.h"

#include <algorithm>
#include <cmath>

namespace columnprofile {

namespace {

// The enthalpy flow of component flows in the liquid or the vapour of a fit
// at T.
double liquidEnthalpy(const StageFit &f, const std::vector<double> &flows, double T) {
  double H = 0.0;
  for (std::size_t k = 0; k < flows.size(); ++k)
    H += flows[k] * f.liquidH(k, T);
  return H;
}

double vaporEnthalpy(const StageFit &f, const std::vector<double> &flows, double T) {
  double H = 0.0;
  for (std::size_t k = 0; k < flows.size(); ++k)
    H += flows[k] * f.vaporH(k, T);
  return H;
}

} // namespace

// Splits x_ into component flows and totals once per evaluation, so the equation methods below
// share one snapshot. It goes stale as soon as x_ changes. Index n_ is the reboiler.
InsideOut::Flows InsideOut::flows() const {
  Flows f{std::vector<std::vector<double>>(n_ + 1), std::vector<std::vector<double>>(n_ + 1),
          std::vector<double>(n_ + 1), std::vector<double>(n_ + 1)};
  for (std::size_t j = 0; j <= n_; ++j) {
    f.l[j] = liquid(j);
    f.v[j] = vapor(j);
    f.L[j] = total(f.l[j]);
    f.V[j] = total(f.v[j]);
  }
  return f;
}

// p is a position in the whole vector of unknowns, as T(), l() and v() return it; subtracting the
// offset of block k makes it a column of that block. So p must lie in block k, and k may only be j
// or a neighbour of j.
double &InsideOut::entry(std::size_t j, std::size_t row, std::size_t k, std::size_t p) {
  return system_.at(j, row, k, p - system_.offset(k));
}

void InsideOut::residuals(std::vector<double> &r, bool jacobian) {
  // The equation methods assign their residuals but add into the Jacobian with += and -=, so
  // system_ has to be cleared before they run.
  r.assign(system_.dimension(), 0.0);
  if (jacobian)
    system_.clear();
  const Flows f = flows();
  for (std::size_t j = 0; j <= n_; ++j) {
    componentBalances(j, f, r, jacobian);
    equilibrium(j, f, r, jacobian);
    if (j == n_)
      boilupShare(f, r, jacobian);
    else
      enthalpyBalance(j, f, r, jacobian);
  }
  condenserBubblePoint(f, r, jacobian);
}

void InsideOut::componentBalances(std::size_t j, const Flows &f, std::vector<double> &r,
                                  bool jacobian) {
  const double F = feed_, g = spec_.refluxShare;
  const std::size_t o = system_.offset(j);
  const bool reboiler = j == n_;
  // What enters: the liquid from above (the reflux at the top) and the
  // vapour from below; the reboiler takes the liquid of the last stage.
  const std::size_t below = j + 1;
  for (std::size_t i = 0; i < c_; ++i) {
    // The reflux has the composition of the top vapour, so at the top the inflow depends on block
    // 0 itself: v(0, i) ends with the derivative (1 - g) / F, the share that leaves the column.
    double in = j == 0 ? g * f.v[0][i] : f.l[j - 1][i];
    if (!reboiler)
      in += f.v[below][i];
    if (!reboiler && j == fedVapor_)
      in += spec_.feedVapor[i];
    if (!reboiler && j == fedLiquid_)
      in += spec_.feedLiquid[i];
    r[o + i] = (f.l[j][i] + f.v[j][i] - in) / F;
    if (jacobian) {
      entry(j, i, j, l(j, i)) += 1.0 / F;
      entry(j, i, j, v(j, i)) += 1.0 / F;
      if (j == 0)
        entry(j, i, 0, v(0, i)) -= g / F;
      else
        entry(j, i, j - 1, l(j - 1, i)) -= 1.0 / F;
      if (!reboiler)
        entry(j, i, below, v(below, i)) -= 1.0 / F;
    }
  }
}

void InsideOut::equilibrium(std::size_t j, const Flows &f, std::vector<double> &r,
                            bool jacobian) {
  const StageFit &fit = fits_[j];
  const double Tj = x_[T(j)];
  const std::size_t o = system_.offset(j);
  for (std::size_t i = 0; i < c_; ++i) {
    const std::size_t row = c_ + i;
    // K depends on temperature alone within a fit, which is why the flow derivatives below hold no
    // composition term of K. L and V must not be zero.
    const double K = fit.K(i, Tj), xi = f.l[j][i] / f.L[j], yi = f.v[j][i] / f.V[j];
    r[o + row] = yi - K * xi;
    if (jacobian) {
      for (std::size_t k = 0; k < c_; ++k) {
        // The derivative of v_i / V in v_k. With flows 1 and 3, y_0 is 0.25 and its derivatives
        // are 0.75 / 4 = 0.1875 in v_0 and -0.25 / 4 = -0.0625 in v_1.
        entry(j, row, j, v(j, k)) += ((i == k ? 1.0 : 0.0) - yi) / f.V[j];
        entry(j, row, j, l(j, k)) -= K * ((i == k ? 1.0 : 0.0) - xi) / f.L[j];
      }
      entry(j, row, j, T(j)) -= K * xi * fit.lnKslope(i, Tj);
    }
  }
}

void InsideOut::boilupShare(const Flows &f, std::vector<double> &r, bool jacobian) {
  const double F = feed_, s = spec_.boilupShare;
  const std::size_t j = n_, row = 2 * c_;
  // Multiplied out rather than written as V / (L + V) - s, the equation is linear in the flows and
  // its derivatives are constants. With s = 0.25, L = 3 and V = 1 it is zero.
  r[system_.offset(j) + row] = (f.V[j] - s * (f.L[j] + f.V[j])) / F;
  if (jacobian)
    for (std::size_t k = 0; k < c_; ++k) {
      entry(j, row, j, l(j, k)) -= s / F;
      entry(j, row, j, v(j, k)) += (1.0 - s) / F;
    }
}

void InsideOut::enthalpyBalance(std::size_t j, const Flows &f, std::vector<double> &r,
                                bool jacobian) {
  const double F = feed_, FH = feed_ * enthalpyScale;
  const double g = spec_.refluxShare, t = energyShare_;
  const StageFit &fit = fits_[j];
  const double Tj = x_[T(j)];
  const std::size_t row = 2 * c_, below = j + 1;
  // Blended with the vapour flow of the start in the continuation
  // (energyShare_ below 1).
  double H = liquidEnthalpy(fit, f.l[j], Tj) + vaporEnthalpy(fit, f.v[j], Tj);
  if (jacobian) {
    for (std::size_t k = 0; k < c_; ++k) {
      entry(j, row, j, l(j, k)) += t * fit.liquidH(k, Tj) / FH;
      entry(j, row, j, v(j, k)) += t * fit.vaporH(k, Tj) / FH + (1.0 - t) / F;
    }
    // All components of a phase share one heat capacity in the fit, so the temperature derivative
    // needs just the total flows.
    entry(j, row, j, T(j)) += t * (f.L[j] * fit.cL + f.V[j] * fit.cV) / FH;
  }
  if (j == 0) {
    // The reflux: the share g of the top vapour, condensed at Tc.
    const double Tc = x_[condenserT()];
    H -= g * liquidEnthalpy(condenser_, f.v[0], Tc);
    if (jacobian) {
      for (std::size_t k = 0; k < c_; ++k)
        entry(j, row, 0, v(0, k)) -= t * g * condenser_.liquidH(k, Tc) / FH;
      // The condenser's temperature belongs to block 0, so this coupling stays inside the top
      // stage's diagonal block.
      entry(j, row, 0, condenserT()) -= t * g * f.V[0] * condenser_.cL / FH;
    }
  } else {
    const StageFit &above = fits_[j - 1];
    const double Ta = x_[T(j - 1)];
    H -= liquidEnthalpy(above, f.l[j - 1], Ta);
    if (jacobian) {
      for (std::size_t k = 0; k < c_; ++k)
        entry(j, row, j - 1, l(j - 1, k)) -= t * above.liquidH(k, Ta) / FH;
      entry(j, row, j - 1, T(j - 1)) -= t * f.L[j - 1] * above.cL / FH;
    }
  }
  const StageFit &under = fits_[below];
  const double Tb = x_[T(below)];
  H -= vaporEnthalpy(under, f.v[below], Tb);
  if (jacobian) {
    for (std::size_t k = 0; k < c_; ++k)
      entry(j, row, below, v(below, k)) -= t * under.vaporH(k, Tb) / FH;
    entry(j, row, below, T(below)) -= t * f.V[below] * under.cV / FH;
  }
  if (j == fedVapor_)
    H -= spec_.feedVaporEnthalpy;
  if (j == fedLiquid_)
    H -= spec_.feedLiquidEnthalpy;
  // At t = 0 the row only holds V_j at its starting value; at t = 1 it is the pure enthalpy
  // balance. startVapor_[j] is read in both cases, so it needs an entry for each stage.
  r[system_.offset(j) + row] = t * H / FH + (1.0 - t) * (f.V[j] - startVapor_[j]) / F;
}

void InsideOut::condenserBubblePoint(const Flows &f, std::vector<double> &r, bool jacobian) {
  // sum y_i K_i = 1 for the top vapour y.
  const double Tc = x_[condenserT()];
  const std::size_t row = 2 * c_ + 1;
  double sum = 0.0, dsum = 0.0;
  for (std::size_t i = 0; i < c_; ++i) {
    const double K = condenser_.K(i, Tc), yi = f.v[0][i] / f.V[0];
    sum += yi * K;
    dsum += yi * K * condenser_.lnKslope(i, Tc);
  }
  // Indexed without an offset because block 0 begins at position zero.
  r[row] = sum - 1.0;
  if (jacobian) {
    entry(0, row, 0, condenserT()) += dsum;
    for (std::size_t k = 0; k < c_; ++k)
      entry(0, row, 0, v(0, k)) += (condenser_.K(k, Tc) - sum) / f.V[0];
  }
}

double InsideOut::merit(std::vector<double> &r) {
  residuals(r, false);
  double m = 0.0;
  for (double e : r)
    m += e * e;
  // An infinite merit can never pass the test next < m, so a trial with an overflow or NaN is
  // rejected and its step halved.
  return std::isfinite(m) ? m : std::numeric_limits<double>::infinity();
}

bool InsideOut::solveCoupled() {
  const double tau = traceFlow * feed_;
  std::vector<double> r, step, trial;
  double m = merit(r);
  for (int k = 0; k < maxInnerIterations; ++k, ++inner_) {
    if (largest(r) < 0.01 * solvedResidual)
      return true;
    // With flow = tau sinh(u), a flow's derivative in u is tau cosh(u) = hypot(tau, flow), the
    // factor applied to its column below. The solved step is then in u for flows and in K for
    // temperatures.
    residuals(r, true);
    // The flows' columns in asinh(flow / tau) (see traceFlow).
    for (std::size_t j = 0; j <= n_; ++j)
      for (std::size_t i = 0; i < c_; ++i)
        for (std::size_t p : {l(j, i), v(j, i)})
          system_.scaleColumn(j, p - system_.offset(j), std::hypot(tau, x_[p]));
    step = r;
    for (double &e : step)
      e = -e;
    if (!system_.solve(step))
      return false;
    // The temperatures take a share of the step; a flow's step is clipped
    // on its own.
    double share = 1.0;
    // The smallest ratio wins: steps of 100 K and 50 K give a share of 0.25, hence 25 K and 12.5
    // K. The share also multiplies the flows' steps after their clipping.
    const auto limitTemperature = [&](std::size_t p) {
      if (std::fabs(step[p]) > largestTemperatureStep)
        share = std::min(share, largestTemperatureStep / std::fabs(step[p]));
    };
    for (std::size_t j = 0; j <= n_; ++j) {
      limitTemperature(T(j));
      for (std::size_t i = 0; i < c_; ++i)
        for (std::size_t p : {l(j, i), v(j, i)})
          step[p] = std::clamp(step[p], -largestScaledFlowStep, largestScaledFlowStep);
    }
    limitTemperature(condenserT());
    const std::vector<double> start = x_;
    bool taken = false;
    // Each trial is measured from start, not from the trial before, and the first that lowers the
    // merit is taken.
    for (int halving = 0; halving < 30 && !taken; ++halving, share *= 0.5) {
      for (std::size_t j = 0; j <= n_; ++j) {
        x_[T(j)] = start[T(j)] + share * step[T(j)];
        for (std::size_t i = 0; i < c_; ++i)
          for (std::size_t p : {l(j, i), v(j, i)})
            x_[p] = tau * std::sinh(std::asinh(start[p] / tau) + share * step[p]);
      }
      x_[condenserT()] = start[condenserT()] + share * step[condenserT()];
      const double next = merit(trial);
      if (next < m) {
        m = next;
        // r has to stay the residuals of x_, since the convergence tests read it without
        // evaluating again.
        r = trial;
        taken = true;
      }
    }
    // Near the solution rounding can keep any step from lowering the merit, so the full
    // solvedResidual is enough here, not the hundredth of it asked above. r still belongs to the
    // restored x_.
    if (!taken) {
      x_ = start;
      return largest(r) < solvedResidual;
    }
  }
  return largest(r) < 0.01 * solvedResidual;
}

bool InsideOut::solveWithFits() {
  std::vector<double> r;
  residuals(r, false);
  // solveCoupled leaves x_ at its last accepted step even when it fails, so the stripping factors
  // need this copy to begin from the original profile.
  const std::vector<double> before = x_;
  if (largest(r) < coupledFrom && solveCoupled())
    return true;
  x_ = before;
  return solveStrippingFactors();
}

} // namespace columnprofile
