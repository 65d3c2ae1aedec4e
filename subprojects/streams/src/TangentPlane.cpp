// The tangent-plane test on plain numbers (TangentPlane.h) and the
// stability test of a liquid alone.

#include "TangentPlane.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/RootBetween.h"
#include "velta/phases/EosCubicInterface.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Pcsaft.h"
#include "velta/streams/LiquidStability.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

namespace tangentplane {

namespace {

// Whether an uncorrected pressure is the equation's own at P.
bool realRootAt(double Pcalc, double P) { return std::fabs(Pcalc / P - 1.0) < 1e-6; }

// The packing fraction in the side's bounds at which f(beta) = pressure /
// P - 1 is 0, from the engine's beta (the estimate). A start on the root
// of the side's kind widens its steps from there; any other halves the
// distance left to the bound on the side of the root.
template <class F>
std::optional<double> rootInBounds(const Side &side, bool onItsRoot, const F &f) {
  const double lo = std::max(side.lo, 1e-14), hi = side.hi;
  double b0 = std::clamp(side.eos->beta.value(), lo + 1e-9 * (hi - lo), hi - 1e-9 * (hi - lo));
  if (!std::isfinite(b0))
    b0 = 0.5 * (lo + hi);
  double a = b0, fa = f(b0), b = b0, fb = fa;
  double step = onItsRoot ? 1e-9 * b0 : std::numeric_limits<double>::infinity();
  // Pressure rises with beta on each side's branch: walk towards the
  // bound on the side of the root, halving the distance left.
  for (int k = 0; k < 80 && std::isfinite(fa) && std::isfinite(fb) && fa * fb > 0.0; ++k) {
    if (fa < 0.0) {
      a = b;
      fa = fb;
      b = b + std::min(0.5 * (hi - b), step);
      fb = f(b);
    } else {
      b = a;
      fb = fa;
      a = a - std::min(0.5 * (a - lo), step);
      fa = f(a);
    }
    step *= 4.0;
  }
  if (!(std::isfinite(fa) && std::isfinite(fb)) || fa * fb > 0.0)
    return std::nullopt;
  // A start on its root may hold the pressure exactly.
  if (fa == 0.0)
    return a;
  if (fb == 0.0)
    return b;
  return rootBetweenOf(f, a, b, fa, fb, 52);
}

} // namespace

bool realRoot(Phase::EosInterface &eos, double P) { return realRootAt(eos.Pcalc_.value(), P); }

Side::Side(Phase::Generic::Interface *model, Phase::EosInterface *eos, int type, double lo,
           double hi)
    : model(model), eos(eos), type(type), lo(lo), hi(hi),
      pcsaft(dynamic_cast<Phase::Pcsaft *>(model)),
      cubic(dynamic_cast<Phase::EosCubic::Interface *>(eos)),
      searchReady(cubic != nullptr && cubic->searchBegin(model->phaseType())) {}

std::optional<Fugacities> TangentPlane::fugacities(const Side &side, double T, double P,
                                                   const std::vector<double> &w) {
  if (side.searchReady && side.cubic->searchesOnPlainNumbers(side.model->phaseType()))
    return fugacitiesOnPlainNumbers(side, T, P, w);
  return fugacitiesOnValues(side, T, P, w);
}

std::optional<Fugacities> TangentPlane::fugacitiesOnValues(const Side &side, double T, double P,
                                                           const std::vector<double> &w) {
  std::vector<Value> wv(n_);
  for (std::size_t i = 0; i < n_; ++i)
    wv[i] = Value(w[i]);
  const Vector view(&wv);
  const Value Tv(T, "K"), Pv(P, "Pa"), sum(1.0);
  static const Value anyDensity(1.0, "kmol/m3");
  side.model->prepare(Tv, view);
  side.eos->estimate(Pv, Tv, view, side.type);
  // PC-SAFT's sides both span the packing fraction up to close packing,
  // across the loop between its spinodals: the walk below stepped from the
  // ideal-gas start over the vapour root of n-butane at 250 K and 0.5 bar
  // onto the liquid's. It starts on the root of the side's kind, where
  // there is one, and widens its steps from there.
  Phase::Pcsaft *const pcsaft = side.pcsaft;
  const bool onItsRoot = pcsaft && pcsaft->startOnTheRootOfItsKind(Pv, Tv, view);
  auto f = [&](double b) {
    double p;
    if (side.model->plainPressure(T, b, 1.0, p))
      return p / P - 1.0;
    side.eos->beta = Value(b);
    return side.model->calculate_P_(anyDensity, Tv, view, sum).value() / P - 1.0;
  };
  const std::optional<double> root = rootInBounds(side, onItsRoot, f);
  if (!root)
    return std::nullopt;
  const double beta = *root;
  side.eos->beta = Value(beta);
  side.model->preparefugacity(Pv, Tv, view, sum);
  Fugacities result;
  result.beta = beta;
  result.vaporLike = realRoot(*side.eos, P);
  result.lnphi.resize(n_);
  for (std::size_t i = 0; i < n_; ++i)
    result.lnphi[i] = side.model->fugacity(static_cast<int>(i)).value();
  return finite(std::move(result));
}

std::optional<Fugacities> TangentPlane::fugacitiesOnPlainNumbers(const Side &side, double T,
                                                                 double P,
                                                                 const std::vector<double> &w) {
  searchComposition_.resize(n_);
  for (std::size_t i = 0; i < n_; ++i)
    searchComposition_[i] = Value(w[i]);
  const Vector view(&searchComposition_);
  Phase::EosCubic::Interface &engine = *side.cubic;
  engine.searchPrecompute(T, view);
  const std::optional<double> estimate = engine.searchEstimate(P, T, view, side.type);
  if (!estimate)
    return fugacitiesOnValues(side, T, P, w);
  // The engine's beta where the values path leaves it: the estimate, then
  // the root (none where the root search fails).
  side.eos->beta = Value(*estimate);
  const int phaseType = side.model->phaseType();
  double pressure, Pcalc;
  const auto f = [&](double b) {
    engine.searchPressure(T, b, phaseType, pressure, Pcalc);
    return pressure / P - 1.0;
  };
  const std::optional<double> root = rootInBounds(side, false, f);
  if (!root)
    return std::nullopt;
  side.eos->beta = Value(*root);
  engine.searchPressure(T, *root, phaseType, pressure, Pcalc);
  Fugacities result;
  result.beta = *root;
  result.vaporLike = realRootAt(Pcalc, P);
  engine.searchLnphi(P, Pcalc, T, *root, phaseType, result.lnphi);
  result.lnphi.resize(n_);
  return finite(std::move(result));
}

std::optional<Fugacities> TangentPlane::finite(Fugacities result) const {
  for (std::size_t i = 0; i < n_; ++i)
    if (z_[i] > 0.0 && !std::isfinite(result.lnphi[i]))
      return std::nullopt;
  return result;
}

bool TangentPlane::liquidRootBelowVapor(double T, double P, const std::vector<double> &y) {
  const auto asVapor = fugacities(vapor_, T, P, y);
  const auto asLiquid = fugacities(liquid_, T, P, y);
  // Near the critical point the two sides' bounds overlap and both find
  // one root: no second root, nothing to compare. At a saturated state of
  // one component both roots have the same Gibbs energy, so only a clear
  // margin (G / RT, far above a converged flash's error there and far
  // below the ln(P / Psat) of a supersaturated vapour) counts.
  constexpr double sameRoot = 1e-6, lower = 1e-6;
  if (!asVapor || !asLiquid || !asVapor->vaporLike || !asLiquid->vaporLike ||
      !(asLiquid->beta - asVapor->beta > sameRoot))
    return false;
  double difference = 0.0;
  for (std::size_t i = 0; i < n_; ++i)
    if (y[i] > 0.0)
      difference += y[i] * (asLiquid->lnphi[i] - asVapor->lnphi[i]);
  return difference < -lower;
}

double TangentPlane::gibbs(const std::vector<double> &w, const Fugacities &f) const {
  double g = 0.0;
  for (std::size_t i = 0; i < n_; ++i)
    if (w[i] > 0.0)
      g += w[i] * (std::log(w[i]) + f.lnphi[i]);
  return g;
}

std::vector<double> TangentPlane::wilson() const {
  std::vector<double> K(n_, 1.0);
  for (std::size_t i = 0; i < n_; ++i) {
    const ComponentGeneric &c = *components[static_cast<int>(i)];
    const double Tc = c.Tc().value(), Pc = c.Pc().value(), w = c.omega().value();
    K[i] = Pc / P_ * std::exp(5.373 * (1.0 + w) * (1.0 - Tc / T_));
    if (!(K[i] > 1e-200) || !std::isfinite(K[i]))
      K[i] = K[i] > 1.0 ? 1e200 : 1e-200;
  }
  return K;
}

std::vector<double> TangentPlane::normalised(const std::vector<double> &v) {
  double s = 0.0;
  for (double e : v)
    s += e;
  std::vector<double> w(v);
  for (double &e : w)
    e /= s;
  return w;
}

TangentPlane::Trial TangentPlane::stationary(const Side &side, const std::vector<double> &d,
                                             std::vector<double> Y,
                                             const std::vector<double> *from,
                                             double trivialWithin) {
  const std::vector<double> &w = from != nullptr ? *from : z_;
  Trial t;
  for (int iteration = 0; iteration < 1000; ++iteration) {
    t.W = normalised(Y);
    auto phi = fugacities(side, T_, P_, t.W);
    if (!phi)
      return t;
    t.phi = std::move(*phi);
    double change = 0.0;
    for (std::size_t i = 0; i < n_; ++i) {
      if (!(z_[i] > 0.0)) {
        Y[i] = 0.0;
        continue;
      }
      const double lnY = d[i] - t.phi.lnphi[i];
      change = std::max(change, std::fabs(lnY - std::log(Y[i])));
      Y[i] = std::exp(lnY);
    }
    if (!(change < 1e3))
      return t;
    if (change < 1e-12)
      break;
    if (trivialWithin > 0.0) {
      const std::vector<double> W = normalised(Y);
      double distance = 0.0;
      for (std::size_t i = 0; i < n_; ++i)
        if (z_[i] > 0.0)
          distance = std::max(distance, std::fabs(std::log(W[i] / w[i])));
      if (distance < trivialWithin) {
        t.W = W;
        t.trivial = true;
        return t;
      }
    }
  }
  t.Y = Y;
  t.W = normalised(Y);
  t.sumY = 0.0;
  double distance = 0.0;
  for (std::size_t i = 0; i < n_; ++i) {
    t.sumY += Y[i];
    if (z_[i] > 0.0)
      distance = std::max(distance, std::fabs(std::log(t.W[i] / w[i])));
  }
  t.trivial = distance < 1e-5;
  t.ok = std::isfinite(t.sumY);
  return t;
}

TangentPlane::Trial TangentPlane::largestTrial(const Side &side, const std::vector<double> &d,
                                               const std::vector<double> &w,
                                               double trivialWithin) {
  Trial best;
  for (std::size_t k = 0; k < n_; ++k) {
    if (!(z_[k] > 0.0))
      continue;
    std::vector<double> Y(n_, 0.0);
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0)
        Y[i] = i == k ? 1.0 : 1e-3;
    Trial t = stationary(side, d, Y, &w, trivialWithin);
    // A trial on a corrected branch of its side is no phase of that side.
    if (t.ok && !t.trivial && t.phi.vaporLike && t.sumY > best.sumY)
      best = std::move(t);
  }
  return best;
}

} // namespace tangentplane

namespace {

// The test of a phase z alone: the reference is its own side's root.
class OnePhaseTest : public tangentplane::TangentPlane {
public:
  using TangentPlane::TangentPlane;

  // Trials on the vapour side (vaporTrials) or the liquid one against the
  // held vapour (heldVapor) or liquid; with sameComposition also the other
  // side's own root at z, which a trial ends at as the trivial point.
  std::optional<LiquidStabilityTrial> run(double T, double P, bool heldVapor, bool vaporTrials,
                                          bool sameComposition) {
    T_ = T;
    P_ = P;
    const tangentplane::Side &held = heldVapor ? vapor_ : liquid_;
    const std::optional<tangentplane::Fugacities> reference = fugacities(held, T, P, z_);
    // A phase on the corrected branch of its model is no phase of its kind.
    if (!reference || !reference->vaporLike)
      return std::nullopt;
    std::vector<double> d(n_, 0.0);
    for (std::size_t i = 0; i < n_; ++i)
      if (z_[i] > 0.0)
        d[i] = std::log(z_[i]) + reference->lnphi[i];
    const Trial t = largestTrial(vaporTrials ? vapor_ : liquid_, d, z_);
    LiquidStabilityTrial best;
    if (t.sumY > 0.0) {
      best.sumY = t.sumY;
      best.W = t.W;
    }
    if (sameComposition) {
      // Its sum Y is exp(-tangent-plane distance) at z: below the held
      // root's Gibbs energy, above 1. Near the critical point both sides
      // find the one root, which is no second phase.
      const auto other = fugacities(heldVapor ? liquid_ : vapor_, T, P, z_);
      if (other && other->vaporLike && std::fabs(other->beta - reference->beta) > 1e-6) {
        const double sumY = std::exp(gibbs(*reference) - gibbs(*other));
        if (sumY > best.sumY) {
          best.sumY = sumY;
          best.W = z_;
        }
      }
    }
    return best;
  }
};

// The test of z on the two phases' models, which it moves and then returns
// to their packing fractions.
std::optional<LiquidStabilityTrial> onePhaseTrial(Phase::Generic &vapor, Phase::Generic &liquid,
                                                  const std::vector<double> &z, double T,
                                                  double P, bool heldVapor, bool vaporTrials,
                                                  bool sameComposition) {
  auto *veos = dynamic_cast<Phase::EosInterface *>(&vapor.model());
  auto *leos = dynamic_cast<Phase::EosInterface *>(&liquid.model());
  if (veos == nullptr || leos == nullptr)
    return std::nullopt;
  std::vector<double> w(z.size(), 0.0);
  double sum = 0.0;
  for (std::size_t i = 0; i < z.size(); ++i) {
    w[i] = std::max(z[i], 0.0);
    sum += w[i];
  }
  if (!(sum > 0.0) || !std::isfinite(sum))
    return std::nullopt;
  for (double &e : w)
    e /= sum;
  const Value betaV = veos->beta, betaL = leos->beta;
  OnePhaseTest test(
      tangentplane::Side{&vapor.model(), veos, vapor.phaseType(), 0.0, veos->betamax()},
      tangentplane::Side{&liquid.model(), leos, liquid.phaseType(), leos->betamin(), 1.0},
      std::move(w));
  std::optional<LiquidStabilityTrial> result =
      test.run(T, P, heldVapor, vaporTrials, sameComposition);
  // Back as they were, also where no packing fraction had been set yet.
  for (auto [eos, beta] : {std::pair{veos, &betaV}, std::pair{leos, &betaL}}) {
    eos->beta.activeValue() = beta->activeValue();
    eos->beta.setUnits(beta->units());
  }
  return result;
}

} // namespace

std::optional<LiquidStabilityTrial> liquidStabilityTrial(Phase::Generic &vapor,
                                                         Phase::Generic &liquid,
                                                         const std::vector<double> &z, double T,
                                                         double P, bool vaporTrials) {
  return onePhaseTrial(vapor, liquid, z, T, P, false, vaporTrials, false);
}

std::optional<LiquidStabilityTrial> vaporLiquidSplitTrial(Phase::Generic &vapor,
                                                          Phase::Generic &liquid,
                                                          const std::vector<double> &z, double T,
                                                          double P, bool heldVapor) {
  return onePhaseTrial(vapor, liquid, z, T, P, heldVapor, !heldVapor, true);
}

std::string moleFractionsText(const std::vector<double> &x) {
  std::ostringstream out;
  out.imbue(std::locale::classic());
  out << std::setprecision(4);
  const char *separator = "";
  for (std::size_t i = 0; i < x.size(); ++i)
    if (x[i] > 1e-12) {
      out << separator << components[static_cast<int>(i)]->name() << " " << x[i];
      separator = ", ";
    }
  return out.str();
}
