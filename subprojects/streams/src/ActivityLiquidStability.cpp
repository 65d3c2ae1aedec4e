// The tangent-plane stability test of a liquid of an activity model, and
// the successive substitution of its liquid-liquid and vapour-liquid splits.

#include "velta/streams/LiquidStability.h"

#include "RachfordRice.h"

#include "velta/core/Vector.h"
#include "velta/phases/ActivityLiquid.h"
#include "velta/phases/Generic.h"

#include <algorithm>
#include <cmath>

namespace {

// ln phi_i = ln(kvl_i gamma_i) of the liquid model at the mole fractions w.
std::vector<double> lnPhi(Phase::Generic::Interface &model, const std::vector<double> &w,
                          const Value &T, const Value &P) {
  std::vector<Value> fractions(w.size());
  for (std::size_t i = 0; i < w.size(); ++i)
    fractions[i] = Value(w[i]);
  const Vector view(&fractions);
  model.preparefugacity(P, T, view, Value(1.0));
  std::vector<double> result(w.size());
  for (std::size_t i = 0; i < w.size(); ++i)
    result[i] = model.fugacity(static_cast<int>(i)).value();
  return result;
}


// Successive substitution of a split of z between a first side (model
// first, mole fractions x) and a second (model second, y = K x): the
// Rachford-Rice root beta, then K_i = phi_first_i(x) / phi_second_i(y),
// until K moves by less than tolerance in ln K. With boundAllowed a root
// beyond [0, 1] is the bound, the feed on that side and the incipient
// phase on the other; without, it ends the substitution (one phase).
bool substituteSplit(Phase::Generic::Interface &first, Phase::Generic::Interface &second,
                     const std::vector<double> &z, const Value &T, const Value &P,
                     std::vector<double> &K, double &beta, bool boundAllowed,
                     double tolerance) {
  const std::size_t n = z.size();
  std::vector<double> x(n), y(n);
  for (int iteration = 0; iteration < 200; ++iteration) {
    beta = rachfordRiceRoot(z, K);
    if (boundAllowed)
      beta = std::clamp(beta, 0.0, 1.0);
    else if (!(beta > 0.0 && beta < 1.0))
      return false;
    double sumX = 0.0, sumY = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      x[i] = z[i] > 0.0 ? z[i] / (1.0 + beta * (K[i] - 1.0)) : 0.0;
      y[i] = K[i] * x[i];
      sumX += x[i];
      sumY += y[i];
    }
    for (std::size_t i = 0; i < n; ++i) {
      x[i] /= sumX;
      y[i] /= sumY;
    }
    const std::vector<double> phiX = lnPhi(first, x, T, P);
    const std::vector<double> phiY = lnPhi(second, y, T, P);
    double change = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (!(z[i] > 0.0))
        continue;
      const double next = std::exp(phiX[i] - phiY[i]);
      if (!std::isfinite(next) || !(next > 0.0))
        return false;
      change = std::max(change, std::fabs(std::log(next / K[i])));
      K[i] = next;
    }
    if (change < tolerance)
      return true;
  }
  return false;
}

// Of the stationary points of ln Y_i = d_i - ln phi_i(Y / sum Y) on the
// liquid model reached from near each pure component of w, the one of
// largest sum Y; with awayFrom, only those away from it (the trivial
// point of a liquid tested against itself). nullopt when a trial leaves
// the model's range.
std::optional<LiquidStabilityTrial> largestLiquidTrial(Phase::Generic::Interface &liquid,
                                                       const std::vector<double> &d,
                                                       const std::vector<double> &w,
                                                       const Value &T, const Value &P,
                                                       const std::vector<double> *awayFrom) {
  const std::size_t n = w.size();
  LiquidStabilityTrial best;
  for (std::size_t k = 0; k < n; ++k) {
    if (!(w[k] > 0.0))
      continue;
    std::vector<double> Y(n, 0.0), W(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      if (w[i] > 0.0)
        Y[i] = i == k ? 1.0 : 1e-3;
    double sumY = 0.0;
    bool converged = false;
    for (int iteration = 0; iteration < 500 && !converged; ++iteration) {
      sumY = 0.0;
      for (double y : Y)
        sumY += y;
      for (std::size_t i = 0; i < n; ++i)
        W[i] = Y[i] / sumY;
      const std::vector<double> phi = lnPhi(liquid, W, T, P);
      double change = 0.0;
      for (std::size_t i = 0; i < n; ++i) {
        if (!(w[i] > 0.0))
          continue;
        const double next = std::exp(d[i] - phi[i]);
        if (!std::isfinite(next))
          return std::nullopt;
        change = std::max(change, std::fabs(std::log(next / Y[i])));
        Y[i] = next;
      }
      converged = change < 1e-10;
    }
    double distance = 1.0;
    if (awayFrom != nullptr) {
      distance = 0.0;
      for (std::size_t i = 0; i < n; ++i)
        distance = std::max(distance, std::fabs(W[i] - (*awayFrom)[i]));
    }
    if (converged && distance > 1e-5 && sumY > best.sumY) {
      best.sumY = sumY;
      best.W = W;
    }
  }
  return best;
}

// z as mole fractions (negative ones taken as 0); empty when none is
// positive.
std::vector<double> moleFractions(const std::vector<double> &z) {
  std::vector<double> w(z.size(), 0.0);
  double sum = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i)
    sum += w[i] = std::max(z[i], 0.0);
  if (!(sum > 0.0))
    return {};
  for (double &e : w)
    e /= sum;
  return w;
}

// The liquid trials of w (z as mole fractions) against its fugacities in
// the reference model: the liquid itself (trials away from w, the trivial
// point) or a vapour (another model: no trial is trivial, and the dew
// point's liquid of an azeotrope is the vapour's composition). The liquid
// model is left prepared at w again.
std::optional<LiquidStabilityTrial> liquidTrialsAgainst(Phase::Generic::Interface &reference,
                                                        Phase::Generic &liquid,
                                                        const std::vector<double> &z, double T,
                                                        double P) {
  if (dynamic_cast<Phase::Activity::Liquid *>(&liquid.model()) == nullptr)
    return std::nullopt;
  const std::vector<double> w = moleFractions(z);
  if (w.empty())
    return std::nullopt;
  const Value Tv(T, "K"), Pv(P, "Pa");
  const std::vector<double> phi = lnPhi(reference, w, Tv, Pv);
  std::vector<double> d(w.size(), 0.0);
  for (std::size_t i = 0; i < w.size(); ++i)
    if (w[i] > 0.0)
      d[i] = std::log(w[i]) + phi[i];
  const bool itself = &reference == &liquid.model();
  std::optional<LiquidStabilityTrial> best =
      largestLiquidTrial(liquid.model(), d, w, Tv, Pv, itself ? &w : nullptr);
  lnPhi(liquid.model(), w, Tv, Pv);
  return best;
}

} // namespace

std::optional<LiquidStabilityTrial> activityLiquidStabilityTrial(Phase::Generic &liquid,
                                                                 const std::vector<double> &z,
                                                                 double T, double P) {
  // The reference fugacities (kvl at T and P) are the same in the liquid
  // and its trials, so the test is one of the activity coefficients alone.
  return liquidTrialsAgainst(liquid.model(), liquid, z, T, P);
}

std::optional<LiquidStabilityTrial> activityVaporStabilityTrial(Phase::Generic &vapor,
                                                                Phase::Generic &liquid,
                                                                const std::vector<double> &y,
                                                                double T, double P) {
  return liquidTrialsAgainst(vapor.model(), liquid, y, T, P);
}

bool activityLiquidSplit(Phase::Generic &liquid, const std::vector<double> &z, double T, double P,
                         std::vector<double> &K, double &beta) {
  if (dynamic_cast<Phase::Activity::Liquid *>(&liquid.model()) == nullptr)
    return false;
  const Value Tv(T, "K"), Pv(P, "Pa");
  // Equal activities of two liquids of one model: the reference
  // fugacities cancel.
  const bool settled =
      substituteSplit(liquid.model(), liquid.model(), z, Tv, Pv, K, beta, false, 1e-8);
  lnPhi(liquid.model(), z, Tv, Pv);
  return settled;
}

bool activityVaporLiquidSplit(Phase::Generic &vapor, Phase::Generic &liquid,
                              const std::vector<double> &z, double T, double P,
                              std::vector<double> &K, double &beta) {
  if (dynamic_cast<Phase::Activity::Liquid *>(&liquid.model()) == nullptr)
    return false;
  const Value Tv(T, "K"), Pv(P, "Pa");
  const bool settled =
      substituteSplit(liquid.model(), vapor.model(), z, Tv, Pv, K, beta, true, 1e-9);
  lnPhi(liquid.model(), z, Tv, Pv);
  return settled;
}
