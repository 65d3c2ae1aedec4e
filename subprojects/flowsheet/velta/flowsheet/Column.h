#pragma once
// The distillation column (type "Column"): a flowsheet of a feed flash
// FFLASH, an enrichment section ENRICH (feedStage stages) over a stripping
// section STRIP (stages - feedStage stages), a partial condenser COND with
// the condensate split SPLIT into reflux R and liquid distillate D, a
// reboiler REB, and the mixers M1 (feed vapour + stripping vapour into
// ENRICH) and M2 (feed liquid + enrichment liquid into STRIP). Inlet "feed"
// (in1), outlets "vdistillate" (out1), "ldistillate" (out2), "bottom" (out3).
//
// The sequential passes run every stage at the vapour fraction of the
// constant-molar-overflow (CMO) flows that follow from the reflux ratio RR
// and the boil-up ratio BR (the first ones) or adiabatic; the user
// equations keep those CMO ratios in line with the feed condition. The
// simultaneous passes make every stage adiabatic. The profiles T, V and L
// run from the condenser (0) over the stages (1..stages) to the reboiler
// (stages + 1).
//
// Where the column's code lives: its structure and construction in
// Column.cpp; its start-up (the starts of ColumnStrategy.h and the decision
// before each pass) in ColumnStartUp.cpp, with the stage profile's part in
// ColumnProfileStart.cpp; the passes' own operations (pre, post, the CMO
// design equations, set-up) in ColumnPasses.cpp; the judgement of a
// simultaneous solution in ColumnConvergence.cpp; what the model says of a
// failed or unphysical result in ColumnDiagnosis.cpp.

#include "velta/flowsheet/ColumnStrategy.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/String.h"

#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class ColumnSection;
struct ColumnProfile;
struct ColumnProfileSpec;
class SavedState;
class Divider;
class FlashDrumBase;
class RatingColumn;
class Stream;

class Column : public FlowSheet {
public:
  static const char *const typeName;

  // Options: stages (>= 2), feedStage (1 .. stages - 1), typeU (required),
  // typeW, nRatings with embeddedTypeRatings[i] and ratingTarget[i].
  Column(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~Column() override;

  // The flowsheet's solution, its units' failures in passes that a later
  // pass clears recorded without being logged: the errors that remain at
  // the end are logged when they are reported.
  void go(SolutionMode mode, int level) override;
  // The column's own calculation (calculateFromStartUp); a failed one ends
  // with the error that says why where the cause is the model's (a liquid
  // that splits into two liquids, a condenser liquid without a bubble point),
  // a converged one with an error when the model splits a liquid of its
  // profile.
  void calculate(int level) override;
  // None: the column tests its profile itself (checkLiquidsStable,
  // checkStagesEquilibrium).
  void checkPhases() override {}
  void pre(SolutionMode mode, int level) override;
  void post(SolutionMode mode, int level) override;
  void makeUserEquations(Position &position) override;
  // The passes run until the profile stops changing; this is only their
  // upper bound (ColumnTuning::minPasses, passesPerStage).
  int sequential() override;
  // What the start asks of the next pass (ColumnStartUp.cpp).
  PassDecision beforePass(int level) override;
  // None while the passes run at the CMO vapour fractions until their
  // profile stops changing.
  double sequentialTolerance() const override;
  // One iteration at a time while Newton's method is tried from passes
  // that have not converged yet.
  int maxIterations() const override;
  // A Newton solve ends where it creeps (ColumnTuning::patienceIterations,
  // idealPatienceIterations, patienceFar..., patienceFall).
  Patience newtonPatience() const override;
  // ColumnTuning::nearlySolved.
  double nearlySolved() const override { return tuning_.nearlySolved; }
  // ColumnTuning::plainSlack.
  double plainSlack() const override { return tuning_.plainSlack; }
  // The simultaneous solution is judged on the state it leaves
  // (ColumnConvergence.cpp).
  void recordSimultaneousSolve(SolverNleRecipesAutomatic &solver, const NewtonOptions &options,
                               int status) override;
  void setup() override;
  // The sequential passes the column has run since it was built.
  int sequentialPasses() const { return sequentialPasses_; }
  // Its simultaneous solves that went on from where the solver stopped
  // (recordSimultaneousSolve) since it was built.
  int solvesGoneOn() const { return solvesGoneOn_; }
  // Binds the children of a restored column (and of its sections).
  void initializeNonPersistents() override;
  int locationFromPort(std::string port) override;
  // The numbers and rules of the column's start-up, to study or test one of
  // them; not stored.
  ColumnTuning &tuning() { return tuning_; }
  Quantity Q1;
  Quantity RR;
  Quantity DF;
  Quantity QN;
  Quantity BR;
  Quantity BF;
  Quantity BRs;
  Quantity P1;
  Quantity consenserDeltaP;
  Quantity columnDeltaP;
  Quantity Ve;
  Quantity Le;
  Quantity Vs;
  Quantity Ls;
  Quantity alfa;
  Quantity beta;
  Quantity gamma;
  Quantity delta;
  std::vector<Quantity> T;
  std::vector<Quantity> V;
  std::vector<Quantity> L;
  String condenserOption;
  String reboilerOption;
  String typeU;
  String typeW;
  Integer stages;
  Integer feedStage;
  Integer nRatings;
  std::vector<String> embeddedTypeRatings;
  std::vector<String> ratingTarget;
  std::vector<RatingColumn *> ratings;

private:
  // The children the passes use, bound once: when the column is built and
  // after the set-up's cuts, or, restored, when its non-persistent state is
  // initialised. A renamed or missing child fails there, not in a pass.
  struct Parts {
    ColumnSection *enrich = nullptr, *strip = nullptr;
    FlashDrumBase *feedFlash = nullptr, *reboiler = nullptr, *condenser = nullptr;
    Divider *split = nullptr;
    Stream *F = nullptr, *FV = nullptr, *FL = nullptr, *EF = nullptr, *SF = nullptr;
    Stream *D = nullptr, *DV = nullptr, *DL = nullptr, *BV = nullptr, *B = nullptr;
    Stream *SL = nullptr;
    Stream *ELbis = nullptr, *BVbis = nullptr, *Rbis = nullptr;
  };
  void bindChildren_(const char *caller);
  // A new column's units (its sections, flashes, split and mixers) and the
  // streams that join them, its feed and its products.
  void addUnitsAndStreams_(const Defaults &defaults, const std::string &flashType,
                           const std::string &vaporType, const char *modelLiquidType);
  // The relative step limit of the direct substitution of the column's
  // passes and of its sections' own passes. The limit is no stored variable:
  // set-up sets it on a new column, the initialisation of the non-persistent
  // state on a restored one, whose set-up is not run again.
  void limitPassSteps_();
  // Lifts it for a start without it.
  void liftPassSteps_();
  // The torn streams' copies; an error before the set-up made them.
  Stream &cutCopy(Stream *stream, const char *tag, const char *caller) const;

  // --- ColumnStartUp.cpp
  // What the diagnosis of a failed column found and filed as its error
  // (ColumnDiagnosis.cpp).
  enum class FailureCause {
    unknown,
    feedLiquidSplits,
    noCondensate,
    profileLiquidSplits,
    negativeHeatCapacity
  };
  // The state of the start that runs, and its decisions before each pass.
  struct StartRun;
  // A calculated column: Newton's method from its last state, and else the
  // start-up of a new column. A new column: the starts of columnStarts in
  // turn until one converges, unless a failure names a cause that no start
  // overcomes; a column that still fails ends with the error that says why,
  // where the model tells.
  void calculateFromStartUp(int level);
  // After a failed start, whether the column starts again: not where its
  // failure's cause (explainFailure) is one that no start overcomes (a
  // condenser liquid without a bubble point, a feed liquid that splits, a
  // liquid whose heat capacity the model makes negative, where so many
  // starts, heatCapacityStalls, stalled on it), which it logs.
  bool startsAgain(FailureCause cause, int heatCapacityStalls);
  // Logs why the column does not start again after a failure of that
  // cause.
  void logNotStartingAgain_(FailureCause cause);
  // One start: its passes, or its stage profile, and Newton's method; then,
  // at the top of a case, the balance and design checks. Whether its passes
  // found that the column has no steady state from any start (a top vapour
  // that the condenser cannot condense): the cause filed, else unknown.
  FailureCause runStart(const ColumnStart &start, int level);
  // The passes of a start, unless the start's profile and one pass replace
  // them; then the recycles' rounds, unless Newton's method solved the column
  // before the passes converged.
  void sequentialPasses(int level);
  // The state of the start running (a default one for a nested column's
  // passes, which run outside the column's own calculation).
  StartRun &run();
  // The decisions before a pass: after a pass at the CMO vapour fractions,
  // whether the next is one too; after an adiabatic pass, the hand-over to
  // the stage profile or to Newton's method once the passes are near the
  // solution.
  PassDecision leaveCmoStagesWhenConverged(int level);
  PassDecision handOverEarly(int level);
  // After an adiabatic pass of a column of an equation of state: whether
  // the passes have come no closer to a steady state in
  // ColumnTuning::wanderingPasses passes; the start then ends with them
  // (runStart).
  bool wanderedOff();
  // Flashes every torn copy of the column and of its sections afresh, from
  // an estimate at its pressure and temperature, at the pressure, enthalpy
  // and flows that the passes gave it.
  void flashTornCopiesAfresh(int level);
  // Newton's method from the passes' profile, within a few iterations;
  // whether it solved the column. If it did not, the column is back at
  // the state the passes left.
  bool newtonSolvesEarly(int level);
  // Newton's method from the closest CMO profile, for as long as it keeps
  // taking its largest residual down; whether it solved the column. If it
  // did not, the column is back at that profile.
  bool newtonSolvesFromCmoProfile(int level);
  // Newton's method one iteration at a time, at most most, while goesOn the
  // largest residual it left, the torn copies flashed afresh first where
  // freshCopies; whether it solved the column. If it did not, the column is
  // back at the profile it started from (from, in the log, with what
  // happens otherwise).
  bool newtonTrialSolves_(int level, const char *from, const char *otherwise, int most,
                          bool freshCopies, const std::function<bool(double)> &goesOn);

  // --- ColumnProfileStart.cpp
  // The components of the feed, by their index in the component list.
  std::vector<int> feedComponents() const;
  // The stage equations of the column as they stand (its pressures,
  // specification and feed flash).
  ColumnProfileSpec profileSpec(const std::vector<int> &active) const;
  // The profile of the column's current state.
  ColumnProfile currentProfile(const std::vector<int> &active) const;
  // The stage profile from the profile given, or else from the column's
  // own start, put into the torn streams and their copies; whether it was
  // solved.
  bool solveProfile(const ColumnProfile *from);
  // An ideal column's stages never calculated (those of the first start)
  // start the first pass from the profile at its states: each stage's
  // outlet is flashed at the stage's temperature, pressure and vapour
  // fraction, and its adiabatic flash solves from there. From the mix of
  // its inlets, a little below a near-pure stage's boiling point, that
  // flash stopped on no vapour, short of its solution (at 344.04 K in the
  // near-pure Chemical1 stages of three columns, whatever their pressure),
  // and Newton's method from such a pass failed where the profile was the
  // steady state. Replay (in turn on one core): --draw pressure --seed 22
  // --only 16 (33 stages: one pass, 0.24-0.25 s; before, 55 passes, 6.4 s)
  // and --draw hydrogen --seed 6 --only 49 (26 stages: one pass, 0.14-0.15
  // s; before, 38 passes, 1.0-1.1 s), where the flashes of two stages still
  // stopped there when started at the profile's temperature alone, and
  // Newton's method crept for 75 iterations from that pass. A stage whose outlet
  // the flash does not solve at the profile's state starts at its
  // temperature. In cubic columns two converged water columns failed on a
  // split liquid from the profile's temperatures: they keep their inlets'
  // mix. Test: HydrogenColumn.
  // FirstPassFromTheProfileStartsItsStagesAtTheProfilesStates.
  void startStagesAtProfileStates(const ColumnProfile &profile, const ColumnProfileSpec &spec,
                                  const std::vector<int> &active);
  // The first start's profile: the first pass's initialisation, then the
  // stage profile; whether it was solved (if not, the column is as the
  // initialisation left it, ready for its passes).
  bool startFromProfile();

  // --- ColumnConvergence.cpp
  // What is left of the column's equations at its current state: the
  // largest residual of its system (which, where, and whether it is finite)
  // and the largest component and energy balances of the column over its
  // feed.
  struct Convergence {
    double residual = 0.0;
    int at = -1;
    double balance = 0.0;
    double energyBalance = 0.0;
    // Solved: residuals, component balances and energy balance all closed.
    bool solved() const;
    // Near enough for Newton's method to finish it: residuals and component
    // balances closed. A trial ends there; its energy balance, which
    // follows the last residuals, closes in the solution that follows.
    bool withinReach() const;
  };
  Convergence convergenceLeft();

  // --- ColumnDiagnosis.cpp
  FailureCause explainFailure();
  // The error that the condenser liquid x has no bubble point at P.
  void reportNoBubblePoint(const std::vector<double> &x, double P);
  // After a sequential pass: a condenser that fails, pass after pass, on a
  // top vapour that the model boils at its pressure at every temperature
  // cannot condense it in any later pass either. After enough such passes
  // in a row the start records that top vapour, and the passes end on it
  // (beforePass) with the column's failure.
  void endPassesWithoutCondensate();
  // After a sequential pass: a column whose adiabatic passes carry, pass
  // after pass, a stage liquid that the model splits into two liquids has
  // no vapour-liquid steady state near them: one whose feed liquid splits
  // too, after a few such passes in a row (ColumnTuning::splitLiquidPasses),
  // any other after more in which the same stage's liquid splits
  // (stageSplitPasses; failedStageSplitPasses on a stage that fails to
  // solve), or in which some liquid splits while the passes come no closer
  // to a steady state (wanderingSplitPasses). The start then
  // records it, and the passes end (beforePass) with the column's failure.
  void endPassesWithSplitLiquids();
  // The liquid of the first of the condenser, the stages and the reboiler
  // that the model splits into two liquids, as an error; nothing for liquid
  // models that cannot split.
  void checkLiquidsStable();
  // The first of the condenser, the stages and the reboiler whose state is
  // not the equilibrium of its contents at its T and P
  // (FlashBase::checkHeldState), as an error: a "vapour" that is a second
  // liquid, which the liquids' test cannot tell from a vapour.
  void checkStagesEquilibrium();
  // DF and BF, where they are outputs, as the products' flows over the
  // feed's.
  void reportProductRatios();
  // The condenser, the stages and the reboiler from the top down: the name
  // of each and of its liquid in messages, its drum and the liquid it sends
  // down.
  struct ProfileStage {
    std::string name, liquidName;
    FlashDrumBase *drum;
    Stream *liquid;
  };
  std::vector<ProfileStage> profile() const;
  // The error that the first liquid of the profile, from the condenser
  // down, splits into two liquids, followed by consequence, filed; whether
  // there is one (never for liquid models that cannot split).
  bool reportFirstSplitLiquid_(const std::string &consequence);
  // That error of the liquids of a stage profile of the column, solved with
  // the components active taking part; nothing where none splits.
  std::optional<std::string> firstSplitLiquidOf_(const ColumnProfile &profile,
                                                 const ColumnProfileSpec &spec,
                                                 const std::vector<int> &active);
  // The error that the column's liquid stream whose temperature holds the
  // largest residual Newton's method left has a negative heat capacity in
  // the model within 10 K of that temperature (or, where Newton's method
  // drove it off the model's temperatures, of the column's other liquids'),
  // filed; whether there is one.
  bool reportNegativeHeatCapacity_();

  // --- ColumnPasses.cpp
  // Throws ErrorBrowsing from caller unless both options can calculate.
  void checkOptions(const char *caller) const;
  // The first sequential pass of a never calculated column: the internal
  // streams from the CMO estimates and a sweep of the feed flash.
  void initialize(const char *caller);
  // The pressures of the condenser, the stages and the feed flash from P1
  // and the pressure drops.
  void setPressures();
  void startEnrichment(double vfMin, double vfMax, const char *caller);
  void startStripping(double vfMax, const char *caller);
  // Sets the feed flash to the vapour fraction vf and calculates it.
  void sweepFeedFlash(double vf);
  // The stage specifications of a pass: the CMO vapour fractions in the
  // first sequential passes, adiabatic stages after them.
  void specifyStages(SolutionMode mode);
  // Pressure step between stages.
  Value stageStep() const;
  // Before a sequential pass: the sections' passes stop at a share of the
  // column's change in its last pass, and converge fully in its first.
  void loosenSections();

  Parts parts_;
  int stages_ = 2;
  int feedStage_ = 1;
  int strippingStages_ = 1;
  // Whether the feed's model is an equation of state (its passes then do not
  // try Newton's method early, see ColumnStartUp.cpp).
  bool equationOfState_ = false;
  ColumnTuning tuning_;
  std::unique_ptr<StartRun> run_;
  int sequentialPasses_ = 0;
  int solvesGoneOn_ = 0;
};
