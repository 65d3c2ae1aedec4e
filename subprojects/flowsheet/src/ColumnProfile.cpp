// The outer loop of the inside-out solution and its start (see
// ColumnProfileSolver.h).

#include "ColumnProfileSolver.h"

#include <algorithm>
#include <cmath>

namespace columnprofile {

InsideOut::InsideOut(const ColumnProfileSpec &spec, ColumnPhaseModels &models)
    : spec_(spec), models_(models), n_(spec.stagePressures.size()), c_(spec.feedVapor.size()),
      fedVapor_(static_cast<std::size_t>(std::max(spec.feedStage - 1, 0))),
      fedLiquid_(static_cast<std::size_t>(std::max(spec.feedStage, 0))), system_(blockSizes()) {
  feed_ = total(spec.feedVapor) + total(spec.feedLiquid);
  for (std::size_t j = 0; j <= n_; ++j)
    pressures_.push_back(j < n_ ? spec.stagePressures[j] : spec.reboilerPressure);
}

std::vector<std::size_t> InsideOut::blockSizes() const {
  std::vector<std::size_t> sizes(n_ + 1, 2 * c_ + 1);
  sizes[0] += 1;
  return sizes;
}

std::vector<double> InsideOut::liquid(std::size_t j) const {
  const auto first = x_.begin() + static_cast<std::ptrdiff_t>(l(j, 0));
  return {first, first + static_cast<std::ptrdiff_t>(c_)};
}

std::vector<double> InsideOut::vapor(std::size_t j) const {
  const auto first = x_.begin() + static_cast<std::ptrdiff_t>(v(j, 0));
  return {first, first + static_cast<std::ptrdiff_t>(c_)};
}

double InsideOut::largest(const std::vector<double> &r) {
  double m = 0.0;
  for (double e : r)
    m = std::max(m, std::isfinite(e) ? std::fabs(e) : std::numeric_limits<double>::infinity());
  return m;
}

bool InsideOut::start() {
  const double g = spec_.refluxShare, s = spec_.boilupShare;
  const double FV = total(spec_.feedVapor), FL = total(spec_.feedLiquid);
  if (!(g >= 0.0 && g < 1.0 && s > 0.0 && s < 1.0 && feed_ > 0.0)) {
    failure_ = "no constant molar overflow for these reflux and boil-up shares";
    return false;
  }
  // The vapour of the enrichment section Ve gives the reflux g Ve, which
  // with the feed liquid is the stripping section's liquid, of which the
  // share s boils up and rises with the feed vapour.
  const double Ve = (FV + s * FL) / (1.0 - s * g), Le = g * Ve;
  const double Ls = Le + FL, Vs = s * Ls, B = (1.0 - s) * Ls;
  if (!(Ve > 0.0 && Vs > 0.0 && B > 0.0)) {
    failure_ = "no positive constant molar overflow flows";
    return false;
  }
  std::vector<double> z(c_), L(n_ + 1), V(n_ + 1);
  for (std::size_t i = 0; i < c_; ++i)
    z[i] = (spec_.feedVapor[i] + spec_.feedLiquid[i]) / feed_;
  x_.assign(system_.dimension(), 0.0);
  for (std::size_t j = 0; j <= n_; ++j) {
    const bool enriching = static_cast<int>(j) < spec_.feedStage;
    L[j] = j == n_ ? B : enriching ? Le : Ls;
    V[j] = j == n_ ? Vs : enriching ? Ve : Vs;
    // A feed with a gas dissolved (hydrogen in an equation of state) may
    // have no bubble point: the stage starts at the feed's temperature.
    x_[T(j)] = bubblePoint(models_, pressures_[j], z, spec_.feedTemperature)
                   .value_or(spec_.feedTemperature);
    for (std::size_t i = 0; i < c_; ++i) {
      x_[l(j, i)] = L[j] * z[i];
      x_[v(j, i)] = V[j] * z[i];
    }
  }
  if (!startSweeps(L, V))
    return false;
  x_[condenserT()] = bubblePoint(models_, spec_.condenserPressure, fractions(vapor(0)), x_[T(0)])
                         .value_or(x_[T(0)]);
  incipient_ = fractions(vapor(0));
  startVapor_.resize(n_ + 1);
  for (std::size_t j = 0; j <= n_; ++j)
    startVapor_[j] = total(vapor(j));
  return true;
}

bool InsideOut::startSweeps(const std::vector<double> &L, const std::vector<double> &V) {
  // For the stages' temperatures, every component's balances over the
  // cascade at constant molar overflow are linear in its liquid flows (its
  // vapour flows K V / L times them): the flows the start keeps, balanced.
  // Each stage then moves to the bubble point of its liquid.
  const std::size_t m = n_ + 1;
  std::vector<std::vector<double>> lnK(m);
  std::vector<double> S(m);
  for (int sweep = 0; sweep < maxStartSweeps; ++sweep) {
    for (std::size_t j = 0; j < m; ++j) {
      double hL, hV;
      if (!models_.equilibrium(x_[T(j)], pressures_[j], fractions(liquid(j)), fractions(vapor(j)),
                               lnK[j], hL, hV)) {
        failure_ = "the phase models have no state of the start's stage " + std::to_string(j + 1);
        return false;
      }
    }
    for (std::size_t i = 0; i < c_; ++i) {
      for (std::size_t j = 0; j < m; ++j)
        S[j] = std::exp(lnK[j][i]) * V[j] / L[j];
      const std::vector<double> li =
          cascadeLiquid(S, spec_.refluxShare, fedVapor_, spec_.feedVapor[i], fedLiquid_,
                        spec_.feedLiquid[i]);
      for (std::size_t j = 0; j < m; ++j) {
        x_[l(j, i)] = std::max(li[j], 0.0);
        x_[v(j, i)] = S[j] * x_[l(j, i)];
      }
    }
    double moved = 0.0;
    for (std::size_t j = 0; j < m; ++j)
      if (const std::optional<double> Tb =
              bubblePoint(models_, pressures_[j], fractions(liquid(j)), x_[T(j)])) {
        moved = std::max(moved, std::fabs(*Tb - x_[T(j)]));
        x_[T(j)] = *Tb;
      }
    if (moved < startSweptChange)
      break;
  }
  return true;
}

void InsideOut::startFrom(const ColumnProfile &from) {
  x_.assign(system_.dimension(), 0.0);
  for (std::size_t j = 0; j <= n_; ++j) {
    const ColumnProfileStage &stage = j < n_ ? from.stages[j] : from.reboiler;
    x_[T(j)] = stage.T;
    for (std::size_t i = 0; i < c_; ++i) {
      // A component a stage has lost entirely keeps a trace, so that its
      // fractions stay defined.
      x_[l(j, i)] = std::max(stage.l[i], 1e-300);
      x_[v(j, i)] = std::max(stage.v[i], 1e-300);
    }
  }
  x_[condenserT()] = from.condenserT;
  incipient_ = fractions(vapor(0));
  startVapor_.resize(n_ + 1);
  for (std::size_t j = 0; j <= n_; ++j)
    startVapor_[j] = total(vapor(j));
}

bool InsideOut::fit() {
  fits_.resize(n_ + 1);
  for (std::size_t j = 0; j <= n_; ++j) {
    const std::optional<StageFit> f =
        fitStage(models_, x_[T(j)], pressures_[j], fractions(liquid(j)), fractions(vapor(j)));
    if (!f) {
      failure_ = "the phase models have no state of " +
                 (j < n_ ? "stage " + std::to_string(j + 1) : std::string("the reboiler"));
      return false;
    }
    fits_[j] = *f;
  }
  const std::vector<double> top = fractions(vapor(0));
  const std::optional<StageFit> f =
      fitStage(models_, x_[condenserT()], spec_.condenserPressure, top, incipient_);
  if (!f) {
    failure_ = "the phase models have no state of the condenser";
    return false;
  }
  condenser_ = *f;
  std::vector<double> y(c_);
  for (std::size_t i = 0; i < c_; ++i)
    y[i] = top[i] * condenser_.K(i, x_[condenserT()]);
  incipient_ = fractions(y);
  return true;
}

bool InsideOut::continueToEnthalpyBalances() {
  // In one step where the profile the balances give lies near the start,
  // in more where it lies far (a cold reflux that heats the top stages by a
  // hundred kelvin).
  double reached = 0.0, step = 1.0;
  std::vector<double> state = x_;
  for (int k = 0; k < maxContinuationSteps && step >= smallestContinuationStep; ++k) {
    energyShare_ = std::min(1.0, reached + step);
    if (fit() && solveWithFits()) {
      state = x_;
      reached = energyShare_;
      if (reached >= 1.0)
        return true;
      step *= 2.0;
    } else {
      x_ = state;
      step *= 0.25;
    }
  }
  energyShare_ = 1.0;
  failure_ = "the enthalpy balances are not reached from the start";
  return false;
}

ColumnProfile InsideOut::profile() const {
  ColumnProfile p;
  for (std::size_t j = 0; j < n_; ++j)
    p.stages.push_back({x_[T(j)], liquid(j), vapor(j)});
  p.reboiler = {x_[T(n_)], liquid(n_), vapor(n_)};
  p.condenserT = x_[condenserT()];
  return p;
}

ColumnProfileOutcome InsideOut::run(const ColumnProfile *from) {
  ColumnProfileOutcome outcome;
  const auto failed = [&](std::string why) {
    outcome.failure = std::move(why);
    outcome.innerIterations = inner_;
    return outcome;
  };
  if (n_ < 2 || c_ == 0 || spec_.feedStage < 1 || spec_.feedStage >= static_cast<int>(n_))
    return failed("no column of these stages");
  if (from != nullptr) {
    startFrom(*from);
  } else if (!start() || !continueToEnthalpyBalances()) {
    return failed(failure_);
  }
  std::vector<double> r;
  for (int k = 0; k < maxOuterIterations; ++k) {
    outcome.outerIterations = k + 1;
    if (!fit())
      return failed(failure_);
    // Fitted where the stages are now, the functions are the models
    // themselves there: these residuals are the models'.
    residuals(r, false);
    outcome.residual = largest(r);
    if (outcome.residual < solvedResidual) {
      outcome.profile = profile();
      outcome.innerIterations = inner_;
      return outcome;
    }
    if (!solveWithFits())
      return failed("the stage equations with the fitted models are not solved");
  }
  return failed("the fitted models do not settle");
}

} // namespace columnprofile

ColumnProfileOutcome solveColumnProfile(const ColumnProfileSpec &spec, ColumnPhaseModels &models,
                                        const ColumnProfile *from) {
  return columnprofile::InsideOut(spec, models).run(from);
}
