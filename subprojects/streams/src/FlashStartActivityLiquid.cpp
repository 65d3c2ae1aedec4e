// The start of a flash of a vapour and an activity liquid
// (FlashStartActivityLiquid.h).

#include "FlashStartActivityLiquid.h"

#include "velta/streams/FlashVl.h"
#include "velta/streams/LiquidStability.h"

#include <algorithm>
#include <optional>
#include <utility>

ActivityLiquidStart::ActivityLiquidStart(FlashVl &flash, Phase::Generic &vapor,
                                         Phase::Generic &liquid, std::vector<double> z, double P)
    : flash_(flash), vapor_(vapor), liquid_(liquid), z_(std::move(z)), K_(flash.kVL_.size()),
      P_(P) {}

bool ActivityLiquidStart::at(double T) {
  // Sets the flash's T, P and K-values before any test, so a false return still leaves them
  // changed.
  componentKAt(flash_, T, P_, K_);
  const std::optional<LiquidStabilityTrial> condensing =
      activityVaporStabilityTrial(vapor_, liquid_, z_, T, P_);
  // Where the trial does not split, the ideal K-values stay as the starting point of the
  // substitution.
  if (condensing && condensing->splits())
    condensingK(z_, condensing->W, K_);
  double beta = 0.0;
  if (!activityVaporLiquidSplit(vapor_, liquid_, z_, T, P_, K_, beta))
    return false;
  // A liquid that would split is no state of the stream.
  if (beta < 1.0) {
    // The liquid follows from the mass balance: z = 0.5, K = 3 and beta = 0.5 give x = 0.5 / 2 =
    // 0.25. At beta = 1 there is no liquid to test.
    std::vector<double> x(K_.size(), 0.0);
    for (std::size_t i = 0; i < K_.size(); ++i)
      x[i] = z_[i] / (1.0 + beta * (K_[i] - 1.0));
    const std::optional<LiquidStabilityTrial> second =
        activityLiquidStabilityTrial(liquid_, x, T, P_);
    if (second && second->splits())
      return false;
  }
  takeSplit(flash_, K_, beta);
  return true;
}

void condensingK(const std::vector<double> &z, const std::vector<double> &W,
                 std::vector<double> &K) {
  // The feed stands in as the vapour, so z = 0.2 over W = 0.05 gives K = 4. The floor on W avoids
  // a division by zero.
  for (std::size_t i = 0; i < K.size(); ++i)
    if (z[i] > 0.0)
      K[i] = z[i] / std::max(W[i], 1e-300);
}
