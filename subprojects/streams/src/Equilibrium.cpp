// The equilibrium of a feed between a vapour and a liquid side, both
// equation-of-state models, at one (T, P) (Equilibrium.h): the test of the
// feed in its steps (its roots, the trials, a second liquid, a split or one
// phase), the successive substitution of a split and of the split of the
// whole feed with its solids, and the stability test of a split's liquid.

#include "Equilibrium.h"

#include "RachfordRice.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace tangentplane {

namespace {

// The substitution of the split from a second liquid (stable) ends once
// its smallest change of ln K has not halved over so many steps, and keeps
// the first split, as where it runs out of its 2000 steps. Near three
// phases, where no split of its own follows from that liquid, it ran all
// 2000 in vain: 96 % of the substitutions of an SRK water/Chemical1 column
// at 3.4 bar (4515 of its 7283 such splits), two thirds of its 34 s; with
// the stop 17 s, its passes and failure the same. Over the cubic columns
// of the sweeps (water seeds 1-10, pressure 1-3, 13, 22 and 23, the eight
// ordinary seeds): 116774 reached a split of their own, in up to 326
// steps, their smallest change falling 500-fold or more in every window of
// 100 steps; 26821 crept back to the first split, in up to 2000; 25916
// never settled, and the stop saves 94 % of their 45 million steps. No
// column's class or converged result changed; three failing columns name
// the same cause at a liquid up to 0.04 apart in composition, and one that
// failed without a named cause still does, with another solver message.
constexpr int secondSplitStallSteps = 100;

// test() with the side's model put back after it: the trials of a second
// liquid leave the liquid's model where the trials before them left it,
// where Newton's method from the estimate starts.
template <class Test> bool keepingModel(const Side &side, Test test) {
  const Value beta = side.eos->beta;
  const bool result = test();
  side.eos->beta = beta;
  return result;
}

} // namespace

std::optional<Split> Equilibrium::at(double T, double P) {
  T_ = T;
  P_ = P;
  twoLiquids_ = false;
  denseLiquid_.reset();
  FeedTest t;
  if (!feedRoots(t, T, P))
    return std::nullopt;
  trials(t);
  twoLiquids_ = feedSplitsIntoLiquids(t);
  if (std::optional<Split> split = splitFromTrials(t))
    return split;
  return onePhase(t);
}

bool Equilibrium::feedRoots(FeedTest &t, double T, double P) {
  t.feedL = fugacities(liquid_, T, P, z_);
  t.feedV = fugacities(vapor_, T, P, z_);
  if (!t.feedL && !t.feedV)
    return false;
  // A root on a corrected branch of its side's model is no phase of that
  // side: where only the other side's root is real, the feed is that
  // phase, whatever the Gibbs energies. A dense fluid below its
  // pseudo-critical temperature (Chemical1/Chemical2 at 395 K and 100
  // bar), whose vapour root is such a branch of lower Gibbs energy, was
  // taken for a vapour with the enthalpy of that branch.
  const std::optional<Fugacities> &feedL = t.feedL, &feedV = t.feedV;
  const bool realL = t.realL = feedL && feedL->vaporLike;
  const bool realV = t.realV = feedV && feedV->vaporLike;
  t.liquidFeed = feedL && (!feedV || (realL && !realV) ||
                           (realL == realV && gibbs(*feedL) <= gibbs(*feedV)));
  // A model without corrected branches (PC-SAFT) can give both sides the
  // feed's one root, and the Gibbs energies tie: a fluid denser than the
  // mixture's critical packing fraction is the liquid.
  t.oneRoot = feedL && feedV && realL == realV &&
              std::fabs(feedL->beta - feedV->beta) <= 1e-9 * feedL->beta;
  if (t.oneRoot)
    t.liquidFeed = feedV->beta > vapor_.eos->criticalPackingFraction();
  t.reference = t.liquidFeed ? &*feedL : &*feedV;
  return true;
}

void Equilibrium::trials(FeedTest &t) {
  t.d.assign(n_, 0.0);
  for (std::size_t i = 0; i < n_; ++i)
    if (z_[i] > 0.0)
      t.d[i] = std::log(z_[i]) + t.reference->lnphi[i];

  t.K = wilson();
  std::vector<double> Yv(n_), Yl(n_);
  for (std::size_t i = 0; i < n_; ++i) {
    Yv[i] = z_[i] * t.K[i];
    Yl[i] = z_[i] / t.K[i];
  }
  t.vaporTrial = stationary(vapor_, t.d, std::move(Yv));
  t.liquidTrial = stationary(liquid_, t.d, std::move(Yl));
  const Trial &vaporTrial = t.vaporTrial, &liquidTrial = t.liquidTrial;
  // Of one root, the side whose incipient phase is another composition:
  // a vapour of methane and n-butane at 350 K and 2 MPa, taken for a
  // liquid whose incipient vapour is itself, had no state of the flash.
  const auto other = [](const Trial &trial) { return trial.ok && !trial.trivial; };
  if (t.oneRoot && !other(t.liquidFeed ? vaporTrial : liquidTrial) &&
      other(t.liquidFeed ? liquidTrial : vaporTrial))
    t.liquidFeed = !t.liquidFeed;
  // From Wilson's start the liquid trial of a vapour can end at a
  // stationary point other than the liquid that would form: a vapour of
  // 5 % water in Chemical1 at 300 K and 1 bar, which a water-rich liquid
  // lowers (tangent-plane distance -0.5), came out stable, one vapour
  // whose water would condense. A vapour that it finds stable is tested
  // from each pure component as well.
  if (!t.liquidFeed && !(liquidTrial.ok && !liquidTrial.trivial && liquidTrial.sumY > unstable)) {
    Trial nearPure = largestTrial(liquid_, t.d, z_);
    if (nearPure.sumY > unstable)
      t.liquidTrial = std::move(nearPure);
  }
}

bool Equilibrium::feedSplitsIntoLiquids(FeedTest &t) {
  // A liquid feed's vapour-side trial that ends on the corrected branch
  // with sum Y above 1 is a second liquid only if a liquid of its
  // composition, on the liquid's own root, lowers the feed as well: for
  // a dense fluid below its pseudo-critical temperature (water/Chemical1
  // 0.05/0.95 at 100 bar and 430 K) the branch lowers it where no liquid
  // does, and the feed was said to split into two liquids. These trials
  // leave the liquid's model where the trials before them left it:
  // Newton's method from the estimate starts from there.
  const Trial &vaporTrial = t.vaporTrial;
  if (!(t.liquidFeed && vaporTrial.ok && !vaporTrial.trivial && !vaporTrial.phi.vaporLike &&
        vaporTrial.sumY > unstable))
    return false;
  const bool liquidLowers = keepingModel(liquid_, [&] {
    const Trial trial = stationary(liquid_, t.d, vaporTrial.W, &z_);
    return trial.ok && !trial.trivial && trial.phi.vaporLike && trial.sumY > unstable;
  });
  return liquidLowers || !liquidStable(t);
}

bool Equilibrium::liquidStable(FeedTest &t) {
  // n trials from the pure components.
  if (!t.stableLiquid)
    t.stableLiquid = keepingModel(
        liquid_, [&] { return !(largestTrial(liquid_, t.d, z_).sumY > unstable); });
  return *t.stableLiquid;
}

std::optional<Split> Equilibrium::splitFromTrials(const FeedTest &t) {
  const Trial &vaporTrial = t.vaporTrial, &liquidTrial = t.liquidTrial;
  // Only a vapour and a liquid make a split of this stream: a second
  // liquid (a liquid feed's liquid trial, or a vapour-side trial on the
  // liquid branch) is no phase it can hold.
  const bool vaporSplits = vaporTrial.ok && !vaporTrial.trivial && vaporTrial.phi.vaporLike &&
                           vaporTrial.sumY > unstable;
  const bool liquidSplits = !t.liquidFeed && liquidTrial.ok && !liquidTrial.trivial &&
                            liquidTrial.sumY > unstable;
  if (!vaporSplits && !liquidSplits)
    return std::nullopt;
  // Start from the trial that lowers the Gibbs energy most.
  const bool fromVapor = vaporSplits && (!liquidSplits || vaporTrial.sumY >= liquidTrial.sumY);
  std::vector<double> k0(n_, 1.0);
  const Trial &from = fromVapor ? vaporTrial : liquidTrial;
  for (std::size_t i = 0; i < n_; ++i)
    if (z_[i] > 0.0)
      k0[i] = fromVapor ? from.W[i] / z_[i] : z_[i] / from.W[i];
  if (auto split = twoPhase(k0))
    return stable(std::move(*split));
  return std::nullopt;
}

std::optional<Split> Equilibrium::onePhase(FeedTest &t) {
  // One phase: the feed on its side, the other side the incipient phase.
  // Its K-values solve the flash's one-phase equations only when the
  // incipient phase would not form (sum Y at most 1).
  const Trial &incipient = t.liquidFeed ? t.vaporTrial : t.liquidTrial;
  const Fugacities &reference = *t.reference;
  if (!incipient.ok || incipient.sumY > unstable) {
    // A feed on the liquid's root, which the vapour side has no root of
    // its own for and which no second liquid lowers, is one dense fluid
    // whose incipient vapour the model does not give.
    if (t.liquidFeed && t.realL && !t.realV && !twoLiquids_ &&
        (!incipient.ok || !incipient.phi.vaporLike) && liquidStable(t)) {
      Split &dense = denseLiquid_.emplace();
      dense.alfa = 0.0;
      dense.K = t.K;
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
  s.alfa = t.liquidFeed ? 0.0 : 1.0;
  s.K.assign(n_, 1.0);
  for (std::size_t i = 0; i < n_; ++i)
    if (z_[i] > 0.0)
      s.K[i] = t.liquidFeed ? incipient.Y[i] / z_[i] : z_[i] / incipient.Y[i];
    else
      s.K[i] = std::exp(t.liquidFeed ? reference.lnphi[i] - incipient.phi.lnphi[i]
                                     : incipient.phi.lnphi[i] - reference.lnphi[i]);
  s.betaL = t.liquidFeed ? reference.beta : incipient.phi.beta;
  s.betaV = t.liquidFeed ? incipient.phi.beta : reference.beta;
  return s;
}

std::optional<Split> Equilibrium::ofWholeFeed(std::optional<Split> s) {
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

std::vector<double> Equilibrium::secondLiquidOf(double T, double P, double alfa,
                                                std::vector<double> K) {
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

bool Equilibrium::sameGibbsAs(const Split &s, double T, double P, double alfa,
                              const std::vector<double> &x, const std::vector<double> &y) {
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

double Equilibrium::rachfordRice(const std::vector<double> &K) const {
  return rachfordRiceRoot(z_, K);
}

void Equilibrium::sides(const Split &s, std::vector<double> &x,
                        std::vector<double> &y) const {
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

Equilibrium::Verdict Equilibrium::test(const Split &s) {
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

Split Equilibrium::stable(Split s) {
  const Verdict first = test(s);
  if (!first.secondLiquid.splits())
    return s;
  std::vector<double> x, y;
  sides(s, x, y);
  std::vector<double> k0(n_, 1.0);
  for (std::size_t i = 0; i < n_; ++i)
    if (z_[i] > 0.0)
      k0[i] = y[i] / first.secondLiquid.W[i];
  if (auto other = twoPhase(k0, secondSplitStallSteps)) {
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

std::optional<Split> Equilibrium::twoPhase(std::vector<double> K, int stallSteps) {
  Split s;
  double change = 1.0;
  // The smallest change after each step, for the stall test.
  std::vector<double> smallest;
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
    if (stallSteps > 0) {
      smallest.push_back(smallest.empty() ? change : std::min(smallest.back(), change));
      const std::size_t steps = smallest.size(), window = static_cast<std::size_t>(stallSteps);
      if (steps > window && smallest.back() > 0.5 * smallest[steps - 1 - window])
        return std::nullopt;
    }
  }
  if (change > 1e-6)
    return std::nullopt;
  s.alfa = rachfordRice(K);
  s.K = std::move(K);
  if (!(s.alfa > 0.0 && s.alfa < 1.0) || !vaporLike_)
    return std::nullopt;
  return s;
}

} // namespace tangentplane
