#pragma once
// The start of a flash whose K-values come from the components alone, at T
// (StreamVlT): the split is the Rachford-Rice root between the poles of its
// denominators, and a one-phase state the bound that root passes (alfa 0
// or 1 with the K-values at T). With K from T alone that is the
// equilibrium at T, so no stability test is needed.

#include "FlashStart.h"

#include <vector>

class ComponentKStart final : public FlashStart {
public:
  // z: the feed's mole fractions; P: the flash's pressure.
  ComponentKStart(FlashVl &flash, std::vector<double> z, double P);
  bool at(double T) override;

private:
  FlashVl &flash_;
  std::vector<double> z_, K_;
  double P_;
};
