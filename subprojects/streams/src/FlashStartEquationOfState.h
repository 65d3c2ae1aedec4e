#pragma once
// The start of a flash whose two sides are equation-of-state phases and
// whose K-values are unknowns (StreamVlTx): the equilibrium of the feed at
// T and P by the tangent-plane test and successive substitution
// (Equilibrium.h), solids held in the liquid, with each side's model put
// on the packing fraction of its phase. The substitution iterations count
// among the flash's iterations: from such a start Newton's method often
// has one step left, which its own count leaves out.
//
// A PH or PS flash walks in T through a dense fluid's range as one liquid
// on its root: a compressed liquid near its pseudo-critical temperature
// (Chemical1/Chemical2 at 100 bar and 332 K), whose incipient vapour the
// equilibrium does not give, is otherwise a gap without states, and the
// flash failed from most estimates where the PT flash converges. At the T
// it is given (PT), Newton's method starts from the estimate, as before.

#include "Equilibrium.h"
#include "FlashStart.h"

#include <vector>

class EquationOfStateStart final : public FlashStart {
public:
  // P: the flash's pressure; throughDenseFluid: a dense fluid without an
  // incipient vapour is a state (as one liquid); secondLiquid: where the
  // second liquid that would still lower the split's liquid goes.
  EquationOfStateStart(FlashVl &flash, Phase::EosInterface &vapor, Phase::EosInterface &liquid,
                       tangentplane::Equilibrium equilibrium, double P, bool throughDenseFluid,
                       std::vector<double> &secondLiquid);
  bool at(double T) override;
  int substitutions() const override { return equilibrium_.substitutions(); }
  bool twoLiquids() const override {
    return equilibrium_.twoLiquids() || equilibrium_.solidsApart();
  }

private:
  FlashVl &flash_;
  Phase::EosInterface &vapor_, &liquid_;
  tangentplane::Equilibrium equilibrium_;
  double P_;
  bool throughDenseFluid_;
  std::vector<double> &secondLiquid_;
};
