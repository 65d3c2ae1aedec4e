#pragma once
// A unit made of units and streams. Its units (vertices) and streams
// (edges) are children created through the type factory; the two
// Terminators "source" and "sink" are where every feed stream starts and
// every product stream ends. A concrete flowsheet builds its units and
// streams in its constructor (addUnit, then addStream), tears its recycles
// with addCut and adds design equations in makeUserEquations.
//
// As a unit of another flowsheet, its external inlet "in<k>" feeds the
// internal stream that leaves "source" through "out<k>", and the internal
// stream entering "sink" through "in<k>" feeds its external outlet "out<k>".
//
// go runs one SolutionMode: automatic, sequential passes converging the
// Assignments, the simultaneous Newton solution, or one pass.

#include "velta/core/NewtonOptions.h"
#include "velta/core/ObjectiveNleAd.h"
#include "velta/flowsheet/SequentialAssembly.h"
#include "velta/persistency/Integer.h"
#include "velta/persistency/IntegerVector.h"
#include "velta/persistency/Quantity.h"
#include "velta/units/Connectivity.h"
#include "velta/utility/SharedEnumerations.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

class SolverNleRecipesAutomatic;
class SubstitutionAccelerator;
class TaskGraph;

class FlowSheet : public virtual VertexBase,
                  public SequentialAssembly,
                  public ObjectiveNleAdFlowsheet,
                  public Connectivity {
public:
  class Private;

  // From this many unknowns on, the simultaneous solve folds the units'
  // long derivative lists into intermediates (a sparse extended system);
  // smaller flowsheets keep the plain Jacobian, whose lists stay short
  // enough that folding costs more than it saves.
  static constexpr unsigned minimumUnknownsToFold = 300;

  // New (no persistency): creates "source" and "sink". Restored: rebuilds
  // the graph, the ports and the port maps from the restored children.
  FlowSheet(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~FlowSheet() override;

  // The stored variables; the port limits then follow the port maps again.
  void retrieveIntegersAndStrings(Persistency *persistency) override;

  // --- own virtual operations
  bool isActive(Position position) override;
  virtual void pre(SolutionMode mode, int level) = 0;
  virtual void post(SolutionMode mode, int level) = 0;
  virtual void makeUserEquations(Position &position) = 0;
  virtual int sequential();
  virtual bool supportsSimultaneous() { return true; }

  // --- building
  // One row of a composite's table of streams: the stream's tag,
  // description and type, the unit and port it leaves and the unit and
  // port it enters.
  struct StreamRow {
    const char *tag;
    const char *description;
    std::string_view type;
    const char *from;
    const char *fromPort;
    const char *to;
    const char *toPort;
  };
  void addUnit(const std::string &type, const Defaults &options);
  void addStream(const std::string &type, const Defaults &options, const std::string &fromTAG,
                 const std::string &fromPort, const std::string &toTAG, const std::string &toPort);
  // addStream of each row in order, its options those of defaults under
  // the row's tag and description.
  void addStreams(std::span<const StreamRow> rows, const Defaults &defaults);
  void setInputConnection(const std::string &port, const std::string &streamTag);
  void setOutputConnection(const std::string &port, const std::string &streamTag);
  int inletConnection(const std::string &streamTag) const;
  // The 0-based index k - 1 of the port "in<k>" or "out<k>"; a name or a
  // number that is malformed fails with ErrorConnectivity.
  int inletIdFromPort(const std::string &port) const;
  int outletIdFromPort(const std::string &port) const;
  // The same index, or nullopt where the name or the number is malformed
  // (a mapped port that no external stream can be at).
  std::optional<int> findInletId(const std::string &port) const;
  std::optional<int> findOutletId(const std::string &port) const;

  // --- cuts
  void addCut(const std::string &streamTag);
  void removeCut(const std::string &streamTag);
  void restoreCuts();

  // --- solution
  // The passes first where the flowsheet is new, then Newton's method. A
  // root calculated before that fails from its last state is calculated
  // again as a new one.
  void calculate(int level) override;
  // Whether the model or any model below it holds an error.
  static bool failedAnywhere(const Model &model);
  // The model and every unit in it as never calculated, the flowsheets to
  // start with their sequential passes.
  static void makeFresh(Model &model);
  // After the calculation of the root, whose last solution may have been
  // Newton's method, which does not test the phases: each stream and each
  // drum's internal outlet, in this flowsheet and the flowsheets within,
  // has an error where its state is not the equilibrium of its contents at
  // its T and P (FlashBase::checkHeldState); so has a compressor whose
  // isentropic state is none of its stream's phases. A flowsheet that tests
  // its own states once converged (a column) overrides it with nothing.
  virtual void checkPhases();
  // After the calculation of the root: a flowsheet whose design equations
  // were solved with a value their own model cannot use (a split below 0,
  // which the flows take as 0) files an error saying what it could not
  // meet; nested flowsheets are asked in turn.
  virtual void checkDesign();
  // FlashBase::testEachSolve and FlashDrumBase::testOutletEachSolve on
  // every stream and drum below this flowsheet, the units' own included.
  void testFlashesEachSolve(bool tested);
  // What a flowsheet asks of its next sequential pass, before it: run it,
  // end the passes there (the state they reached goes to Newton's method),
  // or end them because Newton's method has solved the flowsheet already.
  // The passes' own bookkeeping (NITER) is kept; an end asked for is no
  // failure of the passes.
  enum class PassDecision { goOn, endPasses, solvedByNewton };
  // Asked before every sequential pass of go, once the errors of the
  // last pass are cleared: a flowsheet that steers its own passes (a
  // column's hand-over to Newton's method) decides here. Every pass goes on
  // by default.
  virtual PassDecision beforePass(int level);
  void go(SolutionMode mode, int level) override;
  void makeSequentialAssembly(Position &position);
  // Between the sequential passes of a first calculation and the
  // simultaneous solution of a flowsheet that is not nested: one more pass
  // in schedule order that, after each unit computing a torn stream, passes
  // round that recycle alone (from the unit its "bis" stream feeds to this
  // one) while recycleContinues holds, stepping its cut by direct
  // substitution, and on while the error falls more slowly or rises
  // within 10 times its smallest, for up to six rounds without a jump of a
  // SubstitutionAccelerator on the cut's own Assignments (along the slow
  // mode, at most 10 steps). A flowsheet whose own passes extrapolate (a
  // column) keeps to the first rule and to recycles outside its nested
  // flowsheets. Nothing happens when the passes converged, ended on a NaN
  // or did not step. Returns the number of unit runs, a nested flowsheet's
  // run counting the unit runs of its passes.
  int convergeRecycles(int level);
  // Whether a recycle is passed round again after a step with this error,
  // the error of its step before (infinite at the first) and the tolerance:
  // while the error is above the tolerance and each step takes it below 0.9
  // of the step before. A NaN stops it.
  static bool recycleContinues(double error, double previous, double tolerance);
  void setup_of() override;
  void calculateResidualsLocal() override;
  // Clears the derivative lists of the flowsheet's quantities (streams,
  // units and all below) that refer to the evaluation's intermediates.
  void releaseIntermediates() override;
  void setup() override;
  void initializeNonPersistents() override;
  ObjectiveNleAd *objectiveFunction() override { return this; }

  // --- VertexBase
  void check() override { checkFlowsheet(); }
  // A flowsheet feeds itself from its "source": it lacks only what one of
  // its units lacks ("unit S[0]: ...").
  std::string standAloneShortfall() override;
  // For a type whose own pre or post reads the stream at its inlet i
  // (0-based): the lack while nothing is connected there.
  std::string unconnectedInletShortfall(unsigned i) const;
  bool checkFlowsheet();
  Value massBalance() override;
  Value energyBalance() override;
  // Nested: over the streams at its ports. The root has none: over the
  // streams its "source" feeds and its "sink" takes, so that the case's
  // own balance is that of its whole process.
  void calculateBalance() override;
  int category() const override { return 4; }

  void printDot(const std::string &fileName, unsigned idOffset) const;
  bool isDag() const;
  // Draws the flowsheet as SVG 1.1, or SVG 1.1 Tiny when tiny is set, with
  // the units' icons embedded (raster is not used). The flowsheet is not
  // changed: each cut (known from the cut table) is drawn as its torn
  // stream, whole and against its flow, from a copy of the graph; so is
  // every stream that closes a recycle left without a cut.
  void printSvg(const char *fileName, bool tiny, bool raster, unsigned idOffset) const override;

  TaskGraph &taskGraph();
  const TaskGraph &taskGraph() const;
  Private &privatePart() { return *private_; }
  void setCutsSolution(Velta::Utility::CutsSolution method) { cutsSolution_ = method; }

  // The iterations of its simultaneous solves since it was built, every
  // solve counted (a column's trials and starts, a solve again without the
  // single-phase corrections), where NITER keeps the last one's.
  int newtonIterations() const { return newtonIterations_; }

  IntegerVector enableAssignment;
  Integer NITER;
  Quantity seqTol;
  Quantity seqErr;

protected:
  // The sequential solution extrapolates along a slow mode of its direct
  // substitution (SubstitutionAccelerator). Resumed, each sequential
  // solution starts with the ratio of steps the last one ended with
  // (SubstitutionAccelerator::resume), for a flowsheet whose solutions
  // follow one another from near the last fixed point.
  enum class AcceleratorStart { fresh, resumed };
  void accelerateSubstitution(AcceleratorStart start = AcceleratorStart::fresh);
  // The sequential solution stops after more than this many passes in a row
  // whose error is not below 0.99 times the last (10 by default): a
  // flowsheet whose passes drift before they converge allows more.
  void setStallingPasses(int passes) { stallingPasses_ = passes; }
  // The error below which the sequential passes stop (seqTol by default); a
  // flowsheet whose passes serve another's (a column's sections, a column's
  // passes at an estimate of its flows) asks for another, at every pass.
  virtual double sequentialTolerance() const { return seqTol.value(); }
  // Whether the sequential passes end after the pass just run, whatever its
  // error, on what that pass showed: its units' errors stay as it left them.
  virtual bool passesEnd() const { return false; }
  // The simultaneous solution goes on while its merit function falls below
  // fall times its value every that many iterations (none: it runs to its
  // iteration limit). Asked before each simultaneous solve: a flowsheet
  // with starts of its own gives up a creeping solve that another start
  // may follow.
  using Patience = NewtonOptions::Patience;
  virtual Patience newtonPatience() const { return {}; }
  // The largest residual of a solve that stopped short within which
  // solveSplitsPlain takes its state for one near a solution (1e-6 here).
  virtual double nearlySolved() const { return 1e-6; }
  // The share by which the largest residual of solveSplitsPlain's solve
  // without the corrections may exceed the first solve's for its state to
  // be kept (none here).
  virtual double plainSlack() const { return 0.0; }
  // Files what the simultaneous solution ended with, its residuals those of
  // the state it left: the solver's status text (an error when positive, a
  // warning when negative) and an error when its merit is not converged.
  // A flowsheet that judges a solution on its own measures (a column, by
  // its balances) overrides it; it may go on with the solver from where it
  // stopped, with the options of its solve.
  virtual void recordSimultaneousSolve(SolverNleRecipesAutomatic &solver,
                                       const NewtonOptions &options, int status);
  // The largest |residual| of the equations as last evaluated and its
  // index (-1 when there are none); a NaN is the largest of all.
  struct LargestResidual {
    double value = 0.0;
    int at = -1;
  };
  LargestResidual largestResidual() const;
  // After a simultaneous solve that ended within nearlySolved() of a
  // solution: where a two-phase stream's split ends under a single-phase
  // correction (a nearly pure stage of a column, whose corrected residual
  // lets T drift at residuals below the tolerance), the solve again without
  // the corrections, kept when it converges or leaves the corrected
  // residuals no larger (up to plainSlack()). Returns the status of
  // the solve whose state is kept.
  int solveSplitsPlain(SolverNleRecipesAutomatic &solver, const NewtonOptions &options,
                       int status);
  // Runs a simultaneous solve of solver, its iterations counted.
  int countedSolve(SolverNleRecipesAutomatic &solver, const NewtonOptions &options);

private:
  struct Recycle;
  // The pass of convergeRecycles with its recycles and their rounds.
  class RecyclePass;
  // One calculation from the flowsheet's state: where it is new, the
  // passes and then the recycles' own rounds (convergeRecycles); then the
  // simultaneous solution; a root then checks its balances, its phases
  // (checkPhases) and its design equations (checkDesign).
  void calculateFromState_(int level);
  void goSequential(int n, int level);
  // Builds or refreshes the Assignments of one cut (pressure, enthalpy when
  // the streams carry it, component flows) from the position.
  void makeCutAssignments(Position &position, const CutPair &cut);
  // Refreshes and steps the cut's Assignments, flashes its "bis" stream
  // and returns the sum of their deltas. With an accelerator, the step is
  // its step-th and *jump receives the multiple it added (0 for none).
  double stepRecycle(const Recycle &recycle, int level,
                     SubstitutionAccelerator *accelerator = nullptr, int step = 0,
                     double *jump = nullptr);
  void goSimultaneous(int level);
  // Sum of the children's own terms and, for a nested flowsheet, the flows
  // of its feed and product streams whose external port is free.
  Value balance(bool energy);

  std::unique_ptr<Private> private_;
  ObjectiveNleAd *ownObjective_ = nullptr;
  Velta::Utility::CutsSolution cutsSolution_ = Velta::Utility::CutsSolution::direct;
  std::unique_ptr<SubstitutionAccelerator> accelerator_;
  AcceleratorStart acceleratorStart_ = AcceleratorStart::fresh;
  int stallingPasses_ = 10;
  int newtonIterations_ = 0;
};
