#pragma once
// A phase of a stream's model at a state of the caller's choosing, on plain
// numbers: the ln of every component's fugacity coefficient and the molar
// enthalpy of the phase at (T, P) with the mole fractions w. An
// equation-of-state phase takes the root of its own kind (the packing
// fraction bracketed on its side's bounds, as the flash's equilibrium start
// does); ideal and activity phases need none. The phase's model is moved to
// that state: the phase should be one of a stream kept for such queries,
// not one whose state matters.

#include <optional>
#include <vector>

namespace Phase {
class Generic;
}

struct PhaseState {
  std::vector<double> lnphi; // every component of the list
  double h = 0.0;            // J/kmol
};

// nullopt where an equation-of-state phase has no root of its kind, or a
// property is not finite; w has one entry per component of the list.
std::optional<PhaseState> phaseStateAt(Phase::Generic &phase, double T, double P,
                                       const std::vector<double> &w);
