#pragma once
// The start-up of a distillation column as data: the starts it runs in turn
// until one converges (columnStarts), and every number and rule of its
// passes and trials of Newton's method (ColumnTuning), each with the reason
// it has. Where a number was tuned on the columns of bench/column_sweep.py,
// the line names the command that replays the case (bench/column_sweep.py,
// from the kernel scripts/run.sh builds), with the CPU time of its
// calculate with and without the rule; elsewhere the test that shows it.
//
// A start:
//   1. the stage profile (ColumnProfile.h) from a start of constant molar
//      overflow, where it can be had: one pass runs every unit from it and
//      Newton's method solves the column's own equations; where it cannot,
//      the passes: a few at the CMO vapour fractions, then adiabatic ones,
//      which hand over to the stage profile from their own state (and an
//      ideal column to Newton's method) once their change is small, an
//      ideal column's again every few passes after that;
//   2. again, the passes at the CMO vapour fractions until their profile
//      stops changing;
//   3. again, without the passes' step limit, with the non-persistent state
//      rebuilt, and (a column of an equation of state) Newton's method from
//      the closest CMO profile.
// After a failed start the column does not start again where its failure
// names a cause that no start can overcome (ColumnDiagnosis.cpp).

#include <cstddef>

struct ColumnStart {
  // The line that announces the start; none for the first.
  const char *log;
  // The stage profile from the column's own start, where it can be had.
  bool profile;
  // The passes at the CMO vapour fractions run until their profile stops
  // changing, not just the first few.
  bool cmoUntilConverged;
  // The passes keep their relative step limit (ColumnTuning::passStepLimit).
  bool stepLimit;
  // The phases' and flashes' other state built afresh, as in a column just
  // read from the store, not left as the failed start left it.
  bool rebuildNonPersistents;
  // A column of an equation of state tries Newton's method from the closest
  // profile of its CMO passes before its adiabatic passes.
  bool newtonFromCmoProfile;
  // The start runs only where the failure before it names no cause that no
  // start overcomes (Column::startsAgain). Replay: --seed 2028 --only 9 (a
  // PR column whose feed liquid splits: 2-3 s; without the gate 4-8 s). An
  // ungated one runs whatever the cause, but for a liquid's negative heat
  // capacity on two starts (ColumnTuning::negativeHeatCapacityEnds).
  bool gated;
};

extern const ColumnStart columnStarts[3];

struct ColumnTuning {
  // --- The stage profile (rule: profile).
  // The first start tries the stage profile; the passes hand over to it
  // from their own state.
  // Tests: ColumnStartUpRule.ProfileStartReplacesThePasses (1 pass for 15)
  // and ProfileHandoverEndsThePassesEarly. Replay: --seed 4242 --only 20
  // (an ideal column: 1.6 s; without the hand-over 22 s and no steady
  // state found).
  bool profileStart = true;
  bool profileHandover = true;

  // --- The passes at the CMO vapour fractions.
  // The first start runs this many: from the profile they leave, the
  // adiabatic passes reach the steady state near the CMO flows where a
  // column has several (RR and BR given, components of very different
  // heats of vaporisation), and wander from a half-converged one.
  // Replay: --seed 4242 --only 31 (an SRK column: 9 s; without them 29 s).
  int minCmoPasses = 3;
  // Run until their profile stops changing, they end below this change
  // (their passes halve it: a tighter one buys nothing the adiabatic passes
  // keep), after so many passes whose change falls by less than the stall
  // fall, or after the most.
  double cmoConverged = 1e-4;
  int cmoStallPasses = 6;
  double cmoStallFall = 0.99;
  int maxCmoPasses = 50;
  // Passes without a new smallest change after which they take a share of
  // each step, halving it down to the smallest: their fixed point can repel
  // the direct substitution in a rotating mode, which the accelerator's
  // one-way and oscillating modes do not correct. No column of the sweeps
  // shows it beyond the noise of their CPU times (131 columns that take
  // the passes: 463 s with it, 455 s without, no class changed).
  int cmoCyclingPasses = 8;
  double cmoShareFall = 0.5;
  double smallestCmoShare = 1.0 / 16.0;

  // --- The adiabatic passes.
  // The relative step limit of the column's and its sections' passes, which
  // keeps them from jumping between far-apart profiles (a reflux of almost
  // pure hydrogen and one of Chemical1 in turn). Replay: --seed 2028
  // --only 25 (an ideal column: 0.9 s; without the limit 35 s; the 131
  // columns that take the passes 463 s against 1140 s, two of them without
  // a steady state found).
  double passStepLimit = 0.1;
  // The sections' own passes stop at this share of the column's last change:
  // a larger share leaves the column's passes further from their fixed point
  // at their end, a smaller one spends the sections' passes on precision the
  // column's next pass discards. Test: ColumnStartUpRule.
  // SectionsStopAtAShareOfTheColumnChange. Replay: --seed 2026 --only 4 (an
  // SRK column: 3.9 s; with the sections converged fully 16 s; the 131
  // columns that take the passes 463 s against 637 s).
  double sectionShareOfColumnChange = 0.3;
  // In a pass at the CMO vapour fractions, the sections' own passes end
  // after at most so many: those passes only start the adiabatic ones, and
  // a section whose stages cannot all be flashed at their CMO vapour
  // fractions (a top vapour of water and hydrogen without a bubble point)
  // wanders for its whole limit (5 passes a stage) in each of them. Test:
  // CubicColumnLibrary.SectionPassesAtTheCmoFractionsAreLimited. Replay:
  // --seed 9091 --only 8 (a PR column: 15 s; without the limit 78 s).
  int sectionPassesAtCmo = 20;
  // The passes' limit: the most of this and so many per stage; passes whose
  // error stalls end after half of it.
  int minPasses = 100;
  int passesPerStage = 10;

  // --- Hand-over from the passes before they converge.
  // At these changes, in turn, the passes try the stage profile from their
  // state and (ideal columns) Newton's method: near the solution each
  // converges in a few iterations, where the passes would need dozens more.
  // Tests: ColumnStartUpRule.ProfileHandoverEndsThePassesEarly and
  // NewtonTrialsEndThePassesEarly (14 passes for 97). After a failed hand-over
  // at 1e-2, the passes of ideal columns with hydrogen under pressure wander
  // at changes of 1e-4 to 1e-2 for up to a hundred passes before one falls
  // below 1e-4, where the stage profile from their state at their first change
  // below 1e-3 is solved already. Test:
  // HydrogenColumn.HandoverAtAThousandthEndsTheWanderingPasses (30 passes for
  // 95). Replay: --draw hydrogen --seed 5 --only 37 (33 stages at 2.9 bar:
  // 1.3 s, 79 passes; without the change of 1e-3 2.0 s, 116 passes) and --seed
  // 10 --only 19 (39 stages at 2.6 bar: 6.3 s, 186 passes; without it 6.6 s,
  // 249 passes). Of the 650 hydrogen columns of seeds 1-13, 19 failed their
  // hand-over at 1e-2; the change of 1e-3 spared 8 % of the flashes of the 19
  // together (64 % of one, 13-32 % of seven others). In the sweeps of the
  // hydrogen, pressure (1-3, 13, 22, 23), water (1-7) and ordinary draws, no
  // column changes its class and no converged result moves.
  double handoverErrors[3] = {1e-2, 1e-3, 1e-4};
  // After a failed hand-over, the passes of an ideal column retry the stage
  // profile from their state every so many passes while their change is
  // below the first hand-over's. What fails the profile is not how small
  // the change is but where a composition front stands: the passes of ideal
  // hydrogen columns under pressure move a water front by a little in each
  // pass, at changes that wander between 1e-3 and 3e-2, and from a front
  // stages away from its place the profile's inner loop stalls (its
  // boil-up share left 0.12 off); once the front is near, the profile is
  // solved from every pass. Test: HydrogenColumn.
  // RetriedStageProfileEndsThePassesOfAMovingFront (48 passes for 84).
  // Replay (CPU time, each column alone on a core): --draw hydrogen --seed
  // 10 --only 19 (39 stages at 2.6 bar: 4.7 s, 115 passes; without the
  // retry 5.8 s, 186 passes), --seed 7 --only 13 (32 stages at 3.8 bar:
  // 3.6 s, 126 passes; without it 5.7 s, 320 passes), --draw pressure
  // --seed 22 --only 14 (37 stages with H2 at 1 atm: 3.7 s, 116 passes;
  // without it 6.9 s, 326 passes) and --draw hydrogen --seed 4 --only 20
  // (31 stages at 4.2 bar, failing either way then: 4.9 s, 141 passes;
  // without it 6.3 s, 237 passes; it converges in 38 passes since its
  // stripping feed's liquid is flashed on the rising branch of its
  // enthalpy, StreamOne::solveFlashOnTheRisingBranch). A failed retry costs
  // up to a third of a pass:
  // --seed 12 --only 47 (16 stages at 3.2 bar), whose profile is solved
  // from none of its passes, fails in 9.2 s, 8.7 s without the retry. In
  // cubic columns the retry sped none of the slow columns, and one
  // converged water column (--draw water --seed 5 --only 20) ended 2.2e-8
  // away in its distillate's water, its energy balance 7.2e-10 open where
  // the hand-over at 1e-2 closes it to 2e-12: they do not retry. Of the
  // 650 columns of the hydrogen draws (seeds 1-13) and the ideal columns of
  // the pressure (1-3, 13, 22, 23) and ordinary draws, none changes its
  // class and no converged result moves.
  int profileRetryPasses = 5;
  // Newton's method tried from the passes: at most so many iterations, each
  // taking the largest residual below this share of the last one's.
  bool newtonTrials = true;
  int trialIterations = 10;
  double trialShrink = 0.1;
  // Newton's method from the closest CMO profile goes on while its largest
  // residual halves within so many iterations. Only the last start tries it
  // (columnStarts). Far from a solution (patienceFarResidual), within
  // patienceFarIterations: of the 686 cubic columns of the sweeps, seven tried
  // it, all failing from every start, their largest residuals sitting at 63 to
  // 1330 without halving for the whole 40 iterations; the 33-stage SRK column
  // that converges on that start
  // (CubicColumnLibrary.LongColumnAtItsBubblePointConvergesOnItsLastStart)
  // still does. Test:
  // HydrogenColumn.NewtonCreepFarFromASolutionEndsAfterItsShortWindow. Replay
  // (with and without it in turn on one core): --draw pressure --seed 23
  // --only 0 (an SRK column of 17 stages: 13.2-13.8 s; without it 14.0-15.5 s)
  // and --seed 22 --only 42 (7.4-7.5 s; without it 8.1-8.3 s), each failing as
  // before. In the cubic sweeps no column changes its class, no failure names
  // another cause and no converged result moves.
  int cmoTrialPatience = 40;

  // --- Newton's method.
  // A solve of any start ends where its merit has not fallen to this share
  // in so many iterations. Replay: --seed 4242 --only 31 (an SRK column:
  // 9 s; without it 15 s). That of the last start too: far from a solution,
  // a solve ran on to its limit of 200 iterations, and from a plateau for
  // another whole run, and ended no nearer. Of the 14 columns of the sweeps
  // that reached the last start (hydrogen seeds 1-13, pressure 1-3, 13, 22
  // and 23, and some 420 older logs of every draw), one converged on it, in
  // 9 iterations; the solves that crept on ended at largest residuals of 34
  // to 1300. Test: HydrogenColumn.LastStartEndsWhereItsNewtonCreeps.
  // Replay: --draw pressure --seed 3 --only 10 (a PR column of 4 stages:
  // 11.4 s; its last start running on 12.9 s) and --draw hydrogen --seed 12
  // --only 47 (an ideal column of 16 stages at 3.2 bar: 8.8 s; running on
  // 11.8 s), each failing as before. In the sweeps of the hydrogen,
  // pressure, water (1-7) and ordinary draws, no column changes its class
  // and no converged result moves.
  int patienceIterations = 40;
  double patienceFall = 0.9;
  // An ideal column's window is this short. From its passes, Newton's method
  // solves an ideal column in a few iterations or not at all: of the 890 ideal
  // columns of the sweeps (hydrogen seeds 1-13, the ideal pressure and
  // ordinary columns), every solve that converged took 7 iterations at most.
  // The four that took more failed; three of them ended on the long window,
  // their merit falling by under 2 % in their last 40 iterations (--draw
  // hydrogen --seed 5 --only 3: 911 to 906 at a largest residual of 41.6, the
  // column then converging on its second start; --seed 12 --only 47: 0.382 to
  // 0.376, and in its second start 1.446 to 1.423). A cubic column's solves
  // need the long window: one crept from a merit of 129 to 77 in 70 iterations
  // and then converged in 16 (--draw water --seed 8 --only 36, a PR column of
  // 24 stages). Test: HydrogenColumn.IdealNewtonCreepEndsAfterItsShortWindow.
  // Replay (with and without it in turn on one core): --draw hydrogen --seed 5
  // --only 3 (0.40-0.42 s; without it 0.85-1.05 s) and --seed 12 --only 47
  // (failing from every start as before: 5.0-6.0 s; without it 6.9 s, its
  // first two starts' solves running on for 80 and 120 iterations where they
  // now stop after 10 and 80). In the ideal sweeps and on new hydrogen seeds
  // (14-16), no column changes its class and no converged result moves.
  int idealPatienceIterations = 10;
  // Far from a solution, above this largest residual, the window of every
  // column is this short. Of the 686 cubic columns of the sweeps (water 1-10,
  // pressure 1-3, 13, 22 and 23, the eight ordinary seeds), the solves that
  // crept for a window of 10 iterations and then converged did so at largest
  // residuals of 7.7 at most (--draw water --seed 8 --only 36, above); those
  // that crept at residuals of 106 to 1840 all failed, for up to 80 iterations
  // each, and their columns either failed or converged on a later start; the
  // limit lies between the two. Test: HydrogenColumn.
  // NewtonCreepFarFromASolutionEndsAfterItsShortWindow. Replay (with and
  // without it in turn on one core): --draw pressure --seed 22 --only 18 (a PR
  // column of 17 stages failing on a stage liquid that splits: 8.1-8.3 s;
  // without it 10.1-10.3 s), --seed 22 --only 42 (an SRK column of 7 stages
  // failing from every start: 8.0-9.7 s; without it 10.0-10.4 s) and --draw
  // water --seed 7 --only 49 (an SRK column of 23 stages converging on its
  // second start: 9.8-10.2 s; without it 11.4-11.9 s). In the cubic sweeps no
  // column changes its class and no converged result moves; four failing
  // columns whose first error was "simultaneous convergence failure" now name
  // this window's "no progress" first (--draw pressure --seed 1 --only 9,
  // 3/10, 22/42 and 23/0).
  double patienceFarResidual = 50.0;
  int patienceFarIterations = 10;
  // Near the solution, from a largest residual of patienceNearResidual,
  // the window is this short: there a solve creeps where stage splits lie
  // under the flash's single-phase correction (near-pure stripping stages),
  // and the flowsheet then solves them without it. Test: HydrogenColumn.
  // PatienceNearTheSolutionKeepsTheFirstStart. Replay (with and without it
  // in turn on one core): --draw hydrogen --seed 4 --only 38 (an ideal
  // column with hydrogen at 4.7 bar, 33 stages: 0.93-0.98 s; without it
  // 1.14-1.22 s, its Newton's method creeping for the long window at a
  // largest residual of 1e-7 to 1e-8). The first replay, --seed 1 --only
  // 21 (1.0 s; without it 3.2 s), no longer creeps since its ideal stages
  // start at the stage profile's states (Column::
  // startStagesAtProfileStates). An ideal column's own window is now short
  // too (idealPatienceIterations): the test's column, which creeps there,
  // takes 22 iterations without this window, 18 with it.
  double patienceNearResidual = 1e-6;
  int patienceNearIterations = 8;
  // A solve that stopped short (its patience, its iterations' limit, a
  // dubious convergence) within this largest residual, with stage splits
  // under that correction, is solved again without it
  // (FlowSheet::solveSplitsPlain; another flowsheet's limit is 1e-6): an
  // ideal column of near-pure stages stopped on a dubious convergence at
  // 4.5e-6, in the enthalpy of its torn liquid, where the solve without
  // the correction converges in two iterations, and its first start was
  // thrown away. Test: NearlySolvedColumn.
  // NearlySolvedSplitsKeepTheFirstStart. Replay (with and without it in
  // turn on one core): --draw pressure --seed 13 --only 14 (a PR
  // Chemical1/Chemical2 column of 23 stages: 0.65-0.66 s, one pass; with
  // 1e-6 1.95-1.97 s, 54 passes, its second start converging to the same
  // steady state). The ideal columns that took it, as --seed 4343 --only 3
  // (0.4 s; with 1e-6 8.0 s) and --seed 7777 --only 40, converge without
  // it since their first pass starts its stages at the stage profile's
  // states (Column::startStagesAtProfileStates): in the ideal sweeps no
  // solve stops between 1e-6 and 1e-5 any more. Of the 950 columns of the
  // sweeps, one other took it: a PR Chemical2/Chemical1 column of 7
  // stages with two steady states (--draw pressure --seed 2 --only 38: 1.3
  // s, 3.1 s without) keeps its first
  // start's, near the CMO flows (D 0.004917 kmol/s), where a later start
  // found the other (D 0.005710 kmol/s, the top stage 42 K above the
  // condenser); an independent stage-by-stage solution reaches both. No
  // column changes its class.
  double nearlySolved = 1e-5;
  // That solve without the correction is kept where its largest residual
  // exceeds the first solve's by at most this share, a difference in the last
  // digits of a residual that sits at rounding. A PR water/Chemical2 column
  // (27 stages, fed on 14) converged with its near-pure water stages under
  // the correction; solved without it, Newton's method stopped on a dubious
  // convergence at 2.35318e-11 against 2.35282e-11, both in the feed flash's
  // vapour fraction, and the corrected state was kept: its stages'
  // temperatures 1e-7 K apart around water's boiling point, its energy
  // balance 8.2e-9 of its largest term. That start was thrown away, and the
  // next one took 30 s. Test: ColumnReferenceProgram.
  // NearPureWaterStagesSolvedPlainKeepTheFirstStart (the same column of 20
  // stages fed on 10: 3-5 s; without the rule 14-16 s and "physical", its
  // next start ending on a profile whose stage-7 liquid splits, where the
  // first start's state is the independent stage-by-stage solution's).
  // Replay: --draw water --seed 4 --only 5 (9-10 s; without it 37-46 s,
  // with the distillate's water 9.8e-8 from the independent solution's,
  // which it now matches to 1e-11). An absolute limit of 1e-10 in its place
  // kept the solves of three ideal hydrogen columns whose largest residual
  // it doubled, with energy balances of 7e-10 to 9e-10 where their later
  // starts closed to 1e-12, and moved their duties by up to 3.5e-9. Of the
  // 950 columns of the sweeps, no other result moves and no class changes.
  double plainSlack = 1e-3;
  // A solve that reached its iterations' limit goes on from there, with
  // curved steps (Column::recordSimultaneousSolve), only within this largest
  // residual: far from a solution, a second run of the whole limit ends
  // where the first did. In the logs of the hydrogen draws (seeds 1-13),
  // the pressure draws (1, 2, 3, 13, 22, 23) and some 780 columns of the
  // ordinary and water draws, three columns reached the limit, at 0.627,
  // 34.2 and 105.6, and went on to 0.626, 34.17 and 105.635, failing either
  // way. Replay: --draw pressure --seed 13 --only 16 (an SRK column of 9
  // stages: 10.6 s; without the rule 20.6 s) and --draw hydrogen --seed 12
  // --only 47 (16 stages at 3.2 bar: 9.6 s; without it 16.3 s), each with
  // as many errors, its residual the one where the limit left it. The third,
  // --draw hydrogen --seed 5 --only 14 (8 stages at 4.7 bar), converges
  // since its stripping feed's liquid is flashed on the rising branch of its
  // enthalpy (StreamOne::solveFlashOnTheRisingBranch), with the rule as
  // without it. Test: HydrogenColumn.
  // StrippingFeedOnItsRisingBranchLetsStalledColumnsConverge.
  double goOnAfterIterationLimit = 1e-5;

  // --- Failures.
  // A condenser that fails in so many passes in a row on a top vapour
  // without a bubble point ends the passes. Test: CubicColumnLibrary.
  // HopelessCondenserEndsThePassesWithItsCause. Replay: --seed 2026
  // --only 8 (an SRK column: 1.9 s; without the rule 28 s).
  int hopelessPasses = 10;
  // A column whose feed liquid the model splits into two liquids, and whose
  // adiabatic passes carry a stage liquid that it splits in so many passes
  // in a row, ends the passes: such columns whose passes went on converged,
  // after up to minutes, to a vapour-liquid profile holding a liquid that
  // splits, which is no steady state of the column. Test:
  // CubicColumnLibrary.SplitLiquidsEndThePassesWithTheFeedsCause. Replay:
  // --seed 2029 --only 32 (a PR column: 3 s; after 10 such passes 26 s;
  // without the rule 128 s). Of the 240 columns of the sweeps, 7 end on
  // the feed's cause in place of the split of a converged profile's liquid,
  // and no other changes its class.
  int splitLiquidPasses = 5;
  // A column whose adiabatic passes carry the same stage liquid that the
  // model splits in so many passes in a row, once the profile has stopped
  // moving (the passes' change below stageSplitChange), ends them, whatever
  // its feed, with that liquid's cause, and does not start again. A failed
  // stage's liquid does not count. On their way to a steady state, the
  // passes of converged water columns carried a split liquid for up to 11
  // passes in a row at changes from 7.7e-5 to 1.1e-3 (--draw water --seed 4
  // --only 5), and none of the 43 converged cubic columns of the water,
  // pressure and ordinary draws carried one in 2 passes in a row below
  // 1e-4. Test: CubicColumnLibrary.
  // SameStageLiquidSplittingEndsThePasses. Replay: --draw water --seed 1
  // --only 27 (a PR water/Chemical1 column of 22 stages: 11.7 s, 35
  // passes; without the rule 16.4 s, 87 passes to the profile with the
  // stage 1 liquid that splits).
  int stageSplitPasses = 5;
  double stageSplitChange = 1e-4;
  // Where the stage whose liquid splits is one that fails to solve, pass
  // after pass (its own Newton's method and then the outlet's flash, each
  // to its iterations' limit), the same rule counts once the passes'
  // change is below failedStageSplitChange, and ends them after
  // failedStageSplitPasses: such passes need not stop moving, the failed
  // stage stirs the profile, and each pass spends seconds on that stage's
  // flashes. Of the converged cubic columns of the water (seeds 1-7),
  // pressure and ordinary draws, two carried a failed stage's split liquid
  // below 1e-2, in at most 2 passes in a row (--draw water --seed 4 --only
  // 17); one other, in 6, at changes of 0.12 to 0.22 (--seed 5 --only 17).
  // Test: CubicColumnLibrary.FailedStageLiquidSplittingEndsThePasses.
  // Replay: --draw water --seed 1 --only 35 (an SRK water/Chemical1 column
  // of 30 stages at 1 atm fed at its bubble point: 24 s, 18 passes; without
  // the rule 66 s, 30 passes, ended by the wandering-split rule on the same
  // stage's liquid), --seed 5 --only 42 (a PR one of 39 stages: 26 s, 13
  // passes; without it 71 s, 23 passes) and --seed 1 --only 33 (SRK
  // water/Chemical2, 10 stages at 3.1 bar: 11 s; without it 15 s), each
  // failing on a liquid that an independent tangent-plane test splits. No other column of those
  // sweeps, nor of water seeds 8-10, reaches the count, so none changes.
  int failedStageSplitPasses = 5;
  double failedStageSplitChange = 1e-2;
  // While the passes carry such a failed stage's liquid that splits (the
  // last pass counted it, below failedStageSplitChange), the sections' own
  // passes end after so many in a row in which one of their stages failed
  // (0: never). Restarted in each of them, the stage fails again, each time
  // its own Newton's method and its outlet's flash running to their
  // iteration limits, and the stages it feeds wander: in a PR water/
  // Chemical1 column of 39 stages (--draw water --seed 5 --only 42), the
  // enriching section ran its limit of 65 passes of its own in a column
  // pass, 80 ms of each on its failed stage 4, at changes of 3e-3 to
  // 1.3e-2 that never fell to the share of the column's change at which
  // they stop.
  // Test: CubicColumnLibrary.SectionsStopResolvingAFailedStageWhoseLiquid
  // Splits. Replay (with and without it in turn on one core): --draw
  // water --seed 5 --only 42 (11.4 s, 13 passes; without it 22.8-23.3 s,
  // the same passes) and --seed 1 --only 35 (an SRK water/Chemical1
  // column of 30 stages: 9.5-12.9 s, 18 passes; without it 22.6-24.6 s).
  // Ending them after 3 such passes in every column pass, not only near a
  // steady state, ran the 686 cubic columns of the sweeps in 17 % less
  // CPU time, but moved two converged water columns to a vapour-liquid
  // profile whose stage-1 liquid splits, ended a third on its feed's split
  // liquid (--draw water --seed 5 --only 20, --seed 7 --only 22, --seed 2
  // --only 29) and left an SRK column without a named cause (--draw
  // pressure --seed 23 --only 16). After 10 such passes in every column
  // pass, it moved two converged water columns to split liquids (--draw
  // water --seed 2 --only 29 and --seed 4 --only 17) and left an SRK
  // column without a named cause after 117 s (--draw pressure --seed 13
  // --only 8). After 3 such passes near a steady state, it doubled the
  // passes of a PR water/Chemical2 column of 12 stages (the feed of --draw
  // water --seed 9 --only 31), which 10 leave as they were.
  // Of the 686 cubic columns of the sweeps (water 1-10, pressure 1-3, 13,
  // 22 and 23, the eight ordinary seeds), no class changes and no
  // converged result moves; six name another state of the same stage's
  // liquid, which an independent tangent-plane test splits too. Ideal
  // columns carry no liquid that splits, so it never acts there.
  int sectionFailedStagePasses = 10;
  // A column whose adiabatic passes carry a liquid that the model splits
  // (any stage's, the condenser's or the reboiler's) in so many passes in a
  // row, none of whose changes is a new smallest of its passes, ends them
  // with the last pass's liquid that splits, and does not start again:
  // such passes wander among profiles that hold split liquids, where the
  // same-stage rule above waits for a profile that stops moving. On their
  // way to a steady state, the passes of converged water columns carried
  // split liquids in up to 18 passes in a row, but while coming closer to
  // it: without a new smallest change, in up to 8 (--draw water --seed 5
  // --only 17). Test: CubicColumnLibrary.WanderingSplitLiquidsEndThePasses.
  // Replay: --draw water --seed 1 --only 6 (a PR water/Chemical1 column of
  // 23 stages at 1 atm fed at its bubble point: 8.1 s; without the rule
  // 26.8 s, 43 s under the sweep's load, its split wandering from stage 9
  // to stages 5-8 before the passes stop moving). Of the 550 cubic columns
  // of the sweeps (water seeds 1-7, pressure 1-3 and 13, the eight ordinary
  // seeds and 4343), it ends the passes of 6, all of them failing on a
  // liquid that splits with it and without it; no class changes, and no
  // converged result moves. On new seeds (water 21-24, pressure 22-23,
  // ordinary 8181 and 9292) it ends 4 more: two that failed on a split
  // liquid either way, a PR column that ended without a cause after 44.5 s
  // (--draw pressure --seed 22 --only 18: 12.0 s) and an SRK one that ran
  // past 120 s (--draw water --seed 22 --only 10: 6.5 s), both now on a
  // liquid that an independent tangent-plane test splits too.
  int wanderingSplitPasses = 12;
  // A column of an equation of state whose adiabatic passes have come no
  // closer to a steady state (no new smallest change) in so many passes
  // ends its start there, without Newton's method from their state: such
  // passes wander among far-apart profiles until their limit, and Newton's
  // method from where they stopped crept from far away and failed (from a
  // largest residual of 512 to 116 in 78 iterations). The passes of the
  // converged cubic columns of the sweeps came closer within 49 passes at
  // most (--seed 2027 --only 40, in its second start). Ideal columns are
  // left out: one converged after its passes had come no closer in some
  // 118 (--draw pressure --seed 2 --only 32), their hand-overs retried
  // meanwhile. So are passes without hand-overs to the stage profile
  // (profileHandover off), which are all such a column has: the last start
  // of a 33-stage SRK column without them came no closer for over 100
  // passes and then converged (CubicColumnLibrary.LongColumnAtItsBubble
  // PointConvergesOnItsLastStart). Test: CubicColumnLibrary.
  // PassesComingNoCloserEndTheirStart.
  // Replay (with and without the rule in turn on one core): --draw
  // pressure --seed 13 --only 8 (an SRK H2/Chemical2/water column of 34
  // stages at 4.4 bar: 26.4 s, 258 passes; without the rule 35.7 s, 403
  // passes, its first start wandering at changes of 2.5e-3 to 0.43 for 246
  // passes after its smallest). Of the 960 cubic columns of the sweeps
  // (water 1-10, pressure 1-3, 13, 22 and 23, the eight ordinary seeds), it
  // ends starts of three, all failing as before on the same message: that
  // one, --seed 23 --only 35 (7.1 s; without it 10.2 s) and --only 0
  // (17.2 s; without it 18.2 s). No class changes and no converged result
  // moves.
  int wanderingPasses = 100;
  // Where the stage profile solves the column's equations with a liquid
  // that splits, and Newton's method from it fails but ends near it (its
  // largest residual at most profileNewtonNear), the starts end with that
  // liquid's cause: the column's steady state there holds the liquid. Of 8
  // such columns of the sweeps, the 6 whose Newton's method ended near the
  // profile (largest residuals 1.3e-6 to 0.021) failed on the same liquid
  // from every start; of the 2 whose Newton's method went far from it
  // (residuals 30 and 661), one converged on its second start to another
  // steady state (--draw water --seed 5 --only 17). Test: CubicColumnLibrary.
  // SplitLiquidOfTheStageProfileEndsTheStarts. Replay: --draw water --seed 2
  // --only 2 (a PR water/Chemical1 column of 36 stages: 4.7 s; without the
  // rule 27.4 s, its later starts' passes ending on the same stage's liquid).
  bool profileLiquidsTested = true;
  double profileNewtonNear = 0.1;
  // A column whose Newton's method, from two starts, stalls on the
  // temperature of a liquid to which the model gives a negative heat
  // capacity does not start again (Column::startsAgain): the third stalls
  // too or wanders off. One such start is not enough: a column whose first
  // start stalled there converged on its second (--draw hydrogen --seed 8
  // --only 12). Test: HydrogenColumn.
  // OneStartStalledOnANegativeHeatCapacityDoesNotEndTheStarts. The 12
  // columns of the hydrogen (1-13) and pressure draws that ended on it (10
  // and 2) stalled where the stripping section's liquid feed sat at a
  // maximum of its ideal liquid's enthalpy, short of its set point, whose
  // state lay on the rising branch below it. Since that liquid is flashed
  // there (StreamOne::solveFlashOnTheRisingBranch), they converge to the
  // independent stage-by-stage solution's steady state (--draw pressure
  // --seed 2 --only 26 and --draw hydrogen --seed 5 --only 0, with the rule
  // as without it: HydrogenColumn.
  // StrippingFeedOnItsRisingBranchLetsStalledColumnsConverge), and no column
  // of the ideal sweeps ends on the rule. It stays for a liquid whose set
  // point has no state near the stall.
  bool negativeHeatCapacityEnds = true;
};

// The passes' limit of a column of so many stages.
inline int columnPassLimit(const ColumnTuning &t, int stages) {
  return stages * t.passesPerStage > t.minPasses ? stages * t.passesPerStage : t.minPasses;
}

// Numbers of the column's own equations, not tuned.
namespace columnEquations {
// A reboiler that failed in a pass starts the next from this temperature,
// as does the liquid it takes (K).
constexpr double reboilerRestartTemperature = 500.0;
// The first pass sweeps the feed flash's vapour fraction for the stripping
// section's stages up to at most this.
constexpr double strippingSweepCap = 0.99;
// An adiabatic stage whose duty exceeds this (W) is an error of its
// section.
constexpr double adiabaticStageDuty = 1000.0;
} // namespace columnEquations
