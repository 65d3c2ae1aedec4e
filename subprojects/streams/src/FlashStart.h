#pragma once
// The starts of the two-phase flash from the equilibrium at one temperature
// (StreamTwo<F>::equilibriumStart). The Newton iteration of the flash alone
// finds the state it starts next to; near a phase boundary that may be the
// trivial split, a root of the Rachford-Rice residual beyond [0, 1] or a
// one-phase state at another temperature. A start puts every unknown of the
// flash at the equilibrium of the feed at T and the flash's P, and Newton's
// method polishes that state. There is one start per kind of model of the
// stream's two sides, and StreamTwo<F>::chooseStart_ chooses it:
//   - K-values of the components alone (StreamVlT): the Rachford-Rice root
//     at T (ComponentKStart, FlashStartComponentK.h);
//   - an activity liquid beside a vapour: successive substitution from the
//     liquid that would condense (ActivityLiquidStart,
//     FlashStartActivityLiquid.h);
//   - equations of state on both sides: the tangent-plane test of the feed
//     and its split (EquationOfStateStart, FlashStartEquationOfState.h).
// A PT flash takes the start at its T; PH, PS and PA search the temperature
// where the equilibrium states meet the specification (searchTemperature,
// TemperatureSearch.h).

#include <vector>

class FlashVl;

class FlashStart {
public:
  virtual ~FlashStart() = default;
  // Puts the flash at the equilibrium at T and the flash's pressure; false
  // where the stream holds no state there.
  virtual bool at(double T) = 0;
  // The successive-substitution iterations of the starts so far, which
  // count among the flash's iterations.
  virtual int substitutions() const { return 0; }
  // Whether the last start found a liquid feed that splits into two
  // liquids, or whose solids drive its liquid out, and no vapour.
  virtual bool twoLiquids() const { return false; }
};

// The flash put at (T, P) with the K-values of the components alone (the
// ideal ones of an activity liquid), copied into K (one per component).
void componentKAt(FlashVl &flash, double T, double P, std::vector<double> &K);
// A split (K-values and vapour fraction) put in place as the flash's start.
void takeSplit(FlashVl &flash, const std::vector<double> &K, double beta);
