/*
 * Computes the properties of an ideal phase by mixing pure-component values from the global
 * component list: pressure, density, enthalpy, entropy, heat capacity, logarithms of fugacity
 * coefficients, viscosity, thermal conductivity and surface tension. The phase type picks the
 * component correlation and often the mixing rule as well. Many results are stored in members and
 * handed out by reference, so a later call of the same method overwrites what an earlier one
 * returned. preparefugacity has to run before fugacity, which merely reads the stored array.
 * Fractions pass through shared filters that decide which components enter a sum, so that NaN
 * inputs reach the result and an empty phase still gets usable density and transport values.
 */
#include "velta/phases/Ideal.h"

#include "velta/phases/CarriesDerivatives.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <cmath>

namespace Phase {

using Velta::Utility::PhaseType;
using Velta::Utility::phaseTypeName;

namespace {

// Zeros of the result units, built on first use.
const Value &zeroMolarEnthalpy() {
  static const Value zero(0.0, "J/kmol");
  return zero;
}
const Value &zeroMolarEntropy() {
  static const Value zero(0.0, "J/(kmol*K)");
  return zero;
}
const Value &zeroMolarDensity() {
  static const Value zero(0.0, "kmol/m3");
  return zero;
}
const Value &zeroMolarVolume() {
  static const Value zero(0.0, "m3/kmol");
  return zero;
}

// A positive value, or NaN: a NaN fraction or density takes part in the
// sums, so that the mixture's value is NaN too. Skipped as "not positive",
// it left a finite enthalpy, entropy, density or transport property of the
// components that remained (at a NaN temperature a liquid density of 0).
bool positiveOrNan(const Value &v, const Value &zero) { return v > zero || v.isNan(); }
bool isPresent(const Value &xi) { return positiveOrNan(xi, dimensionlessZero); }

// A component takes part in the linear mixing sums when present, and also
// at a fraction of exactly 0 that carries derivatives: its term adds nothing
// to the value but its slope to the mixture's.
bool takesPart(const Value &xi) {
  // A negative fraction fails both tests and adds nothing. The exact comparison with 0 is
  // intended: only a true zero with a derivative attached is let through here.
  return isPresent(xi) || (xi.value() == 0.0 && carriesDerivatives(xi.activeValue()));
}

} // namespace

// The per-component arrays get their length from NCOMPONENTS once, here. Methods that index them
// later rely on the component count staying the same.
Ideal::Ideal()
    : muv_(static_cast<std::size_t>(NCOMPONENTS), 0.0),
      mwcomps_(static_cast<std::size_t>(NCOMPONENTS), 0.0), P_(0.0, "Pa"),
      lnphi_(static_cast<std::size_t>(NCOMPONENTS)) {}

Ideal::~Ideal() = default;

// ---------------------------------------------------------------- helpers

void Ideal::requireSizedStorage(const char *function) const {
  // Testing lnphi_ alone is enough, because the constructor gives muv_ and mwcomps_ the same
  // length. Without this check a longer component list would be written past the end of the
  // arrays.
  if (lnphi_.size() != static_cast<std::size_t>(NCOMPONENTS))
    throw ErrorRunTime(function, "the component list has changed since the model was built");
}

bool Ideal::isVapor() const { return phaseType() == static_cast<int>(PhaseType::vapor); }
bool Ideal::isLiquid() const { return phaseType() == static_cast<int>(PhaseType::liquid); }
bool Ideal::isSolid() const { return phaseType() == static_cast<int>(PhaseType::solid); }

std::vector<bool> Ideal::present(Vector x) {
  std::vector<bool> result(static_cast<std::size_t>(NCOMPONENTS));
  for (int i = 0; i < NCOMPONENTS; ++i)
    result[static_cast<std::size_t>(i)] = takesPart(x[i]);
  return result;
}

// Fractions for the rules that divide by a share or skip zero shares. Absent and negative
// fractions become 0, and a NaN is kept. If no component is present, each gets 1/NCOMPONENTS, for
// example 0.25 with four components, so an empty phase still has a transport value. The present
// fractions are copied as they are, not normalized to a sum of 1.
std::vector<Active> Ideal::weights(Vector x) {
  std::vector<Active> result(static_cast<std::size_t>(NCOMPONENTS), Active(0.0));
  bool any = false;
  for (int i = 0; i < NCOMPONENTS; ++i)
    if (isPresent(x[i])) {
      result[static_cast<std::size_t>(i)] = x[i].activeValue();
      any = true;
    }
  if (!any)
    for (Active &weight : result)
      weight = 1.0 / NCOMPONENTS;
  return result;
}

// Wilke's interaction factor of component i with j. For equal viscosities and molar masses root is
// 2 and the result 4 / sqrt(16) = 1, which is why the callers write the i-i term without calling
// this. It is not symmetric: with equal viscosities and M_j = 16 M_i it gives 9 / sqrt(8.5), about
// 3.09, so the order of the arguments matters.
Active Ideal::interaction(const Active &mu_i, const Active &mu_j, double M_i, double M_j) {
  const Active root = 1.0 + sqrt(mu_i / mu_j) * std::pow(M_j / M_i, 0.25);
  return root * root / std::sqrt(8.0 * (1.0 + M_i / M_j));
}

// The type is an argument rather than read from phaseType(), so the same component can be
// evaluated as another phase than the one this object stands for. An unknown type yields zero in
// the right unit, which keeps the unit check of the calling sum satisfied.
Value Ideal::componentEnthalpy(int type, int i, const Value &T, const Value &P) {
  if (type == static_cast<int>(PhaseType::vapor))
    return components[i]->hv(T, P);
  if (type == static_cast<int>(PhaseType::liquid))
    return components[i]->hl(T, P);
  if (type == static_cast<int>(PhaseType::solid))
    return components[i]->hs(T, P);
  return zeroMolarEnthalpy();
}

Value Ideal::componentEntropy(int type, int i, const Value &T, const Value &P) {
  if (type == static_cast<int>(PhaseType::vapor))
    return components[i]->sv(T, P);
  if (type == static_cast<int>(PhaseType::liquid))
    return components[i]->sl(T, P);
  if (type == static_cast<int>(PhaseType::solid))
    return components[i]->ss(T, P);
  return zeroMolarEntropy();
}

Value Ideal::componentHeatCapacity(int type, int i, const Value &T, const Value &P) {
  if (type == static_cast<int>(PhaseType::vapor))
    return components[i]->cpv(T, P);
  if (type == static_cast<int>(PhaseType::liquid))
    return components[i]->cpl(T, P);
  if (type == static_cast<int>(PhaseType::solid))
    return components[i]->cps(T, P);
  // Heat capacity and entropy share the unit J/(kmol*K), so the entropy zero serves here too.
  return zeroMolarEntropy();
}

Value Ideal::componentDensity(int i, const Value &T, const Value &P) const {
  if (isLiquid())
    return components[i]->rhol(T, P);
  if (isSolid())
    return components[i]->rhos(T, P);
  return zeroMolarDensity();
}

// ---------------------------------------------------------------- state

void Ideal::initializeNonPersistents(Vector, const Value &, const Value &) {}

void Ideal::prepare(const Value &, Vector) {}

// Fills lnphi_ for all components, whatever their fraction, since the composition is not used.
// Liquid and solid both take ln of kvli; other phase types get 0, the logarithm of a coefficient
// of 1.
void Ideal::preparefugacity(const Value &P, const Value &T, Vector, const Value &) {
  static const char *const name = "Phase::Ideal::preparefugacity";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  requireSizedStorage(name);
  VELTA_TRACE_BEGIN
  const bool condensed = isLiquid() || isSolid();
  for (int i = 0; i < NCOMPONENTS; ++i) {
    Value &entry = lnphi_[static_cast<std::size_t>(i)];
    if (condensed)
      entry = log(components[i]->kvli(T, P));
    else
      entry = dimensionlessZero;
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// Returns the logarithm stored by the last preparefugacity, not the coefficient itself. An index
// out of range, negative ones included after the cast, throws from at().
const Value &Ideal::fugacity(int i) { return lnphi_.at(static_cast<std::size_t>(i)); }

// ---------------------------------------------------------------- volumetric

const Value &Ideal::calculate_P_(const Value &rho, const Value &T, Vector, const Value &sumx) {
  // Ideal gas law, applied without a look at the phase type. sumx scales the result, so fractions
  // that do not add up to 1 change the pressure in proportion.
  static const char *const name = "Phase::Ideal::calculate_P_";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  P_ = ((sumx * gasConstant) * T) * rho;
  return P_;
  VELTA_TRACE_END(name)
}

const Value &Ideal::calculate_rho_(const Value &P, const Value &T, Vector x) {
  static const char *const name = "Phase::Ideal::calculate_rho_";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  vmol_ = zeroMolarVolume();
  if (isVapor()) {
    // The gas density depends on P and T alone, so the fractions are not read and vmol_ stays at
    // the zero set above.
    rhomol_ = (P / gasConstant) / T;
    return rhomol_;
  }
  // Condensed phases add molar volumes, not densities: fractions of 0.5 with densities 50 and 10
  // kmol/m3 give 0.01 + 0.05 = 0.06 m3/kmol, hence about 16.7 kmol/m3. A component whose density
  // is zero or negative is left out, which also avoids a division by zero.
  const std::vector<bool> taking = present(x);
  for (int i = 0; i < NCOMPONENTS; ++i) {
    if (!taking[static_cast<std::size_t>(i)])
      continue;
    rhocomp_ = componentDensity(i, T, P);
    if (positiveOrNan(rhocomp_, zeroMolarDensity()))
      vmol_ += x[i] / rhocomp_;
  }
  // A NaN volume does not compare equal to 0, so it skips this fallback and the zero branch below
  // and comes out as a NaN density.
  if (vmol_.value() == 0.0) {
    // Empty phase: the equimolar mixture of the components with a density.
    for (int i = 0; i < NCOMPONENTS; ++i) {
      rhocomp_ = componentDensity(i, T, P);
      if (positiveOrNan(rhocomp_, zeroMolarDensity()))
        vmol_ += (1.0 / NCOMPONENTS) / rhocomp_;
    }
  }
  // Still zero when no component has a density for this phase type; the density is then reported
  // as 0 instead of dividing by zero.
  if (vmol_.value() == 0.0)
    rhomol_ = zeroMolarDensity();
  else
    rhomol_ = dimensionlessOne / vmol_;
  return rhomol_;
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- caloric

const Value &Ideal::calculate_H_(const Value &P, const Value &T, Vector x) {
  static const char *const name = "Phase::Ideal::calculate_H_";
  VELTA_TRACE_BEGIN
  return enthalpyAs_(phaseType(), P, T, x, name);
  VELTA_TRACE_END(name)
}

const Value &Ideal::calculate_S_(const Value &P, const Value &T, Vector x) {
  static const char *const name = "Phase::Ideal::calculate_S_";
  VELTA_TRACE_BEGIN
  return entropyAs_(phaseType(), P, T, x, name);
  VELTA_TRACE_END(name)
}

const Value &Ideal::calculate_Cp_(const Value &P, const Value &T, Vector x) {
  static const char *const name = "Phase::Ideal::calculate_Cp_";
  VELTA_TRACE_BEGIN
  return heatCapacityAs_(phaseType(), P, T, x, name);
  VELTA_TRACE_END(name)
}

// Fraction-weighted sum of the component enthalpies for the given type, without a mixing term:
// fractions 0.25 and 0.75 with 1000 and 2000 J/kmol give 1750. The caller passes its own name so
// that log lines and unit checks are traced to the entry point. The returned reference is to
// hmol_, so copy it before asking for the enthalpy of another type.
const Value &Ideal::enthalpyAs_(int type, const Value &P, const Value &T, Vector x,
                                const char *name) {
  VELTA_LOG(verbosity(), 1, name,
            "Entered with Pres = " << P << " Temp = " << T
                                   << " phaseType = " << phaseTypeName(type));
  const bool vapor = type == static_cast<int>(PhaseType::vapor);
  const bool liquid = type == static_cast<int>(PhaseType::liquid);
  // Needed only for the log: route falls through to the solid text for an unknown type, which
  // would name a correlation that was not called.
  const bool knownType = vapor || liquid || type == static_cast<int>(PhaseType::solid);
  const char *route = vapor    ? " components[i]->hv = "
                      : liquid ? " components[i]->hl = "
                               : " components[i]->hs = ";
  hmol_ = zeroMolarEnthalpy();
  for (int i = 0; i < NCOMPONENTS; ++i) {
    if (!takesPart(x[i]))
      continue;
    hcomp_ = componentEnthalpy(type, i, T, P);
    if (knownType)
      VELTA_LOG(verbosity(), 2, name, "x[" << i << "] = " << x[i] << route << hcomp_);
    // x[i] is dimensionless (compared above): the sum runs on the numbers.
    valueDetail::requireEqualUnits(valueFunction::addAssign, hmol_.units(), hcomp_.units());
    // Writing to the bare number leaves the unit of hmol_ as set by the zero above, so the unit
    // check just before has to stay with this line.
    hmol_.activeValue() += x[i].activeValue() * hcomp_.activeValue();
  }
  VELTA_LOG(verbosity(), 1, name, "hmol_ = " << hmol_.activeValue().toString());
  return hmol_;
}

// Adds the ideal mixing term -R x ln x to each component's entropy. Two components at 0.5 each
// gain R ln 2, about 0.693 R, over the weighted mean; a pure component at x = 1 gains nothing. The
// presence test is stricter than in the enthalpy and heat capacity sums.
const Value &Ideal::entropyAs_(int type, const Value &P, const Value &T, Vector x,
                               const char *name) {
  VELTA_LOG(verbosity(), 1, name, "Entered");
  smol_ = zeroMolarEntropy();
  for (int i = 0; i < NCOMPONENTS; ++i) {
    // x ln x has no finite slope at x = 0: an absent component stays out.
    if (!isPresent(x[i]))
      continue;
    scomp_ = componentEntropy(type, i, T, P);
    VELTA_LOG(verbosity(), 2, name, "smol[" << i << "] = " << scomp_.activeValue().toString());
    // x[i] is dimensionless (compared above): the sum runs on the numbers.
    valueDetail::requireEqualUnits(valueFunction::subtract, scomp_.units(), gasConstant.units());
    valueDetail::requireEqualUnits(valueFunction::addAssign, smol_.units(), scomp_.units());
    const auto &xi = x[i].activeValue();
    // xi is positive or NaN at this point, so the logarithm is finite or passes the NaN on.
    smol_.activeValue() += xi * (scomp_.activeValue() - gasConstant.activeValue() * log(xi));
  }
  VELTA_LOG(verbosity(), 2, name, "smol_ = " << smol_);
  return smol_;
}

const Value &Ideal::heatCapacityAs_(int type, const Value &P, const Value &T, Vector x,
                                    const char *name) {
  VELTA_LOG(verbosity(), 1, name, "Entered");
  cpmol_ = zeroMolarEntropy();
  for (int i = 0; i < NCOMPONENTS; ++i) {
    // As for enthalpy, a zero fraction carrying derivatives is evaluated, so the mixture's heat
    // capacity keeps its slope with respect to that fraction.
    if (!takesPart(x[i]))
      continue;
    cpcomp_ = componentHeatCapacity(type, i, T, P);
    VELTA_LOG(verbosity(), 1, name, "x[" << i << "] = " << x[i] << " cpmol = " << cpcomp_);
    // x[i] is dimensionless (compared above): the sum runs on the numbers.
    valueDetail::requireEqualUnits(valueFunction::addAssign, cpmol_.units(), cpcomp_.units());
    cpmol_.activeValue() += x[i].activeValue() * cpcomp_.activeValue();
  }
  VELTA_LOG(verbosity(), 1, name, "Done");
  return cpmol_;
}

// ---------------------------------------------------------------- transport

Value Ideal::mu_(const Value &T, const Value &, Vector x) {
  static const char *const name = "Phase::Ideal::mu_";
  requireSizedStorage(name);
  VELTA_TRACE_BEGIN
  if (isVapor()) {
    const std::vector<Active> share = weights(x);
    for (int i = 0; i < NCOMPONENTS; ++i) {
      // Skipped components keep whatever muv_ and mwcomps_ held from an earlier call. The mixing
      // loops below skip the same zero shares, so those old entries are not read; the two
      // conditions must stay alike.
      if (share[static_cast<std::size_t>(i)].value() == 0.0)
        continue;
      muv_[static_cast<std::size_t>(i)] = components[i]->muv(T).activeValue();
      mwcomps_[static_cast<std::size_t>(i)] = components[i]->MW().value();
      VELTA_LOG(verbosity(), 2, name,
                "muv[" << i << "] = " << muv_[static_cast<std::size_t>(i)].value());
    }
    muvv_ = 0.0;
    for (std::size_t i = 0; i < share.size(); ++i) {
      if (share[i].value() == 0.0)
        continue;
      // Starts at 1 for the component's own term. Dividing by share[i] is possible only because
      // zero shares were skipped. With two equal components at 0.5, d = 1 + 1 * 1 = 2 and each
      // adds half its viscosity, giving back the pure value.
      Active d = 1.0;
      for (std::size_t j = 0; j < share.size(); ++j)
        if (j != i && share[j].value() != 0.0)
          d += share[j] / share[i] * interaction(muv_[i], muv_[j], mwcomps_[i], mwcomps_[j]);
      muvv_ += muv_[i] / d;
    }
    VELTA_LOG(verbosity(), 2, name, "muvv_ = " << muvv_.value());
    return Value(muvv_, "Pa*s");
  }
  if (isLiquid()) {
    const std::vector<Active> share = weights(x);
    // Liquid viscosities mix in their logarithms: equal shares of 1e-3 and 1e-5 Pa*s give 1e-4,
    // the geometric mean.
    lnmul_ = 0.0;
    for (int i = 0; i < NCOMPONENTS; ++i)
      if (share[static_cast<std::size_t>(i)].value() != 0.0)
        lnmul_ += log(components[i]->mul(T).activeValue()) * share[static_cast<std::size_t>(i)];
    VELTA_LOG(verbosity(), 2, name,
              "lnmul_ = " << lnmul_.value() << " mul = " << std::exp(lnmul_.value()));
    return Value(exp(lnmul_), "Pa*s");
  }
  // Neither vapour nor liquid: a fixed value independent of temperature and composition.
  return Value(1e10, "Pa*s");
  VELTA_TRACE_END(name)
}

Value Ideal::kappa_(const Value &T, const Value &, Vector x) {
  static const char *const name = "Phase::Ideal::kappa_";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  VELTA_TRACE_BEGIN
  if (isVapor()) {
    const std::vector<Active> share = weights(x);
    const std::size_t n = share.size();
    // Local arrays, so this method neither needs mu_ to have run nor disturbs the viscosities it
    // stores.
    std::vector<Active> viscosity(n, Active(0.0));
    std::vector<double> molarMass(n, 0.0);
    for (std::size_t i = 0; i < n; ++i)
      if (share[i].value() != 0.0) {
        viscosity[i] = components[static_cast<int>(i)]->muv(T).activeValue();
        molarMass[i] = components[static_cast<int>(i)]->MW().value();
      }
    Active k = 0.0;
    for (std::size_t i = 0; i < n; ++i) {
      if (share[i].value() == 0.0)
        continue;
      Active den = 0.0;
      for (std::size_t j = 0; j < n; ++j) {
        if (share[j].value() == 0.0)
          continue;
        // The same denominator as in mu_ multiplied through by share[i], which is why the own term
        // is share[j] rather than 1 and the numerator below carries share[i].
        den += j == i ? share[j]
                      : share[j] * interaction(viscosity[i], viscosity[j], molarMass[i],
                                               molarMass[j]);
      }
      k += share[i] * components[static_cast<int>(i)]->kv(T).activeValue() / den;
    }
    return Value(k, "W/(m*K)");
  }
  if (isLiquid()) {
    // Uses the presence flags rather than weights, so a zero fraction with derivatives still adds
    // its slope to the sum.
    const std::vector<bool> taking = present(x);
    Active sum = 0.0;
    bool any = false;
    for (int i = 0; i < NCOMPONENTS; ++i)
      if (taking[static_cast<std::size_t>(i)]) {
        sum += x[i].activeValue() / pow(components[i]->kl(T).activeValue(), 3.4);
        // Only a truly positive fraction counts. If the sole entries are zeros with derivatives,
        // the sum has slopes but value 0, and the equimolar terms below supply the value that the
        // negative power needs. A NaN fraction also leaves this false, but the sum is NaN already
        // and stays so.
        any = any || x[i] > dimensionlessZero;
      }
    if (!any)
      for (int i = 0; i < NCOMPONENTS; ++i)
        sum += (1.0 / NCOMPONENTS) / pow(components[i]->kl(T).activeValue(), 3.4);
    // Inverts the power used in the sum, so a pure component returns its own kl.
    return Value(pow(sum, -1.0 / 3.4), "W/(m*K)");
  }
  return Value(1e10, "W/(m*K)");
  VELTA_TRACE_END(name)
}

Value Ideal::sigma_(const Value &T, const Value &P, Vector x) {
  static const char *const name = "Phase::Ideal::sigma_";
  VELTA_LOG(verbosity(), 1, name,
            "Entered with T = " << T << " and phase type = " << phaseTypeName(phaseType()));
  VELTA_TRACE_BEGIN
  if (!isLiquid())
    return Value(0.0, "N/m");
  const std::vector<Active> share = weights(x);
  Active sum = 0.0;
  Active total = 0.0;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Active &weight = share[static_cast<std::size_t>(i)];
    if (weight.value() == 0.0)
      continue;
    const Active density = components[i]->rhol(T, P).activeValue();
    // A component without a liquid density has no share of the volume.
    if (density.value() <= 0.0)
      continue;
    // The weight over the molar density is the component's volume, so the fourth roots of the
    // surface tensions are averaged by volume. Equal volumes with 0.0016 and 0.0256 N/m average
    // 0.2 and 0.4 to 0.3, giving 0.0081 N/m.
    const Active e = weight / density;
    const Active sigma = components[i]->sigma(T).activeValue();
    sum += pow(sigma, 0.25) * e;
    total += e;
    VELTA_LOG(verbosity(), 2, name,
              "x[" << i << "] = " << weight.value() << " e = " << e.value()
                   << " sigma = " << sigma.value());
  }
  // Guards against 0/0 when no component had a liquid density. The isnan test is needed because a
  // NaN total fails the comparison with 0 and would otherwise be reported as a surface tension of
  // 0.
  const Active mixture = total.value() > 0.0 || std::isnan(total.value())
                             ? pow(sum / total, 4.0)
                             : Active(0.0);
  VELTA_LOG(verbosity(), 2, name, "sigma = " << mixture.value());
  return Value(mixture, "N/m");
  VELTA_TRACE_END(name)
}

} // namespace Phase
