/*
 * Combines the molar properties of a stream's phases into those of the whole stream, weighting
 * each phase by its phase fraction. Enthalpy, entropy and heat capacity are sums over values the
 * phases already hold, so those must be up to date before the call. Density is different: it asks
 * each contributing phase for its density, adds up molar volumes and inverts the sum. Pressure,
 * transport properties and fugacity do not depend on the phases and are returned as constants.
 */
#include "velta/phases/PhaseTotal.h"

#include "velta/core/MyCast.h"
#include "velta/phases/CarriesDerivatives.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/components/ListComponents.h"
#include "velta/value/Constants.h"

#include <cmath>

using Velta::Utility::phaseTypeName;

PhaseTotal::PhaseTotal(Defaults defaults, int id, Persistency *persistency, Node *parent,
                       Node *root)
    : Object(defaults, id, persistency, parent, root), Model(defaults, id, persistency, parent, root),
      Phase::MassMolarProperties(defaults, id, persistency, parent, root), H_(0.0, "J/kmol"),
      Cp_(0.0, "J/(kmol*K)"), S_(0.0, "J/(kmol*K)"), vtotal_(0.0, "m3/kmol"),
      rho_(0.0, "kmol/m3") {
  setType("PhaseTotal");
  VELTA_LOG(verbosity(), 1, "PhaseTotal::PhaseTotal", "Entered for " << id);
}

PhaseTotal::~PhaseTotal() = default;

std::unique_ptr<Node> PhaseTotal::clone() const {
  auto copy = std::make_unique<PhaseTotal>(optionSet(), 0, nullptr, nullptr, nullptr);
  copy->Object::operator=(static_cast<const Node &>(*this));
  copy->initializeMassVariables();
  return copy;
}

void PhaseTotal::initializeNonPersistents() {
  requireComponents("PhaseTotal::initializeNonPersistents");
}

std::vector<Phase::Mass *> PhaseTotal::memberPhases(const char *function) const {
  // Without a stream there are neither phases nor fractions; the error carries the name of the
  // calling calculation.
  if (!stream_)
    throw ErrorRunTime(function, "no stream attached to the total phase");
  return stream_->phases();
}

Phase::MassMolarProperties &PhaseTotal::withProperties(Phase::Mass *p, const char *function) {
  return *my_cast<Phase::MassMolarProperties *>(p, function);
}

// A positive fraction always counts, and a negative one never does. At fraction 0 the property
// must be finite, since 0 times infinity would turn the sum into NaN. Example: a fraction of 0
// with slope 1 and a property of 5e6 add 0 to the value and 5e6 to the derivative.
bool PhaseTotal::contributes(const Value &f, const Value &property) {
  // A phase that has just vanished, its fraction 0 with a slope (a Newton
  // system's unknown at a bound of the vapour fraction), adds no value but
  // its slope: without it a gas at its dew point, whose split's root lay
  // inside, gave a recycle's enthalpy residual the slope of the vapour
  // alone (24.4 in the vapour fraction) where the two phases have -4.4.
  // Entropy and heat capacity follow the same rule.
  return f.value() > 0.0 || (f.value() == 0.0 && Phase::carriesDerivatives(f.activeValue()) &&
                             std::isfinite(property.value()));
}

const Value &PhaseTotal::calculate_H(const Value &, const Value &T) {
  static const char *const name = "PhaseTotal::calculate_H";
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag() << " with T = " << T);
  // Starting from a fresh value drops both the sum and the derivatives of the previous call.
  H_ = Value(0.0, "J/kmol");
  for (Phase::Mass *p : memberPhases(name)) {
    Phase::MassMolarProperties &phase = withProperties(p, name);
    const std::string &type = phaseTypeName(phase.phaseType());
    VELTA_LOG(verbosity(), 2, name, "h[" << type << "] = " << phase.H.activeValue().toString());
    const Value &f = stream_->phaseFraction(*p);
    if (contributes(f, phase.H)) {
      VELTA_LOG(verbosity(), 2, name, type << " fraction = " << f << " H = " << phase.H);
      H_ += f * phase.H;
    }
  }
  VELTA_LOG(verbosity(), 2, name, "H = " << H_);
  return H_;
}

// Weights the phase heat capacities at the given split; heat taken up by a shift of the fractions
// with temperature is not part of the sum.
const Value &PhaseTotal::calculate_Cp(const Value &, const Value &) {
  static const char *const name = "PhaseTotal::calculate_Cp";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  Cp_ = Value(0.0, "J/kmol/K");
  for (Phase::Mass *p : memberPhases(name)) {
    Phase::MassMolarProperties &phase = withProperties(p, name);
    const Value &f = stream_->phaseFraction(*p);
    if (contributes(f, phase.Cp))
      Cp_ += f * phase.Cp;
  }
  return Cp_;
}

const Value &PhaseTotal::calculate_S(const Value &, const Value &) {
  static const char *const name = "PhaseTotal::calculate_S";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  S_ = Value(0.0, "J/kmol/K");
  for (Phase::Mass *p : memberPhases(name)) {
    Phase::MassMolarProperties &phase = withProperties(p, name);
    const Value &f = stream_->phaseFraction(*p);
    if (contributes(f, phase.S)) {
      VELTA_LOG(verbosity(), 2, name, "Now adding entropy for phase " << phase.fullTag());
      S_ += f * phase.S;
    }
  }
  VELTA_LOG(verbosity(), 1, name, "Done with S_ = " << S_);
  return S_;
}

// Volumes add up where densities do not. Example: two fractions of 0.5 with densities 0.05 and 20
// kmol/m3 give 10 + 0.025 = 10.025 m3/kmol, hence about 0.0998 kmol/m3.
const Value &PhaseTotal::calculate_rho(const Value &P, const Value &T) {
  static const char *const name = "PhaseTotal::calculate_rho";
  VELTA_LOG(verbosity(), 1, name, "Entered");
  vtotal_ = Value(0.0, "m3/kmol");
  for (Phase::Mass *p : memberPhases(name)) {
    Phase::MassMolarProperties &phase = withProperties(p, name);
    const Value &f = stream_->phaseFraction(*p);
    // The test comes before the division, so a phase with fraction 0 is not asked for its density.
    if (f.value() > 0.0)
      vtotal_ += f / phase.calculate_rho(P, T);
  }
  // Without a contributing phase there is no volume to invert.
  if (vtotal_.value() == 0.0)
    rho_ = Value(0.0, "kmol/m3");
  else
    rho_ = dimensionlessOne / vtotal_;
  return rho_;
}

const Value &PhaseTotal::calculate_P(const Value &, const Value &) {
  // A function-local static keeps the returned reference valid after the call; both arguments are
  // ignored.
  static const Value pressure(1e10, "Pa");
  return pressure;
}

Value PhaseTotal::mu(const Value &, const Value &) { return Value(1e10, "Pa*s"); }

Value PhaseTotal::kappa(const Value &, const Value &) { return Value(1e10, "W/(m*K)"); }

Value PhaseTotal::sigma(const Value &, const Value &) { return Value(0.0, "N/m"); }

// The component index is ignored: each component gets the same dimensionless one.
const Value &PhaseTotal::fugacity(int) { return dimensionlessOne; }
