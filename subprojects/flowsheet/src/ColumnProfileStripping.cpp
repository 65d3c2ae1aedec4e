// The stripping factors' inner loop of the inside-out solution (see
// ColumnProfileSolver.h).

#include "ColumnProfileSolver.h"

#include "velta/core/Jacobian.h"

#include <algorithm>
#include <cmath>

namespace columnprofile {

std::vector<double> cascadeLiquid(const std::vector<double> &S, double refluxShare,
                                  std::size_t fedVapor, double vaporFeed, std::size_t fedLiquid,
                                  double liquidFeed) {
  const std::size_t m = S.size();
  // Node j: -l_j-1 + (1 + S_j) l_j - S_j+1 l_j+1 = feed_j; at the top the
  // reflux (the share g of the top vapour S_0 l_0) comes back instead.
  std::vector<double> diagonal(m), upper(m), rhs(m, 0.0), l(m);
  for (std::size_t j = 0; j < m; ++j) {
    diagonal[j] = 1.0 + S[j] - (j == 0 ? refluxShare * S[j] : 0.0);
    upper[j] = j + 1 < m ? -S[j + 1] : 0.0;
  }
  rhs[fedVapor] += vaporFeed;
  rhs[fedLiquid] += liquidFeed;
  for (std::size_t j = 1; j < m; ++j) {
    diagonal[j] += upper[j - 1] / diagonal[j - 1];
    rhs[j] += rhs[j - 1] / diagonal[j - 1];
  }
  l[m - 1] = rhs[m - 1] / diagonal[m - 1];
  for (std::size_t j = m - 1; j-- > 0;)
    l[j] = (rhs[j] - upper[j] * l[j + 1]) / diagonal[j];
  return l;
}

namespace {

// A stage's K-values as relative volatilities times a base K-value: ln K_b
// = lnK0 + slope (1/T - 1/T0), the vapour-weighted mean of the fit's ln K
// and of its slope in 1 / T.
struct BaseK {
  double T0 = 0.0, lnK0 = 0.0, slope = 0.0;
  std::vector<double> alpha;
  bool take(const StageFit &f, const std::vector<double> &y) {
    T0 = f.T0;
    lnK0 = slope = 0.0;
    for (std::size_t i = 0; i < y.size(); ++i) {
      lnK0 += y[i] * f.a[i];
      slope += y[i] * f.b[i];
    }
    alpha.resize(y.size());
    for (std::size_t i = 0; i < y.size(); ++i)
      alpha[i] = std::exp(f.a[i] - lnK0);
    return slope != 0.0 && std::isfinite(slope);
  }
  // The bubble point of the liquid l (flows): sum alpha_i x_i K_b = 1.
  double bubblePoint(const std::vector<double> &l) const {
    double weighted = 0.0, amount = 0.0;
    for (std::size_t i = 0; i < l.size(); ++i) {
      weighted += alpha[i] * l[i];
      amount += l[i];
    }
    return 1.0 / (1.0 / T0 + (std::log(amount / weighted) - lnK0) / slope);
  }
};

double sumOfSquares(const std::vector<double> &e) {
  double s = 0.0;
  for (double x : e)
    s += x * x;
  return s;
}

} // namespace

struct InsideOut::StrippingBases {
  std::vector<BaseK> stages;
  BaseK condenser;
};

bool InsideOut::solveStrippingFactors() {
  const std::size_t m = n_ + 1;
  StrippingBases b{std::vector<BaseK>(m), BaseK()};
  std::vector<double> q(m), r;
  if (!baseStrippingFactors_(b, q) || !profileOfStrippingFactors_(b, q, r))
    return false;
  double merit = sumOfSquares(r), damping = 1e-6;
  for (int k = 0; k < maxInnerIterations; ++k, ++inner_) {
    if (largest(r) < 0.01 * solvedResidual)
      return true;
    std::vector<double> a;
    if (!strippingJacobian_(b, q, r, a))
      return false;
    if (!dampedStrippingStep_(b, a, q, r, merit, damping))
      break;
  }
  // x_ holds the profile of the last factors tried: back to the best.
  profileOfStrippingFactors_(b, q, r);
  return largest(r) < solvedResidual;
}

bool InsideOut::baseStrippingFactors_(StrippingBases &b, std::vector<double> &q) {
  for (std::size_t j = 0; j < q.size(); ++j) {
    if (!b.stages[j].take(fits_[j], fractions(vapor(j))))
      return false;
    const double lnKb =
        b.stages[j].lnK0 + b.stages[j].slope * (1.0 / x_[T(j)] - 1.0 / b.stages[j].T0);
    q[j] = lnKb + std::log(total(vapor(j)) / total(liquid(j)));
  }
  return b.condenser.take(condenser_, incipient_);
}

bool InsideOut::profileOfStrippingFactors_(const StrippingBases &b,
                                           const std::vector<double> &factors,
                                           std::vector<double> &r) {
  const std::size_t m = factors.size();
  std::vector<double> S(m);
  for (std::size_t i = 0; i < c_; ++i) {
    for (std::size_t j = 0; j < m; ++j)
      S[j] = b.stages[j].alpha[i] * std::exp(factors[j]);
    const std::vector<double> li = cascadeLiquid(S, spec_.refluxShare, fedVapor_,
                                                 spec_.feedVapor[i], fedLiquid_,
                                                 spec_.feedLiquid[i]);
    for (std::size_t j = 0; j < m; ++j) {
      x_[l(j, i)] = li[j];
      x_[v(j, i)] = S[j] * li[j];
    }
  }
  const auto allowed = [](double T) { return T > lowestTemperature && T < highestTemperature; };
  for (std::size_t j = 0; j < m; ++j) {
    x_[T(j)] = b.stages[j].bubblePoint(liquid(j));
    if (!allowed(x_[T(j)]))
      return false;
  }
  x_[condenserT()] = b.condenser.bubblePoint(vapor(0));
  if (!allowed(x_[condenserT()]))
    return false;
  std::vector<double> all;
  residuals(all, false);
  r.resize(m);
  for (std::size_t j = 0; j < m; ++j)
    r[j] = all[system_.offset(j) + 2 * c_];
  return true;
}

bool InsideOut::strippingJacobian_(const StrippingBases &b, const std::vector<double> &q,
                                   const std::vector<double> &r, std::vector<double> &a) {
  // By differences in each stripping factor.
  constexpr double difference = 1e-7;
  const std::size_t m = q.size();
  a.assign(m * m, 0.0);
  std::vector<double> moved, trial;
  for (std::size_t c = 0; c < m; ++c) {
    moved = q;
    moved[c] += difference;
    if (!profileOfStrippingFactors_(b, moved, trial))
      return false;
    for (std::size_t row = 0; row < m; ++row)
      a[row * m + c] = (trial[row] - r[row]) / difference;
  }
  return true;
}

bool InsideOut::dampedStrippingStep_(const StrippingBases &b, const std::vector<double> &a,
                                     std::vector<double> &q, std::vector<double> &r,
                                     double &merit, double &damping) {
  // Levenberg-Marquardt: Newton's step where it lowers the merit, a shorter
  // step nearer the gradient where it does not, so that a stripping factor
  // that hardly moves the balances (a stage where a composition front
  // turns) cannot send the step away.
  const std::size_t m = q.size();
  std::vector<double> normal(m * m, 0.0), gradient(m, 0.0), step(m), moved(m), trial;
  for (std::size_t row = 0; row < m; ++row)
    for (std::size_t i = 0; i < m; ++i) {
      gradient[i] += a[row * m + i] * r[row];
      for (std::size_t c = 0; c < m; ++c)
        normal[i * m + c] += a[row * m + i] * a[row * m + c];
    }
  bool taken = false;
  for (int attempt = 0; attempt < 20 && !taken; ++attempt, damping *= 10.0) {
    Jacobian damped;
    damped.resize(static_cast<unsigned>(m));
    for (std::size_t i = 0; i < m; ++i) {
      for (std::size_t c = 0; c < m; ++c)
        damped.set(static_cast<int>(i), static_cast<int>(c),
                   normal[i * m + c] +
                       (i == c ? damping * std::max(normal[i * m + i], 1e-12) : 0.0));
      step[i] = -gradient[i];
    }
    if (damped.solve(step.data()) != Jacobian::solved)
      continue;
    double longest = 0.0;
    for (double d : step)
      longest = std::max(longest, std::fabs(d));
    const double share = longest > largestStrippingStep ? largestStrippingStep / longest : 1.0;
    for (std::size_t j = 0; j < m; ++j)
      moved[j] = q[j] + share * step[j];
    if (profileOfStrippingFactors_(b, moved, trial) && sumOfSquares(trial) < merit) {
      q = moved;
      r = trial;
      merit = sumOfSquares(trial);
      taken = true;
      damping = std::max(damping * 0.01, 1e-12);
    }
  }
  return taken;
}

} // namespace columnprofile
