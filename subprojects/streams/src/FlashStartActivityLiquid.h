#pragma once
// The start of a flash of a vapour and an activity liquid (NRTL, UNIFAC):
// the split by successive substitution from the liquid that would condense
// from the feed as a vapour, else from the ideal K-values at T (a bound
// with its incipient phase beyond it). From the ideal K-values alone it
// ended with a liquid inside the gap of a partly miscible feed, at another
// temperature. A split whose liquid would split again is no state of the
// stream (below the three-phase temperature): a gap the search in T
// crosses, not a root.

#include "FlashStart.h"

#include <vector>

namespace Phase {
class Generic;
}

class ActivityLiquidStart final : public FlashStart {
public:
  // z: the feed's mole fractions; P: the flash's pressure.
  ActivityLiquidStart(FlashVl &flash, Phase::Generic &vapor, Phase::Generic &liquid,
                      std::vector<double> z, double P);
  bool at(double T) override;

private:
  FlashVl &flash_;
  Phase::Generic &vapor_, &liquid_;
  std::vector<double> z_, K_;
  double P_;
};

// The K-values of the feed's components against W, the liquid that would
// condense from the feed as a vapour; the others' K stay as they are.
void condensingK(const std::vector<double> &z, const std::vector<double> &W,
                 std::vector<double> &K);
