// The flash unknowns, residuals and estimates of the stream's
// equation-of-state phases: each such phase adds its density variable (the
// packing fraction beta of an Eos engine, the reduced density delta of
// IAPWS-95) to the flash unknowns and one residual that ties it to the
// flash pressure (to the density set point for the first of them in RH and
// RT).

#include "velta/streams/Stream.h"

#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/phases/Iapws.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Error.h"
#include "velta/value/Constants.h"

#include <typeinfo>
#include <utility>
#include <vector>

using Velta::Utility::FlashMode;
using Velta::Utility::PhaseType;

namespace {

// Bounds shared by every stream; the flash reads them once.
const double zeroBound = 0.0;
const double oneBound = 1.0;

Phase::EosInterface *engineOf(Phase::Generic &phase) {
  return dynamic_cast<Phase::EosInterface *>(&phase.model());
}

Phase::Iapws *iapwsOf(Phase::Generic &phase) {
  return dynamic_cast<Phase::Iapws *>(&phase.model());
}

// Whether a property model of this dynamic type is an equation-of-state
// engine or IAPWS-95. Every residual evaluation asks for each phase, and the
// casts that answer it walk the model's class hierarchy; the answer belongs
// to the type, so it is kept per type.
bool hasDensityUnknown(const Phase::Generic &phase) {
  // A handful of model types, found by the address of their type
  // information (a type seen under two addresses is kept twice).
  thread_local std::vector<std::pair<const std::type_info *, bool>> known;
  const auto &model = phase.model();
  const std::type_info *type = &typeid(model);
  for (const auto &[seen, answer] : known)
    if (seen == type)
      return answer;
  const bool answer = dynamic_cast<const Phase::EosInterface *>(&model) != nullptr ||
                      dynamic_cast<const Phase::Iapws *>(&model) != nullptr;
  known.emplace_back(type, answer);
  return answer;
}

} // namespace

Phase::Generic *Stream::eosPhase(Phase::Mass *phase) {
  auto *generic = dynamic_cast<Phase::Generic *>(phase);
  return generic && hasDensityUnknown(*generic) ? generic : nullptr;
}

void Stream::addEosUnknown(Phase::Mass &phase, std::vector<Value *> &unknowns,
                           std::vector<const double *> &lower, std::vector<const double *> &upper) {
  Phase::Generic *generic = eosPhase(&phase);
  if (!generic)
    return;
  if (Phase::Iapws *iapws = iapwsOf(*generic)) {
    unknowns.push_back(&iapws->delta);
    const auto bounds = Phase::Iapws::deltaBounds(phase.phaseType());
    lower.push_back(bounds.first);
    upper.push_back(bounds.second);
    return;
  }
  Phase::EosInterface &eos = *engineOf(*generic);
  unknowns.push_back(&eos.beta);
  if (phase.phaseType() == static_cast<int>(PhaseType::vapor)) {
    lower.push_back(&zeroBound);
    upper.push_back(&eos.betamax_);
  } else if (phase.phaseType() == static_cast<int>(PhaseType::liquid)) {
    lower.push_back(&eos.betamin_);
    upper.push_back(&oneBound);
  } else {
    lower.push_back(&zeroBound);
    upper.push_back(&oneBound);
  }
}

Value Stream::pressureResidual(Phase::Generic &phase, int pi) {
  static const Value anyDensity(1.0, "kmol/m3");
  const Value &pressure = phase.model().calculate_P_(anyDensity, FlashBase::T, X(pi), sumx(pi));
  // A liquid's pressure is a small difference of terms of the size rho R T.
  // A cubic's two terms leave, relative to P, a rounding near 1e-13 at
  // 1 bar, below the tolerances, and the engines' columns are solved on
  // this form (rescaled, a 35-stage SRK column ran out of iterations).
  if (!iapwsOf(phase) || phase.phaseType() != static_cast<int>(PhaseType::liquid))
    return pressure / FlashBase::P - 1.0;
  // IAPWS-95's 56 terms left 1e-11 relative to P for liquid water at 1 bar
  // (rho R T is 1650 P there) and 1e-9 at 5 kPa, at or above the drums'
  // tolerance. Relative to P + rho R T, with rho that of cold liquid water,
  // the rounding stays near 1e-14. The scale follows P and T alone: taken
  // at the phase's own density it moved with the continued liquid's steps
  // near the critical point, and PT flashes of steam found no state.
  static const Value liquidWaterDensity(55.5, "kmol/m3");
  return (pressure - FlashBase::P) /
         (FlashBase::P + liquidWaterDensity * gasConstant * FlashBase::T);
}

int Stream::calculateResidualsEos(std::vector<Value> &y, unsigned start) {
  static const char *const name = "Stream::calculateResidualsEos";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name, "Entered");
  const bool densityMode = mode == static_cast<int>(FlashMode::RH) ||
                           mode == static_cast<int>(FlashMode::RT);
  unsigned n = 0;
  for (Phase::Mass *phase : phases_) {
    Phase::Generic *generic = eosPhase(phase);
    if (!generic)
      continue;
    const int pi = phase->phaseIndex();
    if (n == 0 && densityMode)
      y[start] = calculateTotalRho() / rhoset_ - 1.0;
    else
      // Every further phase is at the flash pressure, whatever the mode
      // (in RH and RT no pressure set point exists).
      y[start + n] = pressureResidual(*generic, pi);
    if (Phase::EosInterface *eos = engineOf(*generic))
      eos->calculateResiduals(FlashBase::P, FlashBase::T, sumx(pi));
    ++n;
  }
  VELTA_LOG(streamVerbosity(), 2, name, "Done");
  return static_cast<int>(n);
  VELTA_TRACE_END(name)
}

void Stream::estimateEos(const Value &P, const Value &T) {
  static const char *const name = "Stream::estimateEos";
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name, "Entered");
  for (Phase::Mass *phase : phases_) {
    Phase::Generic *generic = eosPhase(phase);
    if (!generic)
      continue;
    VELTA_ASSERT_AS(phase->representation() == Velta::Utility::MassBalanceMode::Nx,
                    "phase->representation() == Velta::Utility::MassBalanceMode::Nx",
                    "subprojects/streams/src/Stream", __LINE__);
    if (Phase::Iapws *iapws = iapwsOf(*generic))
      iapws->estimate(P, T, phase->phaseType());
    else
      engineOf(*generic)->estimate(P, T, Vector(&phase->fracs()), phase->phaseType());
  }
  VELTA_LOG(streamVerbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}
