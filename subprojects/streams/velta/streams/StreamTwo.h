#pragma once
// The two-phase material streams: a total phase "Tphase" and two embedded
// phases, "Vphase" (the vapour side of the split) and "Lphase" (the liquid
// side), whose types name the string options "embeddedTypePhase[0]" and
// "embeddedTypePhase[1]", split by the flash class F:
//
//   StreamTwo<FlashVl>   "StreamVl"   K-values kept as set by the owner
//   StreamTwo<FlashVlT>  "StreamVlT"  K-values from the components at (T, P)
//   StreamTwo<FlashVlTx> "StreamVlTx" K-values unknowns, equal fugacities
//   StreamTwo<FlashLlTx> "StreamLlTx" two liquids, PT only
//
// Both embedded types must be phases with a property model (Phase::Generic)
// and at most one of them a vapour: other options are refused at
// construction with an error that names the type. In a StreamLlTx both are
// liquids: "Vphase" is liquid1 and "Lphase" liquid2.
//
// The equilibrium residuals (Rachford-Rice, then for the Tx flashes one
// K-value residual per component) and the flash estimation, preparation and
// updating live in StreamTwoEquilibrium.cpp and StreamTwoFlash.cpp.
// Classes derived from StreamTwo<FlashVl> behave as "StreamVl".
//
// Log lines are written when verbosityGlobal + verbosity() - 1 > level.

#include "velta/persistency/String.h"
#include "velta/streams/FlashLlTx.h"
#include "velta/streams/FlashVl.h"
#include "velta/streams/FlashVlT.h"
#include "velta/streams/FlashVlTx.h"
#include "velta/streams/Stream.h"

#include <memory>
#include <optional>
#include <string>
#include <type_traits>
#include <vector>

class FlashStart;

namespace Phase {
class Generic;
class MassMolarProperties;
} // namespace Phase

template <class F> class StreamTwo : public Stream, public F {
public:
  StreamTwo(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~StreamTwo() override;

  // --- Stream
  // The ideal pre-solve of a non-ideal flash (nothing for StreamLlTx):
  // isIdeal is true for exactly the duration of that solve.
  void precompute_isIdeal() override;
  MassBalanceMode representation() const override { return MassBalanceMode::Nx; }
  // PA and SA take the vapour-fraction set point from Vphase's fraction.
  // A mode that the flash refuses leaves "flashoption" as it was.
  void setFlash(int fm) override;
  // The flash unknowns (compositions, K-values, alfa) from the phases.
  void estimateFlash() override;
  // The flash solution into the phases' compositions and fractions.
  void updateFlash() override;

  // --- Model
  std::unique_ptr<Node> clone() const override;
  ObjectiveNleAd *objectiveFunction() override { return this; }
  void initializeNonPersistents() override;
  void initializeNonPersistentsCommon();

  // --- FlashBase
  // The sequential solution. When both sides are equation-of-state phases
  // whose K-values are unknowns (StreamVlTx), a PT, PH, PS or PA flash that
  // has no solution of its own to start from (a pristine stream, or one
  // whose Newton iteration from its last state failed or, where each solve
  // is tested (FlashBase::testEachSolve), ended at a state that is not the
  // equilibrium at its flash state) starts from the equilibrium at the
  // flash state: a tangent-plane stability test picks one or two phases (a
  // second liquid is no phase of this stream), successive substitution
  // with a Rachford-Rice solved where its vapour fraction keeps every
  // fraction positive gives the split, and in PH, PS and PA the
  // temperature is bracketed on the enthalpy, entropy or vapour fraction
  // asked for (PA only where each solve is tested: a column's passes keep
  // their paths). Newton then polishes that state. A result that is not a
  // state of the feed (a vapour fraction beyond [0, 1], a one-phase state
  // whose K-values are all 1) or whose vapour is a second liquid is a
  // failure; a one-phase state ends with the vapour fraction at its bound.
  // With K from T alone (StreamVlT) the equilibrium at T is the
  // Rachford-Rice root in [0, 1], and the flashes start there the same way.
  int solveFlash(bool simultaneous, bool skip) override;
  // With K-values from the flash T and P: the split of the held state as
  // an evaluation of the residuals leaves it, then the solver's acceptance.
  // Flashes whose K-values are unknowns do not take a held state.
  bool acceptSolvedState() override;
  // A two-phase state of equation-of-state sides whose vapour is
  // supersaturated is no state of the feed: Flash::secondLiquid.
  int checkCalculatedState(int status) override;
  int checkHeldState() override;
  // Whether solveFlash starts from the equilibrium at the flash state.
  bool startsFromEquilibrium(bool simultaneous, bool skip);
  void prepare_residuals() override;
  int calculateResidualsEquilibrium(std::vector<Value> &y, unsigned start) override;
  // Within [0, 1] the phases' fraction-weighted sum. Beyond it, where the
  // split of K from T alone is held at the bound, the lever rule goes on
  // past the bound with the latent difference of the two sides (the
  // liquid by its normalised composition): the sum over the phases that
  // keep a positive fraction alone, alfa * hV past 1, falls with alfa when
  // enthalpies are negative and gave a Newton iteration on the flash's
  // unknowns a way out of [0, 1] and false roots there.
  const Value &calculateTotalH() override;
  const Value &calculateTotalS() override;
  void estimateEquilibrium(const Value &P, const Value &T) override;

  // The registered type name of the instance and its flash class's name.
  static const char *typeName();
  static const char *flashName();

  // Not owned: views of the children.
  Phase::MassMolarProperties *TphaseProperties_ = nullptr;
  Phase::Generic *VphaseGeneric_ = nullptr;
  Phase::Generic *LphaseGeneric_ = nullptr;
  std::vector<String> embeddedTypePhase;
  Phase::Mass *Vphase = nullptr;
  Phase::Mass *Lphase = nullptr;

protected:
  // K-values are unknowns (StreamVlTx, StreamLlTx).
  static constexpr bool compositionDependent = std::is_base_of_v<FlashVlTx, F>;
  static constexpr bool liquidLiquid = std::is_base_of_v<FlashLlTx, F>;
  static constexpr bool temperatureDependent = std::is_base_of_v<FlashVlT, F>;

  // "StreamTwo<class " + flash + ">::" + operation.
  static std::string qualified(const char *operation);
  // Adds the embedded phase of type at tag after checking that it has a
  // property model and is not a second vapour phase.
  Phase::Generic *addEmbeddedPhase(const std::string &type, const std::string &tag,
                                   const std::string &description, int index,
                                   Persistency *persistency);
  // The feed of the split: Tphase's mole fractions.
  Vector feed();
  // Whether the feed holds component i (a fraction above 0).
  bool feedMayHold(int i) override;
  // kVL_[i] from each component's own ratio at the flash T and P (1e-100
  // for solids), logged.
  void idealKValues();
  // Whether the equilibrium of the feed can be found at a given T and P:
  // K from T alone, or equation-of-state sides (tangent-plane tests of the
  // fluid, the solids held in the liquid), and some fluid in the feed.
  bool equilibriumTestsApply();
  // Sets every unknown to the equilibrium at the flash state (PT) or on
  // the temperature that meets the enthalpy, entropy or vapour fraction
  // (PH, PS, PA); false when no such state was found. The start is
  // chooseStart_'s.
  bool equilibriumStart();
  // False when the stability test at the flash's T and P finds a split the
  // stream holds other than the flash's state; true too when it finds none
  // (the models are put back afterwards).
  bool isEquilibrium();
  // Whether the vapour of the flash's state has, at its composition, a
  // liquid root of lower Gibbs energy (the models are put back afterwards).
  bool vaporIsMetastable();
  // Whether the state holds two phases and its vapour is metastable.
  bool holdsSupersaturatedVapor();
  // isEquilibrium, or else whether the state's Gibbs energy is that of the
  // equilibrium at its T and P: a split test cannot tell where the
  // equilibrium is not unique (the models are put back afterwards).
  bool heldStateIsEquilibrium();
  // The status of a solve, made a failure when the state is not one of the
  // feed (Flash::specificationMissed) or its vapour is a second liquid on
  // the vapour model's continued branch (Flash::secondLiquid); a one-phase
  // state gets alfa exactly at its bound.
  int acceptSolution(int status);
  // Where a phase of the held state is not on a root of the equation itself
  // at its packing fraction and composition (a "vapour" on the corrected
  // branch of its model, or a liquid whose pressure there is not P):
  // Flash::denseFluid for a feed that the equilibrium at T and P finds one
  // dense fluid, else Flash::secondLiquid for such a vapour in a split and
  // Flash::specificationMissed for the rest; 0 where every phase present
  // is on a root of its own.
  int phaseOffItsRoot();
  // Whether the feed at the flash's T and P is one dense fluid, without a
  // second liquid or an incipient vapour (the models are put back
  // afterwards).
  bool endsInDenseFluid();

private:
  // The start of the flash from the equilibrium at one temperature, by the
  // kind of model of its two sides (FlashStart.h): K-values of the
  // components alone, an activity liquid, or equations of state on both
  // sides; null where the feed has no fluid to split.
  std::unique_ptr<FlashStart> chooseStart_();
  // PH, PS and PA: start at the temperature where the equilibrium states
  // meet the specification; false where none does.
  bool startThroughTemperature_(FlashStart &start);
  // The steps of solveFlash. Flashes that take no equilibrium start:
  // Newton's method from the estimate, and for a vapour and an activity
  // liquid the starts again that a failure or a state that is none of the
  // stream calls for.
  int solveFromEstimate_(bool simultaneous, bool skip);
  int solveAgainFromActivityStates_(bool simultaneous, bool skip, int status);
  // Whether a two-phase result of status has its K-values all on one side
  // of 1 (no Rachford-Rice root).
  bool splitWithoutRoot_(int status);
  // Newton's method from the last state: its status where that state is
  // the equilibrium at the flash state (or is not tested), else nothing.
  std::optional<int> solveFromLastState_(bool simultaneous, bool skip, const std::string &name);
  // The checks of the state that Newton's method from the equilibrium
  // start (started) or from the estimate ended at, and its acceptance.
  int acceptFromEquilibriumStart_(int status, bool started);
  // The warning of a held liquid (or, splitsToo, a split's liquid) that
  // the model would split; status itself.
  int warnIfLiquidSplits_(int status, bool splitsToo);
  std::vector<double> secondLiquidOfHeldState_(bool oneLiquid);
  // test(equilibrium) on the tangent-plane test of the feed between the two
  // sides, with both sides' models put back to the flash's state after it;
  // withoutFeed for an empty feed.
  template <class Test> bool withFeedEquilibrium_(bool withoutFeed, Test test);
  // The held bound's total continued by the lever rule into total, when
  // alfa lies beyond [0, 1], or on a bound with a slope, and the split is
  // held there; else false.
  bool continueBeyondBound_(Value &total, bool entropy);
  // Whether the vapour and the liquid sit on different roots of the
  // equation (a packing fraction apart); always for K-values from T alone.
  bool sidesOnDistinctRoots_();
  // Whether both sides hold the feed on one root of the equation and the
  // feed's tangent-plane test finds no other composition on either side:
  // one fluid without an incipient phase (PC-SAFT above the mixture's
  // dew and bubble points), whose K-values are all 1. For two liquids of
  // an activity model, whether the feed's test finds no stationary point
  // but the feed.
  bool oneFluidWithoutIncipientPhase_();
  // The second liquid (mole fractions) that the held liquid of an activity
  // model (NRTL, UNIFAC) would split off, which the stream does not hold
  // (the tests of the equilibrium start are those of equation-of-state
  // models); empty when none.
  std::vector<double> secondActivityLiquid_();
  // The warning that names that second liquid, once.
  void warnOfSecondLiquid_(const std::vector<double> &second);
  // The feed's mole fractions (negative ones as 0).
  std::vector<double> feedFractions_() const;
  // For a liquid-liquid stream whose two liquids came out identical (the
  // trivial root that K = 1 starts on, without K-value estimates), or
  // evenIfApart after a failure: whether the feed splits by the activity
  // test, and then K-values and a split from its second liquid to start
  // again from; or, for a feed that does not split, one liquid, the feed,
  // with the test's stationary point as the vanished liquid (the feed
  // itself where there is none, unless the split already holds one
  // liquid).
  bool startLiquidsApart_(bool evenIfApart);
  // For a PT flash of a vapour and an activity liquid that failed: K-values
  // and a vapour fraction from successive substitution to start again from.
  bool startFromActivitySplit_();
  // For a flash of a vapour and an activity liquid that ended as one vapour
  // from which a liquid would condense (or that failed): whether it
  // condenses, and then a start from that liquid: in PT its split by
  // successive substitution, for a dew point (PA at vapour fraction 1) the
  // temperature where the vapour's liquid trial reaches sum Y = 1.
  bool vaporCondenses_();
  bool startFromCondensingLiquid_();
  // Whether a failed PH or PS flash with an activity liquid starts again
  // from the equilibrium at the temperature of its specification.
  bool activityThroughTemperature_();
  // The second liquid (mole fractions) that would still lower the Gibbs
  // energy of the liquid of the last equilibrium start; empty when none.
  std::vector<double> secondLiquid_;
  // Whether the last PT equilibrium start found a liquid feed that splits
  // into two liquids and no vapour.
  bool twoLiquidFeed_ = false;
};

template <> const char *StreamTwo<FlashVl>::typeName();
template <> const char *StreamTwo<FlashVlT>::typeName();
template <> const char *StreamTwo<FlashVlTx>::typeName();
template <> const char *StreamTwo<FlashLlTx>::typeName();
template <> const char *StreamTwo<FlashVl>::flashName();
template <> const char *StreamTwo<FlashVlT>::flashName();
template <> const char *StreamTwo<FlashVlTx>::flashName();
template <> const char *StreamTwo<FlashLlTx>::flashName();

// StreamLlTx is never pre-solved with ideal K-values.
template <> void StreamTwo<FlashLlTx>::precompute_isIdeal();

extern template class StreamTwo<FlashVl>;
extern template class StreamTwo<FlashVlT>;
extern template class StreamTwo<FlashVlTx>;
extern template class StreamTwo<FlashLlTx>;

using StreamVl = StreamTwo<FlashVl>;
using StreamVlT = StreamTwo<FlashVlT>;
using StreamVlTx = StreamTwo<FlashVlTx>;
using StreamLlTx = StreamTwo<FlashLlTx>;
