#include "velta/phases/CubicTerms.h"

#include "velta/phases/CarriesDerivatives.h"

#include "velta/phases/DenseDual.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"
#include "velta/value/DerivativeContext.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <type_traits>

namespace Phase::EosCubic {

CubicTerms::~CubicTerms() = default;

namespace {

using Velta::Utility::PhaseType;

// A pure parameter: its value and its slope in T.
struct Sloped {
  double v = 0.0;
  double t = 0.0;
};

constexpr double R = 8314.4; // gasConstant, J/(kmol*K)
constexpr double minimumPressureValue = 1e-5;

UnitArray unitsFrom(const char *unit) { return Value(0.0, unit).units(); }
const UnitArray &pascal() {
  static const UnitArray u = unitsFrom("Pa");
  return u;
}
const UnitArray &attraction() {
  static const UnitArray u = unitsFrom("Pa*m6/kmol2");
  return u;
}
const UnitArray &attractionSlope() {
  static const UnitArray u = unitsFrom("Pa*m6/kmol2/K");
  return u;
}
const UnitArray &attractionCurvature() {
  static const UnitArray u = unitsFrom("Pa*m6/kmol2/K2");
  return u;
}
const UnitArray &covolume() {
  static const UnitArray u = unitsFrom("m3/kmol");
  return u;
}
const UnitArray &molarEnthalpy() {
  static const UnitArray u = unitsFrom("J/kmol");
  return u;
}
const UnitArray &molarEntropy() {
  static const UnitArray u = unitsFrom("J/(kmol*K)");
  return u;
}
const UnitArray &rootOfAttraction() {
  static const UnitArray u = sqrt(Value(1.0, "Pa*m6/kmol2") * Value(1.0, "kg/m3")).units();
  return u;
}

// --- the operations the terms need of each number type

double valueOf(double x) { return x; }
double valueOf(const Active &x) { return x.value(); }
template <int K> double valueOf(const DenseDual<K> &x) { return x.value(); }

template <class N> N numberOf(const Active &a);
template <> double numberOf<double>(const Active &a) { return a.value(); }
template <> Active numberOf<Active>(const Active &a) { return a; }
template <> DenseDual<1> numberOf<DenseDual<1>>(const Active &a) { return DenseDual<1>(a); }
template <> DenseDual<2> numberOf<DenseDual<2>>(const Active &a) { return DenseDual<2>(a); }
template <> DenseDual<3> numberOf<DenseDual<3>>(const Active &a) { return DenseDual<3>(a); }
template <> DenseDual<4> numberOf<DenseDual<4>>(const Active &a) { return DenseDual<4>(a); }
template <> DenseDual<5> numberOf<DenseDual<5>>(const Active &a) { return DenseDual<5>(a); }

Active activeOf(double x) { return Active(x); }
Active activeOf(const Active &x) { return x; }
Active activeOf(Active &&x) { return std::move(x); }
template <int K> Active activeOf(const DenseDual<K> &x) { return x.toActive(); }

// target = x in the given units: written into the target's number where it
// has these units already (what the assignment would check), else assigned.
template <class X> void store(Value &target, X &&x, const UnitArray &units) {
  if (target.units() == units)
    target.activeValue() = activeOf(std::forward<X>(x));
  else
    target = Value(activeOf(std::forward<X>(x)), units);
}
// A dense number is written in place unless the target is a seeded unknown
// (the assignment then reports the overwrite).
template <int K> void store(Value &target, const DenseDual<K> &x, const UnitArray &units) {
  Active &number = target.activeValue();
  if (target.units() == units && !number.isActive())
    x.writeTo(number);
  else
    target = Value(x.toActive(), units);
}

// r += c x, with x one of the process-wide numbers of the composition.
void addScaled(Active &r, const Active &x, double c) { r.addScaled(x, c); }
template <int K> void addScaled(DenseDual<K> &r, const Active &x, double c) { r.addScaled(x, c); }
void addScaled(double &r, double x, double c) { r += c * x; }
template <int K> void addScaled(DenseDual<K> &r, const DenseDual<K> &x, double c) {
  r.addScaled(x, c);
}

// r' += c x' (the value of r stays).
void addScaledDerivatives(double &, double, double) {}
void addScaledDerivatives(Active &r, const Active &x, double c) {
  if (c == 0.0)
    return;
  const double v = r.value();
  r.addScaled(x, c);
  r.value() = v;
}
template <int K> void addScaledDerivatives(DenseDual<K> &r, const DenseDual<K> &x, double c) {
  r.addScaledDerivatives(x, c);
}

double withoutDerivatives(double x) { return x; }
template <int K> DenseDual<K> withoutDerivatives(const DenseDual<K> &x) {
  return DenseDual<K>(x.value());
}

using std::log;
using std::sqrt;

// A sum of scaled sparse lists formed on a dense scratch indexed by
// direction: every direction takes the same terms in the same order as from
// successive addScaled merges into an empty list (a zero derivative
// contributes a zero term), and the sum holds the union of the lists'
// directions, but no list is merged or grown step by step.
class SparseSum {
public:
  // r' += c x'.
  void add(const Active &x, double c) {
    for (const Active::Entry &e : x.sparseDerivatives()) {
      double &r = slot(e.direction);
      r = r + (e.derivative != 0 ? c * e.derivative : 0.0);
    }
  }
  // Writes the sum into r's list (r's value stays) and starts a new sum.
  void finish(Active &r) {
    entries_.clear();
    const std::size_t count = touched_.size();
    if (highest_ < 4 * count + 64) {
      // Directions of a context's unknowns: a scan up to the highest is
      // cheaper than sorting.
      for (std::size_t k = 0; k <= highest_ && entries_.size() < count; ++k)
        if (seen_[k])
          take(k);
    } else {
      std::sort(touched_.begin(), touched_.end());
      for (const std::int32_t d : touched_)
        take(static_cast<std::size_t>(d));
    }
    touched_.clear();
    highest_ = 0;
    r.assignSparseDerivatives(entries_.begin(), entries_.end());
  }

private:
  double &slot(std::int32_t d) {
    const std::size_t k = static_cast<std::size_t>(d);
    if (k >= sum_.size()) [[unlikely]] {
      sum_.resize(k + 1, 0.0);
      seen_.resize(k + 1, 0);
    }
    if (!seen_[k]) {
      seen_[k] = 1;
      touched_.push_back(d);
      highest_ = std::max(highest_, k);
    }
    return sum_[k];
  }
  void take(std::size_t k) {
    entries_.push_back(Active::Entry{static_cast<std::int32_t>(k), sum_[k]});
    sum_[k] = 0.0;
    seen_[k] = 0;
  }

  std::vector<double> sum_;
  std::vector<char> seen_;
  std::vector<std::int32_t> touched_;
  std::size_t highest_ = 0;
  std::vector<Active::Entry> entries_;
};

// The four lists every ln phi of a sparse context combines (the common
// part, the covolume and attraction factors and T), laid out once by
// direction: each component's list then takes, over the union of the
// lists' directions, the terms that copying the common list and merging
// the others into it would give, in that order.
class ComponentLists {
public:
  // False where the directions lie too far apart for a layout by direction.
  bool lay(const Active &common, const Active &covolume, const Active &attraction,
           const Active &T) {
    const Active *const lists[4] = {&common, &covolume, &attraction, &T};
    std::size_t entries = 0, highest = 0;
    for (const Active *x : lists) {
      const Active::SparseStore &list = x->sparseDerivatives();
      entries += list.size();
      if (!list.empty())
        highest = std::max(highest, static_cast<std::size_t>(list.back().direction));
    }
    if (highest >= 4 * entries + 256)
      return false;
    in_.assign(highest + 1, 0);
    for (std::size_t l = 0; l < 4; ++l) {
      lanes_[l].resize(highest + 1);
      for (const Active::Entry &e : lists[l]->sparseDerivatives()) {
        const std::size_t d = static_cast<std::size_t>(e.direction);
        lanes_[l][d] = e.derivative;
        in_[d] = static_cast<unsigned char>(in_[d] | (1u << l));
      }
    }
    without_.clear();
    with_.clear();
    for (std::size_t d = 0; d < in_.size(); ++d) {
      if (in_[d] & 7u)
        without_.push_back(static_cast<std::int32_t>(d));
      if (in_[d])
        with_.push_back(static_cast<std::int32_t>(d));
    }
    return true;
  }
  // r' = common' + b covolume' + a attraction' (+ t T' unless t is 0).
  void combine(Active &r, double b, double a, double t) {
    const std::vector<std::int32_t> &directions = t != 0.0 ? with_ : without_;
    entries_.resize(directions.size());
    for (std::size_t j = 0; j < directions.size(); ++j) {
      const std::size_t d = static_cast<std::size_t>(directions[j]);
      const unsigned in = in_[d];
      double v = in & 1u ? lanes_[0][d] : 0.0;
      if (in & 2u)
        v = v + scaled(b, lanes_[1][d]);
      if (in & 4u)
        v = v + scaled(a, lanes_[2][d]);
      if (t != 0.0 && (in & 8u))
        v = v + scaled(t, lanes_[3][d]);
      entries_[j] = Active::Entry{directions[j], v};
    }
    r.assignSparseDerivatives(entries_.begin(), entries_.end());
  }

private:
  // c d as a merge adds it: a zero derivative gives a zero term.
  static double scaled(double c, double d) { return d != 0 ? c * d : 0.0; }

  std::vector<double> lanes_[4];
  std::vector<unsigned char> in_; // bit l: direction d is in list l
  std::vector<std::int32_t> without_, with_; // the union without and with T's list
  std::vector<Active::Entry> entries_;
};

// One scratch for the single calculation thread (each thread its own).
SparseSum &sparseSum() {
  thread_local SparseSum sum;
  return sum;
}


// The positive regularisation of a pressure (regularizePositive of
// velta/core/ValueHelpers.h) on the terms' numbers.
template <class N> N keptPositive(const N &x) {
  constexpr double eps = minimumPressureValue;
  if (valueOf(x) < 0.0) {
    N slope = x;
    slope -= withoutDerivatives(x);
    return eps * 4.0 / 3.0 + slope / 9.0;
  }
  if (valueOf(x) < 2.0 * eps)
    return ((x - eps * 4.0) * eps) / (x - eps * 3.0);
  return x;
}

// The distance of beta from the pole of a corrected pressure (see
// EosInterface.cpp): 1e-10 on the phase's side when beta sits on the bound.
template <class N> N poleDistance(const N &beta, double bound, double side) {
  N distance = beta - bound;
  if (std::fabs(valueOf(distance)) < 1e-10)
    distance = N(side * 1e-10);
  return distance;
}

// The local variables of the formulas below, in a sparse context.
enum Slot {
  slotT,
  slotBeta,
  slotSumx,
  slotP,
  slotPcalc,
  slotA,
  slotSlopeA,
  slotCurvatureA,
  slotB,
  slotS0,
  slots
};

// How the state enters the formulas of a pass: as the context's numbers
// themselves (no directions, or dense), or, in a sparse context, as local
// variables with fixed slots whose partials are chained to the lists once
// per result, instead of every operation merging lists.
template <class N> struct Local {
  using Number = N;
  static const N &in(const N &x, int) { return x; }
  static const N &out(const Number &r, const N *const *) { return r; }
  // target = out(r) in the given units.
  static void store(Value &target, const Number &r, const N *const *, const UnitArray &units) {
    EosCubic::store(target, r, units);
  }
};
template <> struct Local<Active> {
  using Number = DenseDual<slots>;
  static Number in(const Active &x, int slot) { return Number::variable(x.value(), slot); }
  static Active out(const Number &r, const Active *const *inputs) {
    SparseSum &sum = sparseSum();
    for (int l = 0; l < slots; ++l)
      if (inputs[l] && r.derivative(l) != 0.0)
        sum.add(*inputs[l], r.derivative(l));
    Active result(0.0);
    sum.finish(result);
    result.value() = r.value();
    return result;
  }
  // target = out(r), formed in the target's own list where it has these
  // units already and is no seeded unknown (what the assignment would check).
  static void store(Value &target, const Number &r, const Active *const *inputs,
                    const UnitArray &units) {
    Active &number = target.activeValue();
    if (!(target.units() == units) || number.isActive()) {
      EosCubic::store(target, out(r, inputs), units);
      return;
    }
    SparseSum &sum = sparseSum();
    for (int l = 0; l < slots; ++l)
      if (inputs[l] && r.derivative(l) != 0.0)
        sum.add(*inputs[l], r.derivative(l));
    sum.finish(number);
    number.value() = r.value();
  }
};

// The equation's formulas in (T, v, a, b) and in beta with the mixture
// parameters of a precompute (see the engines and the engine interface).
template <class L> struct Formulas {
  CubicConstants c;
  L A, dA, d2A, B;

  L eos(const L &T, const L &beta, const L &sumx) const {
    if (c.vanDerWaals) {
      const L v = B / (beta * sumx), a = A / (sumx * sumx), b = B / sumx;
      return (R * T * v * v - a * v + a * b) / (v * v * v - b * v * v);
    }
    // In the volume V = B / beta of sumx.
    const L V = B / beta;
    return sumx * R * T / (V - B) - A / ((V + c.d1 * B) * (V + c.d2 * B));
  }
  L deosdv(const L &T, const L &v, const L &a, const L &b) const {
    if (c.vanDerWaals)
      return -(((R * T * v * v - 2.0 * a * v + 4.0 * a * b) * v - 2.0 * a * b * b) /
               ((v * v - 2.0 * b * v + b * b) * v * v * v));
    const L vb = v - b, v1 = v + c.d1 * b, v2 = v + c.d2 * b;
    return -R * T / (vb * vb) + a / (v1 * v1 * v2) + a / (v1 * v2 * v2);
  }
  L deosdbeta(const L &T, const L &beta, const L &sumx) const {
    // dv/dbeta = -B / (sumx beta^2).
    return -deosdv(T, B / (beta * sumx), A / (sumx * sumx), B / sumx) * B / (sumx * beta * beta);
  }
  L deosdT(const L &v, const L &ap, const L &b) const {
    if (c.vanDerWaals)
      return (ap * (b - v) + R * v * v) / (v * v * v - b * v * v);
    return R / (v - b) - ap / ((v + c.d1 * b) * (v + c.d2 * b));
  }
  L integral(const L &v, const L &b) const {
    if (c.vanDerWaals)
      return 1.0 / (v * R);
    return log((1.0 + c.d1 * b / v) / (1.0 + c.d2 * b / v)) / (R * b * (c.d1 - c.d2));
  }
  L dintegraldv(const L &v, const L &b) const {
    if (c.vanDerWaals)
      return -1.0 / (v * v * R);
    return -1.0 / (R * (v + c.d1 * b) * (v + c.d2 * b));
  }

  // What the residual properties and the fugacity coefficients share at
  // (T, beta) for the amount n, in the volume V = B / beta of n: the
  // equation written in V and B, so that every quotient is one reciprocal
  // formed once (B / V is beta, V / (V - B) is 1 / (1 - beta)).
  // The logarithms (I and the repulsion) are formed when first asked for:
  // the pressure alone does without them.
  struct Volume {
    L V, inverseT, inverseVB, inverseV12, V12sum, rhoRT;
    L I, repulsion;
    bool logarithms = false;
    L lnZ, lnZPressure; // ln(P / (rho R T)) at the pressure last asked for
    bool lnZKept = false;
  };
  void volume(const L &T, const L &beta, const L &n, Volume &s) const {
    s.V = B / beta;
    const L V1 = s.V + c.d1 * B, V2 = s.V + c.d2 * B;
    s.inverseT = 1.0 / T;
    s.inverseVB = 1.0 / (s.V - B);
    s.inverseV12 = 1.0 / (V1 * V2);
    s.V12sum = V1 + V2;
    s.rhoRT = beta * n * R * T / B;
    s.logarithms = false;
    s.lnZKept = false;
  }
  void logarithms(const L &beta, Volume &s) const {
    if (s.logarithms)
      return;
    if (c.vanDerWaals)
      s.I = 1.0 / (s.V * R);
    else
      s.I = log((1.0 + c.d1 * beta) / (1.0 + c.d2 * beta)) / (R * B * (c.d1 - c.d2));
    s.repulsion = -log(1.0 - beta);
    s.logarithms = true;
  }
};

// Whether two numbers are the same, derivatives included.
bool identical(double a, double b) { return a == b; }
template <int K> bool identical(const DenseDual<K> &a, const DenseDual<K> &b) {
  return a.identical(b);
}

template <class N> class Terms final : public CubicTerms {
  using In = Local<N>;
  using L = typename In::Number;

public:
  explicit Terms(int directions) : directions_(directions) {}

  int directions() const override { return directions_; }

  void precompute(const CubicConstants &constants, const std::vector<PureParameters> &pure,
                  unsigned pureParameters, const Value &T, Vector x) override {
    c_ = constants;
    volumeKept_ = false;
    T_ = numberOf<N>(T.activeValue());
    // Slopes in T only where T carries derivatives.
    const bool slopes = carriesDerivatives(T.activeValue());
    // The pure terms depend on T's value alone: a flash at fixed T, or a
    // search over compositions, forms them once.
    if (!(pureKept_ && T.value() == pureT_ && slopes == pureSlopes_ &&
          pureParameters == pureParameters_ && root_.size() == pure.size())) {
      root_.resize(pure.size());
      slope_.resize(pure.size());
      curvature_.resize(pure.size());
      covolume_.resize(pure.size());
      inverseRoot_.resize(pure.size());
      pureTerms(T.value(), slopes, pure);
      pureKept_ = true;
      pureT_ = T.value();
      pureSlopes_ = slopes;
      pureParameters_ = pureParameters;
    }
    S0_ = S1_ = S2_ = S3_ = B_ = N(0.0);
    if constexpr (std::is_same_v<N, Active>) {
      sparseSums(x, slopes);
    } else {
      denseSums(x, slopes);
    }
    A_ = S0_ * S0_;
    dA_ = S0_ * S1_;
    d2A_ = S0_ * S2_ + S1_ * S1_ / 2.0 - S0_ * S3_ / 2.0;
  }

  // The sums over the present components on plain or dense numbers; the
  // slopes in T of their coefficients add up separately and enter through
  // T's derivatives.
  void denseSums(Vector x, bool slopes) {
    const int n = static_cast<int>(root_.size());
    double t0 = 0.0, t1 = 0.0, t2 = 0.0, t3 = 0.0;
    for (int i = 0; i < n; ++i) {
      const Active &xa = x[i].activeValue();
      const double xv = xa.value();
      // An absent component adds nothing, but its fraction's derivatives
      // still enter: the Jacobian column of an amount that is 0.
      if (xv == 0.0 && !carriesDerivatives(xa))
        continue;
      // A dense x_i is converted once for its five sums.
      const auto xi = [&]() -> std::conditional_t<std::is_same_v<N, Active>, const Active &, N> {
        if constexpr (std::is_same_v<N, Active>)
          return xa;
        else
          return numberOf<N>(xa);
      }();
      const std::size_t k = static_cast<std::size_t>(i);
      const Sloped &s = root_[k], &da = slope_[k], &d2a = curvature_[k];
      const double inverse = inverseRoot_[k];
      const double c1 = da.v * inverse, c2 = d2a.v * inverse, c3 = c1 * c1 * inverse;
      addScaled(S0_, xi, s.v);
      addScaled(S1_, xi, c1);
      addScaled(S2_, xi, c2);
      addScaled(S3_, xi, c3);
      addScaled(B_, xi, covolume_[k]);
      if (slopes) {
        const double c1T = (da.t - c1 * s.t) * inverse;
        t0 += xv * s.t;
        t1 += xv * c1T;
        t2 += xv * (d2a.t - c2 * s.t) * inverse;
        t3 += xv * (2.0 * c1 * c1T - c3 * s.t) * inverse;
      }
    }
    addScaledDerivatives(S0_, T_, t0);
    addScaledDerivatives(S1_, T_, t1);
    addScaledDerivatives(S2_, T_, t2);
    addScaledDerivatives(S3_, T_, t3);
  }

  // The same sums in a sparse context: the values as addScaled forms them,
  // each list once on the dense scratch, with the terms of x's lists in
  // component order and then those of T's.
  void sparseSums(Vector x, bool slopes) {
    const int n = static_cast<int>(root_.size());
    double value[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    double t[4] = {0.0, 0.0, 0.0, 0.0};
    present_.clear();
    coefficients_.clear();
    for (int i = 0; i < n; ++i) {
      const double xv = x[i].value();
      if (xv == 0.0 && !carriesDerivatives(x[i].activeValue()))
        continue;
      const std::size_t k = static_cast<std::size_t>(i);
      const Sloped &s = root_[k], &da = slope_[k], &d2a = curvature_[k];
      const double inverse = inverseRoot_[k];
      const double c1 = da.v * inverse, c2 = d2a.v * inverse, c3 = c1 * c1 * inverse;
      const std::array<double, 5> c = {s.v, c1, c2, c3, covolume_[k]};
      for (int j = 0; j < 5; ++j)
        value[j] += c[static_cast<std::size_t>(j)] * xv;
      if (slopes) {
        const double c1T = (da.t - c1 * s.t) * inverse;
        t[0] += xv * s.t;
        t[1] += xv * c1T;
        t[2] += xv * (d2a.t - c2 * s.t) * inverse;
        t[3] += xv * (2.0 * c1 * c1T - c3 * s.t) * inverse;
      }
      present_.push_back(i);
      coefficients_.push_back(c);
    }
    Active *const sums[5] = {&S0_, &S1_, &S2_, &S3_, &B_};
    SparseSum &sum = sparseSum();
    for (std::size_t j = 0; j < 5; ++j) {
      for (std::size_t p = 0; p < present_.size(); ++p)
        sum.add(x[present_[p]].activeValue(), coefficients_[p][j]);
      // addScaledDerivatives leaves out a zero factor.
      if (j < 4 && t[j] != 0.0)
        sum.add(T_, t[j]);
      sum.finish(*sums[j]);
      sums[j]->value() = value[j];
    }
  }

  void mixture(Value &A, Value &dAdT, Value &d2AdT2, Value &B) const override {
    store(A, A_, attraction());
    store(dAdT, dA_, attractionSlope());
    store(d2AdT2, d2A_, attractionCurvature());
    store(B, B_, covolume());
  }

  void component(int i, Value &sqrtai, Value &dai, Value &d2ai, Value &amixi, Value &damixi,
                 Value &d2amixi) const override {
    const std::size_t k = static_cast<std::size_t>(i);
    const N s = ofT(root_[k]), da = ofT(slope_[k]), d2a = ofT(curvature_[k]);
    const N half = s / 2.0;
    const N slopeOverRoot = da / (2.0 * s);
    sqrtai = Value(activeOf(s), rootOfAttraction());
    dai = Value(activeOf(da), attractionSlope());
    d2ai = Value(activeOf(d2a), attractionCurvature());
    amixi = Value(activeOf(s * S0_), attraction());
    damixi = Value(activeOf(slopeOverRoot * S0_ + half * S1_), attractionSlope());
    d2amixi = Value(activeOf(half * S2_ - half * S3_ / 2.0 + slopeOverRoot * S1_ +
                             (d2a / (2.0 * s) - slopeOverRoot * slopeOverRoot / s) * S0_),
                    attractionCurvature());
  }

  void pressure(const Value &Tvalue, const Value &betaValue, const Value &sumxValue, int phaseType,
                const Value &betacValue, double betamin, double betamax,
                const PressureResults &results) override {
    const N Tn = numberOf<N>(Tvalue.activeValue());
    const N betan = numberOf<N>(betaValue.activeValue());
    const N sumxn = numberOf<N>(sumxValue.activeValue());
    const N *const inputs[slots] = {&Tn, &betan, &sumxn, nullptr, nullptr,
                                    &A_, &dA_,   &d2A_,  &B_,     &S0_};
    const Pressures p = pressures(In::in(Tn, slotT), In::in(betan, slotBeta),
                                  In::in(sumxn, slotSumx), phaseType, betacValue.value(), betamin,
                                  betamax);
    if (p.corrected)
      In::store(results.dpdbeta, p.dpdbeta, inputs, pascal());
    In::store(results.Pcalc, p.Pcalc, inputs, pascal());
    In::store(results.Pcm, p.Pcm, inputs, pascal());
    In::store(results.P, p.P, inputs, pascal());
  }

  bool plainPressure(double T, double beta, double sumx, int phaseType, double betac,
                     double betamin, double betamax, double &P, double &Pcalc) override {
    if constexpr (std::is_same_v<N, double>) {
      const Pressures p = pressures(T, beta, sumx, phaseType, betac, betamin, betamax);
      P = p.P;
      Pcalc = p.Pcalc;
      return true;
    } else {
      return false;
    }
  }

  double covolumeValue() const override { return valueOf(B_); }

  Value density(const Value &betaValue, const Value &sumxValue,
                const UnitArray &units) const override {
    const N betan = numberOf<N>(betaValue.activeValue());
    const N sumxn = numberOf<N>(sumxValue.activeValue());
    const N *const inputs[slots] = {nullptr, &betan,  &sumxn, nullptr, nullptr,
                                    nullptr, nullptr, nullptr, &B_,    nullptr};
    const L rho = In::in(betan, slotBeta) * In::in(sumxn, slotSumx) / In::in(B_, slotB);
    return Value(activeOf(In::out(rho, inputs)), units);
  }

  void residuals(const Value &Pvalue, const Value &Tvalue, const Value &betaValue,
                 const Value &nValue, Value &sResidual, Value &hResidual,
                 Value &cpResidual) override {
    const N Pn = numberOf<N>(Pvalue.activeValue());
    const N Tn = numberOf<N>(Tvalue.activeValue());
    const N betan = numberOf<N>(betaValue.activeValue());
    const N nn = numberOf<N>(nValue.activeValue());
    const N *const inputs[slots] = {&Tn, &betan, &nn,  &Pn, nullptr,
                                    &A_, &dA_,   &d2A_, &B_, &S0_};
    const Formulas<L> f = formulas();
    const L T = In::in(Tn, slotT), beta = In::in(betan, slotBeta);
    const L n = In::in(nn, slotSumx), P = In::in(Pn, slotP);
    const L &A = f.A, &dA = f.dA, &d2A = f.d2A;
    const typename Formulas<L>::Volume &s = volume(f, T, beta, n);
    const L &I = s.I, &iT = s.inverseT;
    const L AT = A * iT;
    const L F = n * s.repulsion - AT * I;
    const L FT = (AT - dA) * I * iT;
    const L FTT = (2.0 * (dA - AT) * iT - d2A) * I * iT;
    // dP/dT at V and dP/dV at T of the amount n.
    const L dPdT = n * R * s.inverseVB - dA * s.inverseV12;
    const L dPdV = A * s.V12sum * (s.inverseV12 * s.inverseV12) -
                   n * R * T * (s.inverseVB * s.inverseVB);
    const L RT = R * T;
    In::store(sResidual, -RT * FT - R * F + n * R * lnZ(P), inputs, molarEntropy());
    In::store(hResidual, -RT * T * FT + P * s.V - n * R * T, inputs, molarEnthalpy());
    In::store(cpResidual, -RT * (T * FTT + 2.0 * FT) - T * dPdT * dPdT / dPdV - n * R, inputs,
              molarEntropy());
  }

  void lnphi(const Value &Pvalue, const Value &PcalcValue, const Value &Tvalue,
             const Value &betaValue, const Value &sumxValue, int phaseType,
             std::vector<Value> &lnphi) override {
    const N Pn = numberOf<N>(Pvalue.activeValue());
    const N Pcalcn = numberOf<N>(PcalcValue.activeValue());
    const N Tn = numberOf<N>(Tvalue.activeValue());
    const N betan = numberOf<N>(betaValue.activeValue());
    const N sumxn = numberOf<N>(sumxValue.activeValue());
    const N *const inputs[slots] = {&Tn, &betan, &sumxn, &Pn, &Pcalcn,
                                    &A_, &dA_,   &d2A_,  &B_, &S0_};
    const LnphiParts p = lnphiParts(
        In::in(Pn, slotP), In::in(Pcalcn, slotPcalc),
        liquidExcess(phaseType, PcalcValue.value(), Pvalue.value()), In::in(Tn, slotT),
        In::in(betan, slotBeta), In::in(sumxn, slotSumx));
    const N commonn = In::out(p.common, inputs);
    const N covolumeFactorn = In::out(p.covolumeFactor, inputs);
    const N attractionn = In::out(p.attraction, inputs);
    const double attractionValue = valueOf(p.attraction);
    const int count = static_cast<int>(root_.size());
    bool laid = false;
    if constexpr (std::is_same_v<N, Active>)
      laid = componentLists_.lay(commonn, covolumeFactorn, attractionn, T_);
    for (int i = 0; i < count; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      const Sloped &s = root_[k];
      if constexpr (std::is_same_v<N, Active>) {
        // In a sparse context the list is formed in the target's own list,
        // as the merges below and the assignment would form it.
        Active &number = lnphi[k].activeValue();
        if (laid && lnphi[k].units() == dimensionless && !number.isActive()) {
          componentLists_.combine(number, covolume_[k], -s.v, -attractionValue * s.t);
          number.value() =
              commonn.value() + covolume_[k] * covolumeFactorn.value() + -s.v * attractionn.value();
          continue;
        }
      }
      N r = commonn;
      addScaled(r, covolumeFactorn, covolume_[k]);
      addScaled(r, attractionn, -s.v);
      addScaledDerivatives(r, T_, -attractionValue * s.t);
      store(lnphi[k], std::move(r), dimensionless);
    }
  }

  bool plainLnphi(double P, double Pcalc, double T, double beta, double sumx, int phaseType,
                  std::vector<double> &lnphi) override {
    if constexpr (std::is_same_v<N, double>) {
      const LnphiParts p =
          lnphiParts(P, Pcalc, liquidExcess(phaseType, Pcalc, P), T, beta, sumx);
      // The terms of each component in the order lnphi adds them.
      lnphi.resize(root_.size());
      for (std::size_t k = 0; k < root_.size(); ++k) {
        double r = p.common;
        addScaled(r, p.covolumeFactor, covolume_[k]);
        addScaled(r, p.attraction, -root_[k].v);
        lnphi[k] = r;
      }
      return true;
    } else {
      return false;
    }
  }

private:
  // ln phi_i = common + b_i covolumeFactor - s_i attraction: dF/dn_i =
  // repulsion + b_i covolumeFactor - attractionFactor amix_i, amix_i = s_i
  // S0, with s_i a function of T; dI/dV = -1 / (R V1 V2).
  struct LnphiParts {
    L common, covolumeFactor, attraction;
  };
  // Whether a liquid carries the excess of its uncorrected pressure over P,
  // counted from a hair above P (see liquidExcessFrom).
  static bool liquidExcess(int phaseType, double Pcalc, double P) {
    return phaseType == static_cast<int>(PhaseType::liquid) && Pcalc > P * liquidExcessFrom;
  }
  LnphiParts lnphiParts(const L &P, const L &Pcalc, bool excess, const L &T, const L &beta,
                        const L &sumx) {
    const Formulas<L> f = formulas();
    const L &A = f.A, &B = f.B;
    const typename Formulas<L>::Volume &s = volume(f, T, beta, sumx);
    L common = -lnZ(keptPositive(P));
    if (excess)
      common += log(keptPositive(Pcalc) / (keptPositive(P) * liquidExcessFrom));
    const L &I = s.I;
    common += s.repulsion;
    const L covolumeFactor =
        sumx * s.inverseVB + A * (I - s.V * s.inverseV12 / R) * s.inverseT / B;
    const L attraction = 2.0 * I * s.inverseT * In::in(S0_, slotS0);
    return {common, covolumeFactor, attraction};
  }

  // s_i = sqrt(a_i), a_i' and a_i'' of every component at T, with their
  // slopes in T (0 unless asked for): s_i' = a_i' / (2 s_i), then a_i''
  // and a_i''' of the temperature function.
  void pureTerms(double T, bool slopes, const std::vector<PureParameters> &pure) {
    const std::size_t n = pure.size();
    const double inverseT = 1.0 / T;
    for (std::size_t k = 0; k < n; ++k) {
      const PureParameters &p = pure[k];
      double a, da = 0.0, d2a = 0.0, d3a = 0.0;
      if (c_.vanDerWaals) {
        a = c_.OmegaA * R * R * p.Tc * p.Tc / p.Pc;
      } else {
        // Each quotient as a product with a reciprocal formed once.
        const double s = std::sqrt(T / p.Tc), inverseS = 1.0 / s;
        const double alpha = 1.0 + p.m * (1.0 - s);
        const double scale = c_.OmegaA * R * R / p.Pc;
        const double curvatureOfT = scale * (p.m * p.m) * p.Tc * 0.5 * inverseT;
        da = -scale * p.m * p.Tc * alpha * inverseS;
        d2a = scale * p.m * alpha * 0.5 * (inverseS * inverseS * inverseS) + curvatureOfT;
        a = scale * p.Tc * p.Tc * alpha * alpha;
        if (slopes) {
          const double sT = 0.5 * inverseS / p.Tc; // ds/dT
          d3a = -scale * p.m * sT * (p.m * s + 3.0 * alpha) * 0.5 *
                    ((inverseS * inverseS) * (inverseS * inverseS)) -
                curvatureOfT * inverseT;
        }
      }
      const double root = std::sqrt(a), inverseRoot = 1.0 / root;
      inverseRoot_[k] = inverseRoot;
      root_[k] = Sloped{root, slopes ? da * 0.5 * inverseRoot : 0.0};
      slope_[k] = Sloped{da, slopes ? d2a : 0.0};
      curvature_[k] = Sloped{d2a, slopes ? d3a : 0.0};
      covolume_[k] = p.b;
    }
  }

  // A pure parameter as a number of the context: its slope times T's derivatives.
  N ofT(const Sloped &p) const {
    N r(p.v);
    addScaledDerivatives(r, T_, p.t);
    return r;
  }

  // What a pressure step computes at (T, beta, sumx): the uncorrected
  // pressure, the pressure at betac, the slope less the floor (in the
  // correction region only) and the pressure of the phase.
  struct Pressures {
    L Pcalc, P, Pcm, dpdbeta;
    bool corrected = false;
  };
  Pressures pressures(const L &T, const L &beta, const L &sumx, int phaseType, double betac,
                      double betamin, double betamax) {
    const bool isVapor = phaseType == static_cast<int>(PhaseType::vapor);
    const bool isLiquid = phaseType == static_cast<int>(PhaseType::liquid);
    const Formulas<L> f = formulas();
    Pressures r;
    if (c_.vanDerWaals) {
      r.Pcalc = f.eos(T, beta, sumx);
    } else {
      // The residual properties and ln phi of this state share its volume.
      const typename Formulas<L>::Volume &s = volume(f, T, beta, sumx, false);
      r.Pcalc = sumx * R * T * s.inverseVB - f.A * s.inverseV12;
    }
    L &P = r.P;
    P = r.Pcalc;
    r.Pcm = c_.vanDerWaals ? f.eos(T, L(betac), sumx) : criticalPressure(f, T, sumx, betac);
    const L &Pcm = r.Pcm;
    // Compared by value only.
    const double Tcm = valueOf(A_) * c_.OmegaB / (R * valueOf(B_) * c_.OmegaA * valueOf(sumx));
    const bool belowCritical = valueOf(beta) < betac;
    if (valueOf(T) < Tcm || (isLiquid && belowCritical)) {
      // One fiftieth of the slope dP/dbeta of an ideal gas.
      const L floor = R * T * (sumx / f.B) / 50.0;
      L &dpdbeta = r.dpdbeta;
      if ((isVapor && valueOf(beta) > betac) || (isLiquid && belowCritical)) {
        P = Pcm;
        dpdbeta = f.deosdbeta(T, L(betac), sumx) - floor;
      } else {
        dpdbeta = f.deosdbeta(T, beta, sumx) - floor;
      }
      if (valueOf(dpdbeta) < 0.0) {
        const L P0 = withoutDerivatives(P);
        // A liquid below betac adds a pole to the cubic in beta that it
        // takes for a slope above the floor: its pressure does not jump where
        // the slope at betac crosses the floor (with T or the composition).
        // At betac the pole's term meets what the liquid has above betac:
        // the same pole below Tcm, the equation's own pressure above. Such
        // jumps left the incipient liquid of a vapour no root or no fixed
        // point, and the flash no state (water and Chemical1 at 522.5 K and
        // 1 bar, Chemical1 and Chemical2 at 455 K and 50 bar).
        if (isLiquid && belowCritical) {
          const L q = (beta - betamin) / (betac - betamin);
          const double atBetac = valueOf(T) < Tcm ? 0.0 : 1.0 / (betac - betamin);
          P = Pcm * (q * q * q) +
              dpdbeta * (1.0 / poleDistance(beta, betamin, 1.0) - atBetac) / 10.0;
        } else if (isLiquid)
          P = P0 + dpdbeta / poleDistance(beta, betamin, 1.0) / 10.0;
        else
          P = P0 + dpdbeta / poleDistance(beta, betamax, -1.0) / 10.0;
      } else if (isLiquid && belowCritical) {
        const L q = (beta - betamin) / (betac - betamin);
        P = Pcm * (q * q * q);
      } else if (isVapor && valueOf(beta) > betac) {
        P = Pcm * ((betac - betamax) / (beta - betamax));
      }
      r.corrected = true;
    }
    return r;
  }

  // The pressure at betac, where V - B and (V + d1 B)(V + d2 B) are
  // multiples of B and B^2: sumx R T k1 / B - A k2 / B^2.
  L criticalPressure(const Formulas<L> &f, const L &T, const L &sumx, double betac) const {
    const double k1 = betac / (1.0 - betac);
    const double k2 = 1.0 / ((1.0 / betac + c_.d1) * (1.0 / betac + c_.d2));
    const L inverseB = 1.0 / f.B;
    return (sumx * R * T * k1 - f.A * k2 * inverseB) * inverseB;
  }

  // The volume state at (T, beta, n), kept from the last call: the
  // residual properties and the fugacity coefficients of one state share it.
  const typename Formulas<L>::Volume &volume(const Formulas<L> &f, const L &T, const L &beta,
                                             const L &n, bool logarithms = true) {
    if (!(volumeKept_ && identical(T, keptT_) && identical(beta, keptBeta_) &&
          identical(n, keptN_))) {
      f.volume(T, beta, n, volume_);
      keptT_ = T;
      keptBeta_ = beta;
      keptN_ = n;
      volumeKept_ = true;
    }
    if (logarithms)
      f.logarithms(beta, volume_);
    return volume_;
  }

  // ln Z = ln(p / (rho R T)) in the volume state, kept for the same p: the
  // residual properties and ln phi of one state share it.
  const L &lnZ(const L &p) {
    if (!(volume_.lnZKept && identical(p, volume_.lnZPressure))) {
      volume_.lnZ = log(p / volume_.rhoRT);
      volume_.lnZPressure = p;
      volume_.lnZKept = true;
    }
    return volume_.lnZ;
  }

  Formulas<L> formulas() const {
    return Formulas<L>{c_, In::in(A_, slotA), In::in(dA_, slotSlopeA),
                       In::in(d2A_, slotCurvatureA), In::in(B_, slotB)};
  }

  int directions_;
  CubicConstants c_;
  N T_;
  std::vector<Sloped> root_, slope_, curvature_; // s_i = sqrt(a_i), a_i', a_i''
  std::vector<double> covolume_;              // b_i
  std::vector<double> inverseRoot_;           // 1 / s_i
  N S0_, S1_, S2_, S3_, B_, A_, dA_, d2A_;
  typename Formulas<L>::Volume volume_;
  L keptT_, keptBeta_, keptN_;
  bool volumeKept_ = false; // volume_ belongs to the mixture of the last precompute
  // Scratch of the sparse sums: the present components and their five
  // coefficients.
  std::vector<int> present_;
  std::vector<std::array<double, 5>> coefficients_;
  ComponentLists componentLists_; // the lists of ln phi in a sparse context
  // The T and the version of the pure parameters the pure terms belong to.
  bool pureKept_ = false;
  double pureT_ = 0.0;
  bool pureSlopes_ = false;
  unsigned pureParameters_ = 0;
};

} // namespace

std::unique_ptr<CubicTerms> makeCubicTerms() {
  if (numdir <= 0)
    return std::make_unique<Terms<double>>(0);
  if (Active::sparseMode())
    return std::make_unique<Terms<Active>>(numdir);
  switch (numdir) {
  case 1:
    return std::make_unique<Terms<DenseDual<1>>>(1);
  case 2:
    return std::make_unique<Terms<DenseDual<2>>>(2);
  case 3:
    return std::make_unique<Terms<DenseDual<3>>>(3);
  case 4:
    return std::make_unique<Terms<DenseDual<4>>>(4);
  default:
    return std::make_unique<Terms<DenseDual<5>>>(5);
  }
}

} // namespace Phase::EosCubic
