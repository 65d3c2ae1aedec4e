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
// and the boil-up ratio BR; the user equations keep those CMO ratios in
// line with the feed condition. The simultaneous passes make every stage
// adiabatic. The profiles T, V and L run from the condenser (0) over the
// stages (1..stages) to the reboiler (stages + 1).

#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/String.h"

#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class ColumnSection;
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
  void go(int mode, int level) override;
  // The flowsheet's calculation (calculateFromStartUp); a failed one ends
  // with the error that says why where the cause is the model's (a liquid
  // that splits into two liquids, a condenser liquid without a bubble point),
  // a converged one with an error when the model splits a liquid of its
  // profile.
  void calculate(int level) override;
  // A column starts again itself, in more ways (calculateFromStartUp).
  bool startsAgainWhenFailed() const override { return false; }
  // None: the column tests its profile itself (checkLiquidsStable,
  // checkStagesEquilibrium).
  void checkPhases() override {}
  void pre(int mode, int level) override;
  void post(int mode, int level) override;
  void makeUserEquations(Position &position) override;
  // The passes run until the profile stops changing (about 55 for six
  // stages of water and Chemical1); this is only their upper bound.
  int sequential() override;
  // None while the passes run at the CMO vapour fractions.
  double sequentialTolerance() const override;
  // One iteration at a time while Newton's method is tried from passes
  // that have not converged yet.
  int maxIterations() const override;
  // A Newton solve of a start that another start may follow ends where it
  // creeps (its merit not down by a tenth in 40 iterations): a failing
  // 33-stage column spent three quarters of its time in four such solves
  // of 200 iterations, from 0.262 to 0.258. The last start's solve runs to
  // its limit: a six-stage water column's fell by a third in 40 iterations
  // and then converged.
  Patience newtonPatience() const override;
  // The passes of a new column hand over to Newton's method before they
  // converge: see ColumnPasses.cpp.
  void sequentialPrecomputation(int level) override;
  // The simultaneous solution is judged on the state it leaves: see
  // Column.cpp.
  void recordSimultaneousSolve(SolverNleRecipesAutomatic &solver, int status) override;
  void setup() override;
  // The sequential passes the column has run since it was built.
  int sequentialPasses() const { return sequentialPasses_; }
  // Binds the children of a restored column (and of its sections).
  void initializeNonPersistents() override;
  int locationFromPort(std::string port) override;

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
  // The 0.1 relative step limit of the direct substitution of the column's
  // passes and of its sections' own passes. The limit is no stored variable:
  // set-up sets it on a new column, the initialisation of the non-persistent
  // state on a restored one, whose set-up is not run again.
  void limitPassSteps_();
  // Lifts it for the last start of a fresh column whose limited passes
  // failed from both starts.
  void liftPassSteps_();
  // A fresh column that fails from its start-up starts once more with its
  // CMO passes run to their fixed point, and if it fails again, once more
  // so without the passes' step limit, unless its failure says that no
  // start can reach a steady state. A column that still fails ends with the
  // error that says why, where the model tells.
  void calculateFromStartUp(int level);
  // What the diagnosis of a failed column found and filed as its error.
  enum class FailureCause { unknown, feedLiquidSplits, noCondensate, profileLiquidSplits };
  FailureCause explainFailure();
  // explainFailure after the last start; where the state the column failed
  // in shows no cause, the top vapour on which the passes' condenser kept
  // failing (hopelessTop_) is the reason.
  void explainLastFailure();
  // The error that the condenser liquid x has no bubble point at P.
  void reportNoBubblePoint(const std::vector<double> &x, double P);
  // After a sequential pass: a condenser that fails, pass after pass, on a
  // top vapour that the model boils at its pressure at every temperature
  // cannot condense it in any later pass either. After enough such passes
  // in a row the passes end at their next change that does not fall, as
  // stalled passes do, instead of running to their limit.
  void endPassesWithoutCondensate();
  // Before a sequential pass of a new column: Newton's method from the
  // profile of the last pass once its change is small enough; the passes
  // end if it solves the column.
  void handOverEarly(int level);
  // Before an adiabatic pass of a column of an equation of state: keeps
  // the profile of the smallest change so far, and ends passes that have
  // not come closer to it for long, back on that profile.
  void endWanderingPasses();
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
  // What is left of the column's equations at its current state: the
  // largest residual of its system (which, where, and whether it is finite)
  // and the largest component balance of the column over its feed.
  struct Convergence {
    double residual = 0.0;
    int at = -1;
    double balance = 0.0;
    bool solved() const;
  };
  Convergence convergenceLeft();
  // The torn streams' copies; an error before the set-up made them.
  Stream &cutCopy(Stream *stream, const char *tag, const char *caller) const;

  // Throws ErrorBrowsing from caller unless both options can calculate.
  void checkOptions(const char *caller) const;
  // The first sequential pass of a never calculated column: the internal
  // streams from the CMO estimates and a sweep of the feed flash.
  void initialize(const char *caller);
  void startEnrichment(double vfMin, double vfMax, const char *caller);
  void startStripping(double vfMax, const char *caller);
  // Sets the feed flash to the vapour fraction vf and calculates it.
  void sweepFeedFlash(double vf);
  // The stage specifications of a pass: the CMO vapour fractions in the
  // first sequential passes, adiabatic stages after them.
  void specifyStages(int mode);
  // Before a sequential pass after the first: ends the passes at the CMO
  // vapour fractions once their profile stops changing. In its last start
  // a column of an equation of state goes back to their closest profile
  // for one pass more and tries Newton's method from there before its
  // adiabatic passes: those can move a composition front away from where
  // the CMO profile had it and bring it back only at the pace of the
  // column's tiny component imbalance, about one stage in 1500 section
  // passes in a 33-stage SRK Chemical1/Chemical2 column, whose Newton's
  // method then had to carry the front across 17 stages. Only the last
  // start: a 35-stage SRK column that converges in its second start
  // reaches another of its steady states from the CMO profile.
  void leaveCmoStagesWhenConverged(int level);
  // Pressure step between stages.
  Value stageStep() const;
  // Before a sequential pass: the sections' passes stop at a share of the
  // column's change in its last pass, and converge fully in its first.
  void loosenSections();

  // The smallest change of a run of passes and the passes since it.
  struct SmallestChange {
    double value = std::numeric_limits<double>::infinity();
    int passesSince = 0;
    // Records the change of a pass; whether it is a new smallest (never a
    // NaN).
    bool record(double change) {
      if (change < value) {
        restartFrom(change);
        return true;
      }
      ++passesSince;
      return false;
    }
    void restartFrom(double change) {
      value = change;
      passesSince = 0;
    }
  };
  // The closest profile of a run of passes: its change, the passes since,
  // and the column's state at it.
  struct ClosestProfile {
    SmallestChange change;
    std::unique_ptr<SavedState> state;
    // Records the change of a pass, and the column's state where it is a
    // new smallest; whether it is.
    bool record(double passChange, Column &column);
  };

  Parts parts_;
  int stages_ = 2;
  int feedStage_ = 1;
  int strippingStages_ = 1;
  bool passesStarted_ = false;
  // The sequential passes of a new column run at the CMO vapour fractions.
  bool cmoStages_ = false;
  // Whether they run until their profile stops changing (the second start),
  // not just the first few passes.
  bool cmoUntilConverged_ = false;
  // Whether the start running is the last one (see newtonPatience).
  bool lastStart_ = false;
  // Sequential passes in a row whose condenser failed on a top vapour
  // without a bubble point.
  int passesWithoutCondensate_ = 0;
  // The top vapour (mole fractions) and pressure on which the condenser
  // failed for so many passes in a row that they ended; empty when none.
  std::vector<double> hopelessTop_;
  double hopelessTopP_ = 0.0;
  // Whether the passes of a new column try Newton's method early.
  bool earlyNewton_ = true;
  // The next early hand-over: the index of its error in the list of
  // hand-over errors, or -1 when the passes run to their own tolerance.
  int handover_ = -1;
  // Newton's method runs as a trial from passes that have not converged.
  bool newtonTrial_ = false;
  // What the last iteration of the trial left.
  Convergence trialLeft_;
  // The closest profile of the adiabatic passes of this start.
  ClosestProfile closestPass_;
  // The passes are back on their closest profile, for one pass more, from
  // which Newton's method takes over.
  bool fromClosest_ = false;
  int sequentialPasses_ = 0;
  int cmoPass_ = 0;
  int cmoStalls_ = 0;
  double lastCmoChange_ = 0.0;
  // The smallest change of the CMO passes since they last took a smaller
  // share of their steps.
  SmallestChange smallestCmo_;
  // The closest profile of the CMO passes of the last start; the passes
  // are back on it, for the one pass from which Newton's method is tried.
  ClosestProfile closestCmo_;
  bool fromClosestCmo_ = false;
  // In the last start of a column of an equation of state.
  bool newtonFromCmoProfile_ = false;
};
