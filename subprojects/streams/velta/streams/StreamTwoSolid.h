#pragma once
// The vapour-liquid streams with an inert solid phase: a total phase
// "Tphase", a vapour phase "Vphase" and a liquid phase "Lphase" of the
// types named by "embeddedTypePhase[0]" and "embeddedTypePhase[1]", and an
// ideal solid phase "Sphase", over the flash class F:
//
//   StreamTwoSolid<FlashVlT>   "StreamSolidVlT"   K-values from (T, P)
//   StreamTwoSolid<FlashVlTx>  "StreamSolidVlTx"  K-values unknowns
//
// Solid components go wholly into Sphase; the rest, the fluid, is split by
// the Rachford-Rice flash, whose alfa is the vapour fraction of the fluid
// alone. Fraction and the phases' "fraction" variables are on the basis of
// the whole stream: V + L + S = 1.
//
// The flash operations (split, residuals, estimates) live in
// StreamTwoSolidFlash.cpp.

#include "velta/persistency/String.h"
#include "velta/streams/FlashVlT.h"
#include "velta/streams/FlashVlTx.h"
#include "velta/streams/Stream.h"
#include "velta/streams/StreamTwo.h"

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace Phase {
class Generic;
class MassMolarProperties;
} // namespace Phase

template <class F> class StreamTwoSolid : public Stream, public F {
public:
  StreamTwoSolid(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~StreamTwoSolid() override;

  static const char *typeName();
  static const char *flashName();

  // --- Stream
  void precompute_isIdeal() override;
  MassBalanceMode representation() const override { return MassBalanceMode::Nx; }
  // PA and SA take the set point from Vphase's fraction (whole stream).
  void setFlash(int fm) override;
  void estimateFlash() override;
  void updateFlash() override;

  // --- Model
  std::unique_ptr<Node> clone() const override;
  ObjectiveNleAd *objectiveFunction() override { return this; }
  void initializeNonPersistents() override;
  void initializeNonPersistentsCommon();

  // --- FlashBase
  void prepare_residuals() override;
  int calculateResidualsEquilibrium(std::vector<Value> &y, unsigned start) override;
  void estimateEquilibrium(const Value &P, const Value &T) override;
  // Whole-stream fractions: Vphase, Lphase, Sphase's own, zero otherwise.
  const Value &Fraction(int phaseIndex, bool clipped) override;
  // y, x or Sphase's composition; ErrorBrowsing for any other index.
  Vector X(int phaseIndex) override;
  // The sequential solution. A feed whose K-values are unknowns between
  // two equation-of-state sides is, solids apart, the fluid of the
  // vapour-liquid stream of the same two phases, and where that stream
  // starts from the equilibrium at the flash state its verdict holds here
  // too: a solve that fails, or whose state it does not take for the
  // equilibrium at its T and P, is solved again as that stream solves it
  // (SRK water, hydrogen, Chemical1 and Chemical2 at 250 K and 1 bar ended
  // at a split 0.07 RT above the equilibrium, whose liquid would split,
  // and plain vapours failed; with a solid beside them every two-phase
  // state failed). Its status and warnings are then those of that solve,
  // and the state it reaches is solved again here. Beside a solid that
  // stream splits the fluid at the present T and P, as the set points of
  // the other specifications hold the solid too, and warns of the state
  // finally reached.
  int solveFlash(bool simultaneous, bool skip) override;
  // For such a feed, the vapour-liquid stream's tests of the calculated
  // and of the held state; the status as it is, and 0, otherwise.
  int checkCalculatedState(int status) override;
  int checkHeldState() override;

  Value fluidFraction_;
  Value vaporFraction_;
  Value vaporFractionClipped_;
  Value liquidFraction_;
  Value liquidFractionClipped_;
  std::vector<Value> fluidx_;
  // Not owned: views of the children.
  Phase::MassMolarProperties *TphaseProperties_ = nullptr;
  Phase::Generic *VphaseGeneric_ = nullptr;
  Phase::Generic *LphaseGeneric_ = nullptr;
  Phase::Generic *SphaseGeneric_ = nullptr;
  std::vector<String> embeddedTypePhase;
  Phase::Mass *Vphase = nullptr;
  Phase::Mass *Lphase = nullptr;
  Phase::Mass *Sphase = nullptr;

protected:
  static constexpr bool compositionDependent = std::is_base_of_v<FlashVlTx, F>;

  static std::string qualified(const char *operation);
  // Sphase's composition and fraction, fluidx_ and fluidFraction_ from the
  // total composition.
  void splitInertSolids();
  // The vapour fraction of the fluid from whole-stream fractions V, L, S:
  // 0 for V = 0, V / (V + L) while there is fluid, 0.5 otherwise.
  static Value fluidAlfa(const Value &V, const Value &L, const Value &S);
  // The four whole-stream fractions from alfa and fluidFraction_.
  void wholeStreamFractions();

private:
  // The vapour-liquid stream of the two phases holding this stream's fluid
  // and flash state, made when first needed; null where the feed is no
  // such fluid (the ideal pre-solve, K from T alone).
  StreamTwo<F> *fluidStream_();
  // The flash (mode, set points, T, P, the split and both packing
  // fractions) into the fluid stream, and its state back.
  void flashTo_(StreamTwo<F> &fluid);
  void flashFrom_(StreamTwo<F> &fluid);
  std::unique_ptr<StreamTwo<F>> fluid_;
};

template <> const char *StreamTwoSolid<FlashVlT>::typeName();
template <> const char *StreamTwoSolid<FlashVlTx>::typeName();
template <> const char *StreamTwoSolid<FlashVlT>::flashName();
template <> const char *StreamTwoSolid<FlashVlTx>::flashName();

extern template class StreamTwoSolid<FlashVlT>;
extern template class StreamTwoSolid<FlashVlTx>;

using StreamSolidVlT = StreamTwoSolid<FlashVlT>;
using StreamSolidVlTx = StreamTwoSolid<FlashVlTx>;
