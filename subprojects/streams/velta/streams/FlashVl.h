#pragma once
// The vapour-liquid flash: splits a feed of total mole fractions z into a
// vapour side (y) and a liquid side (x) with the vapour fraction alfa, an
// extra unknown of the flash, given one K-value per component (kVL_,
// vapour over liquid). The Rachford-Rice residual sum(y - x) is corrected
// so that the Newton iteration stays meaningful for an all-vapour or
// all-liquid feed (single-phase corrections from sum z/K and sum K z), when
// every K-value is 1 (slope 1 in alfa), and beyond the bounds of alfa
// (quadratic penalties).
//
// The owning stream sets vaporIndex_ and liquidIndex_ (the PhaseIndex of
// its two sides) in its constructor and, in each residual evaluation, calls
// prepare_Flash_residuals (K-values), calculateSplit with the feed, then
// prepares its phases with X of each side, and writes
// calculateResidualsRrg as its first equilibrium residual. For an estimate:
// fillkvl (all components), computealfaminmax, centeralfa, calculateSplit.
//
// kVL_, x and y hold one entry per component of the list at construction:
// the component list must not change afterwards.

#include "velta/streams/Flash.h"

#include <vector>

class FlashVl : public Flash {
public:
  FlashVl();
  ~FlashVl() override;

  // K-values at P and T for every component (all) or only for those present
  // on either side; nothing here (a stream that uses FlashVl directly fills
  // kVL_ itself).
  virtual void fillkvl(const Value &P, const Value &T, bool all);
  // Whether the feed of the split may hold component i: the split reads no
  // K-value of a component that its feed lacks (calculateSplit leaves it
  // out of both sides). Every component where the owner does not say.
  virtual bool feedMayHold(int) { return true; }

  // x, y, the sums and the bounds of alfa for the feed z at the current
  // alfa and K-values, with the derivatives of all three.
  void calculateSplit(Vector z);
  // Bounds of alfa between which the Rachford-Rice function has its root.
  void computealfaminmax(Vector z);
  // The corrected Rachford-Rice residual.
  Value calculateResidualsRrg();
  // alfa into [0, 1], keeping its derivatives.
  void hardclipalfa(Value &v);
  // alfa in the middle of its bounds, without derivatives.
  void centeralfa();
  // alfa taken from a phase that holds a solved state, with its clipped
  // copy, so that the fractions the flash reports are that state's before
  // the next split is calculated.
  void takeAlfa(const Value &fraction);
  Value *zk() { return &zk_; }
  // The K-value of a solid component, which stays out of the fluid sides.
  static constexpr double solidK = 1e-100;
  // Its residual, zero at solidK. Driving K itself to zero instead never
  // converges: each Newton step in ln K divides K by e, and a stream solved
  // again and again from its last state underflows K to 0, where K's column
  // of the Jacobian vanishes and the matrix becomes singular.
  static Value solidKResidual(const Value &K) { return K - solidK; }
  Value *kz() { return &kz_; }

  // In a flowsheet's Newton system alfa is scaled linearly where the split
  // is held beyond the bound: the arctangent of the flash's own solve
  // saturates 0.0065 past each bound, so a step from a dew or bubble point
  // could not cross it where the residuals go on smoothly (a compressor
  // recycle of H2:10, H2O:1 at 95 % stalled there). A flash whose K-values
  // are unknowns ends its residual quadratically there and keeps it.
  Scaler enclosedScaler(unsigned i) const override;

  // --- FlashBase
  void addUnknowns(std::vector<Value *> unknowns, std::vector<const double *> lower,
                   std::vector<const double *> upper) override;
  void estimate(const Value &P, const Value &T) override;
  // alfa (or its clipped copy) for the vapour side, 1 - that for the liquid
  // side, 0 for any other PhaseIndex.
  const Value &Fraction(int phaseIndex, bool clipped) override;
  // y for the vapour side, x for every other PhaseIndex.
  Vector X(int phaseIndex) override;
  const Value &sumx(int phaseIndex) override;

  Value alfa;
  std::vector<Value> kVL_;
  int vaporIndex_ = 0;
  int liquidIndex_ = 0;
  std::vector<Value> x;
  std::vector<Value> y;

  double alfamin() const { return alfamin_; }
  double alfamax() const { return alfamax_; }

  // Whether the last split lies inside (0, 1) with a single-phase
  // correction on (one of zk_ and kz_ at most 1): there the corrected
  // residual is quadratic in ln K for a nearly pure feed, and a solution
  // drifts in T at residuals below the tolerance. Without the corrections
  // the residual is the split's own equation, regular inside (0, 1).
  bool splitUnderCorrection() const;
  // Off only while a solution of splits under correction is polished.
  void setSinglePhaseCorrections(bool on) { singlePhaseCorrections_ = on; }

protected:
  // Whether beyond [0, 1] the sides stay those of the nearest bound and the
  // residual leaves linearly: so with K from T alone, where a split beyond
  // the pole of a large K solves the corrected residual. The flash with
  // K-values as unknowns continues the split itself (its start and checks
  // handle what lies beyond).
  virtual bool holdsTheBoundSplitBeyond() const { return true; }
  // The slope in alfa of the split's residual at alfa = bound (0 or 1),
  // from the held split there.
  Value splitSlopeAtBound_(double bound);
  // Whether the split's residual at the bound (0 or 1) points inside [0, 1],
  // where its root then lies; fractions up to present are left out.
  bool splitPointsInside_(Vector z, double bound, double present) const;
  // Whether the split lies inside (0, 1) (never in mode PA, whose
  // fraction is set).
  bool splitInside_() const;
  // Whether alfa ended beyond [0, 1] by more than a one-phase state ends
  // within (1e-9) but by no more than 1e-6.
  bool justBeyondBound_() const;
  // How far alfa lies outside [0, 1] (0 inside).
  double beyondBounds_() const;
  // Puts alfa on its nearest bound: true if the corrected residuals there
  // meet the landing tolerance.
  bool landsOnBound_();
  // A split that ends under correction, a failed solve inside (0, 1), one
  // that ends a hair beyond a bound, or one that stops on a dubious code
  // above residuals of 1e-9: solved again without the corrections.
  int polishSolution_(int status) override;

  bool singlePhaseCorrections_ = true;

  Value zk_;
  Value kz_;
  Value den_;
  double alfamin_ = 0.0;
  double alfamax_ = 1.0;
  Value oneMinusAlfa_;
  Value sumy_;
  Value alfaClipped_;
  // Whether the last split stood at or beyond a bound with its root inside:
  // its held sides carry the slopes of the split inside (see calculateSplit).
  bool rootInsideAtBound_ = false;
};
