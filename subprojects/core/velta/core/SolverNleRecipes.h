#pragma once
// Globally convergent Newton method: full Newton steps from the Jacobian,
// limited to a maximum length and shortened by a backtracking line search on
// the merit function f = 0.5 * sum F_i^2. Iterates on scaled unknowns and
// always hands the model back unscaled values. Combined with a Jacobian
// source into SolverNleRecipesAutomatic or SolverNleRecipesNumeric.

#include "velta/core/SolverNleInterface.h"

#include <string>
#include <vector>

class SolverNleRecipes : public virtual SolverNleInterface {
public:
  // Status codes of solve() (codes 1, 6 and 7 come from Jacobian::solve).
  static constexpr int convergedFine = 0;
  static constexpr int exceededMaximumIterations = 2;
  static constexpr int residualEvaluationError = 3;
  static constexpr int singularMatrixType1 = 6;
  static constexpr int singularMatrixType2 = 7;
  static constexpr int nanEncountered = 8;
  static constexpr int noUsableDirection = 9;
  static constexpr int noProgress = 10;
  static constexpr int localMinimum = -1;
  static constexpr int plateau = -4;
  static constexpr int convergenceOnDeltaX = -5;

  explicit SolverNleRecipes(int n);
  ~SolverNleRecipes() override;

  void resize(int n) override;
  void setTolerances(double ALF, double TOLX, double TOLF, double TOLMIN) override;
  double halfSumOfSquares(const double *F) const override;
  int solve() override;
  std::string statusText(int code) const override;

  double ALF() const { return ALF_; }
  double TOLX() const { return TOLX_; }
  double TOLF() const { return TOLF_; }
  double TOLMIN() const { return TOLMIN_; }
  // Where the full Newton step is rejected, first tries steps along the
  // Newton step bent by the residuals' curvature along it (off by default).
  void setCurvedSteps(bool curved) { curvedSteps_ = curved; }
  // Whether the residuals judge how a solve that stops on its steps ends
  // (a flowsheet's, whose residuals rounding keeps near their tolerance):
  // a search that stalls where the whole Newton correction is below TOLX
  // and the residuals are within five times TOLF ends as converged, not as
  // a local minimum or a plateau; steps below TOLX at residuals of five
  // times TOLF or more end as a dubious convergence, not as converged. Off
  // by default: a flash drum that hands its state on only after a solve
  // without a warning keeps its behaviour.
  void setJudgedByResiduals(bool judged) { judgedByResiduals_ = judged; }
  // Ends a solve whose merit function has not fallen below fall times its
  // value over that many iterations (noProgress); 0, the default, never
  // does.
  void setPatience(int iterations, double fall) {
    patience_ = iterations;
    patienceFall_ = fall;
  }

protected:
  // Backtracking along p from xold; f receives the new merit value.
  int lnsrch_(double fold, double &f, double stpmax);

private:
  void unscale();
  void logProgress(double f) const;
  // After the line search rejected a step below TOLX: takes the rejected
  // point when its merit f is below fStart (the merit at xold), else
  // evaluates F and f at xold again, so that F belongs to x either way.
  void settleRejectedStep_(double fStart, double &f);
  // The merit at a trial point of the line search; infinite where a model
  // refuses the point with an error.
  double evaluateTrial_();
  // The curved search along p, which holds share of the Newton step:
  // returns true with x and f at the accepted point, or false with x and F
  // restored at xold.
  bool curvedStep_(double fold, double &f, double slope, double share);

  double ALF_ = 1e-4;
  double TOLX_ = 1e-8;
  double TOLF_ = 1e-5;
  double TOLMIN_ = 1e-6;
  bool curvedSteps_ = false;
  bool judgedByResiduals_ = false;
  int patience_ = 0;
  double patienceFall_ = 0.5;
  std::vector<double> g_;    // gradient J^T F of the merit function
  std::vector<double> p_;    // Newton step
  std::vector<double> xold_; // x at the start of the iteration
  std::vector<double> rejected_; // the trial point the step-tolerance test rejected
};

class SolverNleRecipesAutomatic : public SolverNleRecipes, public Automatic {
public:
  SolverNleRecipesAutomatic(int n, ObjectiveNleInterface *objective);
};

class SolverNleRecipesNumeric : public SolverNleRecipes, public Numeric {
public:
  SolverNleRecipesNumeric(int n, ObjectiveNleInterface *objective);
  void resize(int n) override;
};
