/*
 * Evaluates the PC-SAFT equations in the cheapest number type that still gives the derivatives
 * needed, then turns the results into Active numbers by the chain rule. A composition without
 * derivatives takes the plain path: bare values when numdir is 0, else partials in T and packing
 * fraction. A composition with derivatives takes the gradient path, which adds a partial per
 * component. The calls build on each other: precompute fixes T and x, evaluatePressure adds the
 * packing fraction, and preparefugacity_eos reads what the last pressure left. state_ receives the
 * returned results at once; completeState fills the rest on demand.
 */
#include "velta/phases/PcsaftEngine.h"

#include "velta/phases/CarriesDerivatives.h"

#include "velta/utility/Error.h"
#include "velta/value/DerivativeContext.h"

#include <algorithm>
#include <cmath>
#include <iostream>
#include <string>
#include <type_traits>

namespace Phase {

namespace {

// The units are built from their text on the first call and shared afterwards.
const UnitArray &pascal() {
  static const UnitArray units = Value(0.0, "Pa").units();
  return units;
}
const UnitArray &molarDensity() {
  static const UnitArray units = Value(0.0, "kmol/m3").units();
  return units;
}
const UnitArray &molarVolume() {
  static const UnitArray units = Value(0.0, "m3/kmol").units();
  return units;
}

const UnitArray &molarEnthalpy() {
  static const UnitArray units = Value(0.0, "J/kmol").units();
  return units;
}
const UnitArray &molarEntropy() {
  static const UnitArray units = Value(0.0, "J/(kmol*K)").units();
  return units;
}

// m3/kmol per cubic angstrom per molecule.
constexpr double kmolVolume = pcsaft::cubicAngstrom * pcsaft::NA * 1000.0;

// The critical packing fraction of a pure component of m segments.
double criticalPacking(double m) {
  // For m = 1 this is 0.1972 - 0.0427 - 0.0123, about 0.142.
  return std::pow(10.0, -0.240371 * std::log10(m) - 0.705191) -
         0.08333636 * std::pow(0.5119087, m) - 0.0123;
}

// The positive regularisation of a pressure (velta/core/ValueHelpers.h) on
// the plain partials: unchanged from 2e-5 Pa up, eps (P - 4 eps)/(P - 3 eps)
// below, and 4 eps / 3 with the partials divided by 9 for P < 0.
template <class D> D keptPositive(const D &P) {
  // Value and slope agree at both joins: at P = 2 eps the quotient gives 2 eps with slope 1, and
  // at P = 0 it gives 4 eps / 3 with slope 1/9. Below zero the value is held while the partials
  // stay nonzero, so a Newton step still sees which way the pressure rises.
  constexpr double eps = 1e-5;
  if (P.value() < 0.0) {
    D result = P / 9.0;
    result.value() = eps * 4.0 / 3.0;
    return result;
  }
  if (P.value() < 2.0 * eps)
    return eps * (P - 4.0 * eps) / (P - 3.0 * eps);
  return P;
}

// target = number in the given units: copied into the target's number where
// it has these units already (what the assignment would check), else
// assigned.
void store(Value &target, const Active &number, const UnitArray &units) {
  if (target.units() == units)
    target.activeValue() = number;
  else
    target = Value(number, units);
}

} // namespace

EosPcsaft::EosPcsaft() = default;

EosPcsaft::~EosPcsaft() = default;

// Applies d(out) = r_T dT + r_eta d(eta) in each direction. There is no composition term: the
// plain path is taken only when no mole fraction carries derivatives.
void EosPcsaft::chainInto(const PcsaftDual &r, Active &out) const {
  if (Active::sparseMode()) [[unlikely]] {
    Active result = temperature_ * r.dT();
    result += packing_ * r.deta();
    result.value() = r.value();
    out = std::move(result);
    return;
  }
  // In place: the slots beyond the context's directions stay as they are,
  // as an assignment leaves them.
  out.value() = r.value();
  double *slots = out.denseDerivatives();
  const double *t = temperature_.denseDerivatives(), *eta = packing_.denseDerivatives();
  const int directions = numdir;
  for (int d = 0; d < directions; ++d)
    slots[d] = t[d] * r.dT() + eta[d] * r.deta();
}

// The chain rule of the gradient path. Partial 0 belongs to T, partial 1 to the packing fraction
// and partial 2 + i to x[i], the same slots that precompute and evaluatePressure seed. The
// composition loop runs over state_.n, which must be set before the first call.
template <class G> Active EosPcsaft::chain(const G &r) const {
  if (numdir == 0)
    return Active(r.value());
  const int n = state_.n;
  if (!Active::sparseMode()) {
    Active result(r.value());
    double *out = result.denseDerivatives();
    const double *t = temperature_.denseDerivatives(), *eta = packing_.denseDerivatives();
    const int directions = numdir;
    for (int d = 0; d < directions; ++d) {
      double sum = t[d] * r.partial(0) + eta[d] * r.partial(1);
      for (int i = 0; i < n; ++i)
        sum += state_.x[i].denseDerivatives()[d] * r.partial(2 + i);
      out[d] = sum;
    }
    return result;
  }
  Active result = temperature_ * r.partial(0);
  result += packing_ * r.partial(1);
  for (int i = 0; i < n; ++i)
    if (r.partial(2 + i) != 0.0)
      result += state_.x[i] * r.partial(2 + i);
  // The sums above also added products such as T times its partial into the value; only their
  // derivatives are wanted, so the value is put back.
  result.value() = r.value();
  return result;
}

// The sums of precompute stay inside the chosen object, so pressure and ln phi must reach the same
// one; binaryGradient_ therefore changes only when precompute rebuilds them.
template <class F> void EosPcsaft::withGradient(F &&f) {
  if (binaryGradient_)
    f(binary_);
  else
    f(general_);
}

// Repeats on state_ the steps already done in the cheaper types, in the same order: the sums, then
// the pressure if one was evaluated, then ln phi if it was asked for.
void EosPcsaft::completeState() {
  if (stateFilled_)
    return;
  // The plain path kept only what the operations return; the rest is
  // evaluated again on derivative-carrying numbers.
  state_.precompute(*this);
  if (evaluated_) {
    // The held pressure went through keptPositive, while this evaluation writes the raw one over
    // it; the held one is restored afterwards.
    const Active P = state_.P;
    state_.pressure(*this, packing_);
    state_.P = P;
    if (fugacityEvaluated_) {
      Active lnphi[NC];
      // The coefficients themselves are dropped; the call is made for what it leaves in state_.
      state_.lnphi(*this, lnphi);
    }
  }
  stateFilled_ = true;
}

// Before the first precompute there is nothing to complete, and state_ is returned as it stands.
const PcsaftEquations<Active> &EosPcsaft::state() {
  if (precomputed_)
    completeState();
  return state_;
}

// Weights the pure-component values with the composition of the last precompute, not with one
// passed in. The loop stops at the smaller of two counts because pcsaftSetNcomp can change ncomp
// before the next load.
Value &EosPcsaft::betac(const Value &sumx) {
  static const char *const name = "Phase::EosPcsaft::betac";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  betac_ = 0.0;
  for (int i = 0; i < ncomp && i < PcsaftParameters::n; ++i) {
    const double critical = criticalPacking(PcsaftParameters::m[i]);
    std::cout << "betac[" << i << "] = " << critical << std::endl;
    betac_ += Value(state_.x[i], dimensionless) * critical;
  }
  betac_ = betac_ / sumx;
  VELTA_LOG(verbosity(), 1, name, "betac = " << betac_);
  return betac_;
}

// The same weighting in plain numbers, divided by its own sum: amounts 0.3 and 0.3 give the same
// result as 0.5 and 0.5.
double EosPcsaft::criticalPackingFraction() {
  double critical = 0.0, sum = 0.0;
  for (int i = 0; i < ncomp && i < PcsaftParameters::n; ++i) {
    critical += state_.x[i].value() * criticalPacking(PcsaftParameters::m[i]);
    sum += state_.x[i].value();
  }
  return critical / sum;
}

// A fixed start that looks at neither P, T nor x: 1e-5 for phase type 1 and 0.5 for every other.
void EosPcsaft::estimate(const Value &, const Value &, Vector, int phaseType) {
  static const char *const name = "Phase::EosPcsaft::estimate";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  beta = phaseType == 1 ? 1e-5 : 0.5;
  VELTA_TRACE_END(name)
}

void EosPcsaft::precompute(const Value &T, Vector x) {
  static const char *const name = "Phase::EosPcsaft::precompute";
  VELTA_LOG(verbosity(), 1, name, "Entered with T = " << T << " ncomp = " << ncomp);
  VELTA_TRACE_BEGIN
  if (x.size() < ncomp)
    throw ErrorRunTime(name, "the composition has fewer entries than the PC-SAFT components");
  // A flash evaluates many packing fractions at one T and x: the sums stay.
  if (precomputed_ && precomputedWith_.current() && precomputedAt_.matches({&T}, x)) {
    for (int i = 0; i < ncomp; ++i)
      VELTA_LOG(verbosity(), 2, name, "x[" << i << "] = " << x[i].value());
    // The sums are reused, but ln phi counts as not evaluated until preparefugacity_eos runs
    // again.
    fugacityEvaluated_ = false;
    return;
  }
  // This throws on unusable parameters, so it comes before anything of the held state is
  // overwritten.
  load(name);
  temperature_ = T.activeValue();
  state_.T = temperature_;
  // A single mole fraction with derivatives is enough to leave the plain path; derivatives of T
  // alone are not.
  plainPath_ = true;
  for (int i = 0; i < ncomp; ++i) {
    state_.x[i] = x[i].activeValue();
    if (plainPath_ && carriesDerivatives(state_.x[i]))
      plainPath_ = false;
    VELTA_LOG(verbosity(), 2, name, "x[" << i << "] = " << x[i].value());
  }
  fugacityEvaluated_ = false;
  if (plainPath_) {
    // The values and the partials are tracked apart because numdir may differ between this call
    // and a later one; new T or x outdates both.
    valuesPrecomputed_ = partialsPrecomputed_ = false;
    valuesPressure_ = partialsPressure_ = false;
    state_.n = PcsaftParameters::n;
    plainPrecompute();
    if (numdir == 0)
      state_.zetat[3] = values_.zetat[3].value();
    else
      chainInto(plain_.zetat[3], state_.zetat[3]);
  } else {
    binaryGradient_ = ncomp <= 2;
    withGradient([&](auto &general) {
      using G = std::remove_reference_t<decltype(general.T)>;
      // Slot 1 is left free here for the packing fraction, which evaluatePressure seeds.
      general.T = G::variable(T.value(), 0);
      for (int i = 0; i < ncomp; ++i)
        general.x[i] = G::variable(x[i].value(), 2 + i);
      general.precompute(*this);
      // chain loops over state_.n, so the count has to be stored before the next statement.
      state_.n = general.n;
      state_.zetat[3] = chain(general.zetat[3]);
    });
  }
  stateFilled_ = false;
  precomputed_ = true;
  precomputedWith_.read();
  precomputedAt_.record({&T}, x);
  VELTA_TRACE_END(name)
}

// Fills the object that fits the present numdir and leaves the other alone. If numdir changes
// after precompute, the next call builds the missing sums from the stored temperature_ and
// state_.x.
void EosPcsaft::plainPrecompute() {
  const int n = PcsaftParameters::n;
  if (numdir == 0) {
    if (valuesPrecomputed_)
      return;
    values_.T = temperature_.value();
    for (int i = 0; i < n; ++i)
      values_.x[i] = state_.x[i].value();
    values_.precompute(*this);
    valuesPrecomputed_ = true;
    return;
  }
  if (partialsPrecomputed_)
    return;
  // T is seeded with dT = 1 and deta = 0; the mole fractions enter as constants.
  plain_.T = PcsaftDual(temperature_.value(), 1.0, 0.0);
  for (int i = 0; i < n; ++i)
    plain_.x[i] = state_.x[i].value();
  plain_.precompute(*this);
  partialsPrecomputed_ = true;
}

// Evaluates at packing_, which the caller must have set. Exactly one of the two pressure flags is
// true afterwards, so ln phi can tell whether the last pressure was made in the number type it
// needs.
void EosPcsaft::plainPressure() {
  plainPrecompute();
  if (numdir == 0) {
    values_.pressure(*this, PcsaftValue(packing_.value()));
    values_.P = keptPositive(values_.P);
    valuesPressure_ = true;
    partialsPressure_ = false;
    return;
  }
  plain_.pressure(*this, PcsaftDual(packing_.value(), 0.0, 1.0));
  plain_.P = keptPositive(plain_.P);
  partialsPressure_ = true;
  valuesPressure_ = false;
}

// Each component takes a row of 3 + count numbers: m, sigma, epsilon, then its kij. With two
// components the second row starts at index 5 and ten numbers are used.
void EosPcsaft::Tables::read() {
  n = ncomp;
  const int count = std::min(ncomp, NC);
  double *value = values;
  for (int i = 0; i < count; ++i) {
    *value++ = pcsaftM[i];
    *value++ = pcsaftSigma[i];
    *value++ = pcsaftEpsilon[i];
    for (int j = 0; j < count; ++j)
      *value++ = pcsaftKij[i][j];
  }
}

bool EosPcsaft::Tables::current() const {
  if (n != ncomp)
    return false;
  // Against the tables themselves, in the order read lays them out: a copy
  // first would cost more than the comparison. Bit for bit: a NaN entry
  // never matches, and is refused again by load.
  const int count = std::min(n, NC);
  const double *value = values;
  for (int i = 0; i < count; ++i) {
    bool same =
        value[0] == pcsaftM[i] && value[1] == pcsaftSigma[i] && value[2] == pcsaftEpsilon[i];
    value += 3;
    for (int j = 0; j < count; ++j)
      same = same && value[j] == pcsaftKij[i][j];
    value += count;
    if (!same)
      return false;
  }
  return true;
}

// Needs the sums of precompute but no pressure, so a density can be had before the first pressure
// evaluation.
Value EosPcsaft::rho_(const Value &beta, const Value &) {
  static const char *const name = "Phase::EosPcsaft::rho_";
  if (!precomputed_)
    throw ErrorRunTime(name, "no PC-SAFT state: precompute first");
  return Value(state_.density(beta.activeValue()), molarDensity());
}

Value EosPcsaft::eos(const Value &, const Value &beta, const Value &) { return pressure(beta); }

// Ignores its arguments and returns the slope at the last evaluated packing fraction. keptPositive
// is applied to P only, so this is the slope of the raw pressure even where P was replaced.
Value EosPcsaft::deosdbeta(const Value &, const Value &, const Value &) {
  requirePressure("Phase::EosPcsaft::deosdbeta");
  return Value(state_.dPdeta, pascal());
}

Value EosPcsaft::deosdv(const Value &, const Value &, const Value &) {
  notProvided("Phase::EosPcsaft::deosdv");
}
Value EosPcsaft::deosdT(const Value &, const Value &, const Value &) {
  notProvided("Phase::EosPcsaft::deosdT");
}
Value EosPcsaft::Tcm(const Value &) { notProvided("Phase::EosPcsaft::Tcm"); }
Value EosPcsaft::helmholtzT(const Value &, const Value &, const Value &) {
  notProvided("Phase::EosPcsaft::helmholtzT");
}
Value EosPcsaft::helmholtzT2(const Value &, const Value &, const Value &) {
  notProvided("Phase::EosPcsaft::helmholtzT2");
}

// Throws on every call, which is why its callers have no return statement.
void EosPcsaft::notProvided(const char *function) const {
  throw ErrorRunTime(function, "not provided by the PC-SAFT engine");
}

void EosPcsaft::requirePressure(const char *function) const {
  if (!evaluated_)
    throw ErrorRunTime(function, "no PC-SAFT state: evaluate a pressure first");
}

Value EosPcsaft::pressure(const Value &dens) { return Value(evaluatePressure(dens), pascal()); }

// The returned reference is to state_.P, so the next evaluation overwrites it; callers that keep
// the pressure copy it.
const Active &EosPcsaft::evaluatePressure(const Value &dens) {
  static const char *const name = "Phase::EosPcsaft::pressure";
  VELTA_LOG(verbosity(), 1, name, "Entered with dens = " << dens);
  VELTA_TRACE_BEGIN
  if (!precomputed_)
    throw ErrorRunTime(name, "no PC-SAFT state: precompute first");
  // A negative pressure is not an error: it is kept positive for the
  // flash residual and for Z in ln phi.
  if (plainPath_) {
    // plainPressure and chainInto both read packing_, so it is set first.
    packing_ = dens.activeValue();
    state_.eta = packing_;
    plainPressure();
    if (numdir == 0) {
      state_.P = values_.P.value();
      state_.dPdeta = values_.dPdeta.value();
    } else {
      chainInto(plain_.P, state_.P);
      chainInto(plain_.dPdeta, state_.dPdeta);
    }
    stateFilled_ = false;
  } else {
    packing_ = dens.activeValue();
    withGradient([&](auto &general) {
      using G = std::remove_reference_t<decltype(general.T)>;
      general.pressure(*this, G::variable(dens.value(), 1));
      // Done before chain, so that the reduced partials reach the Active derivatives as well.
      general.P = keptPositive(general.P);
      state_.eta = packing_;
      state_.P = chain(general.P);
      state_.dPdeta = chain(general.dPdeta);
    });
    stateFilled_ = false;
  }
  evaluated_ = true;
  return state_.P;
  VELTA_TRACE_END(name)
}

void EosPcsaft::calculatePressureEos_(const Value &T, Vector x, const Value &, int, Value &result) {
  static const char *const name = "Phase::EosPcsaft::calculatePressureEos_";
  VELTA_LOG(verbosity(), 1, name, "Entered with beta_ = " << beta);
  VELTA_TRACE_BEGIN
  precompute(T, x);
  store(result, evaluatePressure(beta), pascal());
  Pcalc_ = result;
  VELTA_LOG(verbosity(), 2, name, "P = " << result);
  VELTA_TRACE_END(name)
}

// Uses the packing fraction of the last pressure evaluation, which need not be the current beta.
Value EosPcsaft::density() {
  requirePressure("Phase::EosPcsaft::density");
  return Value(state_.density(state_.eta), molarDensity());
}

// Residuals against the ideal gas at the same T and P, multiplied by sumx to give totals for the
// amount present. The equations run on a local object, so the packing fraction and pressure held
// in state_ are not moved. As a check, an ideal gas has a = 0 and Pv = R T: the enthalpy and
// entropy terms vanish, and in the heat capacity -T dPdT^2 / dPdv equals R and cancels the final
// -R.
void EosPcsaft::caloricResiduals(const Value &P, const Value &T, Vector x, const Value &sumx) {
  static const char *const name = "Phase::EosPcsaft::caloricResiduals";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  using Jet = TaylorJet<Active>;
  precompute(T, x);
  // a_res and Z as functions of T and the number density around the state.
  PcsaftEquations<Jet> at;
  const Active &t = T.activeValue();
  at.T = Jet::variable(t, 0);
  for (int i = 0; i < ncomp; ++i)
    at.x[i] = Jet(x[i].activeValue());
  at.precompute(*this);
  const Active number = beta.activeValue() / at.zetat[3].v; // molecules per angstrom^3
  // The packing fraction is passed as zetat[3] times the density, not as beta, because zetat[3]
  // varies with T. The T derivatives are thereby taken at constant density, as the formulas below
  // require.
  at.pressure(*this, at.zetat[3] * Jet::variable(number, 1));
  const Jet a = at.helmholtz(*this);
  const Jet &Z = at.Z;
  const double R = pcsaft::R * 1000.0;
  const Active molar = number / kmolVolume; // kmol/m3
  const Active Pv = P.activeValue() / molar;
  const Active kT = t * (pcsaft::kB / pcsaft::cubicAngstrom);
  // From P = number k T Z at constant density: the product rule gives Z + T dZ/dT.
  const Active dPdT = number * (pcsaft::kB / pcsaft::cubicAngstrom) * (Z.v + t * Z.t);
  // dP/dv = -rho^2 dP/drho on the molar density, dP/drho = kmolVolume dP/dnumber.
  const Active dPdv = -(molar * molar) * kmolVolume * (kT * (Z.v + number * Z.r));
  const Active &n = sumx.activeValue();
  hResidual_ = Value(n * (-R * t * t * a.t + Pv - R * t), molarEnthalpy());
  sResidual_ = Value(n * (-R * (t * a.t + a.v) + R * log(Pv / (R * t))), molarEntropy());
  cpResidual_ =
      Value(n * (-R * t * (t * a.tt + 2.0 * a.t) - t * dPdT * dPdT / dPdv - R), molarEntropy());
  VELTA_LOG(verbosity(), 2, name,
            "hResidual_ = " << hResidual_ << " sResidual_ = " << sResidual_
                            << " cpResidual_ = " << cpResidual_);
  VELTA_TRACE_END(name)
}

// The inverse of the density relation: kmolVolume turns kmol/m3 into molecules per cubic angstrom,
// and zetat[3] turns that into a packing fraction. With zetat[3] = 70, a density of 10 kmol/m3
// gives about 0.42.
void EosPcsaft::setbeta(const Value &density) {
  static const char *const name = "Phase::EosPcsaft::setbeta";
  VELTA_LOG(verbosity(), 1, name, "Entered with density = " << density);
  VELTA_TRACE_BEGIN
  if (!precomputed_)
    throw ErrorRunTime(name, "no PC-SAFT state: precompute first");
  beta = density * Value(state_.zetat[3] * kmolVolume, molarVolume());
  VELTA_TRACE_END(name)
}

// Works entirely from the last precompute and pressure; the P, T and x passed in are not read, so
// the caller must have evaluated the pressure at that state.
void EosPcsaft::preparefugacity_eos(const Value &, const Value &, Vector, const Value &, int,
                                    std::vector<Value> &lnphi) {
  static const char *const name = "Phase::EosPcsaft::preparefugacity_eos";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  requirePressure(name);
  // Tells completeState to repeat the ln phi step too.
  fugacityEvaluated_ = true;
  if (plainPath_ && numdir == 0) {
    if (!valuesPressure_)
      plainPressure(); // the last one was evaluated under another context
    PcsaftValue values[NC];
    values_.lnphi(*this, values);
    for (int k = 0; k < values_.n; ++k)
      lnphiEngine_[k] = values[k].value();
    stateFilled_ = false;
  } else if (plainPath_) {
    if (!partialsPressure_)
      plainPressure();
    PcsaftDual plain[NC];
    plain_.lnphi(*this, plain);
    for (int k = 0; k < plain_.n; ++k)
      chainInto(plain[k], lnphiEngine_[k]);
    stateFilled_ = false;
  } else {
    withGradient([&](auto &general) {
      std::remove_reference_t<decltype(general.T)> partials[NC];
      general.lnphi(*this, partials);
      for (int k = 0; k < general.n; ++k)
        lnphiEngine_[k] = chain(partials[k]);
    });
    stateFilled_ = false;
  }
  // The caller's vector is never grown: a shorter one receives only the coefficients that fit.
  const int count = std::min(state_.n, static_cast<int>(lnphi.size()));
  for (int k = 0; k < count; ++k)
    store(lnphi[static_cast<std::size_t>(k)], lnphiEngine_[k], dimensionless);
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

Value EosPcsaft::helmholtz(const Value &n, const Value &, const Value &beta) {
  static const char *const name = "Phase::EosPcsaft::helmholtz";
  if (!precomputed_)
    throw ErrorRunTime(name, "no PC-SAFT state: precompute first");
  completeState();
  // A copy takes the trial packing fraction, so the pressure and density held in state_ stay those
  // of the last evaluation.
  PcsaftEquations<Active> at = state_;
  at.pressure(*this, beta.activeValue());
  return n * Value(at.helmholtz(*this), dimensionless);
}

// Like helmholtz, evaluates at the given beta on a copy of the completed state. An index outside 0
// to n - 1 throws.
Value EosPcsaft::helmholtzi(const Value &, const Value &, const Value &beta, int i) {
  static const char *const name = "Phase::EosPcsaft::helmholtzi";
  if (!precomputed_)
    throw ErrorRunTime(name, "no PC-SAFT state: precompute first");
  if (i < 0 || i >= state_.n)
    throw ErrorRunTime(name, "component index outside the PC-SAFT components");
  completeState();
  PcsaftEquations<Active> at = state_;
  at.pressure(*this, beta.activeValue());
  Active lnphi[NC];
  at.lnphi(*this, lnphi);
  // ln phi_i + ln Z is the derivative of n a_res in the amount of i.
  return Value(lnphi[i] + log(at.Z), dimensionless);
}

} // namespace Phase
