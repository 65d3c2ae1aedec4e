// What a column's model says about its result, where the passes cannot: a
// vapour-liquid column holds one liquid on each stage, and one at the
// condenser's bubble point. An equation of state without interaction
// parameters may predict that the liquids of a column split into two
// liquids (water with Chemical1 or Chemical2), or that the condenser's
// liquid boils at the column's pressure at every temperature (water with a
// little hydrogen). An ideal liquid's enthalpy, its vapour's less the heat
// of vaporisation of its vapour pressure, may fall with temperature (a
// liquid rich in Chemical1 from about 370 to 440 K), where a liquid whose
// temperature the column's energy balances set has none that Newton's
// method can reach.
// - A failed column gets one more error saying why, where the cause is one
//   of these: then the column has no solution, and its other errors
//   (unbalanced stages, a singular Newton matrix) do not say it.
// - A converged column whose profile holds a liquid that the model splits
//   gets an error too: its numbers solve the vapour-liquid equations but
//   are no steady state of the column (a tray's liquid inside the
//   two-liquid region separates), and may be far from it (a reboiler
//   colder than the condenser).

#include "ColumnStartRun.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/flowsheet/ColumnProfile.h"
#include "velta/flowsheet/ColumnSection.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/streams/Flash.h"
#include "velta/streams/LiquidStability.h"
#include "velta/streams/PhaseStates.h"
#include "velta/streams/Stream.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/StringEdits.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// A liquid to test: its mole fractions, T and P.
struct Liquid {
  std::vector<double> x;
  double T, P;
};

// The liquid stream s; nullopt without flow or without numbers.
std::optional<Liquid> liquidOf(Stream &s) {
  Liquid l{std::vector<double>(static_cast<std::size_t>(components.count())),
           s.Q("T").value(), s.Q("P").value()};
  if (!(s.Q("Tphase.ndot").value() > 0.0) || !std::isfinite(l.T) || !std::isfinite(l.P))
    return std::nullopt;
  for (std::size_t i = 0; i < l.x.size(); ++i) {
    l.x[i] = s.Q("Tphase.x[" + std::to_string(i) + "]").value();
    if (!std::isfinite(l.x[i]))
      return std::nullopt;
  }
  return l;
}

// The two phases of a fresh stream of the column's feed type: the models the
// tests move are not those of the column's streams.
class Models {
public:
  explicit Models(const std::string &type)
      : stream_(NodeFactory().create(type, Defaults("diagnosis", "stability test"), 0, nullptr,
                                     nullptr, nullptr)) {
    vapor_ = stream_->hasChild("Vphase")
                 ? dynamic_cast<Phase::Generic *>(&stream_->child("Vphase"))
                 : nullptr;
    liquid_ = stream_->hasChild("Lphase")
                  ? dynamic_cast<Phase::Generic *>(&stream_->child("Lphase"))
                  : nullptr;
  }

  // The liquid of the feed flashed at its own T and P, or nullopt (no
  // liquid, or a flash that fails).
  std::optional<Liquid> feedLiquid(Stream &feed) {
    auto *s = dynamic_cast<Stream *>(stream_.get());
    const std::size_t n = static_cast<std::size_t>(components.count());
    for (std::size_t i = 0; i < n; ++i) {
      const std::string x = "Tphase.x[" + std::to_string(i) + "]";
      s->Q(x).activeValue() = feed.Q(x).value();
    }
    s->Q("Tphase.ndot").activeValue() = 1.0;
    s->Q("T").activeValue() = feed.Q("T").value();
    s->Q("P").activeValue() = feed.Q("P").value();
    try {
      s->calculate(0);
    } catch (const Error &) {
      return std::nullopt;
    }
    // A feed whose split holds a supersaturated vapour fails its flash as one
    // that splits into two liquids, with the split in place: its liquid is
    // still a liquid of the feed, whose test below names the second liquid.
    const std::vector<std::string> &errors = s->errors.value();
    const bool secondLiquidOnly =
        errors.size() == 1 && errors[0] == s->solverMessage(Flash::secondLiquid);
    if ((!errors.empty() && !secondLiquidOnly) ||
        !(s->phases()[0]->fraction.value() < 1.0 - 1e-9) || liquid_ == nullptr)
      return std::nullopt;
    Liquid l{std::vector<double>(n), s->Q("T").value(), s->Q("P").value()};
    for (std::size_t i = 0; i < n; ++i)
      l.x[i] = liquid_->x[i].value();
    return l;
  }

  std::optional<LiquidStabilityTrial> test(const Liquid &l, bool vaporTrials) {
    if (vapor_ == nullptr || liquid_ == nullptr)
      return std::nullopt;
    return liquidStabilityTrial(*vapor_, *liquid_, l.x, l.T, l.P, vaporTrials);
  }

  // The molar enthalpy (J/kmol) of the liquid x at T and P; nullopt where
  // the model has no liquid there.
  std::optional<double> liquidEnthalpy(const std::vector<double> &x, double T, double P) {
    if (liquid_ == nullptr)
      return std::nullopt;
    const std::optional<PhaseState> state = phaseStateAt(*liquid_, T, P, x);
    return state ? std::optional<double>(state->h) : std::nullopt;
  }

  // The temperatures the bubble-point test scans: from half the lowest
  // critical temperature of the components of x to the highest.
  struct Range {
    double low, high;
  };
  static Range scanned(const std::vector<double> &x) {
    Range r{std::numeric_limits<double>::infinity(), 0.0};
    for (std::size_t i = 0; i < x.size(); ++i)
      if (x[i] > 1e-12) {
        const double Tc = components[static_cast<int>(i)]->Tc().value();
        r.low = std::min(r.low, 0.5 * Tc);
        r.high = std::max(r.high, Tc);
      }
    return r;
  }

  // Whether the liquid x boils at P at every temperature of its range where
  // the model has a liquid of it (a liquid below its bubble point has no
  // vapour trial of sum Y above 1).
  bool boilsEverywhere(const std::vector<double> &x, double P) {
    const Range r = scanned(x);
    bool anyLiquid = false;
    for (double T = r.low; T < r.high; T *= 1.02) {
      const std::optional<LiquidStabilityTrial> vapor = test(Liquid{x, T, P}, true);
      if (!vapor)
        continue;
      anyLiquid = true;
      if (!vapor->splits())
        return false;
    }
    return anyLiquid;
  }

private:
  std::unique_ptr<Node> stream_;
  Phase::Generic *vapor_ = nullptr, *liquid_ = nullptr;
};

// What follows the error of a liquid that splits where the passes or the
// diagnosis of a failure find it.
const char *const cannotHold = ", which a vapour-liquid column cannot hold";

// Whether the model splits the liquid l into two liquids.
bool splits(Models &models, const std::optional<Liquid> &l) {
  if (!l)
    return false;
  const std::optional<LiquidStabilityTrial> trial = models.test(*l, false);
  return trial && trial->splits();
}

// The error that the liquid l, named what, splits into two liquids,
// followed by consequence; nothing where it does not.
std::optional<std::string> splitError(Models &models, const std::string &what,
                                      const std::optional<Liquid> &l,
                                      const std::string &consequence) {
  if (!l)
    return std::nullopt;
  const std::optional<LiquidStabilityTrial> trial = models.test(*l, false);
  if (!trial || !trial->splits())
    return std::nullopt;
  return what + " (" + moleFractionsText(l->x) + " at " + sixDigits(l->T) +
         " K) is unstable: the model predicts a second liquid phase (" +
         moleFractionsText(trial->W) + ")" + consequence;
}

// Files that error on column; whether there is one.
bool reportSplit(Model &column, Models &models, const std::string &what,
                 const std::optional<Liquid> &l, const std::string &consequence) {
  const std::optional<std::string> error = splitError(models, what, l, consequence);
  if (error)
    column.setError(*error);
  return error.has_value();
}

// How far from a temperature a fall of the liquid's enthalpy counts as
// nearby (K).
constexpr double nearby = 10.0;
// The temperatures at which the scan asks the model for a liquid's enthalpy
// (K): a liquid that Newton's method left outside them is off the model's
// temperatures.
constexpr double lowestScanT = 50.0, highestScanT = 1500.0;

// The error that the liquid l, named what, whose temperature Newton's
// method could not bring to the enthalpy its balance gives it, has a
// negative heat capacity in the model, at its composition and pressure,
// from somewhere between low and high K on; nothing where it has none. There
// the model's liquid enthalpy turns over (the ideal liquid of Chemical1, whose
// heat of vaporisation from its vapour pressure grows with temperature
// faster than its vapour's enthalpy, from 344 to 448 K): Newton's method
// stalls on its maximum where the balance asks for more, or slides down
// its far side, and no temperature nearby meets it.
std::optional<std::string> negativeHeatCapacityError(Models &models, const std::string &what,
                                                     const std::optional<Liquid> &l, double low,
                                                     double high) {
  if (!l)
    return std::nullopt;
  // The enthalpy a kelvin apart; a fall of at least three steps in a row
  // counts, not a root that jumps to another branch in one. A fall that
  // begins just above high counts too: Newton's method stalls on the
  // maximum before it.
  constexpr double step = 1.0;
  constexpr int fallingSteps = 3;
  std::optional<double> previous;
  double from = 0.0, to = 0.0, fall = 0.0;
  int falls = 0;
  for (double T = std::floor(low); (T <= high + nearby || falls > 0) && falls < fallingSteps;
       T += step) {
    const std::optional<double> h = models.liquidEnthalpy(l->x, T, l->P);
    if (h && previous && *h < *previous) {
      if (falls++ == 0)
        from = T - step;
      to = T;
      fall += *previous - *h;
    } else {
      falls = 0;
      fall = 0.0;
    }
    previous = h;
  }
  if (falls < fallingSteps)
    return std::nullopt;
  // Where the fall ends.
  for (double T = to + step; T <= highestScanT; T += step) {
    const std::optional<double> h = models.liquidEnthalpy(l->x, T, l->P);
    if (!h || !(*h < *previous))
      break;
    fall += *previous - *h;
    previous = h;
    to = T;
  }
  return what + " (" + moleFractionsText(l->x) + " at " + sixDigits(l->P) +
         " Pa, where Newton's method left it at " + sixDigits(l->T) +
         " K) has no temperature it can reach for the enthalpy the column's balances give it: "
         "the model's liquid of that composition has a negative heat capacity from " +
         sixDigits(from) + " to " + sixDigits(to) + " K, where its enthalpy falls by " +
         sixDigits(fall) + " J/kmol, which no liquid's does";
}

// Whether the liquid of stream s follows an equation of state. An ideal
// liquid never splits: its Gibbs energy of mixing, RT sum x ln x, is convex
// in x, so no second liquid lowers it and there is nothing to test.
bool liquidCanSplit(Stream &s) {
  for (Phase::Mass *phase : s.phases())
    if (auto *generic = dynamic_cast<Phase::Generic *>(phase);
        generic != nullptr && dynamic_cast<Phase::EosInterface *>(&generic->model()) != nullptr)
      return true;
  return false;
}

} // namespace

// The column's equations tie DF and BF to RR and BR by the CMO relations,
// which start the passes; a column whose molar overflow is not constant
// ends elsewhere (a 6-stage Chemical1/Chemical2 column: DF 0.375 by CMO,
// 0.440 of the feed distilled). The results report what the column did.
void Column::reportProductRatios() {
  const Parts &p = parts_;
  const Value &feed = p.F->Tphase->Q("ndot");
  if (!(feed.value() > 0.0))
    return;
  const Value distillate = p.D->Tphase->Q("ndot") + p.DV->Tphase->Q("ndot");
  const Value bottoms = p.B->Tphase->Q("ndot");
  if (!std::isfinite(distillate.value()) || !std::isfinite(bottoms.value()))
    return;
  if (condenserOption.value() != "DF")
    DF = distillate / feed;
  BF = bottoms / feed;
}

std::vector<Column::ProfileStage> Column::profile() const {
  const Parts &p = parts_;
  std::vector<ProfileStage> stages{{"the condenser", "the condenser liquid", p.condenser, p.DL}};
  for (int n = 1; n <= stages_; ++n) {
    ColumnSection &section = n <= feedStage_ ? *p.enrich : *p.strip;
    const int i = n <= feedStage_ ? n - 1 : n - feedStage_ - 1;
    const std::string number = std::to_string(n);
    stages.push_back({"stage " + number, "the liquid of stage " + number, &section.stage(i),
                      &section.liquidFrom(i)});
  }
  stages.push_back({"the reboiler", "the reboiler liquid", p.reboiler, p.B});
  return stages;
}

void Column::checkLiquidsStable() {
  reportFirstSplitLiquid_("; the column's vapour-liquid profile is not a physical steady state");
}

void Column::checkStagesEquilibrium() {
  for (const ProfileStage &stage : profile()) {
    Stream &outlet = *stage.drum->myout();
    if (const int status = outlet.checkHeldState(); status != 0) {
      setError("the state of " + stage.name + " is not the equilibrium of its contents (" +
               outlet.solverMessage(status) +
               "); the column's vapour-liquid profile is not a physical steady state");
      return;
    }
  }
}

void Column::endPassesWithoutCondensate() {
  // Enough passes (ColumnTuning::hopelessPasses) for a profile still on its
  // way to carry a top vapour that the condenser can condense; a column
  // without a steady state spends up to seconds in each.
  const int hopelessPasses = tuning_.hopelessPasses;
  StartRun &r = run();
  const Parts &p = parts_;
  // The top vapour, which the total condenser condenses whole.
  const std::optional<Liquid> top = r.cmoStages || p.condenser->errors.value().empty()
                                        ? std::nullopt
                                        : liquidOf(*my_cast<Stream *>(&child("EV"), "Column::post"));
  if (!top || !Models(typeU.value()).boilsEverywhere(top->x, p.condenser->P.value())) {
    r.passesWithoutCondensate = 0;
    return;
  }
  if (++r.passesWithoutCondensate == hopelessPasses) {
    r.hopelessTop = top->x;
    r.hopelessTopP = p.condenser->P.value();
    VELTA_LOG(verbosity(), -1, "Column::post",
              "The condenser has failed in " << hopelessPasses
                                             << " passes in a row on a top vapour without a "
                                                "bubble point at its pressure: the passes end");
  }
}

void Column::endPassesWithSplitLiquids() {
  StartRun &r = run();
  const Parts &p = parts_;
  if (r.cmoStages || r.endsOnFeedLiquid(tuning_.splitLiquidPasses) || r.stageSplitError ||
      p.B == nullptr || !liquidCanSplit(*p.B))
    return;
  Models models(typeU.value());
  if (!r.feedLiquidSplits)
    r.feedLiquidSplits = splits(models, models.feedLiquid(*p.F));
  const std::vector<ProfileStage> stages = profile();
  r.stageSplitPasses.resize(stages.size(), 0);
  r.failedStageSplitPasses.resize(stages.size(), 0);
  // A stage's split counts once the profile has stopped moving, and only
  // where the stage holds a state (a failed stage can sit at a bound of
  // the model, 50 K). A failed stage's split counts on its own, once the
  // passes' change is below failedStageSplitChange.
  const bool stopped = seqErr.value() < tuning_.stageSplitChange;
  const bool near = seqErr.value() < tuning_.failedStageSplitChange;
  const ProfileStage *first = nullptr;
  for (std::size_t k = 0; k < stages.size(); ++k) {
    const bool split = splits(models, liquidOf(*stages[k].liquid));
    const bool failed = !stages[k].drum->errors.value().empty();
    r.stageSplitPasses[k] = split && stopped && !failed ? r.stageSplitPasses[k] + 1 : 0;
    r.failedStageSplitPasses[k] = split && near && failed ? r.failedStageSplitPasses[k] + 1 : 0;
    if (split && first == nullptr)
      first = &stages[k];
  }
  r.passesWithSplitLiquid = first != nullptr ? r.passesWithSplitLiquid + 1 : 0;
  r.adiabaticChanges.record(seqErr.value());
  // Each rule below ends on a liquid that splits in this pass: a pass
  // without one ends nothing, whatever counts a caller's tuning asks for
  // (0 included; the liquid named was a null stage, or none of an empty
  // profile).
  if (first == nullptr)
    return;
  if (r.endsOnFeedLiquid(tuning_.splitLiquidPasses)) {
    VELTA_LOG(verbosity(), -1, "Column::post",
              "A stage liquid has split in " << tuning_.splitLiquidPasses
                                             << " passes in a row, as the feed liquid does ("
                                             << first->liquidName << " last): the passes end");
    return;
  }
  // Passes that keep carrying split liquids while they come no closer to a
  // fixed point are wandering among profiles that hold them: the liquid
  // named is the last pass's, a state of the passes, which the error says.
  const int wandering = tuning_.wanderingSplitPasses;
  if (r.passesWithSplitLiquid >= wandering && r.adiabaticChanges.passesSince >= wandering) {
    r.stageSplitError = splitError(
        models, first->liquidName, liquidOf(*first->liquid),
        std::string(cannotHold) + "; the column's passes carried a liquid that splits in " +
            std::to_string(wandering) +
            " passes in a row, none of them closer to a steady state than before");
    VELTA_LOG(verbosity(), -1, "Column::post",
              "A liquid has split in " << wandering << " passes in a row that came no closer to a "
                                       << "steady state (" << first->liquidName
                                       << " last): the passes end");
    return;
  }
  // The stage whose count has reached its rule's, if one has: a stage
  // counted in this pass, whatever count a caller's tuning asks for.
  const auto reached = [&stages](const std::vector<int> &counts,
                                 int passes) -> const ProfileStage * {
    const auto longest = std::max_element(counts.begin(), counts.end());
    return *longest >= passes && *longest > 0
               ? &stages[static_cast<std::size_t>(longest - counts.begin())]
               : nullptr;
  };
  if (const ProfileStage *stage = reached(r.stageSplitPasses, tuning_.stageSplitPasses)) {
    r.stageSplitError =
        splitError(models, stage->liquidName, liquidOf(*stage->liquid), cannotHold);
    VELTA_LOG(verbosity(), -1, "Column::post",
              stage->liquidName << " has split in " << tuning_.stageSplitPasses
                                << " passes in a row: the passes end");
  } else if (const ProfileStage *failed =
                 reached(r.failedStageSplitPasses, tuning_.failedStageSplitPasses)) {
    const std::string passes = std::to_string(tuning_.failedStageSplitPasses);
    r.stageSplitError = splitError(
        models, failed->liquidName, liquidOf(*failed->liquid),
        std::string(cannotHold) + "; the column's passes carried it, on a stage that failed to " +
            "solve, in " + passes + " passes in a row near a steady state");
    VELTA_LOG(verbosity(), -1, "Column::post",
              failed->liquidName << " has split on its failed stage in " << passes
                                 << " passes in a row: the passes end");
  }
}

std::optional<std::string> Column::firstSplitLiquidOf_(const ColumnProfile &profile,
                                                       const ColumnProfileSpec &spec,
                                                       const std::vector<int> &active) {
  if (parts_.B == nullptr || !liquidCanSplit(*parts_.B))
    return std::nullopt;
  Models models(typeU.value());
  // The liquid of flows (kmol/s of the active components) at T and P.
  const auto liquid = [&active](const std::vector<double> &flows, double T,
                                double P) -> std::optional<Liquid> {
    double total = 0.0;
    for (double f : flows)
      total += f;
    if (!(total > 0.0))
      return std::nullopt;
    Liquid l{std::vector<double>(static_cast<std::size_t>(components.count()), 0.0), T, P};
    for (std::size_t k = 0; k < active.size(); ++k)
      l.x[static_cast<std::size_t>(active[k])] = flows[k] / total;
    return l;
  };
  // From the top down, as the column's own profile names them: the
  // condenser's, which condenses the top stage's vapour whole, the stages'
  // and the reboiler's.
  std::vector<std::optional<Liquid>> liquids{
      liquid(profile.stages.front().v, profile.condenserT, spec.condenserPressure)};
  for (std::size_t j = 0; j < profile.stages.size(); ++j)
    liquids.push_back(liquid(profile.stages[j].l, profile.stages[j].T, spec.stagePressures[j]));
  liquids.push_back(liquid(profile.reboiler.l, profile.reboiler.T, spec.reboilerPressure));
  const std::vector<ProfileStage> named = Column::profile();
  for (std::size_t k = 0; k < liquids.size(); ++k)
    if (std::optional<std::string> error =
            splitError(models, named[k].liquidName, liquids[k], cannotHold))
      return error;
  return std::nullopt;
}

bool Column::reportFirstSplitLiquid_(const std::string &consequence) {
  if (parts_.B == nullptr || !liquidCanSplit(*parts_.B))
    return false;
  Models models(typeU.value());
  for (const ProfileStage &stage : profile())
    if (reportSplit(*this, models, stage.liquidName, liquidOf(*stage.liquid), consequence))
      return true;
  return false;
}

void Column::reportNoBubblePoint(const std::vector<double> &x, double P) {
  const Models::Range r = Models::scanned(x);
  setError("the condenser liquid (" + moleFractionsText(x) + ") has no bubble point at " +
           sixDigits(P) + " Pa: the model boils it at every temperature from " + sixDigits(r.low) +
           " to " + sixDigits(r.high) +
           " K at which it holds it as a liquid, so the column cannot condense its top vapour");
}

Column::FailureCause Column::explainFailure() {
  Models models(typeU.value());
  const Parts &p = parts_;
  // First what does not depend on where the passes or Newton stopped: the
  // feed's own liquid, and whether the condenser's liquid has a bubble point
  // at all (a failed condenser may end far below or above it). Then the
  // column's liquids from the top.
  if (reportSplit(*this, models, "the feed liquid", models.feedLiquid(*p.F), cannotHold))
    return FailureCause::feedLiquidSplits;
  if (const std::optional<Liquid> l = liquidOf(*p.DL); l && models.boilsEverywhere(l->x, l->P)) {
    reportNoBubblePoint(l->x, l->P);
    return FailureCause::noCondensate;
  }
  if (reportFirstSplitLiquid_(cannotHold))
    return FailureCause::profileLiquidSplits;
  return reportNegativeHeatCapacity_() ? FailureCause::negativeHeatCapacity : FailureCause::unknown;
}

bool Column::reportNegativeHeatCapacity_() {
  const Convergence left = convergenceLeft();
  if (left.at < 0 || left.solved())
    return false;
  const Value *stalled = unknown(static_cast<unsigned>(left.at));
  const Parts &p = parts_;
  const std::pair<const char *, Stream *> liquids[] = {
      {"the liquid feed to the stripping section", p.SF},
      {"the feed liquid", p.FL},
      {"the condenser liquid", p.DL},
      {"the liquid distillate", p.D},
      {"the stripping section's liquid", p.SL},
      {"the bottom product", p.B}};
  for (const auto &[what, stream] : liquids) {
    auto *flash = dynamic_cast<FlashBase *>(stream);
    if (flash == nullptr || &flash->T != stalled)
      continue;
    // Where Newton's method left that liquid, or, where it drove it off the
    // model's temperatures, where the column's other liquids are.
    const std::optional<Liquid> liquid = liquidOf(*stream);
    const auto held = [](const std::optional<Liquid> &l) {
      return l && l->T >= lowestScanT && l->T <= highestScanT;
    };
    double low = std::numeric_limits<double>::infinity(), high = 0.0;
    if (held(liquid)) {
      low = liquid->T - nearby;
      high = liquid->T;
    } else {
      for (const ProfileStage &stage : profile())
        if (const std::optional<Liquid> l = liquidOf(*stage.liquid); held(l)) {
          low = std::min(low, l->T);
          high = std::max(high, l->T);
        }
    }
    Models models(typeU.value());
    const std::optional<std::string> error =
        negativeHeatCapacityError(models, what, liquid, low, high);
    if (error)
      setError(*error);
    return error.has_value();
  }
  return false;
}
