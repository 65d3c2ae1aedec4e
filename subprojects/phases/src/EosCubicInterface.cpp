/*
 * Evaluates a cubic equation of state for a mixture: A_ and B_ are formed from the pure
 * components, and density, pressure, residuals and fugacity coefficients follow from them at the
 * packing fraction beta. Without logging, precompute leaves the work to a CubicTerms object, which
 * current_ then points to for the later operations; otherwise the same quantities are worked out
 * on the Value members, and valuesFromTerms carries numbers from the first form to the second.
 * With logging on, an operation runs once for its lines, has its state put back, and runs again
 * quietly for the numbers. The search functions use terms of their own, so a search leaves A_, B_
 * and current_ alone.
 */
#include "velta/phases/EosCubicInterface.h"

#include "velta/phases/CarriesDerivatives.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/ValueHelpers.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"
#include "velta/value/DerivativeContext.h"

#include <algorithm>
#include <exception>
#include <limits>
#include <memory>
#include <utility>

namespace Phase::EosCubic {

using Velta::Utility::PhaseType;
using Velta::Utility::phaseTypeName;

namespace {
std::size_t at(int i) { return static_cast<std::size_t>(i); }
// An absent component adds nothing to the mixture's sums; one whose
// fraction is 0 but carries derivatives still adds its share of them.
bool absent(const Value &xi) {
  return xi.value() == 0.0 && !Phase::carriesDerivatives(xi.activeValue());
}
// Static, so the unit string is read once and the later checks only compare arrays.
const UnitArray &kelvinUnits() {
  static const UnitArray units = Value(0.0, "K").units();
  return units;
}
const UnitArray &pascalUnits() {
  static const UnitArray units = Value(0.0, "Pa").units();
  return units;
}
const UnitArray &covolumeUnits() {
  static const UnitArray units = Value(0.0, "m3/kmol").units();
  return units;
}
// No component present: estimate takes the equimolar mixture instead.
bool emptyComposition(Vector x) {
  // Stops at the first positive fraction. Negative and NaN fractions count as not present, and
  // with no components at all the result is true.
  bool empty = true;
  for (int i = 0; i < NCOMPONENTS && empty; ++i)
    empty = !(x[i].value() > 0.0);
  return empty;
}
} // namespace

// The component vectors get their size from NCOMPONENTS here, so it has to be set before an engine
// is constructed.
Interface::Interface(double OmegaA, double OmegaB, double betac)
    : unitDensity_(1.0, "kg/m3"), sqrtai_(at(NCOMPONENTS)), dai_(at(NCOMPONENTS)),
      d2ai_(at(NCOMPONENTS)), amixi_(at(NCOMPONENTS)), damixi_(at(NCOMPONENTS)),
      d2amixi_(at(NCOMPONENTS)), A_(0.0, "Pa*m6/kmol2"), dAdT_(0.0, "Pa*m6/kmol2/K"),
      d2AdT2_(0.0, "Pa*m6/kmol2/K2"), OmegaA_(OmegaA), OmegaB_(OmegaB), B_(0.0, "m3/kmol"),
      bi_(at(NCOMPONENTS)) {
  // The bounds are formed once, 20 percent to either side; writing to betac_ later does not move
  // them.
  betac_ = betac;
  betamax_ = 1.2 * betac;
  betamin_ = 0.8 * betac;
}

Interface::~Interface() = default;

Value &Interface::betac(const Value &) { return betac_; }

// With OmegaB = 0.0778, Tc = 300 K and Pc = 5e6 Pa this gives 0.0778 * 8314.46 * 300 / 5e6, about
// 0.0388 m3/kmol.
Value Interface::b(int i) {
  return OmegaB_ * gasConstant * components[i]->Tc() / components[i]->Pc();
}

// ---------------------------------------------------------------- mixture

bool Interface::traced() const {
  // The log lines print intermediate Values that the terms do not fill in, so logging forces the
  // value formulas.
  return onValues_ || Velta::Utility::logEnabled(verbosity(), 1);
}

// False inside a lines run, and false in the numbers run because the verbosity is lowered there;
// without both, linesThenNumbers would call itself without end.
bool Interface::runsForLines() const {
  return !linesRun_ && Velta::Utility::logEnabled(verbosity(), 1);
}

// Everything a run on values can change of the engine and of its
// interface's public state.
struct Interface::KeptState {
  // A member that an operation newly changes has to be added here, in keep and in restore, or a
  // lines run would leave its trace in the numbers.
  std::vector<Value> sqrtai, dai, d2ai, amixi, damixi, d2amixi, bi;
  Value lnphiCommon, integral, A, dAdT, d2AdT2, B;
  Value sumRoot, sumSlope, sumCurvature, sumSlopeSquared;
  Value repulsion, covolumeFactor, attractionFactor, plainSumx;
  Value dpdbeta, Pcm, Pcalc, betac, beta, sResidual, hResidual, cpResidual;
  CubicTerms *current;
  bool valuesCurrent;
};

Interface::KeptState Interface::keep() const {
  // The initialisation goes by position, and most neighbours share one type, so two swapped
  // entries would compile unnoticed.
  return KeptState{sqrtai_,           dai_,        d2ai_,          amixi_,      damixi_,
                   d2amixi_,          bi_,         lnphiCommon_,   integral_,   A_,
                   dAdT_,             d2AdT2_,     B_,             sumRoot_,    sumSlope_,
                   sumCurvature_,     sumSlopeSquared_, repulsion_, covolumeFactor_,
                   attractionFactor_, plainSumx_,  dpdbeta,        Pcm,         Pcalc_,
                   betac_,            beta,        sResidual_,     hResidual_,  cpResidual_,
                   current_,          valuesCurrent_};
}

namespace {
// A kept value put back as it was, units included: a run on values may have
// given units to one that had none yet, which assignment would refuse. A
// seeded unknown is left alone (writing one throws, in either run).
void putBack(Value &target, const Value &kept) {
  if (target.activeValue().isActive())
    return;
  // Copied first: the move that replaces the target cannot throw.
  Value copy(kept);
  std::destroy_at(&target);
  std::construct_at(&target, std::move(copy));
}
void putBack(std::vector<Value> &target, const std::vector<Value> &kept) {
  // Assigning a temporary takes over its storage whole, so no element is assigned singly and no
  // unit check is met. References to the old elements become invalid.
  target = std::vector<Value>(kept);
}
} // namespace

void Interface::restore(const KeptState &kept) {
  putBack(sqrtai_, kept.sqrtai);
  putBack(dai_, kept.dai);
  putBack(d2ai_, kept.d2ai);
  putBack(amixi_, kept.amixi);
  putBack(damixi_, kept.damixi);
  putBack(d2amixi_, kept.d2amixi);
  putBack(bi_, kept.bi);
  putBack(lnphiCommon_, kept.lnphiCommon);
  putBack(integral_, kept.integral);
  putBack(A_, kept.A);
  putBack(dAdT_, kept.dAdT);
  putBack(d2AdT2_, kept.d2AdT2);
  putBack(B_, kept.B);
  putBack(sumRoot_, kept.sumRoot);
  putBack(sumSlope_, kept.sumSlope);
  putBack(sumCurvature_, kept.sumCurvature);
  putBack(sumSlopeSquared_, kept.sumSlopeSquared);
  putBack(repulsion_, kept.repulsion);
  putBack(covolumeFactor_, kept.covolumeFactor);
  putBack(attractionFactor_, kept.attractionFactor);
  putBack(plainSumx_, kept.plainSumx);
  putBack(dpdbeta, kept.dpdbeta);
  putBack(Pcm, kept.Pcm);
  putBack(Pcalc_, kept.Pcalc);
  putBack(betac_, kept.betac);
  putBack(beta, kept.beta);
  putBack(sResidual_, kept.sResidual);
  putBack(hResidual_, kept.hResidual);
  putBack(cpResidual_, kept.cpResidual);
  // A lines run of precompute sets current_ to null; putting it back lets the later operations go
  // on reading the terms.
  current_ = kept.current;
  valuesCurrent_ = kept.valuesCurrent;
}

// Discards the operation's return value and swallows its errors. Output arguments such as P and
// lnphi are not among the kept state; the numbers run that follows writes them again.
template <class Operation> void Interface::linesOnly(Operation operation) {
  const KeptState kept = keep();
  linesRun_ = true;
  // The run for the numbers meets the same fault or none: its outcome is
  // the operation's.
  try {
    operation();
  } catch (const Error &) {
  } catch (const std::exception &) {
  }
  linesRun_ = false;
  restore(kept);
}

template <class Operation> auto Interface::linesThenNumbers(Operation operation) {
  linesOnly(operation);
  // The shared verbosity lowered for the numbers run, and set back however
  // it ends.
  struct Quiet {
    // The old level is read when quiet is initialised, so quiet has to be made before setVerbosity
    // is called.
    Diagnostic &object;
    const int kept;
    ~Quiet() { object.setVerbosity(kept); }
  } quiet{*this, verbosity()};
  // Far below the levels 1 and 2 logged here, yet leaving room for arithmetic before an int
  // overflows.
  setVerbosity(std::numeric_limits<int>::min() / 2);
  return operation();
}

// Serves a caller that found its parameters already in place: the lines appear as if precompute
// had run, and the numbers stay untouched.
void Interface::writePrecomputeLines(const Value &T, Vector x) {
  if (runsForLines())
    linesOnly([&] { Interface::precompute(T, x); });
}

double Interface::temperatureSlope(double) { return 0.0; }

// Reads the component data again on each call but recalculates an entry only when Tc, Pc or omega
// differs. pureVersion_ tells the terms about changes: a first call with 3 components raises it by
// 3, a later change of one Tc by 1.
void Interface::refreshPureParameters() {
  const std::size_t n = at(NCOMPONENTS);
  if (pure_.size() != n) {
    pure_.assign(n, PureParameters{});
    pureKnown_.assign(n, 0);
  }
  for (std::size_t k = 0; k < n; ++k) {
    const ComponentGeneric &component = *components[static_cast<int>(k)];
    const double Tc = component.Tc().value(), Pc = component.Pc().value();
    const double omega = component.omega().value();
    PureParameters &p = pure_[k];
    // pureKnown_ keeps a freshly made entry from passing for component data. A NaN never equals
    // itself, so such an entry is refreshed on each call.
    if (pureKnown_[k] && p.Tc == Tc && p.Pc == Pc && p.omega == omega)
      continue;
    p = PureParameters{Tc, Pc, omega, temperatureSlope(omega), b(static_cast<int>(k)).value()};
    pureKnown_[k] = 1;
    ++pureVersion_;
  }
}

// Done only on demand, since the operations on terms never read the per-component Values. The flag
// saves a second copy until the next precompute.
void Interface::valuesFromTerms() {
  if (!current_ || valuesCurrent_)
    return;
  // The sizes can differ: pure_ follows the present NCOMPONENTS, sqrtai_ the one at construction.
  const std::size_t n = std::min(pure_.size(), sqrtai_.size());
  for (std::size_t k = 0; k < n; ++k) {
    current_->component(static_cast<int>(k), sqrtai_[k], dai_[k], d2ai_[k], amixi_[k], damixi_[k],
                        d2amixi_[k]);
    bi_[k] = Value(pure_[k].b, B_.units());
  }
  valuesCurrent_ = true;
}

void Interface::precompute(const Value &T, Vector x) {
  if (runsForLines())
    return linesThenNumbers([&] { Interface::precompute(T, x); });
  if (traced()) {
    precomputeValues(T, x);
    return;
  }
  static const char *const name = "Phase::EosCubic::Interface::precompute";
  VELTA_TRACE_BEGIN
  valueDetail::requireEqualUnits(name, T.units(), kelvinUnits());
  for (int i = 0; i < NCOMPONENTS; ++i)
    valueDetail::requireEqualUnits(name, x[i].units(), dimensionless);
  refreshPureParameters();
  // Picks the slot of the terms by kind of derivative: 0 without directions, 6 in sparse mode,
  // otherwise numdir itself, so 3 dense directions use slot 3. The objects stay in their slots,
  // and changing between kinds does not build them anew.
  const int kind = numdir <= 0 ? 0 : Active::sparseMode() ? 6 : numdir;
  std::unique_ptr<CubicTerms> &terms = terms_[at(kind)];
  if (!terms)
    terms = makeCubicTerms();
  terms->precompute(equation(), pure_, pureVersion_, T, x);
  terms->mixture(A_, dAdT_, d2AdT2_, B_);
  current_ = terms.get();
  // A_, dAdT_, d2AdT2_ and B_ are up to date now, but sqrtai_, amixi_, bi_ and the like still
  // belong to an earlier state.
  valuesCurrent_ = false;
  VELTA_TRACE_END(name)
}

void Interface::precomputeValues(const Value &T, Vector x) {
  static const char *const name = "Phase::EosCubic::Interface::precompute";
  VELTA_LOG(verbosity(), 1, name, "Entered with T = " << T);
  VELTA_TRACE_BEGIN
  current_ = nullptr;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Value ai = a(i, T, dai_[at(i)], d2ai_[at(i)]);
    // The factor of 1 kg/m3 gives the root whole powers: Pa*m6/kmol2 times kg/m3 is
    // kg2*m2/(s2*kmol2), whose root is kg*m/(s*kmol). Amixi divides the factor out again.
    sqrtai_[at(i)] = sqrt(ai * unitDensity_);
  }
  // The order is fixed: Amixi needs these sums, and Amix needs what Amixi leaves for each
  // component. The test is there because mixtureSums reads element 0.
  if (NCOMPONENTS > 0)
    mixtureSums(x);
  for (int k = 0; k < NCOMPONENTS; ++k) {
    amixi_[at(k)] = Amixi(x, k);
    VELTA_LOG(verbosity(), 2, name,
              "sqrtai_[" << k << "] " << sqrtai_[at(k)] << " amixi_[" << k << "] "
                         << amixi_[at(k)]);
  }
  Amix(x);
  Bmix(x);
  VELTA_TRACE_END(name)
}

// One pass gathers the sums that serve Amixi for each k, instead of a loop over i per component.
// This works because the pair term sqrt(a_k a_i) has no factor that belongs to the pair.
void Interface::mixtureSums(Vector x) {
  // Zeros in the units of each sum, taken from the first component.
  const Value &s0 = sqrtai_[0];
  const Value slope0 = dai_[0] / s0;
  sumRoot_ = Value(0.0, s0.units());
  sumSlope_ = Value(0.0, slope0.units());
  sumCurvature_ = Value(0.0, (d2ai_[0] / s0).units());
  sumSlopeSquared_ = Value(0.0, (slope0 * slope0 / s0).units());
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Value &xi = x[i];
    if (absent(xi))
      continue;
    const Value &si = sqrtai_[at(i)];
    const Value slope = dai_[at(i)] / si;
    const Value xSlope = xi * slope;
    sumRoot_ += xi * si;
    sumSlope_ += xSlope;
    sumCurvature_ += xi * d2ai_[at(i)] / si;
    // Adds x a'^2 / s^3, the part of the second derivative that comes from differentiating 1 / s.
    sumSlopeSquared_ += xSlope * slope / si;
  }
}

// Returns sum_i x_i sqrt(a_k a_i) and fills damixi_ and d2amixi_ for k on the way. For a = 4 and 9
// in equal parts, with K = 1, the roots are 2 and 3, sumRoot_ is 2.5, and the results are 5 and
// 7.5.
Value Interface::Amixi(Vector, int k) {
  static const char *const name = "Phase::EosCubic::Interface::Amixi";
  VELTA_TRACE_BEGIN
  const Value &K = unitDensity_;
  const Value &sk = sqrtai_[at(k)];
  const Value &dak = dai_[at(k)];
  const Value &d2ak = d2ai_[at(k)];
  // The T derivatives of sum_i x_i s_k s_i / K, with ds/dT = K a'/(2 s).
  const Value half = sk / 2.0;
  const Value slopeOverRoot = dak / (2.0 * sk);
  // Product rule: the first term moves s_k, the second the sum over the components.
  damixi_[at(k)] = slopeOverRoot * sumRoot_ + half * sumSlope_;
  // The first two terms hold the curvature of the sum, the third twice the product of both slopes,
  // and the last the curvature of s_k itself.
  d2amixi_[at(k)] = half * sumCurvature_ - K * half * sumSlopeSquared_ / 2.0 +
                    K * slopeOverRoot * sumSlope_ +
                    (d2ak / (2.0 * sk) - K * slopeOverRoot * slopeOverRoot / sk) * sumRoot_;
  return sk * sumRoot_ / K;
  VELTA_TRACE_END(name)
}

// Weights the Amixi results with x once more: 5 and 7.5 in equal parts give 6.25. Doubling all
// fractions makes A_ four times as large, which is why eos divides it by sumx squared.
void Interface::Amix(Vector x) {
  static const char *const name = "Phase::EosCubic::Interface::Amix";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  A_ = Value(0.0, "Pa*m6/kmol2");
  dAdT_ = Value(0.0, "Pa*m6/kmol2/K");
  d2AdT2_ = Value(0.0, "Pa*m6/kmol2/K2");
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Value &xi = x[i];
    VELTA_LOG(verbosity(), 2, name,
              "x[" << i << "] " << xi << " Amixi[" << i << "] " << amixi_[at(i)]);
    if (absent(xi))
      continue;
    A_ += xi * amixi_[at(i)];
    dAdT_ += xi * damixi_[at(i)];
    d2AdT2_ += xi * d2amixi_[at(i)];
  }
  VELTA_TRACE_END(name)
}

void Interface::Bmix(Vector x) {
  static const char *const name = "Phase::EosCubic::Interface::Bmix";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  // A new covolume no longer belongs to the numbers of the last precompute:
  // the operations go on with the values, as after a precompute on values.
  valuesFromTerms();
  // Only after valuesFromTerms, which copies nothing once current_ is null.
  current_ = nullptr;
  B_ = Value(0.0, "m3/kmol");
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Value &xi = x[i];
    // Stored for an absent component as well, because the fugacity coefficients read bi_ for each
    // component, whatever its fraction.
    const Value &bi = bi_[at(i)] = b(i);
    VELTA_LOG(verbosity(), 2, name, "x[" << i << "] " << xi << " b[" << i << "] " << bi);
    if (!absent(xi))
      B_ += xi * bi;
  }
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- volumetric

void Interface::estimate(const Value &P, const Value &T, Vector x, int phaseType) {
  if (runsForLines())
    return linesThenNumbers([&] { Interface::estimate(P, T, x, phaseType); });
  static const char *const name = "Phase::EosCubic::Interface::estimate";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  // An empty phase starts as the equimolar mixture instead of 0 / 0.
  std::vector<Value> equimolar;
  if (emptyComposition(x) && NCOMPONENTS > 0) {
    // Four components get 0.25 each. The vector is declared outside this block because x refers to
    // its storage until the end of the function.
    equimolar.assign(at(NCOMPONENTS), Value(1.0 / NCOMPONENTS));
    x = Vector(&equimolar);
  }
  if (estimatePlain(P, T, x, phaseType))
    return;
  const Value sumx = x.sum();
  if (phaseType == static_cast<int>(PhaseType::vapor)) {
    precompute(T, x);
    // The beta at which the molar density equals that of an ideal gas, P / (R T). At 1e5 Pa, 300
    // K, B_ = 0.04 m3/kmol and sumx = 1 the density is 0.0401 kmol/m3 and beta 0.0016.
    beta = P / (rho_(dimensionlessOne, sumx) * gasConstant * T);
  } else {
    Value meanTc(0.0, "K");
    for (int i = 0; i < NCOMPONENTS; ++i)
      meanTc += x[i] * components[i]->Tc();
    // T over the mole-averaged critical temperature; the factor sumx makes up for fractions that
    // do not sum to 1. Tr = 0.5 gives beta 0.8, and Tr = 1 gives 0.667.
    const Value Tr = T * sumx / meanTc;
    beta = 2.0 / (2.0 + Tr);
  }
  VELTA_LOG(verbosity(), 2, name, "Done beta = " << beta);
  VELTA_TRACE_END(name)
}

// False hands the estimate back to the value formulas with beta still unset by this function, even
// if precompute has already run.
bool Interface::estimatePlain(const Value &P, const Value &T, Vector x, int phaseType) {
  // Only where the values carry no derivatives and have the units the
  // formulas give a dimensionless beta with; the same operations in the
  // same order as on values.
  if (numdir > 0 || traced() || !(P.units() == pascalUnits()) || !(T.units() == kelvinUnits()))
    return false;
  const int n = x.size();
  for (int i = 0; i < n; ++i)
    if (!(x[i].units() == dimensionless))
      return false;
  const bool vapor = phaseType == static_cast<int>(PhaseType::vapor);
  if (vapor) {
    precompute(T, x);
    if (!(B_.units() == covolumeUnits()))
      return false;
  }
  const std::optional<double> estimate =
      plainEstimate(P.value(), T.value(), x, phaseType, vapor ? B_.value() : 0.0, false);
  if (!estimate)
    return false;
  beta = Value(*estimate);
  return true;
}

// The covolume is read for a vapor only. With fromPure the critical temperatures come from pure_,
// which must have been refreshed; otherwise they come from the components, and a unit other than K
// yields no estimate.
std::optional<double> Interface::plainEstimate(double P, double T, Vector x, int phaseType,
                                               double covolume, bool fromPure) const {
  const int n = x.size();
  double sumx = 0.0;
  for (int i = 0; i < n; ++i)
    sumx += x[i].value();
  if (phaseType == static_cast<int>(PhaseType::vapor)) {
    // Mirrors rho_ at beta = 1, so that both forms of the estimate agree.
    const double rho = 1.0 * sumx / covolume;
    return P / (rho * gasConstant.value() * T);
  }
  double meanTc = 0.0;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    if (fromPure) {
      meanTc += x[i].value() * pure_[at(i)].Tc;
      continue;
    }
    const Value &Tc = components[i]->Tc();
    if (!(Tc.units() == kelvinUnits()))
      return std::nullopt;
    meanTc += x[i].value() * Tc.value();
  }
  const double Tr = T * sumx / meanTc;
  return 2.0 / (2.0 + Tr);
}

// Molar density at the given beta; B_ must belong to the same composition as sumx.
Value Interface::rho_(const Value &beta, const Value &sumx) {
  if (runsForLines())
    return linesThenNumbers([&] { return Interface::rho_(beta, sumx); });
  static const char *const name = "Phase::EosCubic::Interface::rho_";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  if (current_ && !traced()) {
    // The units of beta sumx / B_, whatever those of beta and sumx.
    UnitArray units = beta.units();
    // Adding unit arrays stands for a product and subtracting for a quotient.
    units += sumx.units();
    units -= B_.units();
    return current_->density(beta, sumx, units);
  }
  Value rho = beta * sumx / B_;
  VELTA_LOG(verbosity(), 2, name,
            "sumx = " << sumx << " beta = " << beta << " B_ = " << B_ << " rho = " << rho);
  return rho;
  VELTA_TRACE_END(name)
}

Value Interface::eos(const Value &T, const Value &beta, const Value &sumx) {
  VELTA_LOG(verbosity(), 1, "Phase::EosCubic::Interface::eos",
            "Entered with sumx = " << sumx << " beta = " << beta << " B_ = " << B_);
  // Brings the mixture to one mole: v = B_ / (beta sumx), a = A_ / sumx^2, b = B_ / sumx. Then b /
  // v is beta again, and scaling all fractions alike changes nothing but v and b consistently with
  // it.
  return eos(T, B_ / (beta * sumx), A_ / (sumx * sumx), B_ / sumx);
}

Value Interface::deosdv(const Value &T, const Value &beta, const Value &sumx) {
  // The further division by sumx turns the slope per molar volume into one per volume of sumx
  // moles.
  return deosdv(T, B_ / (beta * sumx), A_ / (sumx * sumx), B_ / sumx) / sumx;
}

Value Interface::deosdbeta(const Value &T, const Value &beta, const Value &sumx) {
  // dv/dbeta = -B_ / (sumx beta^2).
  return -deosdv(T, B_ / (beta * sumx), A_ / (sumx * sumx), B_ / sumx) * B_ / (sumx * beta * beta);
}

Value Interface::deosdT(const Value &T, const Value &beta, const Value &sumx) {
  // dAdT_ takes the place of A_, as the covolume and the volume are held fixed.
  return deosdT(T, B_ / (beta * sumx), dAdT_ / (sumx * sumx), B_ / sumx);
}

// Solves a / b = (OmegaA / OmegaB) R Tc for Tc, with a = A_ / sumx^2 and b = B_ / sumx.
Value Interface::Tcm(const Value &sumx) {
  return A_ * OmegaB_ / (gasConstant * B_ * OmegaA_ * sumx);
}

// ---------------------------------------------------------------- Helmholtz

Value Interface::helmholtz(const Value &n, const Value &T, const Value &beta) {
  static const char *const name = "Phase::EosCubic::Interface::helmholtz";
  VELTA_TRACE_BEGIN
  const Value V = B_ / beta;
  // Kept for helmholtzT and helmholtzT2, which read it instead of forming it. V is the volume of n
  // moles, and beta must lie between 0 and 1 for the logarithm.
  integral_ = integral(V, B_);
  return n * log(V / (V - B_)) - A_ * integral_ / T;
  VELTA_TRACE_END(name)
}

// Forms the parts of the derivative of helmholtz by one mole number, at fixed T and V, that are
// the same for each component. The factor 2 arises because the derivative of A_ is twice amixi_.
void Interface::helmholtziCommon(const Value &n, const Value &T, const Value &beta) {
  const Value V = B_ / beta;
  integral_ = integral(V, B_);
  repulsion_ = log(V / (V - B_));
  // dI/dB = -(I + V dI/dV) / B by the homogeneity of I.
  covolumeFactor_ = n / (V - B_) + A_ * (integral_ + V * dintegraldv(V, B_)) / (B_ * T);
  attractionFactor_ = 2.0 * integral_ / T;
}

// The terms may hold the newer numbers, so bi_ and amixi_ are fetched before use.
Value Interface::helmholtzi(const Value &n, const Value &T, const Value &beta, int i) {
  static const char *const name = "Phase::EosCubic::Interface::helmholtzi";
  VELTA_TRACE_BEGIN
  valuesFromTerms();
  helmholtziCommon(n, T, beta);
  return repulsion_ + bi_[at(i)] * covolumeFactor_ - attractionFactor_ * amixi_[at(i)];
  VELTA_TRACE_END(name)
}

// Differentiates -A_ integral_ / T by T; the logarithm does not depend on T. helmholtz or
// helmholtzi has to run first at the same beta, since integral_ is taken as it stands.
Value Interface::helmholtzT(const Value &, const Value &T, const Value &) {
  static const char *const name = "Phase::EosCubic::Interface::helmholtzT";
  VELTA_TRACE_BEGIN
  return (A_ / T - dAdT_) * integral_ / T;
  VELTA_TRACE_END(name)
}

Value Interface::helmholtzT2(const Value &, const Value &T, const Value &) {
  static const char *const name = "Phase::EosCubic::Interface::helmholtzT2";
  VELTA_TRACE_BEGIN
  return (2.0 * (dAdT_ - A_ / T) / T - d2AdT2_) * integral_ / T;
  VELTA_TRACE_END(name)
}

void Interface::calculatePressureEos_(const Value &T, Vector x, const Value &sumx, int phaseType,
                                      Value &P) {
  if (runsForLines())
    return linesThenNumbers(
        [&] { Interface::calculatePressureEos_(T, x, sumx, phaseType, P); });
  if (traced()) {
    EosInterface::calculatePressureEos_(T, x, sumx, phaseType, P);
    return;
  }
  static const char *const name = "Phase::EosInterface::calculatePressureEos_";
  VELTA_TRACE_BEGIN
  precompute(T, x);
  // A precompute that finds its state already in place can leave current_ null, if that state was
  // worked out on values; the pressure then comes from the values as well.
  if (!current_) {
    pressureAtBeta(T, sumx, phaseType, P);
    return;
  }
  valueDetail::requireEqualUnits(name, T.units(), kelvinUnits());
  valueDetail::requireEqualUnits(name, beta.units(), dimensionless);
  valueDetail::requireEqualUnits(name, sumx.units(), dimensionless);
  current_->pressure(T, beta, sumx, pressurePhaseType(T.value(), sumx, phaseType), betac(sumx),
                     betamin_, betamax_, PressureResults{Pcalc_, P, Pcm, dpdbeta});
  VELTA_TRACE_END(name)
}

bool Interface::plainPressureEos_(double T, double beta, double sumx, int phaseType, double &P) {
  if (!current_ || linesRun_)
    return false;
  // Dropped at the end, so a trial beta leaves the member Pcalc_ and with it the fugacity step
  // unchanged.
  double Pcalc;
  return plainPressureOf(*current_, T, beta, sumx, phaseType, P, Pcalc);
}

bool Interface::plainPressureOf(CubicTerms &terms, double T, double beta, double sumx,
                                int phaseType, double &P, double &Pcalc) {
  // The argument in a kept value: a search calls this many times.
  plainSumx_.activeValue().value() = sumx;
  const double betacValue = betac(plainSumx_).value();
  return terms.plainPressure(T, beta, sumx, pressurePhaseType(T, plainSumx_, phaseType),
                             betacValue, betamin_, betamax_, P, Pcalc);
}

// ---------------------------------------------------------------- search

bool Interface::searchesOnPlainNumbers(int phaseType) const {
  return numdir <= 0 && !traced() && !linesRun_ &&
         !(oneFluidRoot && phaseType == static_cast<int>(PhaseType::liquid));
}

// Has to succeed before the other search functions are used: it refreshes pure_, which they read,
// and makes sure that each Tc is in K, since they take bare numbers. On false the search has to go
// over Values.
bool Interface::searchBegin(int phaseType) {
  if (!searchesOnPlainNumbers(phaseType))
    return false;
  refreshPureParameters();
  for (int i = 0; i < NCOMPONENTS; ++i)
    if (!(components[i]->Tc().units() == kelvinUnits()))
      return false;
  return true;
}

void Interface::searchPrecompute(double T, Vector x) {
  // Terms made without directions: the search runs on plain numbers only.
  if (!searchTerms_)
    searchTerms_ = makeCubicTerms();
  searchTerms_->precompute(equation(), pure_, pureVersion_, Value(T, kelvinUnits()), x);
}

// Needs searchPrecompute at the same T and x first for the covolume. An empty composition gives no
// estimate here, while estimate takes the equimolar mixture.
std::optional<double> Interface::searchEstimate(double P, double T, Vector x, int phaseType) {
  if (emptyComposition(x))
    return std::nullopt;
  return plainEstimate(P, T, x, phaseType, searchTerms_->covolumeValue(), true);
}

void Interface::searchPressure(double T, double beta, int phaseType, double &P, double &Pcalc) {
  // The composition sum is passed as 1, so the fractions given to searchPrecompute have to be
  // normalised; searchLnphi relies on the same.
  plainPressureOf(*searchTerms_, T, beta, 1.0, phaseType, P, Pcalc);
}

void Interface::searchLnphi(double P, double Pcalc, double T, double beta, int phaseType,
                            std::vector<double> &lnphi) {
  searchTerms_->plainLnphi(P, Pcalc, T, beta, 1.0, phaseType, lnphi);
}

// Does not precompute, unlike calculatePressureEos_: the parameters must already belong to this T
// and composition.
void Interface::calculateResiduals(const Value &P, const Value &T, const Value &sumx) {
  if (runsForLines())
    return linesThenNumbers([&] { Interface::calculateResiduals(P, T, sumx); });
  if (traced() || !current_) {
    EosInterface::calculateResiduals(P, T, sumx);
    return;
  }
  static const char *const name = "Phase::EosInterface::calculateResiduals";
  VELTA_TRACE_BEGIN
  valueDetail::requireEqualUnits(name, P.units(), pascalUnits());
  valueDetail::requireEqualUnits(name, T.units(), kelvinUnits());
  valueDetail::requireEqualUnits(name, beta.units(), dimensionless);
  valueDetail::requireEqualUnits(name, sumx.units(), dimensionless);
  current_->residuals(P, T, beta, sumx, sResidual_, hResidual_, cpResidual_);
  VELTA_TRACE_END(name)
}

// Expects the pressure step to have run at the same T, beta and x, because Pcalc_ is read as it
// stands. lnphi must already have room for each component.
void Interface::preparefugacity_eos(const Value &P, const Value &T, Vector x, const Value &sumx,
                                    int phaseType, std::vector<Value> &lnphi) {
  if (runsForLines())
    return linesThenNumbers(
        [&] { Interface::preparefugacity_eos(P, T, x, sumx, phaseType, lnphi); });
  static const char *const name = "Phase::EosCubic::Interface::preparefugacity_eos";
  VELTA_LOG(verbosity(), 1, name, "Entered for " << phaseTypeName(phaseType));
  VELTA_LOG(verbosity(), 2, name, "Pres = " << P << " Pcalc_ = " << Pcalc_);
  VELTA_TRACE_BEGIN
  if (current_ && !traced()) {
    valueDetail::requireEqualUnits(name, P.units(), pascalUnits());
    valueDetail::requireEqualUnits(name, T.units(), kelvinUnits());
    valueDetail::requireEqualUnits(name, beta.units(), dimensionless);
    valueDetail::requireEqualUnits(name, sumx.units(), dimensionless);
    current_->lnphi(P, Pcalc_, T, beta, sumx, phaseType, lnphi);
    return;
  }
  valuesFromTerms();
  const Value rho = rho_(beta, sumx);
  // Formed with the pressure asked for, not with Pcalc_. A Z of 0.8 adds 0.223 to each
  // coefficient.
  const Value Z = regularizePositive(P) / (rho * gasConstant * T);
  lnphiCommon_ = -log(Z);
  VELTA_LOG(verbosity(), 2, name, "helmholtzi isIdeal = " << lnphiCommon_);
  if (phaseType == static_cast<int>(PhaseType::liquid)) {
    // The liquid carries the excess of its uncorrected pressure over P,
    // counted from a hair above P (see liquidExcessFrom).
    Value ratio(dimensionlessOne);
    // The test and the quotient share one factor, so the ratio sets in at 1 and its logarithm at
    // 0, without a jump.
    if (Pcalc_.value() > P.value() * liquidExcessFrom)
      ratio = regularizePositive(Pcalc_) / (regularizePositive(P) * liquidExcessFrom);
    VELTA_LOG(verbosity(), 2, name, "Pcalc / Pres = " << Pcalc_ / P << " ratio = " << ratio);
    lnphiCommon_ += log(ratio);
  }
  // helmholtzi for every component, its common part formed once.
  helmholtziCommon(sumx, T, beta);
  const Value common = lnphiCommon_ + repulsion_;
  for (int i = 0; i < NCOMPONENTS; ++i)
    lnphi[at(i)] = common + bi_[at(i)] * covolumeFactor_ - attractionFactor_ * amixi_[at(i)];
  VELTA_TRACE_END(name)
}

} // namespace Phase::EosCubic
