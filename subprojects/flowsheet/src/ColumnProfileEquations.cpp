// The stage equations with the fits and Newton's method over all of them
// (see ColumnProfileSolver.h).

#include "ColumnProfileSolver.h"

#include <algorithm>
#include <cmath>

namespace columnprofile {

void InsideOut::residuals(std::vector<double> &r, bool jacobian) {
  r.assign(system_.dimension(), 0.0);
  if (jacobian)
    system_.clear();
  const double F = feed_, FH = feed_ * enthalpyScale;
  const double g = spec_.refluxShare, s = spec_.boilupShare, t = energyShare_;
  const std::size_t C = c_;
  // The entry of equation row of block j for the unknown at position p of
  // block k.
  const auto J = [&](std::size_t j, std::size_t row, std::size_t k, std::size_t p) -> double & {
    return system_.at(j, row, k, p - system_.offset(k));
  };
  std::vector<std::vector<double>> lf(n_ + 1), vf(n_ + 1);
  std::vector<double> L(n_ + 1), V(n_ + 1);
  for (std::size_t j = 0; j <= n_; ++j) {
    lf[j] = liquid(j);
    vf[j] = vapor(j);
    L[j] = total(lf[j]);
    V[j] = total(vf[j]);
  }
  const double Tc = x_[condenserT()];
  const auto liquidFlow = [&](const StageFit &f, const std::vector<double> &flows, double T) {
    double H = 0.0;
    for (std::size_t k = 0; k < C; ++k)
      H += flows[k] * f.liquidH(k, T);
    return H;
  };
  const auto vaporFlow = [&](const StageFit &f, const std::vector<double> &flows, double T) {
    double H = 0.0;
    for (std::size_t k = 0; k < C; ++k)
      H += flows[k] * f.vaporH(k, T);
    return H;
  };
  for (std::size_t j = 0; j <= n_; ++j) {
    const StageFit &f = fits_[j];
    const double Tj = x_[T(j)];
    const std::size_t o = system_.offset(j);
    const bool reboiler = j == n_;
    // What enters: the liquid from above (the reflux at the top) and the
    // vapour from below; the reboiler takes the liquid of the last stage.
    const std::size_t below = j + 1;
    for (std::size_t i = 0; i < C; ++i) {
      double in = j == 0 ? g * vf[0][i] : lf[j - 1][i];
      if (!reboiler)
        in += vf[below][i];
      if (!reboiler && j == fedVapor_)
        in += spec_.feedVapor[i];
      if (!reboiler && j == fedLiquid_)
        in += spec_.feedLiquid[i];
      r[o + i] = (lf[j][i] + vf[j][i] - in) / F;
      if (jacobian) {
        J(j, i, j, l(j, i)) += 1.0 / F;
        J(j, i, j, v(j, i)) += 1.0 / F;
        if (j == 0)
          J(j, i, 0, v(0, i)) -= g / F;
        else
          J(j, i, j - 1, l(j - 1, i)) -= 1.0 / F;
        if (!reboiler)
          J(j, i, below, v(below, i)) -= 1.0 / F;
      }
    }
    for (std::size_t i = 0; i < C; ++i) {
      const std::size_t row = C + i;
      const double K = f.K(i, Tj), xi = lf[j][i] / L[j], yi = vf[j][i] / V[j];
      r[o + row] = yi - K * xi;
      if (jacobian) {
        for (std::size_t k = 0; k < C; ++k) {
          J(j, row, j, v(j, k)) += ((i == k ? 1.0 : 0.0) - yi) / V[j];
          J(j, row, j, l(j, k)) -= K * ((i == k ? 1.0 : 0.0) - xi) / L[j];
        }
        J(j, row, j, T(j)) -= K * xi * f.lnKslope(i, Tj);
      }
    }
    const std::size_t row = 2 * C;
    if (reboiler) {
      r[o + row] = (V[j] - s * (L[j] + V[j])) / F;
      if (jacobian)
        for (std::size_t k = 0; k < C; ++k) {
          J(j, row, j, l(j, k)) -= s / F;
          J(j, row, j, v(j, k)) += (1.0 - s) / F;
        }
      continue;
    }
    // The enthalpy balance, blended with the vapour flow of the start in the
    // continuation (energyShare_ below 1).
    double H = liquidFlow(f, lf[j], Tj) + vaporFlow(f, vf[j], Tj);
    if (jacobian) {
      for (std::size_t k = 0; k < C; ++k) {
        J(j, row, j, l(j, k)) += t * f.liquidH(k, Tj) / FH;
        J(j, row, j, v(j, k)) += t * f.vaporH(k, Tj) / FH + (1.0 - t) / F;
      }
      J(j, row, j, T(j)) += t * (L[j] * f.cL + V[j] * f.cV) / FH;
    }
    if (j == 0) {
      // The reflux: the share g of the top vapour, condensed at Tc.
      H -= g * liquidFlow(condenser_, vf[0], Tc);
      if (jacobian) {
        for (std::size_t k = 0; k < C; ++k)
          J(j, row, 0, v(0, k)) -= t * g * condenser_.liquidH(k, Tc) / FH;
        J(j, row, 0, condenserT()) -= t * g * V[0] * condenser_.cL / FH;
      }
    } else {
      const StageFit &above = fits_[j - 1];
      const double Ta = x_[T(j - 1)];
      H -= liquidFlow(above, lf[j - 1], Ta);
      if (jacobian) {
        for (std::size_t k = 0; k < C; ++k)
          J(j, row, j - 1, l(j - 1, k)) -= t * above.liquidH(k, Ta) / FH;
        J(j, row, j - 1, T(j - 1)) -= t * L[j - 1] * above.cL / FH;
      }
    }
    const StageFit &under = fits_[below];
    const double Tb = x_[T(below)];
    H -= vaporFlow(under, vf[below], Tb);
    if (jacobian) {
      for (std::size_t k = 0; k < C; ++k)
        J(j, row, below, v(below, k)) -= t * under.vaporH(k, Tb) / FH;
      J(j, row, below, T(below)) -= t * V[below] * under.cV / FH;
    }
    if (j == fedVapor_)
      H -= spec_.feedVaporEnthalpy;
    if (j == fedLiquid_)
      H -= spec_.feedLiquidEnthalpy;
    r[o + row] = t * H / FH + (1.0 - t) * (V[j] - startVapor_[j]) / F;
  }
  // The condenser's bubble point of the top vapour y: sum y_i K_i = 1.
  const std::size_t row = 2 * C + 1;
  double sum = 0.0, dsum = 0.0;
  for (std::size_t i = 0; i < C; ++i) {
    const double K = condenser_.K(i, Tc), yi = vf[0][i] / V[0];
    sum += yi * K;
    dsum += yi * K * condenser_.lnKslope(i, Tc);
  }
  r[row] = sum - 1.0;
  if (jacobian) {
    J(0, row, 0, condenserT()) += dsum;
    for (std::size_t k = 0; k < C; ++k)
      J(0, row, 0, v(0, k)) += (condenser_.K(k, Tc) - sum) / V[0];
  }
}

double InsideOut::merit(std::vector<double> &r) {
  residuals(r, false);
  double m = 0.0;
  for (double e : r)
    m += e * e;
  return std::isfinite(m) ? m : std::numeric_limits<double>::infinity();
}

bool InsideOut::solveCoupled() {
  const double tau = traceFlow * feed_;
  std::vector<double> r, step, trial;
  double m = merit(r);
  for (int k = 0; k < maxInnerIterations; ++k, ++inner_) {
    if (largest(r) < 0.01 * solvedResidual)
      return true;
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
        r = trial;
        taken = true;
      }
    }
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
  const std::vector<double> before = x_;
  if (largest(r) < coupledFrom && solveCoupled())
    return true;
  x_ = before;
  return solveStrippingFactors();
}

} // namespace columnprofile
