#pragma once
// Shell-side model of a shell-and-tube rating for a vapour that condenses
// completely on the outside of the tubes: the film coefficient U2 from a
// fit of the Dukler diagram at the condensate's terminal film Reynolds and
// Prandtl numbers, and the shell-side pressure drop of the inlet vapour
// (ShellBundle). The shell-side inlet must be vapour and its outlet liquid.

#include "velta/units/ShellAndTube.h"
#include "velta/utility/SharedEnumerations.h"

namespace Phase {
class MassMolarProperties;
}

class ShellCondensing : public virtual ShellAndTube {
public:
  ShellCondensing(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~ShellCondensing() override;

  // U2 and the four quantities are outputs.
  void setup() override;
  void preCalculate() override;

  Quantity Re_L2;
  Quantity Pr_L2;
  Quantity Du_L2;
  Quantity deltaP_2;

private:
  // ErrorRunTime, naming the stream's role and the failed condition,
  // unless the stream's total phase is of this kind.
  void requirePhase_(const Phase::MassMolarProperties &phase, Velta::Utility::PhaseType kind,
                     const Stream &stream, const char *role, const char *condition) const;
  // The condensate film at the outlet: Re_L2, Pr_L2, the Dukler reading
  // Du_L2 and the coefficient U2.
  void condensingFilm_(Stream &out, Phase::MassMolarProperties &out2L);
  // The inlet vapour's shell-side pressure drop deltaP_2.
  void shellPressureDrop_(Stream &in, Phase::MassMolarProperties &in2V);
};
