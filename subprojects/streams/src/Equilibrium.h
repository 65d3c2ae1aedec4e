#pragma once
// The equilibrium of a feed between a vapour and a liquid side, both
// equation-of-state models, at one (T, P), on plain numbers:
//   - the feed takes the root of lower Gibbs energy; a tangent-plane
//     stability test from a vapour-like and a liquid-like trial (Wilson
//     K-values) finds the stationary points ln Y = ln z + ln phi(z) -
//     ln phi(Y / sum Y); the feed is unstable when some sum Y exceeds 1;
//   - an unstable feed is split by successive substitution from the
//     stationary point, each Rachford-Rice solved between the poles of its
//     denominators (so every fraction stays positive);
//   - a stable feed stays one phase: alfa at 0 (liquid) or 1 (vapour) and
//     the other side the incipient phase of the stationary point, which is
//     the solution of the flash's own equations in that case.
// The tests split the fluid, the feed without its solids; the split of the
// whole feed holds the solids in the liquid (ofWholeFeed).

#include "TangentPlane.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/phases/EosInterface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numeric>
#include <optional>
#include <utility>
#include <vector>

namespace tangentplane {

// The equilibrium at one (T, P): alfa, K-values of every component, the
// packing fractions of both sides; the composition of a second liquid that
// would still lower the Gibbs energy of its liquid (empty when none).
struct Split {
  double alfa = notANumber;
  std::vector<double> K;
  double betaV = notANumber, betaL = notANumber;
  std::vector<double> secondLiquid;
};

class Equilibrium : public TangentPlane {
public:
  using TangentPlane::TangentPlane;

  // The equilibrium at (T, P), or nullopt.
  std::optional<Split> at(double T, double P);

  // The whole feed (normalised) when it holds solids beside the fluid z
  // these tests split; the solids are its components absent from z.
  void holdSolids(std::vector<double> whole) { whole_ = std::move(whole); }
  bool holdsSolids() const { return !whole_.empty(); }

  // The split of the whole feed from the split s of its fluid at the (T, P)
  // of the last test, each solid in the liquid (K 0) and there a component
  // of the liquid's equation: successive substitution from the fluid's
  // K-values, on the root the fluid's split is next to (water with 5 %
  // silica at 350 K and 1 bar keeps its water-rich liquid, not a liquid of
  // silica under a supersaturated vapour). s itself without solids;
  // nullopt where a side has no root or the substitution does not settle,
  // and where it ends with the fluid's liquid gone (solidsApart()).
  std::optional<Split> ofWholeFeed(std::optional<Split> s);
  // Whether the last ofWholeFeed found the fluid's liquid driven out by
  // the solids' liquid.
  bool solidsApart() const { return solidsApart_; }
  // Successive-substitution iterations of every split solved so far (of
  // the fluid and of the whole feed).
  int substitutions() const { return substitutions_; }

  // Whether the last feed tested is a liquid that a second liquid, not a
  // vapour, would lower: its vapour-side trial ends on the liquid branch.
  bool twoLiquids() const { return twoLiquids_; }
  // Whether at(T, P) found no split because the feed is one dense fluid:
  // a single root, on the liquid's side, that no second liquid lowers and
  // that has no incipient vapour on a root of the vapour's model.
  bool denseFluid() const { return denseLiquid_.has_value(); }
  // Where at(T, P) found one dense fluid: the feed as one liquid on its
  // root, with the incipient vapour of its trial (its Wilson K-values where
  // the trial failed; betaV NaN then). No state of the flash's equations,
  // but the liquid's own enthalpy and a start near one.
  const std::optional<Split> &denseLiquid() const { return denseLiquid_; }

  // The second liquid (mole fractions) that would still lower the Gibbs
  // energy of the liquid of the split of vapour fraction alfa and K-values
  // K at (T, P) (alfa 0 and K 1: the feed as one liquid), tested as a
  // split's liquid is; empty when none does or the liquid has no root.
  std::vector<double> secondLiquidOf(double T, double P, double alfa, std::vector<double> K);

  // Whether the split of vapour fraction alfa, liquid x and vapour y (mole
  // fractions) has the Gibbs energy of the split s that at(T, P) found, to
  // 1e-6 RT per mole of feed, with its vapour on a root of the equation
  // itself.
  // Where the equilibrium is not unique (a component at its saturation,
  // where any vapour fraction is one) the splits differ but their Gibbs
  // energies do not. The margin allows for a temperature converged to
  // about 1e-5 K at the boiling point of a nearly pure component (a
  // converged column's top stage of Chemical2 with 1e-16 of Chemical1
  // differs from the equilibrium at its T by 1.2e-8), far below the
  // differences of a split that is no equilibrium.
  bool sameGibbsAs(const Split &s, double T, double P, double alfa, const std::vector<double> &x,
                   const std::vector<double> &y);

private:
  // A trial whose sum Y exceeds this lowers the Gibbs energy of the phase
  // it tests.
  static constexpr double unstable = 1.0 + 1e-9;

  // What the test of the feed at one (T, P) has found, step by step (at).
  struct FeedTest {
    std::optional<Fugacities> feedL, feedV;
    // Each side's root is one of the equation itself.
    bool realL = false, realV = false;
    bool liquidFeed = false;
    // Both sides give the feed the same root.
    bool oneRoot = false;
    // The feed's own phase as first chosen, before the trials.
    const Fugacities *reference = nullptr;
    // d_i = ln z_i + ln phi_i(z) of that phase, and the Wilson K-values.
    std::vector<double> d, K;
    Trial vaporTrial, liquidTrial;
    // Whether the feed as a liquid is stable against a second liquid,
    // asked at most once per state.
    std::optional<bool> stableLiquid;
  };
  // The feed's roots on both sides and which side it is on; false where
  // neither side has a root.
  bool feedRoots(FeedTest &t, double T, double P);
  // The stationary points of a vapour-like and a liquid-like trial.
  void trials(FeedTest &t);
  // Whether a liquid feed is lowered by a second liquid rather than a
  // vapour.
  bool feedSplitsIntoLiquids(FeedTest &t);
  bool liquidStable(FeedTest &t);
  // The split from the trial that lowers the Gibbs energy most; nullopt
  // where neither splits or the substitution ends at no split.
  std::optional<Split> splitFromTrials(const FeedTest &t);
  // The feed as one phase with the incipient phase on the other side;
  // nullopt where the incipient phase would form, with a dense fluid noted
  // (denseLiquid).
  std::optional<Split> onePhase(FeedTest &t);

  double rachfordRice(const std::vector<double> &K) const;

  // The liquid x and vapour y of a split (mole fractions, 0 for components
  // absent from the feed).
  void sides(const Split &s, std::vector<double> &x, std::vector<double> &y) const;

  // The stability test of a split's liquid: its largest second-liquid
  // trial, and the split's Gibbs energy G / RT per mole of feed (NaN when
  // a side has no root).
  struct Verdict {
    Trial secondLiquid;
    double gibbs = notANumber;
  };
  Verdict test(const Split &s);

  // Successive substitution converges to a split that solves the
  // equilibrium equations, not always to the one of least Gibbs energy: from
  // the vapour trial of a feed rich in two mutually soluble components and
  // poor in a third it may end with a liquid of nearly pure third component
  // that the others' liquid would still lower. When the liquid of s is
  // unstable, the split is solved again from the second liquid against the
  // vapour of s, and the split of lower Gibbs energy is kept; a liquid that
  // is unstable in both (three phases at equilibrium, which the stream
  // cannot hold) keeps its second liquid in the split. A stable liquid
  // leaves s as it is.
  Split stable(Split s);

  // Successive substitution on ln K from k0; nullopt when it ends beyond
  // [0, 1] or at the trivial split, and, where stallSteps is above 0, when
  // its smallest change of ln K so far has not halved over that many steps.
  std::optional<Split> twoPhase(std::vector<double> K, int stallSteps = 0);

  // The fluid's share of the whole feed.
  double fluidFraction() const {
    double fluid = 0.0;
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0)
        fluid += whole_[i];
    return fluid;
  }

  bool vaporLike_ = false;
  bool twoLiquids_ = false;
  std::vector<double> whole_;
  bool solidsApart_ = false;
  int substitutions_ = 0;
  std::optional<Split> denseLiquid_;
};

// The first n entries of x as mole fractions summing to 1, negative ones
// taken as 0; nullopt when none is positive.
template <class X> std::optional<std::vector<double>> moleFractionsOf(const X &x, std::size_t n) {
  std::vector<double> w(n, 0.0);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i)
    sum += w[i] = std::max(x[i].value(), 0.0);
  if (!(sum > 0.0))
    return std::nullopt;
  for (double &e : w)
    e /= sum;
  return w;
}

// Whether the split s is the flash's state of vapour fraction alfa and
// K-values K (for the components of the feed z): alfa to 1e-6, ln K to
// 1e-5.
template <class K, class Z>
bool sameSplit(const Split &s, double alfa, const K &kVL, const Z &z) {
  if (!(std::fabs(s.alfa - alfa) < 1e-6))
    return false;
  for (std::size_t i = 0; i < kVL.size(); ++i)
    if (z[i].value() > 0.0 && !components[static_cast<int>(i)]->isSolid() &&
        !(std::fabs(std::log(s.K[i] / kVL[i].value())) < 1e-5))
      return false;
  return true;
}

// The equilibrium of the feed x (negative fractions taken as 0) between a
// vapour and a liquid model, both equations of state; nullopt for an empty
// feed or one of solids alone. The tests split the fluid, the feed without
// its solids: a solid, which the vapour never holds, is no trial phase's
// component (a liquid of silica alone lowered the Gibbs energy of every
// split and took the fluid for a supersaturated vapour).
template <class X>
std::optional<Equilibrium> equilibriumOf(Phase::Generic::Interface &vapor, int vaporType,
                                         Phase::Generic::Interface &liquid, int liquidType,
                                         const X &x, std::size_t n) {
  auto &veos = dynamic_cast<Phase::EosInterface &>(vapor);
  auto &leos = dynamic_cast<Phase::EosInterface &>(liquid);
  std::optional<std::vector<double>> whole = moleFractionsOf(x, n);
  if (!whole)
    return std::nullopt;
  std::vector<double> fluid = *whole;
  bool solids = false;
  for (std::size_t i = 0; i < n; ++i)
    if (components[static_cast<int>(i)]->isSolid()) {
      solids = solids || fluid[i] > 0.0;
      fluid[i] = 0.0;
    }
  const double sum = std::accumulate(fluid.begin(), fluid.end(), 0.0);
  if (!(sum > 0.0))
    return std::nullopt;
  for (double &e : fluid)
    e /= sum;
  Equilibrium equilibrium(Side{&vapor, &veos, vaporType, 0.0, veos.betamax()},
                          Side{&liquid, &leos, liquidType, leos.betamin(), 1.0}, std::move(fluid));
  if (solids)
    equilibrium.holdSolids(std::move(*whole));
  return equilibrium;
}

} // namespace tangentplane
