#include "velta/core/SolverNleRecipes.h"

#include "StopWatch.h"

#include "velta/core/NumericHelpers.h"
#include "velta/core/ObjectiveNleAd.h"
#include "velta/core/ObjectiveNleInterface.h"
#include "velta/core/QuantityTag.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <limits>
#include <optional>

namespace {
constexpr const char *solveName = "SolverNleRecipes::solve";
constexpr const char *lnsrchName = "SolverNleRecipes::lnsrch_";
} // namespace

SolverNleRecipes::SolverNleRecipes(int n) { SolverNleRecipes::resize(n); }

SolverNleRecipes::~SolverNleRecipes() {
  VELTA_LOG(logVerbosity(), 1, "SolverNleRecipes::~SolverNleRecipes", "Entered");
  VELTA_LOG(logVerbosity(), 2, "SolverNleRecipes::~SolverNleRecipes", "Done");
}

void SolverNleRecipes::resize(int n) {
  SolverNleInterface::resize(n);
  VELTA_LOG(logVerbosity(), 2, "SolverNleRecipes::resize", "Set size = " << n);
  g_.assign(static_cast<std::size_t>(n_), 0.0);
  p_.assign(static_cast<std::size_t>(n_), 0.0);
  xold_.assign(static_cast<std::size_t>(n_), 0.0);
  rejected_.assign(static_cast<std::size_t>(n_), 0.0);
}

double SolverNleRecipes::halfSumOfSquares(const double *F) const {
  double sum = 0.0;
  for (int i = 0; i < n_; ++i)
    sum += F[i] * F[i];
  return 0.5 * sum;
}

std::string SolverNleRecipes::statusText(int code) const {
  switch (code) {
  case convergedFine:
    return "converged fine";
  case exceededMaximumIterations:
    return "exceeded maximum iterations limit";
  case residualEvaluationError:
    return "error when evaluating the residuals";
  case sparseFactorisationFailed:
    return "sparse factorisation of the Newton matrix not obtained";
  case singularMatrixType1:
    return "singular matrix, type 1";
  case singularMatrixType2:
    return "singular matrix, type 2";
  case nanEncountered:
    return "NaN encountered";
  case noUsableDirection:
    return "line search without a usable direction: the Newton step is zero";
  case noProgress:
  {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "no progress: the merit function did not fall below " << patience_.fall
         << " times its value in "
         << lastWindow_ << " iterations";
    return text.str();
  }
  case localMinimum:
    return "converged to a local minimum; try a different initial guess";
  case plateau:
    return "objective function insensitive (plateau)";
  case convergenceOnDeltaX:
    return "convergence on deltax; dubious convergence";
  default:
    return "unknown error code " + std::to_string(code);
  }
}

void SolverNleRecipes::unscale() { objective_->unscalex(x_.data()); }

void SolverNleRecipes::logProgress(double f) const {
  if (!Velta::Utility::logEnabled(logVerbosity(), -1))
    return;
  Velta::Utility::LogLine line(solveName, -1);
  line << iteration_ << " " << f;
  const auto *scaled = dynamic_cast<const ObjectiveNleAd *>(objective_);
  if (scaled == nullptr)
    return;
  const double largest = largestResidual();
  line << " max residual: " << largest;
  // The index of the largest residual names an unknown of the same index.
  for (int d = 0; d < n_; ++d)
    if (std::fabs(F_[d]) == largest) {
      if (const std::optional<std::string> tag = quantityFullTag(scaled->unknown(d)))
        line << " in " << *tag;
      break;
    }
}

int SolverNleRecipes::solve(const NewtonOptions &options) {
  iteration_ = 0;
  statistics_ = Statistics();
  patience_ = options.patience;
  lastWindow_ = 0;
  objective_->scalex(x_.data());
  const int status = iterate_(options);
  // However the iterations end, the model gets its unknowns back unscaled.
  // An error thrown by the model's evaluation leaves them as that
  // evaluation did: unscaling evaluates the model again.
  unscale();
  return status;
}

int SolverNleRecipes::iterate_(const NewtonOptions &options) {
  Progress progress;
  const auto stopsAt = [&](Moment at) {
    progress.at = at;
    return stopReason_(progress, options);
  };
  // The merit at the start, where the first window of patience begins.
  progress.windowMerit = evaluate();
  if (const std::optional<int> stop = stopsAt(Moment::start))
    return *stop;

  double sum = 0.0;
  for (int i = 0; i < n_; ++i)
    sum += x_[i] * x_[i];
  const double stpmax = options.stepMax * std::max(std::sqrt(sum), static_cast<double>(n_));
  VELTA_LOG(logVerbosity(), 1, solveName, "Newton iterations beginning with stpmax = " << stpmax);
  VELTA_LOG(logVerbosity(), 0, solveName, "Newton iteration  SSQ  x");

  for (;;) {
    if (const std::optional<int> stop = stopsAt(Moment::iteration))
      return *stop;
    progress.startResidual = largestResidual();
    progress.merit = calculateFJ();
    if (!progress.nearSolution && options.patience.nearIterations > 0 &&
        progress.startResidual <= options.patience.nearResidual) {
      progress.nearSolution = true;
      progress.windowStart = iteration_;
      progress.windowMerit = progress.merit;
    }
    lastWindow_ = window_(progress, options.patience);
    if (const std::optional<int> stop = stopsAt(Moment::jacobian))
      return *stop;
    if (windowEnds_(progress, options.patience)) {
      progress.windowStart = iteration_;
      progress.windowMerit = progress.merit;
    }
    progress.factorisation = newtonDirection_();
    if (const std::optional<int> stop = stopsAt(Moment::factorisation))
      return *stop;
    // The full Newton step's largest relative size, before the search
    // shortens it.
    progress.newtonStep = 0.0;
    for (int i = 0; i < n_; ++i)
      progress.newtonStep =
          std::max(progress.newtonStep, std::fabs(p_[i]) / std::max(std::fabs(x_[i]), 1.0));
    // Bring the model to the current iterate once per iteration.
    unscale();
    objective_->scalex(x_.data());
    logProgress(progress.merit);

    const double fStart = progress.merit;
    progress.search = lnsrch_(fStart, progress.merit, stpmax, options);
    if (progress.search == convergenceOnDeltaX)
      settleRejectedStep_(fStart, progress.merit);
    if (n_ > 0)
      VELTA_LOG(logVerbosity(), 2, solveName,
                "lnsrch_ returned x = " << x_[0] << " check = " << progress.search);
    if (progress.search == noUsableDirection)
      VELTA_LOG(logVerbosity(), 1, solveName, "Unknown direction");
    if (const std::optional<int> stop = stopsAt(Moment::step))
      return *stop;
    ++iteration_;
    ++statistics_.iterations;
  }
}

namespace {

// Where the residuals judge a solve, those within this factor of TOLF are
// as small as rounding lets them get: a converged flowsheet of IAPWS water
// ended at 3.3e-11 against 1e-11.
constexpr double roundingMargin = 5.0;

} // namespace

std::optional<int> SolverNleRecipes::stopReason_(const Progress &p,
                                                 const NewtonOptions &options) const {
  const auto stop = [this](int status, const char *rule) {
    VELTA_LOG(logVerbosity(), 1, solveName, "stops with status " << status << ": " << rule);
    return std::optional<int>(status);
  };
  switch (p.at) {
  case Moment::start: {
    const double residual = largestResidual();
    VELTA_LOG(logVerbosity(), 1, solveName,
              "largest residual at the start " << residual << ", TOLF " << options.tolf);
    if (!std::isfinite(residual))
      return stop(residualEvaluationError, "residuals not finite at the start");
    if (residual < 0.01 * options.tolf)
      return stop(convergedFine, "start solved within 0.01 TOLF");
    return std::nullopt;
  }
  case Moment::iteration:
    if (iteration_ >= options.maxIterations)
      return stop(exceededMaximumIterations, "iteration limit");
    return std::nullopt;
  case Moment::jacobian:
    if (windowEnds_(p, options.patience) && !(p.merit <= options.patience.fall * p.windowMerit))
      return stop(noProgress, "merit function fell too little over the window of patience");
    return std::nullopt;
  case Moment::factorisation:
    if (p.factorisation != 0)
      return stop(p.factorisation, "Newton matrix singular");
    return std::nullopt;
  case Moment::step:
    break;
  }
  const double residual = largestResidual();
  VELTA_LOG(logVerbosity(), 2, solveName,
            "largest residual " << residual << ", Newton step " << p.newtonStep);
  if (residual < options.tolf)
    return stop(convergedFine, "residuals below TOLF");
  const bool withinRounding = residual < roundingMargin * options.tolf;
  if (p.search != 0) {
    // Where the whole Newton correction is below the step tolerance and
    // the residuals within the rounding margin, rounding keeps the merit
    // function from falling: the iterate is solved, not a local minimum or
    // a plateau, where the residuals judge the solve.
    if (options.judgedByResiduals && p.newtonStep < options.tolx && withinRounding)
      return stop(convergedFine, "search stalled on a Newton step below TOLX within the margin");
    const double den = std::max(0.5 * n_, p.merit);
    double gradient = 0.0;
    for (int i = 0; i < n_; ++i)
      gradient = std::max(gradient, std::fabs(g_[i]) * std::max(std::fabs(x_[i]), 1.0) / den);
    if (gradient < options.tolmin)
      return stop(localMinimum, "search stalled on a gradient below TOLMIN");
    return stop(p.search, "search stalled");
  }
  // A step below the step tolerance ends the solve only once the residuals
  // stop halving: while a step still halves them the next one may bring
  // them below the tolerance.
  if (!(relativeStep_() < options.tolx && !(residual <= 0.5 * p.startResidual)))
    return std::nullopt;
  // Where the residuals judge the solve (a flowsheet's), steps that stop
  // short of their tolerance solve nothing: a washed-gas recycle whose
  // Jacobian missed a dew point's kink crawled to steps below TOLX at
  // residuals of 1.6e-4 and was reported converged, without a warning.
  // Within the rounding margin rounding keeps them there, as above.
  if (options.judgedByResiduals && !withinRounding)
    return stop(convergenceOnDeltaX, "step below TOLX beyond the margin");
  return stop(convergedFine, "step below TOLX");
}

int SolverNleRecipes::window_(const Progress &p, const NewtonOptions::Patience &patience) {
  if (p.nearSolution)
    return patience.nearIterations;
  if (patience.far(p.startResidual))
    return patience.farIterations;
  return patience.iterations;
}

bool SolverNleRecipes::windowEnds_(const Progress &p,
                                   const NewtonOptions::Patience &patience) const {
  const int window = window_(p, patience);
  return window > 0 && iteration_ - p.windowStart >= window;
}

int SolverNleRecipes::newtonDirection_() {
  // Gradient of f: J^T F, in time proportional to the stored entries.
  J_.multiplyTransposed(F_.data(), g_.data());
  std::copy(x_.begin(), x_.end(), xold_.begin());
  for (int i = 0; i < n_; ++i)
    p_[i] = -F_[i];
  StopWatch watch(statistics_.factorisationSeconds);
  return J_.solve(p_.data());
}

double SolverNleRecipes::relativeStep_() const {
  double step = 0.0;
  for (int i = 0; i < n_; ++i)
    step = std::max(step, std::fabs(x_[i] - xold_[i]) / std::max(std::fabs(x_[i]), 1.0));
  return step;
}

void SolverNleRecipes::settleRejectedStep_(double fStart, double &f) {
  // The line search restored xold but left F and f at the rejected trial
  // point. Whatever the solve tests next must be the residuals of the point
  // it hands back: the trial when it lowers the merit function (a step this
  // short is the last one of a converging iteration), else xold again.
  if (f < fStart) {
    std::copy(rejected_.begin(), rejected_.end(), x_.begin());
    VELTA_LOG(logVerbosity(), 2, solveName, "step below TOLX lowers f, taken: f = " << f);
    return;
  }
  f = evaluate();
  VELTA_LOG(logVerbosity(), 2, solveName, "step below TOLX rejected: f = " << f);
}

double SolverNleRecipes::evaluateTrial_() {
  // A trial point outside the domain of a model (a temperature at or below
  // zero, a negative flow) is refused by the model with an error: for the
  // search it is a trial whose merit cannot be evaluated, like a NaN.
  try {
    return evaluate();
  } catch (const Error &e) {
    VELTA_LOG(logVerbosity(), 2, lnsrchName, "Trial point refused: " << e.message());
    return std::numeric_limits<double>::infinity();
  }
}

namespace {

// The backtracking model's step: the minimum of the quadratic through fold,
// slope and the trial (lambda, f) when there is no earlier finite trial
// (lambda2 = 0), else that of the cubic through the last two trials, then
// at most half the step.
double modelStep(double fold, double slope, double lambda, double f, double lambda2, double f2) {
  if (lambda2 == 0.0)
    return -slope * lambda * lambda / (2.0 * (f - fold - slope * lambda));
  const double rhs1 = f - fold - lambda * slope;
  const double rhs2 = f2 - fold - lambda2 * slope;
  const double a = (rhs1 / (lambda * lambda) - rhs2 / (lambda2 * lambda2)) / (lambda - lambda2);
  const double b = (-lambda2 * rhs1 / (lambda * lambda) + lambda * rhs2 / (lambda2 * lambda2)) /
                   (lambda - lambda2);
  double step;
  if (a == 0.0) {
    step = -slope / (2.0 * b);
  } else {
    const double disc = b * b - 3.0 * a * slope;
    if (disc < 0.0)
      step = 0.5 * lambda;
    else if (b <= 0.0)
      step = (-b + std::sqrt(disc)) / (3.0 * a);
    else
      step = -slope / (b + std::sqrt(disc));
  }
  if (step > 0.5 * lambda)
    step = 0.5 * lambda;
  return step;
}

} // namespace

inline double SolverNleRecipes::limitStep_(double stpmax) {
  double norm = 0.0;
  for (int i = 0; i < n_; ++i)
    norm += p_[i] * p_[i];
  norm = std::sqrt(norm);
  const double share = norm > stpmax ? stpmax / norm : 1.0;
  if (norm > stpmax)
    for (int i = 0; i < n_; ++i)
      p_[i] *= share;
  return share;
}

inline double SolverNleRecipes::slope_() const {
  double slope = 0.0;
  for (int i = 0; i < n_; ++i)
    slope += g_[i] * p_[i];
  if (slope >= 0.0 || n_ == 0)
    VELTA_LOG(logVerbosity(), 2, lnsrchName, "Caution positive or zero slope = " << slope);
  return slope;
}

inline double SolverNleRecipes::stepRatio_() const {
  double test = 0.0;
  for (int i = 0; i < n_; ++i) {
    const double ratio = std::fabs(p_[i]) / std::max(std::fabs(xold_[i]), 1.0);
    if (!std::isnan(ratio))
      test = std::max(test, ratio);
  }
  return test;
}

inline double SolverNleRecipes::trial_(double lambda, double fold, double slope,
                                       const NewtonOptions &options) {
  for (int i = 0; i < n_; ++i) {
    x_[i] = xold_[i] + lambda * p_[i];
    VELTA_LOG(logVerbosity(), 3, lnsrchName,
              "x = " << x_[i] << " xold = " << xold_[i] << " lambda = " << lambda
                     << " p = " << p_[i]);
  }
  const double f = evaluateTrial_();
  VELTA_LOG(logVerbosity(), 2, lnsrchName,
            "f = " << f << " fold+ALF*alam*slope = " << options.alf * lambda * slope + fold
                   << " fold = " << fold << " ALF = " << options.alf << " alam = " << lambda
                   << " slope = " << slope);
  return f;
}

int SolverNleRecipes::lnsrch_(double fold, double &f, double stpmax,
                              const NewtonOptions &options) {
  // The share of the Newton step that p holds: J p = -share F.
  const double share = limitStep_(stpmax);
  const double slope = slope_();
  if (n_ < 1)
    return noUsableDirection;
  const double test = stepRatio_();
  if (test == 0.0)
    return noUsableDirection;
  const double alamin = options.tolx / test;
  if (options.curvedSteps && curvedStep_(fold, f, slope, share, options.alf))
    return 0;
  // Backtracking from the full step by the quadratic and cubic models of
  // the merit function.
  double alam = 1.0, alam2 = 0.0, f2 = 0.0;
  for (;;) {
    f = trial_(alam, fold, slope, options);
    // A trial where the residuals cannot be evaluated (an infinite or NaN
    // merit) tells nothing about the direction: shorten the step and try
    // again, down to the same smallest step as any other trial.
    if (!std::isfinite(f)) {
      VELTA_LOG(logVerbosity(), 2, lnsrchName, "Merit function not finite, shortening the step");
      alam *= 0.1;
      if (alam < alamin) {
        // Back at the start, with its residuals: the caller judges the point
        // it is left at, not an unevaluable trial.
        std::copy(xold_.begin(), xold_.end(), x_.begin());
        f = evaluate();
        return convergenceOnDeltaX;
      }
      continue;
    }
    if (nearlyEqual(fold, fold, options.tolf) && nearlyEqual(f, fold, options.tolf)) {
      VELTA_LOG(logVerbosity(), 2, lnsrchName,
                "No change, we are on a plateau, trust descent Direction");
      return plateau;
    }
    // A trial that lowers the merit function enough is taken however short
    // it is: next to a solution the full Newton step itself is shorter than
    // the step tolerance, and refusing it would end a converging solve on
    // its step size with its residuals one step short of the tolerance.
    if (f <= fold + std::max(options.alf * alam * slope, 0.0))
      return 0;
    if (alam < alamin) {
      VELTA_LOG(logVerbosity(), 2, lnsrchName,
                "Convergence on deltax. For zero finding, the calling program should verify "
                "the convergence.");
      VELTA_LOG(logVerbosity(), 2, lnsrchName,
                "TOLX = " << options.tolx << " alamin = " << alamin << " alam = " << alam
                          << " test = " << test);
      std::copy(x_.begin(), x_.end(), rejected_.begin());
      std::copy(xold_.begin(), xold_.end(), x_.begin());
      return convergenceOnDeltaX;
    }
    const double tmplam = modelStep(fold, slope, alam, f, alam2, f2);
    // The acceptance and plateau tests keep comparing with the merit value at
    // the start of the search: comparing with the previous (rejected) trial
    // would accept steps that increase f and let the iteration climb away
    // from a minimum of the merit function.
    f2 = f;
    alam2 = alam;
    alam = (std::isnan(tmplam) || tmplam >= 0.1 * alam) ? tmplam : 0.1 * alam;
    VELTA_LOG(logVerbosity(), 2, lnsrchName, "Lambda = " << alam);
    if (std::isnan(alam))
      return nanEncountered;
  }
}

// Near a nearly singular Jacobian (a column whose composition front moves
// far for a small change of its residuals) the Newton step is long along
// the soft direction, and the residuals curve away from their linear model
// within a thousandth of it: a straight search then advances by steps of
// that size. The path x(l) = xold + l p + l^2 / 2 a, with J a = -F''[p, p],
// follows that curvature to second order (F''[p, p] from the residuals at
// a short step t along p, J p = -F at xold, or a share of it where p was
// shortened to the longest step). It is searched by halving l,
// with the straight search's sufficient decrease along its tangent p.
bool SolverNleRecipes::curvedStep_(double fold, double &f, double slope, double share,
                                   double alf) {
  constexpr double t = 1e-3;
  constexpr double shortest = 1.0 / 1024.0;
  const std::vector<double> Fold = F_;
  const auto restore = [&] {
    std::copy(xold_.begin(), xold_.end(), x_.begin());
    F_ = Fold;
    return false;
  };
  for (int i = 0; i < n_; ++i)
    x_[i] = xold_[i] + p_[i];
  f = evaluateTrial_();
  if (f <= fold + alf * slope)
    return true;
  for (int i = 0; i < n_; ++i)
    x_[i] = xold_[i] + t * p_[i];
  if (!std::isfinite(evaluateTrial_()))
    return restore();
  std::vector<double> a(static_cast<std::size_t>(n_));
  for (int i = 0; i < n_; ++i)
    a[static_cast<std::size_t>(i)] = -2.0 * (F_[i] - (1.0 - share * t) * Fold[i]) / (t * t);
  // The Newton step's solve overwrote the factors: the Jacobian at xold again.
  std::copy(xold_.begin(), xold_.end(), x_.begin());
  calculateFJ();
  {
    StopWatch watch(statistics_.factorisationSeconds);
    if (J_.solve(a.data()) != 0)
      return restore();
  }
  for (double l = 1.0; l >= shortest; l *= 0.5) {
    for (int i = 0; i < n_; ++i)
      x_[i] = xold_[i] + l * p_[i] + 0.5 * l * l * a[static_cast<std::size_t>(i)];
    f = evaluateTrial_();
    VELTA_LOG(logVerbosity(), 2, lnsrchName, "curved step " << l << ": f = " << f);
    if (f <= fold + alf * l * slope)
      return true;
  }
  return restore();
}

SolverNleRecipesAutomatic::SolverNleRecipesAutomatic(int n, ObjectiveNleInterface *objective)
    : SolverNleInterface(objective), SolverNleRecipes(n) {
  resize(n);
}

SolverNleRecipesNumeric::SolverNleRecipesNumeric(int n, ObjectiveNleInterface *objective)
    : SolverNleInterface(objective), SolverNleRecipes(n) {
  resize(n);
}

void SolverNleRecipesNumeric::resize(int n) {
  VELTA_LOG(logVerbosity(), 2, "SolverNleRecipesNumeric::resize", "Set size = " << n);
  SolverNleRecipes::resize(n);
  Numeric::resize(n);
}
