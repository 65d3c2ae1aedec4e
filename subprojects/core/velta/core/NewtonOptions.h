#pragma once
// The settings of one solve by Newton's method (SolverNleRecipes::solve),
// each with its default. A caller writes the fields it sets,
//   solver.solve({.tolf = 1e-11, .judgedByResiduals = true});
// and nothing of them outlives the solve it is given to.

// Ends a solve whose merit function has not fallen below fall times its
// value over that many iterations (noProgress); 0 iterations never does.
// Once the largest residual at the start of an iteration is at or below
// nearResidual, a new window begins, of nearIterations where that is above
// 0: a solve that creeps there (splits of near-pure stages whose residuals
// lose their slope) ends sooner than one on its way. Far from a solution,
// while the largest residual at the start of an iteration is above
// farResidual, the window is farIterations where that is above 0: a solve
// that creeps there is no nearer a solution at the end of a long window.
struct NewtonPatience {
  int iterations = 0;
  double fall = 0.5;
  double nearResidual = 0.0;
  int nearIterations = 0;
  double farResidual = 0.0;
  int farIterations = 0;
  // Whether an iteration that starts at this largest residual is far from
  // a solution.
  bool far(double largestResidual) const {
    return farIterations > 0 && largestResidual > farResidual;
  }
};

struct NewtonOptions {
  using Patience = NewtonPatience;

  // Sufficient decrease of the line search: a step is taken where the
  // merit function falls by alf times what its slope promises.
  double alf = 1e-4;
  // Shortest relative step of the line search, and of a solve that stops
  // on its step size.
  double tolx = 1e-8;
  // Largest residual of a solution.
  double tolf = 1e-5;
  // Largest relative gradient of the merit function at a local minimum.
  double tolmin = 1e-6;
  int maxIterations = 200;
  // The longest step: stepMax times the larger of |x| and the number of
  // unknowns.
  double stepMax = 0.5;
  // Where the full Newton step is rejected, first tries steps along the
  // Newton step bent by the residuals' curvature along it (a column whose
  // straight steps crawl along a curved valley).
  bool curvedSteps = false;
  // Whether the residuals judge how a solve that stops on its steps ends
  // (a flowsheet's, whose residuals rounding keeps near their tolerance):
  // a search that stalls where the whole Newton correction is below tolx
  // and the residuals are within the rounding margin of tolf ends as
  // converged, not as a local minimum or a plateau; steps below tolx at
  // residuals beyond that margin end as a dubious convergence, not as
  // converged. Off by default: a flash drum that hands its state on only
  // after a solve without a warning keeps its behaviour.
  bool judgedByResiduals = false;
  Patience patience{};
};
