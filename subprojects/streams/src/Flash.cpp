/*
 * Finds the temperature, pressure and phase densities at which a stream meets two specifications,
 * such as pressure and enthalpy. setFlash_ records the mode and its set values, estimate then
 * chooses the starting T and P, and solveFlash runs the solver on the equations that
 * calculateResiduals assembles. The unknowns stand in a fixed order, T, P and then the densities,
 * on which the later rebounding of a density relies. In a simultaneous flowsheet solution the
 * solver here is not run and only the preparation of the residuals is done. The class itself
 * treats one phase, so its answers about phases ignore the phase index.
 */
#include "velta/streams/Flash.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/ValueHelpers.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <algorithm>
#include <cmath>

using Velta::Utility::FlashMode;
using Velta::Utility::flashModeName;
using Velta::Utility::ScalingMode;

namespace {

bool is(int mode, FlashMode m) { return mode == static_cast<int>(m); }

const char *boolText(bool b) { return b ? "true" : "false"; }

[[noreturn]] void throwFlashMode(const char *function, int mode) {
  throw ErrorSmartEnum(function, "Flash mode", flashModeName(mode).c_str());
}

// The scaling of a phase's density unknown between its bounds.
Scaler densityScaler(double lower, double upper) {
  // Shared by addUnknowns and boundDensityUnknown, so that a density keeps the same kind of
  // scaling when its bounds move.
  return Scaler(ScalingMode::rational, lower, upper, 1.0, 10.0);
}

} // namespace

Flash::Flash()
    : ObjectiveNleAd("single phase Flash objective function"), sumx_(0.0), solver_(this) {}

Flash::~Flash() = default;

// ---------------------------------------------------------------- specification

void Flash::setFlash_(int fm, const Value &s1, const Value &s2, bool strict) {
  static const char *const name = "Flash::setFlash_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name,
            "Entered with fm = " << flashModeName(fm) << " " << s1 << " " << s2);
  // The mode is recorded before it is matched. With strict false, a mode outside the five below
  // passes without an error, but s1 and s2 are then not stored here.
  mode = fm;
  if (is(fm, FlashMode::PT)) {
    Pset_ = s1;
    Tset_ = s2;
  } else if (is(fm, FlashMode::PH)) {
    Pset_ = s1;
    Hset_ = s2;
  } else if (is(fm, FlashMode::RH)) {
    rhoset_ = s1;
    Hset_ = s2;
  } else if (is(fm, FlashMode::RT)) {
    rhoset_ = s1;
    Tset_ = s2;
  } else if (is(fm, FlashMode::PS)) {
    Pset_ = s1;
    Sset_ = s2;
  } else if (strict) {
    throwFlashMode(name, fm);
  }
  VELTA_LOG(flashVerbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

void Flash::estimate(const Value &Pe, const Value &Te) {
  static const char *const name = "Flash::estimate";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name, "Entered with fm = " << flashModeName(mode));
  // Both counts start again here, so iterations() covers the work since the last estimate.
  solver_.resetIterations();
  startIterations_ = 0;
  if (mode < 1 || mode > 7)
    throwFlashMode(name, mode);
  // Pressure is an unknown in RT, RH and SA and starts from Pe; in the other modes it starts at
  // its set value. In PH, for example, P starts at Pset_ and T at Te, while in RH both come from
  // the estimates.
  const bool fixedP = !(is(mode, FlashMode::RT) || is(mode, FlashMode::RH) ||
                        is(mode, FlashMode::SA));
  const bool fixedT = is(mode, FlashMode::PT) || is(mode, FlashMode::RT);
  P = fixedP ? Pset_ : Pe;
  T = fixedT ? Tset_ : Te;
  estimateEos(Pe, Te);
  estimateEquilibrium(Pe, Te);
  VELTA_LOG(flashVerbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

// A single phase has no equilibrium to estimate, so nothing but the log entry is written.
void Flash::estimateEquilibrium(const Value &, const Value &) {
  VELTA_LOG(flashVerbosity(), 1, "Flash::estimateEquilibrium",
            "Entered with fm = " << flashModeName(mode));
}

// lower and upper need an entry for each density. Their values are read once, here, so a bound
// that changes later has to be passed on through boundDensityUnknown. With two densities the
// solver is sized for 4 unknowns.
void Flash::addUnknowns(std::vector<Value *> unknowns, std::vector<const double *> lower,
                        std::vector<const double *> upper) {
  addUnknown(&T, Scaler(ScalingMode::log, 50.0, 1500.0, 1.0, 10.0), "T");
  addUnknown(&P, Scaler(ScalingMode::log, 1.0, 101325.0, 1.0, 10.0), "P");
  for (std::size_t i = 0; i < unknowns.size(); ++i)
    addUnknown(unknowns[i], densityScaler(*lower[i], *upper[i]), "beta[" + std::to_string(i) + "]");
  solver_.resize(static_cast<int>(unknowns.size()) + 2);
}

void Flash::boundDensityUnknown(const Value *unknown, double lower, double upper) {
  // Indices 0 and 1 are T and P. The unknown is found by its address, and its scaler is replaced
  // only when a bound differs; the unknown and its tag stay the same.
  for (unsigned i = 2; i < size(); ++i)
    if (this->unknown(i) == unknown && (scaler(i).xmin() != lower || scaler(i).xmax() != upper))
      setUnknown(i, this->unknown(i), densityScaler(lower, upper), unknownTag(i));
}

// ---------------------------------------------------------------- residuals

unsigned Flash::calculateResiduals(std::vector<Value> &y, unsigned s) {
  static const char *const name = "Flash::calculateResiduals";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name,
            "Entered for " << this->name() << " with FlashMode = " << flashModeName(mode)
                           << " and zero_residuals_ = " << boolText(zero_residuals_));
  VELTA_LOG(flashVerbosity(), 2, name,
            "Pset_ = " << Pset_ << " Hset_ = " << Hset_ << " Sset_ = " << Sset_
                       << " Tset_ = " << Tset_);
  prepare_residuals();
  // The flag comes from the skip argument of the last solveFlash and holds until the next call of
  // it.
  if (zero_residuals_) {
    zero_residuals(y, s);
  } else {
    // The equation-of-state residuals come first because their number d decides where the
    // equilibrium residuals begin. The two places before them belong to the flash mode and the
    // pressure: with s = 0 and d = 2, these fill y[0] and y[1], the equation of state y[2] and
    // y[3], and the equilibrium starts at y[4].
    const int d = calculateResidualsEos(y, s + 2);
    y[s] = calculateResidualsFlashMode();
    y[s + 1] = calculateResidualsPressure();
    const int e = calculateResidualsEquilibrium(y, s + 2 + static_cast<unsigned>(d));
    VELTA_LOG(flashVerbosity(), 2, name, "eosroots = " << d << " equilibria = " << e);
  }
  VELTA_LOG(flashVerbosity(), 2, name, "Done for " << this->name());
  return size();
  VELTA_TRACE_END(name)
}

Value Flash::relativeResidual(const Value &value, const Value &set, Value &offset,
                              const char *unit) {
  // A set value close to zero would make the division blow up, so below 0.1 in size both terms are
  // shifted by 1. With set 0 and value 0.02 the residual is 1.02 / 1 - 1 = 0.02; with set 50000
  // and value 50500 there is no shift and it is 0.01.
  offset = Value(fabs(set).value() < 0.1 ? 1.0 : 0.0, unit);
  return (value + offset) / (set + offset) - 1.0;
}

Value Flash::calculateResidualsFlashMode() {
  static const char *const name = "Flash::calculateResidualsFlashMode";
  VELTA_LOG(flashVerbosity(), 1, name, "Entered with " << flashModeName(mode));
  Value y;
  if (is(mode, FlashMode::PT) || is(mode, FlashMode::RT)) {
    y = 1000.0 * (Tset_ - T) / referenceTemperature;
  } else if (is(mode, FlashMode::PH) || is(mode, FlashMode::RH)) {
    const Value &H = calculateTotalH();
    y = relativeResidual(H, Hset_, hOffset_, "J/kmol");
    VELTA_LOG(flashVerbosity(), 2, name, "H(P_, T_) = " << H);
    VELTA_LOG(flashVerbosity(), 2, name, "Hset_ = " << Hset_);
    VELTA_LOG(flashVerbosity(), 2, name, "hOffset_ = " << hOffset_);
  } else if (is(mode, FlashMode::PS)) {
    y = relativeResidual(calculateTotalS(), Sset_, sOffset_, "J/(kmol*K)");
  } else {
    // SA ends here as well: its entropy equation stands in calculateResidualsPressure, and this
    // function has no second equation for it.
    throwFlashMode(name, mode);
  }
  VELTA_LOG(flashVerbosity(), 2, name, "y = " << y);
  return y;
}

Value Flash::calculateResidualsPressure() {
  static const char *const name = "Flash::calculateResidualsPressure";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name, "Entered");
  Value y;
  // With the density set, P has to equal the pressure calculated at rhoset_. In the modes of the
  // last branch the equation is just P = Pset_, which the start from estimate already meets.
  if (is(mode, FlashMode::RH) || is(mode, FlashMode::RT))
    y = P / referencePressure - calculateTotalP(rhoset_) / referencePressure;
  else if (is(mode, FlashMode::SA))
    // The vapour fraction takes the place of P: the entropy fixes the state.
    y = relativeResidual(calculateTotalS(), Sset_, sOffset_, "J/(kmol*K)");
  else
    y = P / referencePressure - Pset_ / referencePressure;
  VELTA_LOG(flashVerbosity(), 2, name, "y = " << y);
  return y;
  VELTA_TRACE_END(name)
}

void Flash::clip_() {
  VELTA_LOG(flashVerbosity(), 1, "Flash::clip_", "Entered");
  clip(P, minimumPressure, maximumPressure);
  clip(T, minimumTemperature, maximumTemperature);
}

// ---------------------------------------------------------------- solution

int Flash::solveFlash(bool simultaneous, bool skip) {
  static const char *const name = "Flash::solveFlash";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name,
            "Entered with simultaneous = " << boolText(simultaneous)
                                           << " and skip = " << boolText(skip));
  // Set in both branches, since calculateResiduals reads it in a simultaneous solution too.
  zero_residuals_ = skip;
  int status = 0;
  if (!simultaneous) {
    VELTA_LOG(flashVerbosity(), 2, name, "Flashing");
    init(solver_.x());
    solver_.setVerbosity(0);
    status = solver_.solve(newtonOptions);
    VELTA_LOG(flashVerbosity(), 2, name, "Solved");
    // T and P are brought into their limits before polishing, so that polishSolution_ and the
    // check after it work on the clipped state. A positive status skips that check and is returned
    // as it is.
    clip_();
    status = polishSolution_(status);
    // A stop on the step size is no solution when the residuals are not
    // small: the state would be reported as meeting a specification it
    // misses (NaN residuals count as missed).
    if (status <= 0 && !landed(status))
      status = specificationMissed;
  } else {
    // In a flowsheet's residual pass the stream writes its phases from the
    // split, and the units downstream read them before the flash residuals
    // are evaluated: the split must follow this evaluation's unknowns, not
    // those of the last one.
    prepare_residuals();
  }
  VELTA_LOG(flashVerbosity(), 2, name, "Done");
  return status;
  VELTA_TRACE_END(name)
}

bool Flash::takeStartAsSolution_() {
  VELTA_LOG(flashVerbosity(), 1, "Flash::takeStartAsSolution_", "Entered");
  // The start is accepted without a solve, and the count of start iterations is cleared with it.
  solver_.acceptStart();
  startIterations_ = 0;
  return true;
}

std::string Flash::solverMessage(int code) {
  // The flash's own codes are compared before the solver is asked, so they must differ from the
  // solver's codes, or its text for an equal code would be hidden.
  if (code == specificationMissed)
    return "the flash found no state of the feed that meets its specification";
  if (code == secondLiquid)
    return "the feed splits into two liquids, which a vapour-liquid stream does not hold";
  if (code == denseFluid)
    return "the feed is one dense fluid (a single root of the equation of state, which no "
           "second liquid lowers) for which the model gives no incipient vapour, which a "
           "vapour-liquid stream needs for a state";
  if (code == beyondSpinodal)
    return "the stream's phase has no state of its kind at the flash's temperature and pressure "
           "(its density would lie beyond the phase's spinodal)";
  return solver_.statusText(code);
}

double Flash::largestResidual() const { return solver_.largestResidual(); }

SolverNleInterface &Flash::solver() { return solver_; }

unsigned Flash::iterations() {
  // startIterations_ holds iterations counted apart from those of the solver's own counter.
  return static_cast<unsigned>(solver_.iterations()) + startIterations_;
}

bool Flash::converged() { return !solver_.notConverged(); }

// ---------------------------------------------------------------- phases

const Value &Flash::Fraction(int, bool) { return dimensionlessOne; }

Vector Flash::X(int) { return Vector(x_); }

const Value &Flash::sumx(int) { return sumx_; }

// Splits a feed into its solids and its fluid, each scaled to sum to 1, and returns the share of
// each. A feed of 0.1 solid and fluids 0.3 and 0.6 gives inertfraction 0.1 with an inertx of 1,
// and fluidfraction 0.9 with a fluidx of 0.333 and 0.667.
void Flash::calculateInertSolids(std::vector<Quantity> &totalx, std::vector<Quantity> &inertx,
                                 Vector fluidx, Value &inertfraction, Value &fluidfraction) {
  static const char *const name = "Flash::calculateInertSolids";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name, "Entered");
  inertfraction = 0.0;
  fluidfraction = 0.0;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Value &z = totalx[static_cast<std::size_t>(i)];
    Value &inert = inertx[static_cast<std::size_t>(i)];
    if (z.value() > 0.0) {
      VELTA_LOG(flashVerbosity(), 2, name, "totalx[" << i << "] = " << z);
      if (components[i]->isSolid()) {
        fluidx[i] = 0.0;
        inert = z;
        inertfraction += z;
      } else {
        fluidx[i] = z;
        fluidfraction += z;
        inert = 0.0;
      }
    } else {
      // A zero or negative fraction counts as an absent component and adds to neither share.
      fluidx[i] = 0.0;
      inert = 0.0;
    }
  }
  // The scaling needs a second pass because both sums must be complete first.
  for (int i = 0; i < NCOMPONENTS; ++i) {
    if (totalx[static_cast<std::size_t>(i)].value() <= 0.0)
      continue;
    // In a feed of solids alone the fluid's share is 0, and the test keeps fluidx at zeros instead
    // of dividing 0 by 0; the test of inertfraction does the same for a feed without solids.
    if (fluidfraction.value() > 0.0)
      fluidx[i] /= fluidfraction;
    if (inertfraction.value() > 0.0)
      inertx[static_cast<std::size_t>(i)] /= inertfraction;
  }
  VELTA_LOG(flashVerbosity(), 2, name, "inertfraction = " << inertfraction);
  VELTA_LOG(flashVerbosity(), 2, name, "fluidfraction = " << fluidfraction);
  VELTA_TRACE_END(name)
}
