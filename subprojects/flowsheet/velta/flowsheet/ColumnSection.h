#pragma once
// One section of a tray column (type "ColumnSection"): a counter-current
// cascade of adiabatic equilibrium stages with two couples, the gas A
// rising ("bottomtop", fed as FA into the bottom stage, leaving as A from
// S[0]) and the liquid B falling (the reference couple, fed as FB into S[0],
// leaving as B from the bottom stage); the gas streams between stages are
// torn. The owning column sets the stage pressures before every pass and
// asks for the end properties (flows, densities, surface tensions,
// viscosities) after it, which the tray ratings read.

#include "velta/flowsheet/MultiStage.h"

#include <vector>

class FlashDrumBase;
class Stream;

class ColumnSection : public MultiStage {
public:
  static const char *const typeName;

  // The caller's option set, with two couples, the gas rising and the
  // liquid as reference added when it does not name them itself.
  ColumnSection(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~ColumnSection() override;

  // Records "non-adiabatic equilibrium stage" once per adiabatic ("PH")
  // stage whose |duty| exceeds 1000 W; a stage run at a given vapour
  // fraction has the duty that fraction needs. After a sequential pass the
  // stages that failed start their next one afresh.
  void post(SolutionMode mode, int level) override;
  // Every stage an adiabatic flash at given pressure ("PH", duty 0 W input).
  void setup() override;
  // Binds the children of a restored section.
  void initializeNonPersistents() override;
  // Passes until the stages stop changing: from a warm start the gas tears
  // converge by a steady ratio, faster than one stage per pass.
  int sequential() override;
  double sequentialTolerance() const override;
  bool passesEnd() const override;

  // The children, bound when the section is built (the torn gas streams at
  // set-up) or, restored, when its non-persistent state is initialised: stage i, the gas and the liquid leaving it, and the torn gas
  // that stage i sends to stage i - 1 (i >= 1).
  FlashDrumBase &stage(int i) const;
  Stream &gasFrom(int i) const;
  Stream &liquidFrom(int i) const;
  Stream &gasCutFrom(int i) const;

  // The fourteen end properties from the current streams.
  void calculateProperties();
  // Stage i at first + i * step.
  void setPressureProfile(Value first, Value step);
  // Each stage that failed its last calculation as never calculated, at its
  // inlets' mean temperature: it starts again from an estimate there, not
  // from where it failed (a root far from its inlets is a stable failure).
  // Its errors stay until the next pass resets them. Whether any had failed.
  bool restartFailedStages();
  // The passes of the next calculations stop once their error is below
  // tolerance, when that is above seqTol, or after at most passes of them,
  // when that is above 0 and below the section's own limit: the owner's own
  // passes, still far from their fixed point, gain nothing from a tightly
  // converged section. 0 and 0 restore seqTol and the section's limit. They
  // also end after failedStagePasses in a row in which a stage failed, when
  // that is above 0: restarted in each, the stage fails again at the cost of
  // its flashes' iteration limits and stirs the stages it feeds, so more of
  // those passes leave the section no nearer its fixed point.
  void loosenPasses(double tolerance, int passes = 0, int failedStagePasses = 0) {
    passTolerance_ = tolerance;
    passLimit_ = passes;
    failedStagePassLimit_ = failedStagePasses;
    passesWithFailedStage_ = 0;
  }

  Quantity Gtop;
  Quantity Gbtm;
  Quantity Ltop;
  Quantity Lbtm;
  Quantity rhoGtop;
  Quantity rhoGbtm;
  Quantity rhoLtop;
  Quantity rhoLbtm;
  Quantity sigmaTop;
  Quantity sigmaBtm;
  Quantity etaGtop;
  Quantity etaGbtm;
  Quantity etaLtop;
  Quantity etaLbtm;

private:
  // Binds what exists: a missing stage or stream is an error here, not in
  // a later pass.
  void bindChildren_(const char *caller);

  std::vector<FlashDrumBase *> stages_;
  std::vector<Stream *> gas_;
  std::vector<Stream *> liquid_;
  std::vector<Stream *> gasCuts_;
  Stream *gasFeed_ = nullptr;
  Stream *liquidFeed_ = nullptr;
  double passTolerance_ = 0.0;
  int passLimit_ = 0;
  int failedStagePassLimit_ = 0;
  int passesWithFailedStage_ = 0;
};
