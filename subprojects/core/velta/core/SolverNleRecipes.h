#pragma once
// Globally convergent Newton method: full Newton steps from the Jacobian,
// limited to a maximum length and shortened by a backtracking line search on
// the merit function f = 0.5 * sum F_i^2. Iterates on scaled unknowns and
// always hands the model back unscaled values. Combined with a Jacobian
// source into SolverNleRecipesAutomatic or SolverNleRecipesNumeric.

#include "velta/core/SolverNleInterface.h"

#include <optional>
#include <string>
#include <vector>

class SolverNleRecipes : public virtual SolverNleInterface {
public:
  // Status codes of solve(), stored and logged as these integers: 0 is
  // converged, positive codes are failures (1, 6 and 7 come from
  // Jacobian::solve), negative codes stops whose state the caller judges.
  enum Status : int {
    convergedFine = 0,
    sparseFactorisationFailed = Jacobian::sparseFactorisationFailed,
    exceededMaximumIterations = 2,
    residualEvaluationError = 3,
    singularMatrixType1 = Jacobian::singularType1,
    singularMatrixType2 = Jacobian::singularType2,
    nanEncountered = 8,
    noUsableDirection = 9,
    noProgress = 10,
    localMinimum = -1,
    plateau = -4,
    convergenceOnDeltaX = -5,
  };

  explicit SolverNleRecipes(int n);
  ~SolverNleRecipes() override;

  void resize(int n) override;
  double halfSumOfSquares(const double *F) const override;
  int solve(const NewtonOptions &options = {}) override;
  // The text of noProgress quotes the patience of the last solve.
  std::string statusText(int code) const override;

protected:
  // Backtracking along p from xold; f receives the new merit value.
  int lnsrch_(double fold, double &f, double stpmax, const NewtonOptions &options);

private:
  // The points of an iteration where the solve may stop.
  enum class Moment { start, iteration, jacobian, factorisation, step };
  // What the stopping rules read besides x, xold, F and the gradient.
  struct Progress {
    Moment at = Moment::start;
    double merit = 0.0;         // f at the last evaluation
    int windowStart = 0;        // the first iteration of the window of patience
    double windowMerit = 0.0;   // f there
    int factorisation = 0;      // Jacobian::solve's code for the Newton step
    double newtonStep = 0.0;    // the full Newton step's largest relative size
    int search = 0;             // the line search's code
    double startResidual = 0.0; // the largest residual at the iteration's start
    bool nearSolution = false;  // whether the window of patience is the near one
  };

  void unscale();
  void logProgress(double f) const;
  // The iterations of solve on scaled unknowns; every way out returns here.
  int iterate_(const NewtonOptions &options);
  // Why the solve stops at p.at, or nothing while it goes on. Every
  // stopping rule, in the order they are tried:
  // - at the start, residuals not finite (residualEvaluationError) or
  //   within 0.01 tolf (converged);
  // - before an iteration, the iteration limit;
  // - at its Jacobian, patience (noProgress);
  // - at its factorisation, a singular matrix (Jacobian::solve's code);
  // - after its step, residuals below tolf (converged); a stalled search:
  //   converged where judged by residuals within the rounding margin, else
  //   a local minimum or the search's code; a step below tolx once the
  //   residuals stop halving: converged, or a dubious convergence where
  //   judged by residuals beyond the margin.
  std::optional<int> stopReason_(const Progress &p, const NewtonOptions &options) const;
  // The length of the window of patience at this iteration: the near one,
  // the far one or the long one.
  static int window_(const Progress &p, const NewtonOptions::Patience &patience);
  // Whether the window of patience ends at this iteration.
  bool windowEnds_(const Progress &p, const NewtonOptions::Patience &patience) const;
  // g = J^T F, xold = x and the Newton step p from J p = -F; returns
  // Jacobian::solve's code.
  int newtonDirection_();
  // The largest of |x_i - xold_i| / max(|x_i|, 1).
  double relativeStep_() const;
  // After the line search rejected a step below TOLX: takes the rejected
  // point when its merit f is below fStart (the merit at xold), else
  // evaluates F and f at xold again, so that F belongs to x either way.
  void settleRejectedStep_(double fStart, double &f);
  // The merit at a trial point of the line search; infinite where a model
  // refuses the point with an error.
  double evaluateTrial_();
  // The line search's steps. Shortens p to the longest step stpmax;
  // returns the share of the Newton step that p then holds.
  double limitStep_(double stpmax);
  // The slope g . p of the merit function along p.
  double slope_() const;
  // The largest of |p_i| / max(|xold_i|, 1), NaN ratios left out.
  double stepRatio_() const;
  // x at xold + lambda p; returns the merit there.
  double trial_(double lambda, double fold, double slope, const NewtonOptions &options);
  // The curved search along p, which holds share of the Newton step:
  // returns true with x and f at the accepted point, or false with x and F
  // restored at xold.
  bool curvedStep_(double fold, double &f, double slope, double share, double alf);

  NewtonOptions::Patience patience_; // of the last solve
  int lastWindow_ = 0;               // the length of its last window of patience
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
