#pragma once
// The water-steam stream (type "StreamIapwsLiquidVapor"): a total phase
// "Tphase" and two IAPWS-95 phases, "Vphase" ("PhaseIapws<vapor>") and
// "Lphase" ("PhaseIapws<liquid>"), split by the temperature-dependent
// vapour-liquid flash. The unknowns are T, P, the reduced density of each
// phase and alfa; the single equilibrium residual is the Rachford-Rice one.
// Only the component named exactly "H2O" is distributed: its K-value is
// the ratio of the two phases' IAPWS fugacity coefficients, every other
// component has K = 1.
//
// Unlike the two-phase streams it has no phase-type options, and its
// prepare_residuals does nothing: the split that the density residuals see
// is the one left by the previous equilibrium residual or estimate.

#include "velta/streams/FlashVlT.h"
#include "velta/streams/Stream.h"

#include <memory>
#include <vector>

namespace Phase {
class Generic;
class MassMolarProperties;
} // namespace Phase

class StreamIapwsLiquidVapor : public Stream, public FlashVlT {
public:
  StreamIapwsLiquidVapor(Defaults defaults, int id, Persistency *persistency, Node *parent,
                         Node *root);
  ~StreamIapwsLiquidVapor() override;

  static const char *typeName() { return "StreamIapwsLiquidVapor"; }

  // --- Stream
  void precompute_isIdeal() override {}
  MassBalanceMode representation() const override { return MassBalanceMode::Nx; }
  // PA and SA take the vapour-fraction set point from Vphase's fraction.
  void setFlash(int fm) override;
  // K-values and alfa from the phases' present compositions and fraction.
  void estimateFlash() override;
  // The calculated state with a warning where the stream holds components
  // other than water, which its phases and K-values treat as water.
  int checkCalculatedState(int status) override;
  void updateFlash() override;

  // --- Model
  std::unique_ptr<Node> clone() const override;
  ObjectiveNleAd *objectiveFunction() override { return this; }
  void initializeNonPersistents() override;

  // --- FlashBase
  void prepare_residuals() override {}
  int calculateResidualsEquilibrium(std::vector<Value> &y, unsigned start) override;
  void estimateEquilibrium(const Value &P, const Value &T) override;
  // The phases' own starts, with the liquid's density raised to that of
  // the saturated liquid where it lies below: near the critical point the
  // liquid's own start lies closer to the unstable branch of the isotherm,
  // and the flash would find a false saturation state there. Both starts
  // keep off the critical density (above the critical temperature the
  // liquid's own start lies on it, at high pressure the ideal gas beyond).
  void estimateEos(const Value &P, const Value &T) override;
  // An estimate is a guess of T alone: a PH or PS flash started from one
  // first looks for its temperature (temperatureStart).
  void estimate(const Value &P, const Value &T) override;
  // PH, PS and PA: Newton's method from the last state; from a fresh estimate,
  // or where Newton's method from the last state fails, from the
  // temperature start. Newton's method on T, both densities and alfa at
  // once stalls far from the state: from 298.15 K, or even at the state's
  // own temperature with alfa at one half, most superheated steam was
  // never reached.
  int solveFlash(bool simultaneous, bool skip) override;

  // Not owned: views of the children.
  Phase::MassMolarProperties *TphaseProperties_ = nullptr;
  Phase::Generic *VphaseGeneric_ = nullptr;
  Phase::Generic *LphaseGeneric_ = nullptr;

private:
  // The equilibrium residual of every mode but PA. Water is the only
  // component the phases distribute (every other has K = 1), and for one
  // distributed component the Rachford-Rice residual with its single-phase
  // corrections is of second order in K - 1, value and Jacobian row alike:
  // near saturation it is below the flash's tolerance at any alfa and the
  // Newton iterations stall. Instead alfa solves the phase choice of one
  // component, with s = sum(y - x) of the present split (the sign of K - 1):
  // in PT, where nothing else fixes alfa, r = alfa where s < 0 (all liquid)
  // and alfa - 1 where s > 0 (all vapour); in the modes where an energy or
  // density set point fixes alfa in two phases,
  //   r = alfa - clamp(alfa + s, 0, 1),
  // zero for two phases at K = 1 and for alfa at the bound that K chooses.
  Value phaseChoiceResidual();
  // The temperature where the stable water state at Pset_ has the set
  // enthalpy (PH) or entropy (PS), found on plain numbers between 250 and
  // 1500 K; where the set point lies inside the jump at saturation, the
  // saturation temperature and alfa by the lever rule; in PA the saturation
  // temperature and the set alfa. The PT flash at that
  // temperature gives both densities, the absent phase's too, and alfa is
  // then set. False where the set point lies outside the range, or the
  // pressure gives no state: the flash then starts as it was.
  bool temperatureStart();
  // The start of a PT flash whose Newton solution failed: each phase at its
  // own density root at (P, T) where it has one on its side (an absent
  // phase beyond its spinodal keeps its estimate), alfa at the bound of
  // water's stable state. False where (P, T) gives no stable state.
  bool phaseRootStart();
  bool estimated_ = false;
  // The feed of the split: Tphase's mole fractions.
  Vector feed();
  // kVL_[i] = phiL/phiV for "H2O" from the phases' last fugacity
  // preparation, other for every other component.
  void fugacityKValues(const Value &other, const char *name);
};
