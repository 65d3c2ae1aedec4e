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

} // namespace

std::optional<LiquidStabilityTrial> activityLiquidStabilityTrial(Phase::Generic &liquid,
                                                                 const std::vector<double> &z,
                                                                 double T, double P) {
  auto *activity = dynamic_cast<Phase::Activity::Liquid *>(&liquid.model());
  if (activity == nullptr)
    return std::nullopt;
  const std::size_t n = z.size();
  std::vector<double> w(n, 0.0);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    sum += w[i] = std::max(z[i], 0.0);
  if (!(sum > 0.0))
    return std::nullopt;
  for (double &e : w)
    e /= sum;
  const Value Tv(T, "K"), Pv(P, "Pa");
  // The reference fugacities (kvl at T and P) are the same in the liquid
  // and its trials, so the test is one of the activity coefficients alone.
  const std::vector<double> reference = lnPhi(liquid.model(), w, Tv, Pv);
  std::vector<double> d(n, 0.0);
  for (std::size_t i = 0; i < n; ++i)
    if (w[i] > 0.0)
      d[i] = std::log(w[i]) + reference[i];
  LiquidStabilityTrial best;
  for (std::size_t k = 0; k < n; ++k) {
    if (!(w[k] > 0.0))
      continue;
    // From near pure k, successive substitution to a stationary point
    // ln Y_i = d_i - ln phi_i(Y / sum Y).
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
      const std::vector<double> phi = lnPhi(liquid.model(), W, Tv, Pv);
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
    double distance = 0.0;
    for (std::size_t i = 0; i < n; ++i)
      distance = std::max(distance, std::fabs(W[i] - w[i]));
    // A trial back at the liquid itself is the trivial stationary point.
    if (converged && distance > 1e-5 && sumY > best.sumY) {
      best.sumY = sumY;
      best.W = W;
    }
  }
  // The model is left prepared at the liquid's own composition again.
  lnPhi(liquid.model(), w, Tv, Pv);
  return best;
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
