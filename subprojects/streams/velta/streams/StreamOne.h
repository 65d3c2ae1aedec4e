#pragma once
// The single-phase stream (type "StreamOne"): one phase of the registered
// type named by the string option "embeddedTypePhase", which is at once the
// total phase "Tphase" and the only member phase, flashed by the
// single-phase Flash. The phase must have a property model (a
// Phase::Generic); any other type is refused with ErrorDynamicCast.

#include "velta/persistency/String.h"
#include "velta/streams/Flash.h"
#include "velta/streams/LiquidStability.h"
#include "velta/streams/Stream.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace Phase {
namespace EosCubic {
class Interface;
}
class Generic;
class Iapws;
class Pcsaft;
} // namespace Phase

class StreamOne : public Stream, public Flash {
public:
  StreamOne(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~StreamOne() override;

  // --- Stream
  MassBalanceMode representation() const override { return MassBalanceMode::Nx; }
  // The stream's and its phase's; a cubic vapour or liquid stored on the
  // one fluid root beyond its restored cap keeps the stored density
  // (keepFluidRoot).
  void initializeNonPersistents() override;

  // --- Model
  std::unique_ptr<Node> clone() const override;
  ObjectiveNleAd *objectiveFunction() override { return this; }

  // --- FlashBase
  // The flash's preparation, the sum of the mole fractions, then the
  // phase's preparation at the flash temperature.
  void prepare_residuals() override;
  int calculateResidualsEquilibrium(std::vector<Value> &, unsigned) override { return 0; }
  bool acceptSolvedState() override { return takeStartAsSolution_(); }
  // Of a water phase (IAPWS-95), a state beyond the phase's spinodal, where
  // the model continues it, is none: superheated steam solved PS from
  // 298.15 K ended there at 221 K. A failed solve starts again from water's
  // stable state (waterStart); a state still beyond the spinodal fails with
  // beyondSpinodal. Above the critical temperature the phase is the one
  // fluid at any density (fitDensityBounds). A cubic, GERG-2004 or PC-SAFT
  // phase's solved state that a vapour-liquid split lowers (splitsInTwo)
  // fails with metastablePhase, where each solve is tested.
  int solveFlash(bool simultaneous, bool skip) override;
  // beyondSpinodal where a water phase lies beyond its spinodal,
  // metastableWater where it lies beyond saturation; noRootOfItsKind where
  // a phase of another equation of state is not on a root of its kind,
  // metastablePhase where a vapour-liquid split of its equation would
  // lower its Gibbs energy (splitsInTwo).
  int checkHeldState() override;
  // A cubic phase's state off its root is no state of the stream either:
  // its pressure there is the continuation the flash's root finding uses,
  // and its properties are none of the fluid's (a "vapour" of water at 280
  // K and 50 bar had a negative heat capacity). Nor is a PC-SAFT phase's
  // root on another branch than its phase type's: a liquid of n-butane at
  // 420 K and 1 bar converged on the vapour root, 1.7 kg/m3. Only the
  // stream's own calculation is refused, where each solve is tested; a
  // unit's solve for a start of its own is not. A water phase holding components other than
  // water is calculated as water, with a warning that names them.
  int checkCalculatedState(int status) override;
  // noRootOfItsKind, metastableWater and metastablePhase name the phase, T
  // and P; a PC-SAFT phase whose root ends short of a PH or PS set point
  // names the set point and P; the rest as the flash's.
  std::string solverMessage(int code) override;

  // A fresh vapour-liquid stream (tag) of the phase's equation of state:
  // StreamIapwsLiquidVapor for water, StreamVlTx of the two phases of the
  // model otherwise; null where the phase has none (ideal, activity).
  std::unique_ptr<Node> vaporLiquidStream(const std::string &tag) const;

  String embeddedTypePhase;

protected:
  // A PC-SAFT phase's solve: one whose solve from the estimate fails or
  // ends off its branch solves again from the root of its kind
  // (Phase::Pcsaft::startOnTheRootOfItsKind): a liquid's correlated density
  // beyond the model's close packing gave Newton's method no pressure to
  // start from. In PH and PS that start is where the root meets the set
  // point at the set pressure. In PT a phase without such a root fails with
  // noRootOfItsKind; in PH and PS one whose root ends at its spinodal short
  // of the set point fails with a code of its own.
  int solveFlashPcsaft(Phase::Pcsaft &pcsaft);
  // A cubic vapour's or liquid's solve: one that fails from the estimate,
  // or ends off its root, solves again on the equation's one root above the
  // pseudo-critical temperature (solveOnTheFluidRoot); where there is no
  // such start the first solve's state stands. A state held on that root
  // beyond the phase's bound (stored, or solved last) solves there first.
  int solveFlashCubic(Phase::EosCubic::Interface &cubic);
  // The flash of a phase whose model is neither an equation of state nor
  // water's, PH and PS started again from a bracket of the set point in T
  // where Newton's method fails.
  int solveFlashOnTheRisingBranch();
  // The flash's unknowns, and their values put back (with what follows
  // from them).
  std::vector<Value> unknownValues_();
  void restoreUnknowns_(const std::vector<Value> &values);
  // The solve from the one fluid root, with the phase's bound on beta
  // lifted (a dense supercritical vapour has its root beyond it, a gas-like
  // liquid below it) and a liquid on the equation's own pressure
  // (EosInterface::oneFluidRoot): in PT at the set point, in PH and PS at
  // the temperature where that root meets the set point, in RT at the set
  // density and T, in RH at the set density and the temperature where it
  // meets the set enthalpy. None where there is no such start; a state
  // solved beyond the bound below the pseudo-critical temperature is
  // noRootOfItsKind.
  std::optional<int> solveOnTheFluidRoot(Phase::EosCubic::Interface &cubic);
  // Whether beta lies beyond the phase's own bound: above betamax for a
  // vapour, below betamin for a liquid.
  bool beyondItsBound(Phase::EosCubic::Interface &cubic);
  // The packing fraction of the equation's one root at the flash's T and
  // P, after a prepare_residuals there; none at or below the mixture's
  // pseudo-critical temperature, where it may have three.
  std::optional<double> fluidRoot(Phase::EosCubic::Interface &cubic);
  // A restored cubic phase starts at most 1 % inside its bound on beta:
  // where its pressure has its pole below the pseudo-critical temperature;
  // above it the stored beta (0 to 1) is the fluid's own root and stands,
  // a liquid's on the equation's own pressure.
  void keepFluidRoot(Phase::EosCubic::Interface &cubic);
  // In PH, PS and RH, the start at the temperature where the root that
  // startOnTheRoot puts the phase on (false where it has none) meets the
  // set point at the set pressure (in RH at the pressure startOnTheRoot
  // sets); false where there is none. The root ends above its states where
  // endsAbove (a liquid's at its spinodal), below them otherwise (a
  // vapour's, and the one fluid's at the pseudo-critical temperature).
  bool startAtTheSetPoint(const std::function<bool()> &startOnTheRoot, bool endsAbove);
  // A water phase's start from the stable state of water, where that is of
  // the phase's kind or above the critical temperature: in PT at the set
  // point, in PH and PS at the temperature where it has the set point; in
  // RT and RH at the density set point.
  bool waterStart(Phase::Iapws &water);
  // The bounds of a water phase's density unknown for the solve from its
  // present density: the phase type's where it lies within them, the one
  // fluid's (Iapws::fluidDeltaBounds) otherwise.
  void fitDensityBounds(Phase::Iapws &water);
  // Whether the phase's held state meets P off a root of its kind: on the
  // continuation of a cubic engine, or off the phase type's branch of
  // PC-SAFT (Phase::Pcsaft::onBranchOfItsKind).
  bool offItsRoot();
  // Whether a water phase's held state lies beyond saturation on the other
  // phase's side.
  bool metastable() const;
  // Whether a vapour-liquid split of the phase's equation of state (van der
  // Waals, SRK, PR, PC-SAFT; SRK for GERG-2004, whose phase holds SRK's
  // states) lowers the Gibbs energy of its held state beyond
  // splitMargin (vaporLiquidSplitTrial, on the phases of splitTest_); the
  // trial that does is kept for the message.
  bool splitsInTwo();
  // The one phase (not owned: the child "Tphase").
  Phase::Generic *phase_ = nullptr;
  // The stream whose two phases splitsInTwo moves, made at its first test.
  std::unique_ptr<Node> splitTest_;
  LiquidStabilityTrial splitTrial_;
};
