// The start of a flash of two equation-of-state sides
// (FlashStartEquationOfState.h).

#include "FlashStartEquationOfState.h"

#include "velta/streams/FlashVl.h"

#include <utility>

using tangentplane::Split;

EquationOfStateStart::EquationOfStateStart(FlashVl &flash, Phase::EosInterface &vapor,
                                           Phase::EosInterface &liquid,
                                           tangentplane::Equilibrium equilibrium, double P,
                                           bool throughDenseFluid,
                                           std::vector<double> &secondLiquid)
    : flash_(flash), vapor_(vapor), liquid_(liquid), equilibrium_(std::move(equilibrium)), P_(P),
      throughDenseFluid_(throughDenseFluid), secondLiquid_(secondLiquid) {}

bool EquationOfStateStart::at(double T) {
  std::optional<Split> s = equilibrium_.at(T, P_);
  if (!s && throughDenseFluid_)
    s = equilibrium_.denseLiquid();
  // Runs even when no split was found, so the whole-feed step can still supply a state or leave
  // the result empty.
  s = equilibrium_.ofWholeFeed(std::move(s));
  if (!s)
    return false;
  // The flash is written to only from here on, so a temperature without a state leaves its T, P,
  // alfa and K-values as they were.
  flash_.FlashBase::T = Value(T, "K");
  flash_.FlashBase::P = Value(P_, "Pa");
  secondLiquid_ = std::move(s->secondLiquid);
  flash_.takeAlfa(Value(s->alfa));
  // Solids get a tiny positive K instead of zero, so calculateSplit takes its ordinary branch and
  // their vapour fraction is negligible.
  for (std::size_t i = 0; i < flash_.kVL_.size(); ++i)
    flash_.kVL_[i] = components[static_cast<int>(i)]->isSolid() ? Value(1e-100) : Value(s->K[i]);
  // A betaV that is not finite leaves the vapour model's packing fraction at its earlier value.
  if (std::isfinite(s->betaV))
    vapor_.beta = Value(s->betaV);
  liquid_.beta = Value(s->betaL);
  return true;
}
