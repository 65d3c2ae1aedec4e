#include "ColumnProfileFit.h"

#include <algorithm>
#include <functional>

namespace columnprofile {

std::vector<double> fractions(const std::vector<double> &flows) {
  const double sum = total(flows);
  std::vector<double> x(flows.size());
  for (std::size_t i = 0; i < flows.size(); ++i)
    x[i] = flows[i] / sum;
  return x;
}

namespace {

// The partial molar enthalpies of the phase w (mole fractions) at (T, P),
// whose molar enthalpy there is h, by differences in each component's
// amount.
bool partialEnthalpies(ColumnPhaseModels &models, bool vapor, double T, double P,
                       const std::vector<double> &w, double h, std::vector<double> &partial) {
  partial.resize(w.size());
  std::vector<double> moved(w.size());
  for (std::size_t i = 0; i < w.size(); ++i) {
    for (std::size_t k = 0; k < w.size(); ++k)
      moved[k] = (w[k] + (k == i ? partialStep : 0.0)) / (1.0 + partialStep);
    double hi;
    if (!models.enthalpy(vapor, T, P, moved, hi))
      return false;
    partial[i] = ((1.0 + partialStep) * hi - h) / partialStep;
    if (!std::isfinite(partial[i]))
      return false;
  }
  // Their mole-fraction average is the phase's enthalpy itself, so that the
  // fit gives the models' enthalpy at the state it was taken at, not one
  // off by the rounding of the differences.
  double average = 0.0;
  for (std::size_t i = 0; i < w.size(); ++i)
    average += w[i] * partial[i];
  for (double &p : partial)
    p += h - average;
  return true;
}

// Newton's method on ln sum x_i K_i(T) = 0 from T; sum(T) gives the sum and
// its derivative in T, or false.
std::optional<double> solveBubblePoint(double T, double tolerance,
                                       const std::function<bool(double, double &, double &)> &sum) {
  for (int k = 0; k < 100; ++k) {
    double s, ds;
    if (!sum(T, s, ds))
      return std::nullopt;
    const double step =
        std::clamp(-std::log(s) * s / ds, -largestTemperatureStep, largestTemperatureStep);
    if (!std::isfinite(step))
      return std::nullopt;
    T = std::clamp(T + step, lowestTemperature, highestTemperature);
    if (std::fabs(step) < tolerance * T)
      return T;
  }
  return std::nullopt;
}

} // namespace

std::optional<StageFit> fitStage(ColumnPhaseModels &models, double T, double P,
                                 const std::vector<double> &x, const std::vector<double> &y) {
  StageFit fit;
  fit.T0 = T;
  std::vector<double> up;
  double hL, hV, hLup, hVup;
  const double T1 = T + slopeStep;
  if (!models.equilibrium(T, P, x, y, fit.a, hL, hV) ||
      !models.equilibrium(T1, P, x, y, up, hLup, hVup))
    return std::nullopt;
  fit.b.resize(fit.a.size());
  for (std::size_t i = 0; i < fit.a.size(); ++i) {
    fit.b[i] = (up[i] - fit.a[i]) / (1.0 / T1 - 1.0 / T);
    if (!std::isfinite(fit.a[i]) || !std::isfinite(fit.b[i]))
      return std::nullopt;
  }
  fit.cL = (hLup - hL) / slopeStep;
  fit.cV = (hVup - hV) / slopeStep;
  if (!std::isfinite(hL + hV + fit.cL + fit.cV) ||
      !partialEnthalpies(models, false, T, P, x, hL, fit.hL) ||
      !partialEnthalpies(models, true, T, P, y, hV, fit.hV))
    return std::nullopt;
  return fit;
}

std::optional<double> bubblePoint(ColumnPhaseModels &models, double P, const std::vector<double> &x,
                                  double T) {
  std::vector<double> y = x, lnK, up;
  return solveBubblePoint(T, 1e-9, [&](double t, double &s, double &ds) {
    double hL, hV;
    if (!models.equilibrium(t, P, x, y, lnK, hL, hV) ||
        !models.equilibrium(t + slopeStep, P, x, y, up, hL, hV))
      return false;
    s = ds = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double K = std::exp(lnK[i]);
      s += x[i] * K;
      ds += x[i] * K * (up[i] - lnK[i]) / slopeStep;
      y[i] = x[i] * K;
    }
    for (double &yi : y)
      yi /= s;
    return true;
  });
}

std::optional<double> bubblePoint(const StageFit &fit, const std::vector<double> &x, double T) {
  return solveBubblePoint(T, 1e-12, [&](double t, double &s, double &ds) {
    s = ds = 0.0;
    for (std::size_t i = 0; i < x.size(); ++i) {
      const double K = fit.K(i, t);
      s += x[i] * K;
      ds += x[i] * K * fit.lnKslope(i, t);
    }
    return true;
  });
}

} // namespace columnprofile
