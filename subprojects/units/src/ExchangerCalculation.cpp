// The exchanger's calculation, go, as its steps: the bypasses and the
// reactions' start, the pressure drops, the maximum duties, the outlets'
// start, the solve, and the results.

#include "velta/units/Exchanger.h"

#include "velta/core/ValueHelpers.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/units/Reaction.h"
#include "velta/units/ReactionCounts.h"
#include "velta/units/ReactionEquilibrium.h"
#include "velta/units/TemperatureRounding.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

using Velta::Utility::FlashMode;
using Velta::Utility::MassBalanceMode;
using Velta::Utility::ScalingMode;

namespace {

const char *const goName = "Exchanger::go";

// The enthalpy flow of an outlet flashed at (P, T).
Value enthalpyFlowAt(Stream &outlet, const Phase::MassMolarProperties &total, const Value &P,
                     const Value &T) {
  outlet.P = P;
  outlet.T = T;
  outlet.setFlash(static_cast<int>(FlashMode::PT));
  outlet.calculate(0);
  return total.mdot * total.h;
}

} // namespace

void Exchanger::go(SolutionMode mode, int) {
  static const char *const name = goName;
  VELTA_TRACE_BEGIN
  const int v = goVerbosity_();
  resetErrors();
  VELTA_LOG(v, 1, name, "Entered for " << fullTag());
  requireReactionCounts(*this, nReactions, nreactionEquilibriums, name);
  bind_(name);
  attachReactions_();
  VELTA_LOG(v, 2, name, "Now copying streams");
  hoto_->assign(*hoti_);
  coldo_->assign(*coldi_);
  VELTA_LOG(v, 2, name, "Finished copying streams");

  if (const char *reason = bypassReason_()) {
    bypass_(mode, reason);
    incrementCalculations();
    return;
  }
  if (hoti_->T < coldi_->T)
    setWarning("Exchanger: potential hot/cold swap");

  const Value Thi = hoti_->T;
  const Value Tci = coldi_->T;
  const bool pristine = isPristine();
  hasEquilibria_ = nreactionEquilibriums.value() > 0;
  if (pristine) {
    setup();
    startReactions_(mode);
  } else {
    resetOutletsAfterNegativeApproaches_(Thi, Tci);
  }
  if (!hasEquilibria_)
    computeReactionConversions_();
  applyPressureDrops_();

  if (!inSimultaneousSolution(mode)) {
    calculateSequentially_(pristine, Thi, Tci);
  } else {
    setup_of();
    calculateResidualsLocal();
  }
  storeResults_(mode, Thi, Tci);
  incrementCalculations();
  VELTA_TRACE_END(name)
}

// ---------------------------------------------------------------- before the solve

void Exchanger::attachReactions_() {
  for (std::size_t i = 0; i < reactions.size(); ++i) {
    if (reactionSides[i].value() == -1)
      setError("reactionSide not set");
    reactions[i]->setOutlet(sideOutlet_(i)->Tphase);
  }
}

const char *Exchanger::bypassReason_() const {
  if (hoti_->T.value() == coldi_->T.value())
    return "Exchanger: hot cold isothermal, bypassing block";
  // A side without flow can neither give nor take heat: the duty range
  // would be empty.
  if (hotiTotal_->mdot.value() == 0.0 || coldiTotal_->mdot.value() == 0.0)
    return "Exchanger: no flow on one side, bypassing block";
  return nullptr;
}

void Exchanger::startReactions_(SolutionMode mode) {
  if (mode != SolutionMode::sequential)
    return;
  for (std::size_t i = 0; i < reactions.size(); ++i) {
    if (!reactionEquilibria[i])
      continue;
    startEquilibriumExtent(*reactions[i], 0.01);
    VELTA_LOG(goVerbosity_(), 2, goName,
              "reactions[i]->z = " << reactions[i]->z << " reactions[i]->conv = "
                                   << reactions[i]->conv);
    if (reactionSides[i].value() == -1)
      setError("reactionSides not set");
    reactionEquilibria[i]->Teq = sideOutlet_(i)->T;
    reactionEquilibria[i]->P = sideOutlet_(i)->P;
  }
}

void Exchanger::resetOutletsAfterNegativeApproaches_(const Value &Thi, const Value &Tci) {
  if (negativeColdApproach_) {
    VELTA_LOG(goVerbosity_(), 2, goName, "Resetting cold side outlet T");
    coldo_->T = Tci;
  }
  if (negativeHotApproach_) {
    VELTA_LOG(goVerbosity_(), 2, goName, "Resetting hot side outlet T");
    hoto_->T = Thi;
  }
}

void Exchanger::applyPressureDrops_() {
  const int v = goVerbosity_();
  deltaPhotMax = hoti_->P;
  deltaPcoldMax = coldi_->P;
  pressureDrop(coldoption.value(), deltaPcold, deltaPcoldMax, beta, coldi_->P, coldP,
               coldflowcoefficient, coldiTotal_->vdot, goName);
  pressureDrop(hotoption.value(), deltaPhot, deltaPhotMax, beta, hoti_->P, hotP,
               hotflowcoefficient, hotiTotal_->vdot, goName);
  VELTA_LOG(v, 2, goName, "Initial condition");
  VELTA_LOG(v, 2, goName, "U = " << U);
  VELTA_LOG(v, 2, goName, "coldi->T = " << coldi_->T);
  VELTA_LOG(v, 2, goName, "coldo->T = " << coldo_->T);
  VELTA_LOG(v, 2, goName, "coldT = " << coldT);
  VELTA_LOG(v, 2, goName, "hoti->T = " << hoti_->T);
  VELTA_LOG(v, 2, goName, "hoto->T = " << hoto_->T);
  VELTA_LOG(v, 2, goName, "hotT = " << hotT);
}

// ---------------------------------------------------------------- sequential calculation

void Exchanger::calculateSequentially_(bool pristine, const Value &Thi, const Value &Tci) {
  unreachable_ = false;
  searchedDuty_.reset();
  maximumDuties_(Thi, Tci);
  checkAgainstTheFlow_();
  const MovedSpecification moved = startOutlets_(pristine, Thi, Tci);
  solve_(moved.quantity != nullptr);
  if (moved.quantity)
    *moved.quantity = moved.specified;
  // The extents of equilibrium reactions are unknowns of the solve, so no
  // state without duty was checked beforehand: a solution whose heat
  // flows from the colder side tells it.
  if (hasEquilibria_ && option.value() != "UA" && maxduty.value() * dutyhot.value() < 0.0)
    againstTheFlow_ = true;
}

void Exchanger::maximumDuties_(const Value &Thi, const Value &Tci) {
  const int v = goVerbosity_();
  const auto report = [&](const std::string &side, const Value &fluxin, const Value &fluxout,
                          const Value &P, const Value &T, const Value &most,
                          const char *unphysical) {
    VELTA_LOG(v, 2, goName, side << "hfluxin = " << fluxin);
    VELTA_LOG(v, 2, goName, side << "hfluxout(P = " << P << ", T = " << T << ") = " << fluxout);
    VELTA_LOG(v, 2, goName, "maxduty" << side << " = " << most << " at P = " << P);
    if (most < Value(0.0, "W"))
      setWarning(unphysical);
  };
  coldhfluxin = coldiTotal_->mdot * coldiTotal_->h;
  const Value coldhfluxout = enthalpyFlowAt(*coldo_, *coldoTotal_, coldP, Thi);
  const Value maxdutycold = coldhfluxout - coldhfluxin;
  report("cold", coldhfluxin, coldhfluxout, coldP, Thi, maxdutycold,
         "unphysical cold side duty estimate");
  hothfluxin = hotiTotal_->mdot * hotiTotal_->h;
  const Value hothfluxout = enthalpyFlowAt(*hoto_, *hotoTotal_, hotP, Tci);
  const Value maxdutyhot = hothfluxin - hothfluxout;
  report("hot", hothfluxin, hothfluxout, hotP, Tci, maxdutyhot,
         "unphysical hot side duty estimate");
  // The side that can exchange less limits the duty; with the hotter
  // stream at the cold inlet both are negative, and the limit is the one
  // nearer zero.
  maxduty = fabs(maxdutycold) > fabs(maxdutyhot) ? maxdutyhot : maxdutycold;
  VELTA_LOG(v, 2, goName, "maxduty = " << maxduty);
}

bool Exchanger::beyondTheInlets_(const Value &T, const Value &margin) const {
  // With the hotter stream at the cold inlet the hot side is heated and
  // the cold side cooled, each outlet between the two inlets all the same.
  const bool swapped = hoti_->T < coldi_->T;
  const Value &lowest = swapped ? hoti_->T : coldi_->T;
  const Value &highest = swapped ? coldi_->T : hoti_->T;
  return T > highest + margin || T < lowest - margin;
}

Exchanger::MovedSpecification Exchanger::startOutlets_(bool pristine, const Value &Thi,
                                                       const Value &Tci) {
  const Value margin(0.1, "K");
  // A specified outlet temperature moved inside the inlets for this
  // calculation only: the user's value is given back after the solve, or
  // a later calculation whose inlets allow it would go on with the moved
  // one without an error.
  MovedSpecification moved;
  const auto moveInside = [&moved](Quantity &target, const Value &limit) {
    moved.quantity = &target;
    moved.specified = target;
    target = limit;
  };
  const Value hotEstimate = (9.0 * Thi + Tci) / 10.0;
  const Value coldEstimate = (9.0 * Tci + Thi) / 10.0;
  const bool swapped = Thi < Tci;
  const auto outside = [this](const Value &T) { return beyondTheInlets_(T, Value(0.0, "K")); };
  if (option.value() == "UA") {
    if (pristine) {
      hoto_->T = hotEstimate;
      coldo_->T = coldEstimate;
    } else {
      hoto_->T = hotT;
      coldo_->T = coldT;
      if (outside(hoto_->T))
        hoto_->T = hotEstimate;
      if (outside(coldo_->T))
        coldo_->T = coldEstimate;
    }
  } else if (option.value() == "Thot") {
    if (!swapped && hotT < Tci + margin) {
      setError("Specified hot side outlet temperature is lower than minimum allowable "
               "temperature to avoid temperature crossing; hot side temperature will be set "
               "to the minimum allowable value");
      moveInside(hotT, Tci + margin);
    } else if (swapped && hotT > Tci - margin) {
      setError("Specified hot side outlet temperature is higher than maximum allowable "
               "temperature to avoid temperature crossing; hot side temperature will be set "
               "to the maximum allowable value");
      moveInside(hotT, Tci - margin);
    }
    hoto_->T = hotT;
    if (pristine || outside(coldo_->T))
      coldo_->T = coldEstimate;
  } else if (option.value() == "Tcold") {
    if (!swapped && coldT > Thi - margin) {
      setError("Specified cold side outlet temperature is higher than maximum allowable "
               "temperature to avoid temperature crossing; cold side temperature will be set "
               "to the maximum allowable value");
      moveInside(coldT, Thi - margin);
    } else if (swapped && coldT < Thi + margin) {
      setError("Specified cold side outlet temperature is lower than minimum allowable "
               "temperature to avoid temperature crossing; cold side temperature will be set "
               "to the minimum allowable value");
      moveInside(coldT, Thi + margin);
    }
    coldo_->T = coldT;
    if (pristine || outside(hoto_->T))
      hoto_->T = hotEstimate;
  } else {
    throw ErrorBrowsing(goName, tag().c_str(), option.description().c_str(),
                        option.value().c_str());
  }
  return moved;
}

// ---------------------------------------------------------------- solve

void Exchanger::solve_(bool specificationMoved) {
  // A specification moved inside the inlets lies off any saturation.
  const std::optional<double> plateauDuty =
      specificationMoved ? std::nullopt : leastDutyOfAPlateau_();
  const bool noDuty = !specificationMoved && !plateauDuty && metWithoutDuty_;
  // A large area closes an approach, at the most both sides deliver or
  // (co-current) short of it, where Newton's method cannot settle: the
  // condenser's 3e4 m2 ran two solves of 500 iterations (some 4 s with
  // IAPWS-95 water) before the search gave the duty.
  const bool rating = option.value() == "UA";
  const std::optional<double> closingDuty =
      rating && reactions.empty() && (U * Ft * A).value() != 0.0
          ? dutyClosingAnApproach_()
          : std::nullopt;
  // Newton's method cannot meet such an outlet temperature: the
  // condenser's water given 380 K to 450 K (604 kW and more, where the
  // steam gives 483 kW) ran 59 to 389 iterations (up to 5 s with IAPWS-95
  // water) to fail, before the outlets were held at the most all the same.
  const bool beyondTheMost = !plateauDuty && !noDuty && beyondTheMost_();
  dutyhot = 0.9 * maxduty;
  prepareNewtonSolve_();

  // Rated by an area (or a coefficient) of zero the exchanger transfers
  // no heat: the residual's root is no duty. Newton's method started from
  // 0.9 of the most ran to its iteration limit for IAPWS-95 and
  // Peng-Robinson water and filed "MTD convergence failure;".
  const bool noConductance =
      rating && !hasEquilibria_ && (U * Ft * A).value() == 0.0 && !std::isnan(dutyResidual_(0.0));
  if (plateauDuty || noDuty) {
    dutyResidual_(plateauDuty ? *plateauDuty : 0.0);
    NITER_Exchanger = 0;
  } else if (noConductance) {
    NITER_Exchanger = 0;
  } else if (closingDuty && !std::isnan(dutyResidual_(*closingDuty))) {
    // The mean the area and the duty make, as after the search.
    MTD = dutyhot / (U * Ft * A);
    NITER_Exchanger = 0;
  } else if (beyondTheMost) {
    unreachable_ = true;
    holdFailedSolve_();
    NITER_Exchanger = 0;
  } else {
    solveByNewton_();
  }
}

void Exchanger::prepareNewtonSolve_() {
  hoto_->P = hotP;
  hoto_->setFlash(static_cast<int>(FlashMode::PT));
  coldo_->P = coldP;
  coldo_->setFlash(static_cast<int>(FlashMode::PT));
  hoto_->estimate(hoto_->P, hoto_->T);
  coldo_->estimate(coldo_->P, coldo_->T);

  setup_of();
  scaler_[0].setup(ScalingMode::linear, 0.0, maxduty.value(), 1.0, 10.0);
  coldo_->P = coldP;
  hoto_->P = hotP;
}

void Exchanger::solveByNewton_() {
  solver_.resize(static_cast<int>(size()));
  init(solver_.x());
  const std::vector<double> estimates(solver_.x(), solver_.x() + solver_.size());
  const auto start = [this, &estimates] {
    return hasEquilibria_ ? startEquilibriaFromTheirConstants_(estimates)
                          : startFromDutySearch_();
  };
  UnitSolve solve = solveOrStartAgain(solver_, newtonOptions_, *this, {hoto_, coldo_}, start);
  NITER_Exchanger = solve.iterations;
  // A failed solve's last iterate leaves the outlets off their own
  // flashes: a condenser given 400 K for its water kept a duty of
  // 434 kW with its steam at 444 K and its water at 400 K, which their
  // enthalpies make 3.5 kW and 4.7 MW. Both outlets are flashed on their
  // own at one duty that both sides can deliver, the nearest to a given
  // outlet temperature: none for one that needs heat against its flow,
  // the most they can for one that no duty reaches; any other failure
  // keeps its last duty held within that range. Should a flash fail or land
  // outside the inlets' temperatures, the outlets are left at the
  // inlets' states, no duty exchanged, as a bypassed exchanger leaves
  // them. Reactions move a side's temperature beside the duty, so theirs
  // stay.
  // A solution with an outlet beyond the other inlet, or against the
  // flow, crosses the temperatures and is held the same way: the
  // ideal-gas rig given 400 K for its cold side converged with its hot
  // outlet at 90 K, below the cold inlet. At the most both sides deliver
  // the limiting outlet meets the other inlet's temperature, give or
  // take the flashes' rounding.
  const Value rounding(temperatureRounding, "K");
  const bool rating = option.value() == "UA";
  const bool crossing = reactions.empty() &&
                        (againstTheFlow_ || beyondTheInlets_(flashTemperature(*hoto_), rounding) ||
                         beyondTheInlets_(flashTemperature(*coldo_), rounding));
  if (solve.converged && crossing && !againstTheFlow_ && !rating)
    unreachable_ = true;
  // The solve holds each outlet's enthalpy only to the flashes' landing
  // tolerance, 1e-7 of it: Peng-Robinson steam condensing in part on
  // 1 m2 converged 9e-5 K above its saturation temperature (the flash's
  // residual has a double root there), its enthalpy balance 0.12 W off
  // in 76 kW. Flashed on their own at the duty the outlets balance it;
  // where they land elsewhere the duty is searched with such outlets.
  if (solve.converged && !crossing && reactions.empty()) {
    const std::vector<double> solved(solver_.x(), solver_.x() + solver_.size());
    if (!outletsOnTheirOwnFlashes_() && !startFromDutySearch_()) {
      setValues(solved.data());
      calculateResidualsLocal();
    }
  }
  if ((!solve.converged || crossing) && !hasEquilibria_ && rating)
    settleRatingBySearch_(solve);
  else if ((!solve.converged || crossing) && reactions.empty())
    holdFailedSolve_();
  recordUnitSolve(*this, solver_, solve, "MTD convergence failure;");
}

void Exchanger::settleRatingBySearch_(UnitSolve &solve) {
  // The last iterate hangs on the start, which a calculation takes
  // from the one before: a condenser given 3e4 m2 stored 483170 W,
  // then 439313 W and 480233 W; one converged beyond the inlets was
  // kept as it was. The area's duty is
  // the one where the residual changes sign between none and the most
  // both sides deliver; an area that transfers more than that all the
  // way up closes an approach at the most.
  //
  // That duty is the area's answer, bracketed to 40 bits, with both
  // outlets on their own flashes: a large area closes an approach,
  // where Newton's method cannot settle (the mean difference falls to
  // the flashes' rounding), and failed on the right duty ("exceeded
  // maximum iterations limit", "MTD convergence failure;") from 1e3 m2
  // up for the condenser, 100 m2 for ideal water, 1e4 m2 for the
  // ideal-gas rig. Only where no such duty is found has the rating
  // failed. So with reactions at fixed conversions, whose failed
  // solves kept a last iterate off both sides' balances (methane
  // burnt on the hot side, 1e5 m2: 1.5e8 W of at most 3e7 W, the hot
  // outlet at 5211 K); their heat may take an outlet beyond the
  // inlets.
  const Value rounding(temperatureRounding, "K");
  const double towards = maxduty.value() < 0.0 ? -1.0 : 1.0;
  bool found = startFromDutySearch_() || towards * dutyResidual_(maxduty.value()) < 0.0;
  if (!found)
    dutyResidual_(0.0);
  if (reactions.empty() && (beyondTheInlets_(flashTemperature(*hoto_), rounding) ||
                            beyondTheInlets_(flashTemperature(*coldo_), rounding))) {
    dutyResidual_(0.0);
    found = false;
  }
  // The mean the area and the duty make: at a closed approach the
  // outlets' own differences give one by the flashes' rounding.
  if (dutyhot.value() != 0.0 && (U * Ft * A).value() != 0.0)
    MTD = dutyhot / (U * Ft * A);
  if (found) {
    VELTA_LOG(goVerbosity_(), 2, goName, "Newton's method gave way to the area's searched duty");
    solve = UnitSolve{0, true, solve.iterations};
  } else {
    solve.converged = false;
  }
}

void Exchanger::holdFailedSolve_() {
  const Value rounding(temperatureRounding, "K");
  const double most = maxduty.value();
  const double duty = againstTheFlow_ ? 0.0
                      : unreachable_  ? most
                                      : std::clamp(dutyhot.value(), std::min(0.0, most),
                                                   std::max(0.0, most));
  if (std::isnan(dutyResidual_(duty)) || beyondTheInlets_(flashTemperature(*hoto_), rounding) ||
      beyondTheInlets_(flashTemperature(*coldo_), rounding))
    dutyResidual_(0.0);
}

// ---------------------------------------------------------------- results

void Exchanger::storeResults_(SolutionMode mode, const Value &Thi, const Value &Tci) {
  const int v = goVerbosity_();
  hoto_->calculateX(MassBalanceMode::N);
  coldo_->calculateX(MassBalanceMode::N);
  VELTA_LOG(v, 2, goName, "Condition after convergence");
  VELTA_LOG(v, 2, goName, "coldi->T = " << coldi_->T << " coldo->T = " << coldo_->T);
  VELTA_LOG(v, 2, goName, "hoti->T = " << hoti_->T << " hoto->T = " << hoto_->T);
  // Only a mean beyond the rounding, of the sign the duty takes (negative
  // with the hotter stream at the cold inlet), transfers a duty on a finite
  // area; a closed or crossed approach leaves none. Reactions move the
  // outlets' temperatures beside the duty, so theirs keep their mean.
  const Value closedMean = meanWithClosedApproaches_();
  const double towards = maxduty.value() < 0.0 ? -1.0 : 1.0;
  const bool unbounded = option.value() != "UA" && reactions.empty() &&
                         !(towards * closedMean.value() > temperatureRounding);
  calculateApproaches(true, coldo_->T, hoto_->T);
  // A given outlet temperature that only a temperature cross reaches asks
  // for more duty than the other side can exchange: no area gives it. The
  // sequential calculation's finding stands while a flowsheet's solution
  // leaves the temperature unmet.
  // With the hotter stream at the cold inlet both approaches are negative
  // by right: there a cross is an approach above zero.
  const bool crossed =
      option.value() != "UA" && (hoti_->T < coldi_->T
                                     ? !(negativeColdApproach_ && negativeHotApproach_)
                                     : negativeColdApproach_ || negativeHotApproach_);
  const bool unmet = !inSimultaneousSolution(mode) || !(std::fabs(residuals[0].value()) <= 1e-6);
  // Against the flow of heat the failed solution's cross says nothing more.
  if (againstTheFlow_ && unmet)
    setError(outletTemperatureAgainstTheFlow_());
  else if (crossed || (unreachable_ && unmet))
    setError(unreachableOutletTemperature_());

  VELTA_LOG(v, 2, goName,
            "duty = " << dutyhot << " = " << 100.0 * (dutyhot / maxduty).value()
                      << " % of maxduty");
  dutycold = dutyhot * eta;
  // No duty needs no area: 0 W over the negative mean difference of a
  // turned-round exchanger gave -0 m2. A duty that closes an approach needs
  // an unbounded one, which no number stands for: the area is left as it
  // was, and the error says so.
  if (option.value() != "UA" && dutyhot.value() == 0.0) {
    A = Value(0.0, "m2");
  } else if (unbounded) {
    MTD = closedMean;
    setError(unboundedArea_());
  } else if (option.value() != "UA") {
    A = dutyhot / (U * Ft * MTD);
  }
  if (option.value() != "Tcold")
    coldT = coldo_->T;
  if (option.value() != "Thot")
    hotT = hoto_->T;
  VELTA_LOG(v, 2, goName, "coldT = " << coldT << " hotT = " << hotT);
  deltaTcold = coldo_->T - Tci;
  deltaThot = hoto_->T - Thi;
  heat_losses = dutyhot - dutycold;
  VELTA_LOG(v, 2, goName, "Final condition");
  VELTA_LOG(v, 2, goName, "coldi->T = " << coldi_->T << " coldo->T = " << coldo_->T);
  VELTA_LOG(v, 2, goName, "hoti->T = " << hoti_->T << " hoto->T = " << hoto_->T);
}
