// The start of a two-phase flash from the equilibrium at the flash state,
// for streams whose K-values are unknowns and whose two sides are
// equation-of-state phases, and for those whose K-values follow from T
// alone (there the split at T is the Rachford-Rice root in [0, 1]). The Newton iteration of the flash alone finds
// the state it starts next to; near a phase boundary that may be the
// trivial split, a root of the Rachford-Rice residual beyond [0, 1] or a
// one-phase state at another temperature. Here, on plain numbers:
//   - the fugacity coefficients of a side at (T, P, w) come from its own
//     model, with the packing fraction bracketed and solved on the side's
//     bounds against the model's (corrected) pressure, as the flash's
//     pressure residual does;
//   - the feed takes the root of lower Gibbs energy; a tangent-plane
//     stability test from a vapour-like and a liquid-like trial (Wilson
//     K-values) finds the stationary points ln Y = ln z + ln phi(z) -
//     ln phi(Y / sum Y); the feed is unstable when some sum Y exceeds 1;
//   - an unstable feed is split by successive substitution from the
//     stationary point, each Rachford-Rice solved between the poles of its
//     denominators (so every fraction stays positive);
//   - a stable feed stays one phase: alfa at 0 (liquid) or 1 (vapour) and
//     the other side the incipient phase of the stationary point, which is
//     the solution of the flash's own equations in that case;
//   - in PH and PS the temperature is bracketed and solved on the enthalpy
//     or entropy residual of these equilibrium states;
//   - the substitution iterations of the splits count among the flash's
//     iterations (Flash::startIterations_): from such a start Newton's
//     method often has one step left, which its own count leaves out.

#include "velta/streams/StreamTwo.h"

#include "RachfordRice.h"
#include "TangentPlane.h"

#include "velta/streams/LiquidStability.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/NumericHelpers.h"
#include "velta/core/ScopeExit.h"
#include "velta/phases/ActivityLiquid.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <numeric>
#include <optional>
#include <string>
#include <vector>

using Velta::Utility::FlashMode;

namespace {

using namespace tangentplane;

bool is(int mode, FlashMode m) { return mode == static_cast<int>(m); }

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
  std::optional<Split> at(double T, double P) {
    T_ = T;
    P_ = P;
    twoLiquids_ = false;
    denseLiquid_.reset();
    auto feedL = fugacities(liquid_, T, P, z_);
    auto feedV = fugacities(vapor_, T, P, z_);
    if (!feedL && !feedV)
      return std::nullopt;
    // A root on a corrected branch of its side's model is no phase of that
    // side: where only the other side's root is real, the feed is that
    // phase, whatever the Gibbs energies. A dense fluid below its
    // pseudo-critical temperature (Chemical1/Chemical2 at 395 K and 100
    // bar), whose vapour root is such a branch of lower Gibbs energy, was
    // taken for a vapour with the enthalpy of that branch.
    const bool realL = feedL && feedL->vaporLike, realV = feedV && feedV->vaporLike;
    bool liquidFeed = feedL && (!feedV || (realL && !realV) ||
                                (realL == realV && gibbs(*feedL) <= gibbs(*feedV)));
    // A model without corrected branches (PC-SAFT) can give both sides the
    // feed's one root, and the Gibbs energies tie: a fluid denser than the
    // mixture's critical packing fraction is the liquid.
    const bool oneRoot = feedL && feedV && realL == realV &&
                         std::fabs(feedL->beta - feedV->beta) <= 1e-9 * feedL->beta;
    if (oneRoot)
      liquidFeed = feedV->beta > vapor_.eos->criticalPackingFraction();
    const Fugacities &reference = liquidFeed ? *feedL : *feedV;
    std::vector<double> d(n_, 0.0);
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0)
        d[i] = std::log(z_[i]) + reference.lnphi[i];

    const std::vector<double> K = wilson();
    std::vector<double> Yv(n_), Yl(n_);
    for (std::size_t i = 0; i < n_; ++i) {
      Yv[i] = z_[i] * K[i];
      Yl[i] = z_[i] / K[i];
    }
    const Trial vaporTrial = stationary(vapor_, d, Yv);
    Trial liquidTrial = stationary(liquid_, d, Yl);
    const double unstable = 1.0 + 1e-9;
    // Of one root, the side whose incipient phase is another composition:
    // a vapour of methane and n-butane at 350 K and 2 MPa, taken for a
    // liquid whose incipient vapour is itself, had no state of the flash.
    const auto other = [](const Trial &t) { return t.ok && !t.trivial; };
    if (oneRoot && !other(liquidFeed ? vaporTrial : liquidTrial) &&
        other(liquidFeed ? liquidTrial : vaporTrial))
      liquidFeed = !liquidFeed;
    // From Wilson's start the liquid trial of a vapour can end at a
    // stationary point other than the liquid that would form: a vapour of
    // 5 % water in Chemical1 at 300 K and 1 bar, which a water-rich liquid
    // lowers (tangent-plane distance -0.5), came out stable, one vapour
    // whose water would condense. A vapour that it finds stable is tested
    // from each pure component as well.
    if (!liquidFeed && !(liquidTrial.ok && !liquidTrial.trivial && liquidTrial.sumY > unstable)) {
      Trial nearPure = largestTrial(liquid_, d, z_);
      if (nearPure.sumY > unstable)
        liquidTrial = std::move(nearPure);
    }
    // Only a vapour and a liquid make a split of this stream: a second
    // liquid (a liquid feed's liquid trial, or a vapour-side trial on the
    // liquid branch) is no phase it can hold.
    const bool vaporSplits = vaporTrial.ok && !vaporTrial.trivial && vaporTrial.phi.vaporLike &&
                             vaporTrial.sumY > unstable;
    // A liquid feed's vapour-side trial that ends on the corrected branch
    // with sum Y above 1 is a second liquid only if a liquid of its
    // composition, on the liquid's own root, lowers the feed as well: for
    // a dense fluid below its pseudo-critical temperature (water/Chemical1
    // 0.05/0.95 at 100 bar and 430 K) the branch lowers it where no liquid
    // does, and the feed was said to split into two liquids. These trials
    // leave the liquid's model where the trials above left it: Newton's
    // method from the estimate starts from there.
    const auto keepingLiquid = [this](auto trial) {
      const Value beta = liquid_.eos->beta;
      const bool result = trial();
      liquid_.eos->beta = beta;
      return result;
    };
    const auto liquidLowers = [&](std::vector<double> from) {
      return keepingLiquid([&] {
        const Trial t = stationary(liquid_, d, std::move(from), &z_);
        return t.ok && !t.trivial && t.phi.vaporLike && t.sumY > unstable;
      });
    };
    // Asked at most once per state: n trials from the pure components.
    std::optional<bool> stableLiquid;
    const auto liquidStable = [&] {
      if (!stableLiquid)
        stableLiquid =
            keepingLiquid([&] { return !(largestTrial(liquid_, d, z_).sumY > unstable); });
      return *stableLiquid;
    };
    twoLiquids_ = liquidFeed && vaporTrial.ok && !vaporTrial.trivial &&
                  !vaporTrial.phi.vaporLike && vaporTrial.sumY > unstable &&
                  (liquidLowers(vaporTrial.W) || !liquidStable());
    const bool liquidSplits = !liquidFeed && liquidTrial.ok && !liquidTrial.trivial &&
                              liquidTrial.sumY > unstable;
    if (vaporSplits || liquidSplits) {
      // Start from the trial that lowers the Gibbs energy most.
      const bool fromVapor = vaporSplits && (!liquidSplits || vaporTrial.sumY >= liquidTrial.sumY);
      std::vector<double> k0(n_, 1.0);
      const Trial &t = fromVapor ? vaporTrial : liquidTrial;
      for (std::size_t i = 0; i < n_; ++i)
        if (z_[i] > 0.0)
          k0[i] = fromVapor ? t.W[i] / z_[i] : z_[i] / t.W[i];
      if (auto split = twoPhase(k0))
        return stable(std::move(*split));
    }
    // One phase: the feed on its side, the other side the incipient phase.
    // Its K-values solve the flash's one-phase equations only when the
    // incipient phase would not form (sum Y at most 1).
    const Trial &incipient = liquidFeed ? vaporTrial : liquidTrial;
    if (!incipient.ok || incipient.sumY > unstable) {
      // A feed on the liquid's root, which the vapour side has no root of
      // its own for and which no second liquid lowers, is one dense fluid
      // whose incipient vapour the model does not give.
      if (liquidFeed && realL && !realV && !twoLiquids_ &&
          (!incipient.ok || !incipient.phi.vaporLike) && liquidStable()) {
        Split &dense = denseLiquid_.emplace();
        dense.alfa = 0.0;
        dense.K = K;
        if (incipient.ok)
          for (std::size_t i = 0; i < n_; ++i)
            if (z_[i] > 0.0)
              dense.K[i] = incipient.Y[i] / z_[i];
        dense.betaL = reference.beta;
        dense.betaV = incipient.ok ? incipient.phi.beta : notANumber;
      }
      return std::nullopt;
    }
    Split s;
    s.alfa = liquidFeed ? 0.0 : 1.0;
    s.K.assign(n_, 1.0);
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0)
        s.K[i] = liquidFeed ? incipient.Y[i] / z_[i] : z_[i] / incipient.Y[i];
      else
        s.K[i] = std::exp(liquidFeed ? reference.lnphi[i] - incipient.phi.lnphi[i]
                                     : incipient.phi.lnphi[i] - reference.lnphi[i]);
    s.betaL = liquidFeed ? reference.beta : incipient.phi.beta;
    s.betaV = liquidFeed ? incipient.phi.beta : reference.beta;
    return s;
  }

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
  std::optional<Split> ofWholeFeed(std::optional<Split> s) {
    solidsApart_ = false;
    if (!s || whole_.empty())
      return s;
    const double fluidLiquid = 1.0 - s->alfa;
    const auto solid = [this](std::size_t i) { return whole_[i] > 0.0 && !(z_[i] > 0.0); };
    std::vector<double> K = s->K;
    for (std::size_t i = 0; i < n_; ++i)
      if (solid(i))
        K[i] = 0.0;
    double change = 1.0;
    for (int iteration = 0; iteration < 500 && change > 1e-13; ++iteration) {
      ++substitutions_;
      s->alfa = std::clamp(rachfordRiceRoot(whole_, K), 0.0, 1.0);
      std::vector<double> x(n_, 0.0), y(n_, 0.0);
      for (std::size_t i = 0; i < n_; ++i)
        if (whole_[i] > 0.0) {
          x[i] = whole_[i] / (1.0 + s->alfa * (K[i] - 1.0));
          y[i] = K[i] * x[i];
        }
      const auto phiL = fugacities(liquid_, T_, P_, normalised(x));
      const auto phiV = fugacities(vapor_, T_, P_, normalised(y));
      if (!phiL || !phiV)
        return std::nullopt;
      s->betaL = phiL->beta;
      s->betaV = phiV->beta;
      change = 0.0;
      for (std::size_t i = 0; i < n_; ++i)
        if (!solid(i)) {
          const double lnK = phiL->lnphi[i] - phiV->lnphi[i];
          if (whole_[i] > 0.0)
            change = std::max(change, std::fabs(lnK - std::log(K[i])));
          K[i] = std::exp(lnK);
        }
      if (!std::isfinite(change))
        return std::nullopt;
    }
    // Near enough for Newton's method where the substitution is slow.
    if (change > 1e-6)
      return std::nullopt;
    s->K = std::move(K);
    s->alfa = std::clamp(rachfordRiceRoot(whole_, s->K), 0.0, 1.0);
    // A liquid rich in solids can drive the fluid's liquid out: the
    // equation then holds the solids and that liquid as two liquids, which
    // the stream does not hold (the kernel's default feed at 300 K and 1
    // bar ended as a vapour of all its fluid, its water 4 times its vapour
    // pressure, over a liquid of the solids).
    solidsApart_ = fluidLiquid > 1e-6 && 1.0 - s->alfa / fluidFraction() < 1e-6;
    if (solidsApart_)
      return std::nullopt;
    return s;
  }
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
  std::vector<double> secondLiquidOf(double T, double P, double alfa, std::vector<double> K) {
    T_ = T;
    P_ = P;
    if (!whole_.empty() && alfa > 0.0) {
      // A split of the whole feed, its solids in the liquid: the same
      // vapour over the liquid's fluid, of the fluid's vapour fraction.
      const double fluid = fluidFraction();
      for (double &k : K)
        k *= (fluid - alfa) / (1.0 - alfa);
      alfa /= fluid;
    }
    Split split;
    split.alfa = alfa;
    split.K = std::move(K);
    Verdict v = test(split);
    return v.secondLiquid.splits() ? std::move(v.secondLiquid.W) : std::vector<double>{};
  }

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
                   const std::vector<double> &y) {
    const auto gibbsOf = [&](const Side &side, const std::vector<double> &w) {
      const std::optional<Fugacities> phi = fugacities(side, T, P, w);
      if (!phi || (&side == &vapor_ && !phi->vaporLike))
        return notANumber;
      return gibbs(w, *phi);
    };
    const auto splitGibbs = [&](double a, const std::vector<double> &l,
                                const std::vector<double> &v) {
      return (a > 1e-9 ? a * gibbsOf(vapor_, v) : 0.0) +
             (a < 1.0 - 1e-9 ? (1.0 - a) * gibbsOf(liquid_, l) : 0.0);
    };
    std::vector<double> xs, ys;
    sides(s, xs, ys);
    return std::fabs(splitGibbs(s.alfa, xs, ys) - splitGibbs(alfa, x, y)) <= 1e-6;
  }

private:
  double rachfordRice(const std::vector<double> &K) const { return rachfordRiceRoot(z_, K); }

  // The liquid x and vapour y of a split (mole fractions, 0 for components
  // absent from the feed).
  void sides(const Split &s, std::vector<double> &x, std::vector<double> &y) const {
    x.assign(n_, 0.0);
    y.assign(n_, 0.0);
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0) {
        x[i] = z_[i] / (1.0 + s.alfa * (s.K[i] - 1.0));
        y[i] = s.K[i] * x[i];
      }
    x = normalised(x);
    y = normalised(y);
  }

  // The stability test of a split's liquid: its largest second-liquid
  // trial, and the split's Gibbs energy G / RT per mole of feed (NaN when
  // a side has no root).
  struct Verdict {
    Trial secondLiquid;
    double gibbs = notANumber;
  };
  Verdict test(const Split &s) {
    std::vector<double> x, y;
    sides(s, x, y);
    Verdict v;
    const auto phiL = fugacities(liquid_, T_, P_, x);
    if (!phiL || !phiL->vaporLike)
      return v;
    std::vector<double> d(n_, 0.0);
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0)
        d[i] = std::log(x[i]) + phiL->lnphi[i];
    // A trial that comes within 1e-3 in ln of x is bound for x itself.
    v.secondLiquid = largestTrial(liquid_, d, x, 1e-3);
    if (!v.secondLiquid.splits())
      return v;
    const auto phiV = fugacities(vapor_, T_, P_, y);
    if (!phiV)
      return v;
    v.gibbs = (1.0 - s.alfa) * gibbs(x, *phiL) + s.alfa * gibbs(y, *phiV);
    return v;
  }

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
  Split stable(Split s) {
    const Verdict first = test(s);
    if (!first.secondLiquid.splits())
      return s;
    std::vector<double> x, y;
    sides(s, x, y);
    std::vector<double> k0(n_, 1.0);
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0)
        k0[i] = y[i] / first.secondLiquid.W[i];
    if (auto other = twoPhase(k0)) {
      const Verdict second = test(*other);
      if (second.gibbs < first.gibbs || !second.secondLiquid.splits()) {
        if (second.secondLiquid.splits())
          other->secondLiquid = second.secondLiquid.W;
        return std::move(*other);
      }
    }
    s.secondLiquid = first.secondLiquid.W;
    return s;
  }

  // Successive substitution on ln K from k0; nullopt when it ends beyond
  // [0, 1] or at the trivial split.
  std::optional<Split> twoPhase(std::vector<double> K) {
    Split s;
    double change = 1.0;
    for (int iteration = 0; iteration < 2000 && change > 1e-11; ++iteration) {
      ++substitutions_;
      const double a = rachfordRice(K);
      std::vector<double> x(n_, 0.0), y(n_, 0.0);
      for (std::size_t i = 0; i < n_; ++i)
        if (z_[i] > 0.0) {
          x[i] = z_[i] / (1.0 + a * (K[i] - 1.0));
          y[i] = K[i] * x[i];
        }
      auto phiL = fugacities(liquid_, T_, P_, normalised(x));
      auto phiV = fugacities(vapor_, T_, P_, normalised(y));
      if (!phiL || !phiV)
        return std::nullopt;
      change = 0.0;
      double spread = 0.0;
      for (std::size_t i = 0; i < n_; ++i) {
        const double lnK = phiL->lnphi[i] - phiV->lnphi[i];
        if (z_[i] > 0.0) {
          change = std::max(change, std::fabs(lnK - std::log(K[i])));
          spread = std::max(spread, std::fabs(lnK));
        }
        K[i] = std::exp(lnK);
      }
      s.alfa = a;
      vaporLike_ = phiV->vaporLike;
      s.betaL = phiL->beta;
      s.betaV = phiV->beta;
      if (!std::isfinite(change) || spread < 1e-6)
        return std::nullopt;
    }
    if (change > 1e-6)
      return std::nullopt;
    s.alfa = rachfordRice(K);
    s.K = K;
    if (!(s.alfa > 0.0 && s.alfa < 1.0) || !vaporLike_)
      return std::nullopt;
    return s;
  }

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

// The K-values of the feed's components against W, the liquid that would
// condense from the feed as a vapour; the others' K stay as they are.
void condensingK(const std::vector<double> &z, const std::vector<double> &W,
                 std::vector<double> &K) {
  for (std::size_t i = 0; i < K.size(); ++i)
    if (z[i] > 0.0)
      K[i] = z[i] / std::max(W[i], 1e-300);
}

} // namespace

template <class F> bool StreamTwo<F>::startsFromEquilibrium(bool simultaneous, bool skip) {
  if constexpr (!temperatureDependent || liquidLiquid) {
    return false;
  } else {
    if (simultaneous || skip)
      return false;
    // A column's passes, which test their profile themselves, keep Newton's
    // method from the estimate for a vapour fraction.
    const bool vaporFraction = is(mode, FlashMode::PA) && this->eachSolveTested();
    if (!is(mode, FlashMode::PT) && !is(mode, FlashMode::PH) && !is(mode, FlashMode::PS) &&
        !vaporFraction)
      return false;
    return equilibriumTestsApply();
  }
}

template <class F> bool StreamTwo<F>::equilibriumTestsApply() {
  if constexpr (compositionDependent) {
    if (isIdeal)
      return false;
    if (!dynamic_cast<Phase::EosInterface *>(&VphaseGeneric_->model()) ||
        !dynamic_cast<Phase::EosInterface *>(&LphaseGeneric_->model()))
      return false;
  }
  // A stream without flow holds no matter to test: an empty drum outlet
  // keeps the default composition, solids and all, whose fluid splits into
  // two liquids.
  if (!(std::fabs(Tphase->totalFlow().value()) > 100.0 * std::numeric_limits<double>::epsilon()))
    return false;
  // The tests split the fluid, solids held in the liquid: solids alone
  // have none.
  bool solid = false, fluid = false;
  for (int i = 0; i < NCOMPONENTS; ++i)
    if (TphaseProperties_->x[static_cast<std::size_t>(i)].value() > 0.0)
      (components[i]->isSolid() ? solid : fluid) = true;
  return fluid || !solid;
}

template <class F>
template <class Test>
bool StreamTwo<F>::withFeedEquilibrium_(bool withoutFeed, Test test) {
  std::optional<Equilibrium> equilibrium =
      equilibriumOf(VphaseGeneric_->model(), Vphase->phaseType(), LphaseGeneric_->model(),
                    Lphase->phaseType(), TphaseProperties_->x, this->kVL_.size());
  if (!equilibrium)
    return withoutFeed;
  auto &veos = dynamic_cast<Phase::EosInterface &>(VphaseGeneric_->model());
  auto &leos = dynamic_cast<Phase::EosInterface &>(LphaseGeneric_->model());
  // The test moves both sides' models: back to the flash's state, however
  // it ends.
  const Value betaV = veos.beta, betaL = leos.beta;
  const auto restore = [&] {
    veos.beta = betaV;
    leos.beta = betaL;
    prepare_residuals();
  };
  bool result = false;
  try {
    result = test(*equilibrium);
  } catch (...) {
    restore();
    throw;
  }
  restore();
  return result;
}

template <class F> bool StreamTwo<F>::isEquilibrium() {
  // With K from T alone a split in [0, 1] that solves the flash's equations
  // is the equilibrium (acceptSolution has checked the bounds).
  if constexpr (!compositionDependent)
    return true;
  return withFeedEquilibrium_(true, [&](Equilibrium &equilibrium) {
    const std::optional<Split> fluid = equilibrium.at(FlashBase::T.value(), FlashBase::P.value());
    const std::optional<Split> s = equilibrium.ofWholeFeed(fluid);
    if (!fluid)
      return true;
    return s && sameSplit(*s, this->alfa.value(), this->kVL_, TphaseProperties_->x);
  });
}

template <class F> bool StreamTwo<F>::vaporIsMetastable() {
  if constexpr (!compositionDependent) {
    return false;
  } else {
    const std::optional<std::vector<double>> y = moleFractionsOf(this->y, this->y.size());
    if (!y)
      return false;
    return withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
      return equilibrium.liquidRootBelowVapor(FlashBase::T.value(), FlashBase::P.value(), *y);
    });
  }
}

template <class F> int StreamTwo<F>::checkCalculatedState(int status) {
  // Nor is a vapour on a root of its own whose composition has a liquid
  // root of lower Gibbs energy a state of the feed: a supersaturated vapour
  // (nearly pure Chemical1 at 10 bar and 282 K, where its vapour pressure
  // is 0.54 bar) that a second liquid would replace. Units that flash
  // their outlet for a start of their own solution keep such a state as a
  // start: the passes of a column go through them.
  if (status > 0 || !startsFromEquilibrium(false, false))
    return status;
  return holdsSupersaturatedVapor() ? Flash::secondLiquid : status;
}

template <class F> bool StreamTwo<F>::holdsSupersaturatedVapor() {
  const double a = this->alfa.value();
  return a > 1e-9 && a < 1.0 - 1e-9 && vaporIsMetastable();
}

template <class F> bool StreamTwo<F>::heldStateIsEquilibrium() {
  if constexpr (!compositionDependent) {
    return true;
  } else {
    const double T = FlashBase::T.value(), P = FlashBase::P.value(), a = this->alfa.value();
    const std::size_t n = this->kVL_.size();
    const std::optional<std::vector<double>> x = moleFractionsOf(this->x, n);
    const std::optional<std::vector<double>> y = moleFractionsOf(this->y, n);
    return withFeedEquilibrium_(true, [&](Equilibrium &equilibrium) {
      const std::optional<Split> fluid = equilibrium.at(T, P);
      const std::optional<Split> s = equilibrium.ofWholeFeed(fluid);
      if (!fluid)
        return true;
      if (!s)
        return false;
      if (sameSplit(*s, a, this->kVL_, TphaseProperties_->x))
        return true;
      // Gibbs energies compare splits of the fluid alone.
      return !x || !y ||
             (!equilibrium.holdsSolids() && equilibrium.sameGibbsAs(*s, T, P, a, *x, *y));
    });
  }
}

template <class F> int StreamTwo<F>::phaseOffItsRoot() {
  if constexpr (!compositionDependent) {
    return 0;
  } else {
    static const Value anyDensity(1.0, "kmol/m3");
    const double P = FlashBase::P.value(), a = this->alfa.value();
    // Each phase present is evaluated afresh at its held packing fraction
    // and composition, not read from the state its model was last left in:
    // a unit's solution evaluates the phases its own way.
    prepare_residuals();
    const auto onItsRoot = [&](Phase::Generic *phase, int index) {
      const Value p =
          phase->model().calculate_P_(anyDensity, FlashBase::T, this->X(index), this->sumx(index));
      return std::fabs(p.value() / P - 1.0) < 1e-6 &&
             realRoot(dynamic_cast<Phase::EosInterface &>(phase->model()), P);
    };
    const bool vapor = a > 1e-9 && !onItsRoot(VphaseGeneric_, this->vaporIndex_);
    const bool liquid = a < 1.0 - 1e-9 && !onItsRoot(LphaseGeneric_, this->liquidIndex_);
    if (!vapor && !liquid)
      return 0;
    if (endsInDenseFluid())
      return Flash::denseFluid;
    return vapor && a < 1.0 - 1e-9 ? Flash::secondLiquid : Flash::specificationMissed;
  }
}

template <class F> bool StreamTwo<F>::endsInDenseFluid() {
  if constexpr (!compositionDependent) {
    return false;
  } else {
    const double T = FlashBase::T.value(), P = FlashBase::P.value();
    return std::isfinite(T) && withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
             return !equilibrium.at(T, P) && equilibrium.denseFluid();
           });
  }
}

template <class F> int StreamTwo<F>::checkHeldState() {
  if constexpr (!temperatureDependent || liquidLiquid) {
    return 0;
  } else {
    if (!equilibriumTestsApply())
      return 0;
    // The state of a failed calculation can be outside the models' domain:
    // a test that cannot be evaluated finds nothing.
    try {
      if (holdsSupersaturatedVapor())
        return Flash::secondLiquid;
      if (const int branch = phaseOffItsRoot(); branch != 0)
        return branch;
      if (!heldStateIsEquilibrium())
        return Flash::specificationMissed;
    } catch (const Error &) {
    }
    return 0;
  }
}

template <class F> bool StreamTwo<F>::equilibriumStart() {
  const std::size_t n = this->kVL_.size();
  const double P = Pset_.value();
  // Puts the flash at the equilibrium at T; false without one.
  std::function<bool(double)> apply;
  std::optional<Equilibrium> equilibrium;
  // Its substitutions count among the flash's iterations, however the
  // start ends.
  const ScopeExit counted([&] {
    if (equilibrium)
      this->startIterations_ += static_cast<unsigned>(equilibrium->substitutions());
  });
  secondLiquid_.clear();
  twoLiquidFeed_ = false;
  // The feed's mole fractions, and the flash put at T with the K-values
  // of the components alone (the ideal ones of an activity liquid).
  const std::vector<double> z = feedFractions_();
  const auto componentKAt = [this, P](double T, std::vector<double> &K) {
    FlashBase::T = Value(T, "K");
    FlashBase::P = Value(P, "Pa");
    this->fillkvl(FlashBase::P, FlashBase::T, true);
    for (std::size_t i = 0; i < K.size(); ++i)
      K[i] = this->kVL_[i].value();
  };
  if constexpr (!compositionDependent) {
    // K from the components at T: the split is the Rachford-Rice root
    // between the poles, a one-phase state at the bound it passes.
    apply = [this, z, K = std::vector<double>(n), componentKAt](double T) mutable {
      componentKAt(T, K);
      this->takeAlfa(Value(std::clamp(rachfordRiceRoot(z, K), 0.0, 1.0)));
      return true;
    };
  } else if (!dynamic_cast<Phase::EosInterface *>(&LphaseGeneric_->model())) {
    // An activity liquid: the split by successive substitution from the
    // liquid that would condense from the feed as a vapour, else from the
    // ideal K-values at T (a bound with its incipient phase beyond it).
    // From the ideal K-values alone it ended with a liquid inside the gap
    // of a partly miscible feed, at another temperature.
    apply = [this, P, z, K = std::vector<double>(n), componentKAt](double T) mutable {
      componentKAt(T, K);
      const std::optional<LiquidStabilityTrial> condensing =
          activityVaporStabilityTrial(*VphaseGeneric_, *LphaseGeneric_, z, T, P);
      if (condensing && condensing->splits())
        condensingK(z, condensing->W, K);
      double beta = 0.0;
      if (!activityVaporLiquidSplit(*VphaseGeneric_, *LphaseGeneric_, z, T, P, K, beta))
        return false;
      // A liquid that would split is no state of the stream (below the
      // three-phase temperature): a gap the walk crosses, not a root.
      if (beta < 1.0) {
        std::vector<double> x(K.size(), 0.0);
        for (std::size_t i = 0; i < K.size(); ++i)
          x[i] = z[i] / (1.0 + beta * (K[i] - 1.0));
        const std::optional<LiquidStabilityTrial> second =
            activityLiquidStabilityTrial(*LphaseGeneric_, x, T, P);
        if (second && second->splits())
          return false;
      }
      takeSplit_(K, beta);
      return true;
    };
  } else {
    auto *veos = dynamic_cast<Phase::EosInterface *>(&VphaseGeneric_->model());
    auto *leos = dynamic_cast<Phase::EosInterface *>(&LphaseGeneric_->model());
    equilibrium = equilibriumOf(VphaseGeneric_->model(), Vphase->phaseType(),
                                LphaseGeneric_->model(), Lphase->phaseType(),
                                TphaseProperties_->x, n);
    if (!equilibrium)
      return false;
    // A PH or PS flash walks in T through a dense fluid's range as one
    // liquid on its root: a compressed liquid near its pseudo-critical
    // temperature (Chemical1/Chemical2 at 100 bar and 332 K), whose
    // incipient vapour the equilibrium does not give, is otherwise a gap
    // without states, and the flash failed from most estimates where the
    // PT flash converges. At the T it is given (PT), Newton's method starts
    // from the estimate, as before.
    const bool throughDenseFluid = is(mode, FlashMode::PH) || is(mode, FlashMode::PS);
    apply = [this, P, n, veos, leos, &equilibrium, throughDenseFluid](double T) {
      std::optional<Split> s = equilibrium->at(T, P);
      if (!s && throughDenseFluid)
        s = equilibrium->denseLiquid();
      s = equilibrium->ofWholeFeed(std::move(s));
      if (!s)
        return false;
      FlashBase::T = Value(T, "K");
      FlashBase::P = Value(P, "Pa");
      secondLiquid_ = s->secondLiquid;
      this->takeAlfa(Value(s->alfa));
      for (std::size_t i = 0; i < n; ++i)
        this->kVL_[i] =
            components[static_cast<int>(i)]->isSolid() ? Value(1e-100) : Value(s->K[i]);
      if (std::isfinite(s->betaV))
        veos->beta = Value(s->betaV);
      leos->beta = Value(s->betaL);
      return true;
    };
  }
  if (is(mode, FlashMode::PT)) {
    const bool applied = apply(Tset_.value());
    if constexpr (compositionDependent)
      twoLiquidFeed_ =
          !applied && equilibrium && (equilibrium->twoLiquids() || equilibrium->solidsApart());
    return applied;
  }
  // PH, PS, PA: the specification residual of the equilibrium state at T;
  // NaN where the stream holds no state (a second liquid, no split found).
  // In PA the vapour fraction is the set point, not an unknown: the
  // equilibrium's own fraction against it, and the set point back at the
  // end, whatever the start found.
  const bool vaporFraction = is(mode, FlashMode::PA);
  const Value alfaSet = Vphase->fraction;
  const ScopeExit keepSetPoint([&] {
    if (vaporFraction)
      this->takeAlfa(alfaSet);
  });
  std::vector<Value> residuals(this->size());
  auto f = [&](double T) {
    if (!apply(T))
      return notANumber;
    if (vaporFraction)
      return this->alfa.value() - alfaSet.value();
    this->calculateResiduals(residuals, 0);
    return residuals[0].value();
  };
  // Enthalpy, entropy and the vapour fraction of the equilibrium states
  // rise with T, also across a phase boundary, so the sign of the residual
  // says on which side the specification lies. The residual of PH and PS
  // is relative to the set point (to the set point plus 1 near zero) and
  // carries its sign.
  const double set = vaporFraction             ? 1.0
                     : is(mode, FlashMode::PH) ? this->Hset_.value()
                                               : this->Sset_.value();
  const double rising = std::fabs(set) < 0.1 || set > 0.0 ? 1.0 : -1.0;
  const double Tmin = 60.0, Tmax = 1490.0;
  const double T0 = std::clamp(FlashBase::T.value(), Tmin, Tmax);
  double step = std::max(5.0, 0.02 * T0);
  // The first state: at the estimate, else the nearest one on growing
  // steps below and above it.
  double a = T0, fa = f(a);
  for (double d = step; !std::isfinite(fa) && (T0 - d >= Tmin || T0 + d <= Tmax); d *= 1.6)
    for (double t : {T0 - d, T0 + d})
      if (!std::isfinite(fa) && t >= Tmin && t <= Tmax) {
        a = t;
        fa = f(t);
      }
  if (!std::isfinite(fa))
    return false;
  if (fa == 0.0)
    return apply(a);
  const double direction = fa * rising > 0.0 ? -1.0 : 1.0;
  // Moves `from`, a state, to the last state before a gap without states
  // that begins by `to`.
  auto edge = [&](double &from, double &fFrom, double to) {
    for (int k = 0; k < 24; ++k) {
      const double m = 0.5 * (from + to), fm = f(m);
      if (std::isfinite(fm)) {
        from = m;
        fFrom = fm;
      } else {
        to = m;
      }
    }
  };
  // Walk towards the specification with a growing step until the residual
  // changes sign. A gap is crossed only when the residual has the same sign
  // on both its edges; else the specification lies in the gap, where no
  // state of the stream meets it.
  // One growing step on from `from`; false at the end of the range.
  auto stepOn = [&](double from, double &to, double &fTo) {
    to = std::clamp(from + direction * step, Tmin, Tmax);
    step *= 1.6;
    if (to == from)
      return false;
    fTo = f(to);
    return true;
  };
  double b = a, fb = fa;
  while (fa * fb > 0.0) {
    a = b;
    fa = fb;
    if (!stepOn(a, b, fb))
      return false;
    if (std::isfinite(fb))
      continue;
    double near = a, fNear = fa;
    edge(near, fNear, b);
    if (fNear * fa <= 0.0) {
      b = near;
      fb = fNear;
      break;
    }
    double gap = b;
    while (!std::isfinite(fb)) {
      gap = b;
      if (!stepOn(gap, b, fb))
        return false;
    }
    double far = b, fFar = fb;
    edge(far, fFar, gap);
    if (fFar * fNear <= 0.0)
      return false;
    a = far;
    fa = fFar;
  }
  if (b < a) {
    std::swap(a, b);
    std::swap(fa, fb);
  }
  const std::optional<double> root = rootBetween(
      [&](double t) {
        const double r = f(t);
        return std::isfinite(r) ? r : 0.0;
      },
      a, b, fa, fb, 40);
  if (!root)
    return false;
  double T = *root;
  // A feed that one component holds (almost) whole is liquid below its
  // boiling point and vapour above it: the residual jumps there, and the
  // root above is the jump, with the specification between the liquid and
  // the vapour at that temperature. Started from either, Newton's steps
  // went past the bound of alfa and stalled there. The residual is linear
  // in alfa at one temperature (the lever rule): the start takes the alfa
  // that meets the specification, with the vapour side's K-values and
  // packing fractions, whose incipient liquid is the liquid.
  const double fT = f(T);
  if (std::isfinite(fT) && std::fabs(fT) < 1e-8)
    return true; // the root's state is in place
  if (std::isfinite(fT)) {
    const double dT = 1e-9 * T;
    const double fLow = f(T - dT), alfaLow = this->alfa.value();
    const double fHigh = f(T + dT), alfaHigh = this->alfa.value();
    if (std::isfinite(fLow) && std::isfinite(fHigh) && fLow * fHigh < 0.0 && alfaLow != alfaHigh) {
      this->takeAlfa(Value(alfaLow + (alfaHigh - alfaLow) * fLow / (fLow - fHigh)));
      return true;
    }
  }
  return apply(T);
}

template <class F> bool StreamTwo<F>::sidesOnDistinctRoots_() {
  if constexpr (!compositionDependent) {
    return true;
  } else {
    const double betaV = dynamic_cast<Phase::EosInterface &>(VphaseGeneric_->model()).beta.value();
    const double betaL = dynamic_cast<Phase::EosInterface &>(LphaseGeneric_->model()).beta.value();
    return std::fabs(betaL - betaV) > 1e-6 * std::fabs(betaL);
  }
}

template <class F> bool StreamTwo<F>::oneFluidWithoutIncipientPhase_() {
  if constexpr (liquidLiquid) {
    // A liquid of an activity model whose tangent plane has no stationary
    // point but the feed (n-pentane with 0.01 % n-hexane, far outside the
    // gap): no second liquid, not even an incipient one.
    const std::optional<LiquidStabilityTrial> trial = activityLiquidStabilityTrial(
        *LphaseGeneric_, feedFractions_(), FlashBase::T.value(), FlashBase::P.value());
    return trial && trial->W.empty();
  } else if constexpr (!compositionDependent) {
    return false;
  } else {
    if (!equilibriumTestsApply() || sidesOnDistinctRoots_())
      return false;
    const double T = FlashBase::T.value(), P = FlashBase::P.value(), a = this->alfa.value();
    return withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
      const std::optional<Split> s = equilibrium.at(T, P);
      if (!s || (s->alfa < 0.5) != (a < 0.5))
        return false;
      for (std::size_t i = 0; i < s->K.size(); ++i)
        if (TphaseProperties_->x[i].value() > 0.0 && !(std::fabs(std::log(s->K[i])) <= 1e-6))
          return false;
      return true;
    });
  }
}

template <class F> std::vector<double> StreamTwo<F>::secondActivityLiquid_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return {};
  } else {
    if (this->isIdeal || !(this->alfa.value() < 1.0 - 1e-9))
      return {}; // no liquid held, or the ideal pre-solve's
    std::vector<double> x(this->x.size());
    for (std::size_t i = 0; i < x.size(); ++i)
      x[i] = this->x[i].value();
    const std::optional<LiquidStabilityTrial> trial = activityLiquidStabilityTrial(
        *LphaseGeneric_, x, FlashBase::T.value(), FlashBase::P.value());
    if (!trial || !trial->splits())
      return {};
    return trial->W;
  }
}

template <class F> std::vector<double> StreamTwo<F>::feedFractions_() const {
  std::vector<double> z(this->kVL_.size());
  for (std::size_t i = 0; i < z.size(); ++i)
    z[i] = std::max(TphaseProperties_->x[i].value(), 0.0);
  return z;
}

template <class F> void StreamTwo<F>::takeSplit_(const std::vector<double> &K, double beta) {
  for (std::size_t i = 0; i < K.size(); ++i)
    this->kVL_[i] = Value(K[i]);
  this->takeAlfa(Value(beta));
}

template <class F> void StreamTwo<F>::warnOfSecondLiquid_(const std::vector<double> &second) {
  if constexpr (compositionDependent && !liquidLiquid) {
    // Once, although a flash that starts again tests its liquid again.
    const std::string warning = "the liquid is unstable: the model predicts a second liquid "
                                "phase (" +
                                moleFractionsText(second) +
                                "), which a vapour-liquid stream does not hold";
    this->setWarningOnce(warning);
  }
}

template <class F> bool StreamTwo<F>::startFromActivitySplit_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    if (!is(mode, FlashMode::PT))
      return false;
    const std::size_t n = this->kVL_.size();
    const std::vector<double> z = feedFractions_();
    std::vector<double> K(n, 1.0);
    double beta = 0.0;
    if (!activityVaporLiquidSplit(*VphaseGeneric_, *LphaseGeneric_, z, FlashBase::T.value(),
                                  FlashBase::P.value(), K, beta))
      return false;
    takeSplit_(K, beta);
    return true;
  }
}

template <class F> bool StreamTwo<F>::activityThroughTemperature_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    return !this->isIdeal && (is(mode, FlashMode::PH) || is(mode, FlashMode::PS)) &&
           dynamic_cast<Phase::Activity::Liquid *>(&LphaseGeneric_->model()) != nullptr;
  }
}

template <class F> bool StreamTwo<F>::vaporCondenses_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    if (this->isIdeal || !(this->alfa.value() >= 1.0 - 1e-9))
      return false;
    const std::optional<std::vector<double>> y = moleFractionsOf(this->y, this->y.size());
    if (!y)
      return false;
    const std::optional<LiquidStabilityTrial> trial = activityVaporStabilityTrial(
        *VphaseGeneric_, *LphaseGeneric_, *y, FlashBase::T.value(), FlashBase::P.value());
    return trial && trial->splits();
  }
}

template <class F> bool StreamTwo<F>::startFromCondensingLiquid_() {
  if constexpr (!compositionDependent || liquidLiquid) {
    return false;
  } else {
    const bool dewPoint = is(mode, FlashMode::PA) && Vphase->fraction.value() >= 1.0 - 1e-9;
    if (this->isIdeal || !(is(mode, FlashMode::PT) || dewPoint))
      return false;
    const std::size_t n = this->kVL_.size();
    const std::vector<double> z = feedFractions_();
    const double P = FlashBase::P.value();
    const auto condensing = [&](double T) {
      return activityVaporStabilityTrial(*VphaseGeneric_, *LphaseGeneric_, z, T, P);
    };
    std::optional<LiquidStabilityTrial> trial;
    if (dewPoint) {
      // Sum Y of the liquid that would condense falls with T: above 1
      // below the dew point, below 1 above it. From the estimate outwards
      // on growing steps to a bracket, then to the point itself.
      const auto excess = [&](double T) {
        const std::optional<LiquidStabilityTrial> t = condensing(T);
        return t ? t->sumY - 1.0 : notANumber;
      };
      const double Tmin = 60.0, Tmax = 1490.0;
      double a = std::clamp(FlashBase::T.value(), Tmin, Tmax), fa = excess(a);
      if (!std::isfinite(fa))
        return false;
      double b = a, fb = fa;
      for (double step = 5.0; fa * fb > 0.0; step *= 1.6) {
        a = b;
        fa = fb;
        b = std::clamp(b + (fb > 0.0 ? step : -step), Tmin, Tmax);
        if (b == a)
          return false;
        fb = excess(b);
        if (!std::isfinite(fb))
          return false;
      }
      if (b < a) {
        std::swap(a, b);
        std::swap(fa, fb);
      }
      const std::optional<double> dew = rootBetween(excess, a, b, fa, fb, 60);
      if (!dew)
        return false;
      FlashBase::T = Value(*dew, "K");
      trial = condensing(*dew);
      if (!trial || trial->W.empty())
        return false;
      for (std::size_t i = 0; i < n; ++i)
        if (z[i] > 0.0)
          this->kVL_[i] = Value(z[i] / std::max(trial->W[i], 1e-300));
      return true;
    }
    trial = condensing(FlashBase::T.value());
    if (!trial || !trial->splits())
      return false;
    // The condensing liquid against the feed, then the split it starts.
    std::vector<double> K(n, 1.0);
    condensingK(z, trial->W, K);
    double beta = 1.0;
    if (!activityVaporLiquidSplit(*VphaseGeneric_, *LphaseGeneric_, z, FlashBase::T.value(), P, K,
                                  beta))
      return false;
    takeSplit_(K, beta);
    return true;
  }
}

template <class F> bool StreamTwo<F>::startLiquidsApart_(bool evenIfApart) {
  if constexpr (!liquidLiquid) {
    return false;
  } else {
    const std::size_t n = this->kVL_.size();
    for (std::size_t i = 0; i < n && !evenIfApart; ++i)
      if (std::fabs(this->x[i].value() - this->y[i].value()) > 1e-6)
        return false; // two liquids apart
    const std::vector<double> z = feedFractions_();
    std::vector<double> K(n, 1.0);
    const std::optional<LiquidStabilityTrial> trial = activityLiquidStabilityTrial(
        *LphaseGeneric_, z, FlashBase::T.value(), FlashBase::P.value());
    if (!trial)
      return false;
    if (!trial->splits()) {
      // One liquid indeed, which two identical halves stood for: a
      // decanter took half of a feed outside the gap (pentane/hexane in
      // NRTL without K estimates) for a second liquid. The start is the
      // feed in one liquid and the trial's stationary point as the
      // vanished one (sum Y < 1); without one, the feed itself, which is
      // already one liquid at the bound.
      if (trial->W.empty() && !(this->alfa.value() > 1e-9))
        return false;
      for (std::size_t i = 0; i < n && !trial->W.empty(); ++i)
        if (z[i] > 0.0)
          K[i] = std::max(trial->W[i] * trial->sumY, 1e-12) / z[i];
      takeSplit_(K, 0.0);
      return true;
    }
    // The second liquid's stationary point Y (sum Y > 1) against the
    // feed, whose Rachford-Rice root then lies inside (0, 1).
    for (std::size_t i = 0; i < n; ++i)
      if (z[i] > 0.0)
        K[i] = std::max(trial->W[i] * trial->sumY, 1e-12) / z[i];
    double beta = std::clamp(rachfordRiceRoot(z, K), 0.0, 1.0);
    // Newton's method from there stalled at the bound of an equimolar
    // feed: successive substitution brings the split near first.
    std::vector<double> settled = K;
    if (activityLiquidSplit(*LphaseGeneric_, z, FlashBase::T.value(), FlashBase::P.value(),
                            settled, beta))
      K = settled;
    takeSplit_(K, beta);
    return true;
  }
}

template <class F> int StreamTwo<F>::acceptSolution(int status) {
  if (status > 0)
    return status;
  const double a = this->alfa.value();
  if (!(a >= -1e-9 && a <= 1.0 + 1e-9))
    return Flash::specificationMissed;
  // A negative mole fraction on either side is no state either (a
  // denominator of the split that changed sign).
  for (std::size_t i = 0; i < this->x.size(); ++i)
    if (this->x[i].value() < -1e-12 || this->y[i].value() < -1e-12)
      return Flash::specificationMissed;
  const bool onePhase = a <= 1e-9 || a >= 1.0 - 1e-9;
  if (compositionDependent && a > 1e-9) {
    // A vapour on the corrected branch of its model is no vapour: a state
    // of the equation's own roots has none there (in practice a second
    // liquid, with made-up properties; for the feed alone, a dense fluid
    // below its pseudo-critical temperature).
    if (!realRoot(dynamic_cast<Phase::EosInterface &>(VphaseGeneric_->model()),
                  FlashBase::P.value()))
      return onePhase ? Flash::specificationMissed : Flash::secondLiquid;
  }
  if (onePhase) {
    // A one-phase state must be the feed on one side and the incipient
    // phase on the other, not the trivial split of identical sides.
    bool split = false;
    int present = 0;
    for (std::size_t i = 0; i < this->kVL_.size(); ++i)
      if (TphaseProperties_->x[i].value() > 0.0) {
        ++present;
        split = split || std::fabs(std::log(this->kVL_[i].value())) > 1e-6;
      }
    // One component at its bubble or dew point has K = 1 between two
    // distinct phases; only sides on one root of the equation are trivial.
    if (!split && present == 1)
      split = sidesOnDistinctRoots_();
    if (!split)
      split = oneFluidWithoutIncipientPhase_();
    if (!split)
      return Flash::specificationMissed;
    this->takeAlfa(Value(a < 0.5 ? 0.0 : 1.0));
    prepare_residuals();
  }
  return status;
}

template <class F> int StreamTwo<F>::solveFlash(bool simultaneous, bool skip) {
  const std::string name = qualified("solveFlash");
  VELTA_TRACE_BEGIN
  // Only the starts of this solve count with its Newton iterations.
  this->startIterations_ = 0;
  if (!startsFromEquilibrium(simultaneous, skip)) {
    // On a feed near an azeotrope, whose residuals are flat in alfa,
    // Newton's method stopped within the landing tolerance on a dubious
    // code ("converged to a local minimum"), at a split whose K-values all
    // lay on one side of 1, which solves no Rachford-Rice equation, or at a
    // near-bubble liquid: water/ethyl acetate in NRTL 0.005 K above its dew
    // point came out 10 % liquid, its enthalpy 31 MJ/kmol low. Neither is
    // taken for a state: the starts below follow.
    const auto splitWithoutRoot = [&](int status) {
      const double a = this->alfa.value();
      if (status > 0 || !(a > 1e-9 && a < 1.0 - 1e-9))
        return false;
      bool above = false, below = false;
      for (std::size_t i = 0; i < this->kVL_.size(); ++i)
        if (TphaseProperties_->x[i].value() > 0.0) {
          above = above || this->kVL_[i].value() > 1.0;
          below = below || this->kVL_[i].value() < 1.0;
        }
      return !(above && below);
    };
    int status = Flash::solveFlash(simultaneous, skip);
    if (simultaneous || skip)
      return status;
    const bool activityVaporLiquid =
        compositionDependent && !liquidLiquid && !this->isIdeal &&
        dynamic_cast<Phase::Activity::Liquid *>(&LphaseGeneric_->model()) != nullptr;
    if (activityVaporLiquid && (status < 0 || splitWithoutRoot(status)))
      status = Flash::specificationMissed;
    // Two identical liquids of a feed that splits stood for its split,
    // 5 % off in enthalpy (pentane/hexane in NRTL without K estimates);
    // a failure from the given estimates starts again from the split too.
    if (startLiquidsApart_(status > 0)) {
      status = Flash::solveFlash(simultaneous, skip);
      if (status <= 0 && startLiquidsApart_(false))
        return Flash::specificationMissed;
    }
    // Newton's method from the ideal K-values failed on vapours of an
    // activity liquid just above their dew point (ethanol/water in NRTL
    // from 364.6 to 365 K and at 368 K, 1 atm): successive substitution
    // of the split first.
    if (status > 0 && startFromActivitySplit_())
      status = Flash::solveFlash(simultaneous, skip);
    // What the solution holds that is no state of the stream, tested once
    // per solve: a vapour from which a liquid of the model would condense,
    // or a liquid that would split.
    enum class Held { state, condensing, splitting };
    std::vector<double> second;
    const auto test = [&] {
      second.clear();
      if (status > 0)
        return Held::state;
      if (vaporCondenses_())
        return Held::condensing;
      second = secondActivityLiquid_();
      return second.empty() ? Held::state : Held::splitting;
    };
    Held held = test();
    // Newton's method from the ideal K-values ended at dew points 3 to 56 K
    // low in partly miscible systems (n-hexane/water in UNIFAC), with a
    // liquid inside the gap, and a PT flash below the dew point as one
    // vapour: a start from the condensing liquid.
    if ((status > 0 || held == Held::condensing) && startFromCondensingLiquid_()) {
      status = Flash::solveFlash(simultaneous, skip);
      held = test();
    }
    // A PH or PS flash from its estimate failed on a third of the states
    // of binaries with an activity liquid, ideal ones too (benzene/toluene
    // in UNIFAC): a start from the split at the temperature where the
    // specification is met, as for the equations of state.
    if (activityThroughTemperature_() && (status > 0 || held != Held::state) &&
        equilibriumStart()) {
      status = Flash::solveFlash(simultaneous, skip);
      held = test();
    }
    if (status > 0)
      return status;
    if (held == Held::condensing)
      return Flash::specificationMissed;
    // A liquid in an activity model's miscibility gap was held as one,
    // with its bubble point 25 K low (n-hexane/water in UNIFAC).
    if (held == Held::splitting) {
      warnOfSecondLiquid_(second);
      return Flash::secondLiquid;
    }
    return status;
  }
  // A single liquid that the model would split into two is held, as a
  // split whose liquid would split is, with a warning naming the second
  // liquid: tested once, on the flash's result, where each solve is tested
  // (a column tests its liquids itself). A split from the last state is
  // tested too, as the equilibrium start tests its split: the warning of a
  // first calculation went missing in the next one. A trial that leaves the
  // models' domain finds nothing: the state stands.
  const auto warnIfLiquidSplits = [&](int status, bool splitsToo) {
    if constexpr (compositionDependent) {
      const double a = this->alfa.value();
      const bool oneLiquid = !(a > 1e-9);
      if (status <= 0 && this->eachSolveTested() && (oneLiquid || (splitsToo && a < 1.0 - 1e-9))) {
        std::vector<double> K(this->kVL_.size(), 1.0);
        if (!oneLiquid)
          for (std::size_t i = 0; i < K.size(); ++i)
            K[i] = this->kVL_[i].value();
        std::vector<double> second;
        try {
          withFeedEquilibrium_(false, [&](Equilibrium &equilibrium) {
            second = equilibrium.secondLiquidOf(FlashBase::T.value(), FlashBase::P.value(),
                                                oneLiquid ? 0.0 : a, K);
            return true;
          });
        } catch (const Error &) {
        }
        if (!second.empty())
          warnOfSecondLiquid_(second);
      }
    }
    return status;
  };
  if (!isPristine()) {
    const int status = acceptSolution(Flash::solveFlash(simultaneous, skip));
    // Newton from the last state can end at a root of the flash's
    // equations that is not the equilibrium at the flash state (SRK
    // water/Chemical1 at 300 K from 320 K ended as one vapour, whose
    // liquid would still form).
    const bool elsewhere = status <= 0 && this->eachSolveTested() && checkHeldState() != 0;
    if (elsewhere)
      VELTA_LOG(streamVerbosity(), 2, name.c_str(),
                "The solution from the last state is not the equilibrium at the flash state");
    if (status <= 0 && !elsewhere)
      return warnIfLiquidSplits(status, true);
  }
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Starting from the equilibrium at the flash state");
  // Without an equilibrium start, Newton from where the estimate left it;
  // it may end at a split that solves the flash's equations but is not the
  // equilibrium at its temperature (the stability test finds another split
  // there, or none the stream holds): a failure, never a silent number.
  const bool started = equilibriumStart();
  const int status = acceptSolution(Flash::solveFlash(simultaneous, skip));
  // A feed that splits into two liquids and no vapour has no state the
  // stream holds: Newton's method from the estimate fails on it, and the
  // reason is the second liquid, not the iterations it ran out of.
  if (!started && twoLiquidFeed_ && (status > 0 || !isEquilibrium()))
    return Flash::secondLiquid;
  // Nor can it hold a dense fluid without an incipient vapour: Newton's
  // method ends at a split with a "vapour" on the corrected branch, or
  // nowhere. Only at the temperature it is given: the temperature where a
  // PH or PS flash ended says nothing of the state its specification has.
  if (status > 0 && !started && is(mode, FlashMode::PT) && endsInDenseFluid())
    return Flash::denseFluid;
  if (status <= 0 && !started && !isEquilibrium())
    return Flash::specificationMissed;
  // The split of least Gibbs energy the stream holds, whose liquid would
  // still split: the feed forms three phases.
  if (status <= 0 && started && !secondLiquid_.empty()) {
    this->setWarning(
        "the liquid is unstable: the model predicts a second liquid phase (" +
        moleFractionsText(secondLiquid_) + "), which a vapour-liquid stream does not hold");
    return status;
  }
  return warnIfLiquidSplits(status, false);
  VELTA_TRACE_END(name.c_str())
}

#define VELTA_STREAMTWO_START(F)                                                                   \
  template bool StreamTwo<F>::startsFromEquilibrium(bool, bool);                                   \
  template bool StreamTwo<F>::equilibriumStart();                                                  \
  template bool StreamTwo<F>::isEquilibrium();                                                     \
  template bool StreamTwo<F>::vaporIsMetastable();                                                 \
  template int StreamTwo<F>::checkCalculatedState(int);                                            \
  template bool StreamTwo<F>::holdsSupersaturatedVapor();                                          \
  template int StreamTwo<F>::checkHeldState();                                                     \
  template bool StreamTwo<F>::heldStateIsEquilibrium();                                            \
  template bool StreamTwo<F>::equilibriumTestsApply();                                             \
  template int StreamTwo<F>::acceptSolution(int);                                                  \
  template bool StreamTwo<F>::sidesOnDistinctRoots_();                                             \
  template bool StreamTwo<F>::oneFluidWithoutIncipientPhase_();                                    \
  template void StreamTwo<F>::warnOfSecondLiquid_(const std::vector<double> &);                    \
  template std::vector<double> StreamTwo<F>::feedFractions_() const;                               \
  template void StreamTwo<F>::takeSplit_(const std::vector<double> &, double);                     \
  template std::vector<double> StreamTwo<F>::secondActivityLiquid_();                              \
  template bool StreamTwo<F>::startLiquidsApart_(bool);                                            \
  template bool StreamTwo<F>::startFromActivitySplit_();                                           \
  template bool StreamTwo<F>::vaporCondenses_();                                                   \
  template bool StreamTwo<F>::activityThroughTemperature_();                                       \
  template bool StreamTwo<F>::startFromCondensingLiquid_();                                        \
  template int StreamTwo<F>::phaseOffItsRoot();                                                    \
  template bool StreamTwo<F>::endsInDenseFluid();                                                  \
  template int StreamTwo<F>::solveFlash(bool, bool);

VELTA_STREAMTWO_START(FlashVl)
VELTA_STREAMTWO_START(FlashVlT)
VELTA_STREAMTWO_START(FlashVlTx)
VELTA_STREAMTWO_START(FlashLlTx)
