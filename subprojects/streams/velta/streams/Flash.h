#pragma once
// The single-phase flash and base of every flash class: the equation system
// of a stream's flash with its embedded Newton solver.
//
// Unknowns, in this order: T, P, one packing fraction or reduced density
// per equation-of-state phase ("beta[i]"), then those of derived flashes.
// Residuals from the start index s: s the flash-mode residual, s + 1 the
// pressure residual, then the equation-of-state residuals of the stream,
// then the equilibrium residuals. All residuals are dimensionless and carry
// the derivatives of the unknowns: the temperature residual is scaled by
// 1000 / 298.15 K, the pressure residual by 1 / 101325 Pa, enthalpy and
// entropy residuals are relative.
//
// Calling order expected from the owner: construction; the owner points x_
// at its phase's mole fractions (single-phase streams) and, as its last
// construction step, calls addUnknowns once; setFlash_ before every
// solution; estimate on the first calculation; solveFlash; then the owner
// reads T and P back.
//
// Log lines are written when verbosityGlobal + verbosity() - 2 > level.

#include "velta/core/ObjectiveNleAd.h"
#include "velta/core/SolverNleRecipes.h"
#include "velta/persistency/Quantity.h"
#include "velta/streams/FlashBase.h"

#include <algorithm>
#include <string>
#include <vector>

class Flash : public ObjectiveNleAd, public virtual FlashBase {
public:
  Flash();
  ~Flash() override;

  // --- equation system
  unsigned calculateResiduals(std::vector<Value> &y, unsigned start) override;
  virtual Value calculateResidualsFlashMode();
  // P against Pset_ (PT, PA, PH, PS) or against the pressure of the
  // stream at rhoset_ (RH, RT); in SA, the entropy residual of PS.
  virtual Value calculateResidualsPressure();
  // Keeps P in [1e-5, 1e10] Pa and T in [50, 1500] K.
  virtual void clip_();

  // A sequential solution whose solver stopped (converged or dubiously)
  // with a residual above landingTolerance, or at a state that is not one
  // of the feed: the flash reports this code, a failure.
  static constexpr int specificationMissed = 20;
  // A two-phase flash whose "vapour" would be a second liquid: a failure.
  static constexpr int secondLiquid = 21;
  // A feed of one dense fluid (a single root of the equation of state, on
  // the liquid's branch, that no second liquid lowers) whose incipient
  // vapour the model does not give: a failure.
  static constexpr int denseFluid = 22;
  // A single-phase stream whose phase would lie beyond its spinodal, where
  // its model continues it without a state of the fluid: a failure.
  static constexpr int beyondSpinodal = 23;
  // A single-phase stream whose cubic phase holds its state on the branch
  // by which its model continues the phase where the equation has no root
  // of the phase's kind (a vapour below its dew line's liquid density, a
  // liquid in a gas): a failure.
  static constexpr int noRootOfItsKind = 24;
  // A single-phase stream of water whose phase holds a metastable state,
  // beyond saturation on the other phase's side (a vapour below its
  // saturation temperature, a liquid above it): a failure.
  static constexpr int metastableWater = 25;
  // A single-phase stream of another equation of state whose phase holds a
  // metastable state, one that a vapour-liquid split of its equation lowers
  // in Gibbs energy (a vapour below its dew point, a liquid above its
  // bubble point): a failure.
  static constexpr int metastablePhase = 26;
  // Relative residuals of enthalpy and entropy set points near zero stall
  // at some 1e-8 from cancellation; 1e-7 still parts them from a miss.
  static constexpr double landingTolerance = 1e-7;
  // The settings of the flash's Newton solves. Residuals are relative
  // (pressures, enthalpies) or logarithmic (K): a tolf of 1e-10 puts a
  // stream's density and temperature within 1e-10 of its state; near the
  // solution Newton's quadratic steps get there in about one more
  // iteration than 1e-8 would.
  static constexpr NewtonOptions newtonOptions{
      .alf = 1e-7, .tolx = 1e-7, .tolf = 1e-10, .maxIterations = 500, .stepMax = 0.5};

  // --- FlashBase
  void prepare_Flash_residuals() override {}
  void estimateEquilibrium(const Value &P, const Value &T) override;
  void setFlash_(int fm, const Value &s1, const Value &s2, bool strict) override;
  int solveFlash(bool simultaneous, bool skip) override;
  std::string solverMessage(int code) override;
  void addUnknowns(std::vector<Value *> unknowns, std::vector<const double *> lower,
                   std::vector<const double *> upper) override;
  SolverNleInterface &solver() override;
  unsigned iterations() override;
  void estimate(const Value &P, const Value &T) override;
  // The constant 1 for every PhaseIndex.
  const Value &Fraction(int phaseIndex, bool clipped) override;
  // The phase that x_ points to, for every PhaseIndex.
  Vector X(int phaseIndex) override;
  const Value &sumx(int phaseIndex) override;
  bool converged() override;

  // Splits the total mole fractions into a fluid part and an inert solid
  // part, each normalised to sum 1 when it is not empty.
  void calculateInertSolids(std::vector<Quantity> &totalx, std::vector<Quantity> &inertx,
                            Vector fluidx, Value &inertfraction, Value &fluidfraction);

protected:
  // The embedded solver, whose iteration count an estimate resets.
  class Solver : public SolverNleRecipesAutomatic {
  public:
    explicit Solver(ObjectiveNleInterface *objective)
        : SolverNleInterface(objective), SolverNleRecipesAutomatic(0, objective) {}
    void resetIterations() { iteration_ = 0; }
    // A solve that found its start solved: no iteration, zero residuals.
    void acceptStart() {
      iteration_ = 0;
      std::fill(F_.begin(), F_.end(), 0.0);
    }
  };

  // The solver's acceptance of the current state as its solution (no
  // iteration, no residual left), for the streams that take a held state.
  bool takeStartAsSolution_();

  // Iterations of the start that the last solve set out from (the
  // successive substitutions of a two-phase stream's equilibrium start),
  // which iterations() adds to the solver's; 0 without such a start. An
  // estimate and a solve's start put it back to 0.
  unsigned startIterations_ = 0;

  // The largest residual of the solver's last evaluation (NaN if any is).
  double largestResidual() const;
  // Whether the solve that ended with status landed within landingTolerance.
  bool landed(int status) const { return solver_.landed(status, landingTolerance); }
  // A second solve from the first one's end, where the first one's
  // equations are degenerate there; its status, or the first one's status
  // with the first one's state.
  virtual int polishSolution_(int status) { return status; }
  // New bounds of a density unknown that addUnknowns took, for the solves
  // that follow (the same scaling between them); nothing for another value.
  void boundDensityUnknown(const Value *unknown, double lower, double upper);

  // Local verbosity of the flash's log lines.
  int flashVerbosity() const { return verbosity() - 1; }
  // The enthalpy or entropy residual (value + offset) / (set + offset) - 1,
  // the offset 1 (in the units of the set point) when |set| < 0.1.
  static Value relativeResidual(const Value &value, const Value &set, Value &offset,
                                const char *unit);

  Value hOffset_;
  Value sOffset_;
  // Sum of the mole fractions of the flashed phase (the liquid side in the
  // two-phase flashes).
  Value sumx_;
  // Mole fractions of the single phase; set by the owning stream.
  std::vector<Quantity> *x_ = nullptr;
  Solver solver_;
};
