// The column's stage profile (ColumnProfile.h): its equations as the column
// stands, the profile of its current state, and the profile put into the
// torn streams' copies, from which one pass runs every unit.

#include "ColumnProfileFit.h"
#include "ColumnStartRun.h"
#include "ColumnStreamModels.h"

#include "velta/components/ListComponents.h"
#include "velta/flowsheet/ColumnProfile.h"
#include "velta/flowsheet/ColumnSection.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/units/Connectivity.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/utility/Diagnostic.h"

#include <string>
#include <tuple>
#include <utility>

namespace {

// s at T and P with the component flows of the active components.
void setState(Stream &s, double T, double P, const std::vector<int> &active,
              const std::vector<double> &flows) {
  const double total = columnprofile::total(flows);
  s.T = Value(T, "K");
  s.P = Value(P, "Pa");
  for (int i = 0; i < components.count(); ++i)
    s.Tphase->Q("x[" + std::to_string(i) + "]") = Value(0.0);
  for (std::size_t k = 0; k < active.size(); ++k)
    s.Tphase->Q("x[" + std::to_string(active[k]) + "]") = Value(flows[k] / total);
  s.Tphase->Q("ndot") = Value(total, "kmol/s");
}

// The torn copy s at that state, calculated as a new stream: a copy
// calculated before follows its cut's pressure, enthalpy and flows, not the
// state given.
void placeCopy(Stream &s, double T, double P, const std::vector<int> &active,
               const std::vector<double> &flows) {
  setState(s, T, P, active, flows);
  s.setPristine();
  columnpasses::calculatePT(s);
}

// A drum's outlet s at that state (T its estimate), flashed by its own flash
// option; whether the flash solved it. Where it did not, its errors go.
bool placeStream(Stream &s, double T, double P, const std::vector<int> &active,
                 const std::vector<double> &flows) {
  setState(s, T, P, active, flows);
  s.flowoption = "Nx";
  try {
    s.calculate(0);
  } catch (const Error &) {
    s.resetErrors();
    return false;
  }
  const bool solved = s.errors.value().empty();
  s.resetErrors();
  return solved;
}

std::vector<double> scaled(std::vector<double> v, double factor) {
  for (double &e : v)
    e *= factor;
  return v;
}


} // namespace

std::vector<int> Column::feedComponents() const {
  const Parts &p = parts_;
  // A component whose share of the feed is below rounding takes no part.
  constexpr double absent = 1e-14;
  const double feed = p.F->Tphase->Q("ndot").value();
  std::vector<int> active;
  for (int i = 0; i < components.count(); ++i)
    if (p.FV->Tphase->flow(i).value() + p.FL->Tphase->flow(i).value() > absent * feed)
      active.push_back(i);
  return active;
}

ColumnProfileSpec Column::profileSpec(const std::vector<int> &active) const {
  const Parts &p = parts_;
  ColumnProfileSpec spec;
  const double top = P1.value() + consenserDeltaP.value(), dP = stageStep().value();
  for (int j = 0; j < stages_; ++j)
    spec.stagePressures.push_back(top + j * dP);
  spec.feedStage = feedStage_;
  spec.condenserPressure = P1.value();
  // The reboiler takes its liquid's pressure (set-up: no pressure drop).
  spec.reboilerPressure = spec.stagePressures.back();
  spec.refluxShare = gamma.value();
  spec.boilupShare = delta.value();
  for (int i : active) {
    spec.feedVapor.push_back(p.FV->Tphase->flow(i).value());
    spec.feedLiquid.push_back(p.FL->Tphase->flow(i).value());
  }
  spec.feedVaporEnthalpy = enthalpyFlow(*p.FV).value();
  spec.feedLiquidEnthalpy = enthalpyFlow(*p.FL).value();
  spec.feedTemperature = p.feedFlash->T.value();
  return spec;
}

ColumnProfile Column::currentProfile(const std::vector<int> &active) const {
  const Parts &p = parts_;
  const auto flows = [&](const Stream &s) {
    std::vector<double> f;
    for (int i : active)
      f.push_back(s.Tphase->flow(i).value());
    return f;
  };
  ColumnProfile profile;
  for (const auto &[section, count] :
       {std::pair{p.enrich, feedStage_}, std::pair{p.strip, strippingStages_}})
    for (int i = 0; i < count; ++i)
      profile.stages.push_back({section->stage(i).T.value(), flows(section->liquidFrom(i)),
                                flows(section->gasFrom(i))});
  profile.reboiler = {p.reboiler->T.value(), flows(*p.B), flows(*p.BV)};
  profile.condenserT = p.condenser->T.value();
  return profile;
}

bool Column::solveProfile(const ColumnProfile *from) {
  static const char *const name = "Column::calculate";
  const std::vector<int> active = feedComponents();
  const ColumnProfileSpec spec = profileSpec(active);
  ColumnStreamModels models(typeU.value(), active);
  if (!models.available())
    return false;
  const ColumnProfileOutcome outcome = solveColumnProfile(spec, models, from);
  VELTA_LOG(verbosity(), -1, name,
            "Stage profile from " << (from ? "the passes" : "the column's own start") << ": "
                                  << (outcome.profile ? "solved" : outcome.failure) << " after "
                                  << outcome.outerIterations << " fits and "
                                  << outcome.innerIterations << " inner iterations");
  if (!outcome.profile)
    return false;
  // The profile is a steady state of the column's equations, which Newton's
  // method only polishes. Where one of its liquids splits it is none of the
  // column's, and where Newton's method fails no start gives one
  // (runStart).
  if (tuning_.profileLiquidsTested) {
    run().profileSplitLiquid = firstSplitLiquidOf_(*outcome.profile, spec, active);
    if (run().profileSplitLiquid)
      VELTA_LOG(verbosity(), -1, name, "The stage profile holds a liquid that splits");
  }
  // The torn streams' copies take the profile: the reflux, the liquid from
  // the enrichment section, the boil-up, and each section's vapours.
  const ColumnProfile &profile = *outcome.profile;
  const Parts &p = parts_;
  const auto stage = [&](int j) -> const ColumnProfileStage & {
    return profile.stages[static_cast<std::size_t>(j)];
  };
  const auto pressure = [&](int j) { return spec.stagePressures[static_cast<std::size_t>(j)]; };
  placeCopy(cutCopy(p.Rbis, "Rbis", name), profile.condenserT, spec.condenserPressure, active,
            scaled(stage(0).v, spec.refluxShare));
  placeCopy(cutCopy(p.ELbis, "ELbis", name), stage(feedStage_ - 1).T, pressure(feedStage_ - 1),
            active, stage(feedStage_ - 1).l);
  placeCopy(cutCopy(p.BVbis, "BVbis", name), profile.reboiler.T, spec.reboilerPressure, active,
            profile.reboiler.v);
  for (int i = 1; i < feedStage_; ++i)
    placeCopy(p.enrich->gasCutFrom(i), stage(i).T, pressure(i), active, stage(i).v);
  for (int i = 1; i < strippingStages_; ++i)
    placeCopy(p.strip->gasCutFrom(i), stage(feedStage_ + i).T, pressure(feedStage_ + i), active,
              stage(feedStage_ + i).v);
  if (!equationOfState_)
    startStagesAtProfileStates(profile, spec, active);
  return true;
}

void Column::startStagesAtProfileStates(const ColumnProfile &profile,
                                        const ColumnProfileSpec &spec,
                                        const std::vector<int> &active) {
  const Parts &p = parts_;
  for (const auto &[section, count, first] :
       {std::tuple{p.enrich, feedStage_, 0}, std::tuple{p.strip, strippingStages_, feedStage_}})
    for (int i = 0; i < count; ++i) {
      FlashDrumBase &drum = section->stage(i);
      if (!drum.isPristine())
        continue;
      const auto j = static_cast<std::size_t>(first + i);
      const ColumnProfileStage &at = profile.stages[j];
      drum.T = Value(at.T, "K");
      // The outlet at the stage's split: its liquid and vapour together, at
      // the profile's vapour fraction.
      std::vector<double> outlet = at.l;
      for (std::size_t k = 0; k < outlet.size(); ++k)
        outlet[k] += at.v[k];
      const double vapor = columnprofile::total(at.v);
      Stream &out = *drum.myout();
      out.Q("Vphase.fraction") = Value(vapor / (columnprofile::total(at.l) + vapor));
      out.flashoption = "PA";
      if (placeStream(out, at.T, spec.stagePressures[j], active, outlet))
        drum.incrementCalculations();
    }
}

bool Column::startFromProfile() {
  // The profile needs the feed flash and the CMO ratios of the first pass's
  // initialisation; without a profile the column goes back to before it,
  // and its passes initialise it as ever.
  const SavedState before(*this);
  // The feed flash splits the feed at its stage's pressure, as the passes do.
  setPressures();
  initialize("Column::pre");
  incrementCalculations();
  if (solveProfile(nullptr))
    return true;
  before.restore(*this);
  return false;
}
