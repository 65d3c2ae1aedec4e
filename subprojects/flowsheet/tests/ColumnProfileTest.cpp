// The column's stage profile on plain numbers (ColumnProfile.h) with phase
// models written out here: ideal K-values psat / P of a Clausius-Clapeyron
// vapour pressure psat = p0 exp(b (1 - 298.15 / T)), and ideal-mixture
// enthalpies linear in T. Every profile is checked against the stage
// equations written again here, from the returned temperatures and flows
// alone: the component balances of each stage, y_i = K_i x_i, the
// enthalpy balances of the adiabatic stages, the condenser's bubble point
// and the reboiler's vapour fraction.

#include "velta/flowsheet/ColumnProfile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <vector>

namespace {

struct Pure {
  double p0, b, cpl, cpv, dhvap, h0;
  double K(double T, double P) const { return p0 / P * std::exp(b * (1.0 - 298.15 / T)); }
  double h(bool vapor, double T) const {
    return vapor ? h0 + cpv * (T - 298.15) : h0 - dhvap + cpl * (T - 298.15);
  }
};

class ClausiusModels : public ColumnPhaseModels {
public:
  explicit ClausiusModels(std::vector<Pure> pure) : pure_(std::move(pure)) {}
  bool equilibrium(double T, double P, const std::vector<double> &x, const std::vector<double> &y,
                   std::vector<double> &lnK, double &hL, double &hV) override {
    lnK.resize(pure_.size());
    for (std::size_t i = 0; i < pure_.size(); ++i)
      lnK[i] = std::log(pure_[i].K(T, P));
    return enthalpy(false, T, P, x, hL) && enthalpy(true, T, P, y, hV);
  }
  bool enthalpy(bool vapor, double T, double, const std::vector<double> &w, double &h) override {
    h = 0.0;
    for (std::size_t i = 0; i < pure_.size(); ++i)
      h += w[i] * pure_[i].h(vapor, T);
    return true;
  }
  const std::vector<Pure> &pure() const { return pure_; }

private:
  std::vector<Pure> pure_;
};

double sum(const std::vector<double> &v) { return std::accumulate(v.begin(), v.end(), 0.0); }

// The largest residual of the stage equations at the profile: balances per
// feed flow, equilibrium in mole fractions, enthalpies per feed flow and
// 1e7 J/kmol.
double largestStageResidual(const ColumnProfileSpec &s, const ClausiusModels &models,
                            const ColumnProfile &p) {
  const std::vector<Pure> &pure = models.pure();
  const std::size_t n = p.stages.size(), c = pure.size();
  const double F = sum(s.feedVapor) + sum(s.feedLiquid);
  double largest = 0.0;
  const auto note = [&](double r) { largest = std::max(largest, std::fabs(r)); };
  const auto H = [&](const std::vector<double> &flows, bool vapor, double T) {
    double h = 0.0;
    for (std::size_t i = 0; i < c; ++i)
      h += flows[i] * pure[i].h(vapor, T);
    return h;
  };
  const std::vector<double> &top = p.stages[0].v;
  std::vector<double> reflux(c);
  for (std::size_t i = 0; i < c; ++i)
    reflux[i] = s.refluxShare * top[i];
  for (std::size_t j = 0; j <= n; ++j) {
    const ColumnProfileStage &stage = j < n ? p.stages[j] : p.reboiler;
    const double P = j < n ? s.stagePressures[j] : s.reboilerPressure;
    const std::vector<double> &above = j == 0 ? reflux : p.stages[j - 1].l;
    const double L = sum(stage.l), V = sum(stage.v);
    for (std::size_t i = 0; i < c; ++i) {
      double in = above[i];
      if (j < n)
        in += (j + 1 < n ? p.stages[j + 1].v : p.reboiler.v)[i];
      if (static_cast<int>(j) == s.feedStage - 1)
        in += s.feedVapor[i];
      if (static_cast<int>(j) == s.feedStage)
        in += s.feedLiquid[i];
      note((stage.l[i] + stage.v[i] - in) / F);
      note(stage.v[i] / V - pure[i].K(stage.T, P) * stage.l[i] / L);
    }
    if (j == n) {
      note((V - s.boilupShare * (L + V)) / F);
      continue;
    }
    const ColumnProfileStage &below = j + 1 < n ? p.stages[j + 1] : p.reboiler;
    double h = H(stage.l, false, stage.T) + H(stage.v, true, stage.T) - H(below.v, true, below.T) -
               (j == 0 ? H(reflux, false, p.condenserT) : H(above, false, p.stages[j - 1].T));
    if (static_cast<int>(j) == s.feedStage - 1)
      h -= s.feedVaporEnthalpy;
    if (static_cast<int>(j) == s.feedStage)
      h -= s.feedLiquidEnthalpy;
    note(h / (F * 1e7));
  }
  double bubble = 0.0;
  for (std::size_t i = 0; i < c; ++i)
    bubble += top[i] / sum(top) * pure[i].K(p.condenserT, s.condenserPressure);
  note(bubble - 1.0);
  return largest;
}

// The column tests' components: vapour pressures 2.4, 1.8, 1.3, 1 and 0.75
// bar at 298.15 K on one slope, equal heat capacities and heats of
// vaporisation (the first two: the constant-volatility pair's shape).
std::vector<Pure> pureComponents(int count) {
  const double p0[] = {2.4e5, 1.8e5, 1.3e5, 1e5, 7.5e4};
  std::vector<Pure> pure;
  for (int i = 0; i < count; ++i)
    pure.push_back({p0[i], 10.0, 1000.0, 1000.0, 3e7, -2e8});
  return pure;
}

// An equimolar feed of 1 kmol/s at 250 K, liquid, fed on feedStage.
ColumnProfileSpec subcooledFeed(int count, int stages, int feedStage) {
  ColumnProfileSpec s;
  s.stagePressures.assign(static_cast<std::size_t>(stages), 1e5);
  s.feedStage = feedStage;
  s.condenserPressure = s.reboilerPressure = 1e5;
  s.refluxShare = 2.0 / 3.0;
  s.boilupShare = 0.6;
  s.feedVapor.assign(static_cast<std::size_t>(count), 0.0);
  s.feedLiquid.assign(static_cast<std::size_t>(count), 1.0 / count);
  s.feedLiquidEnthalpy = -2e8 - 3e7 + 1000.0 * (250.0 - 298.15);
  s.feedTemperature = 250.0;
  return s;
}

TEST(ColumnProfile, SolvesTheStageEquationsFromItsOwnStart) {
  const struct {
    int components, stages, feedStage;
  } rows[] = {{2, 10, 5}, {2, 20, 10}, {5, 40, 20}, {3, 6, 1}, {3, 6, 5}};
  for (const auto &row : rows) {
    ClausiusModels models(pureComponents(row.components));
    const ColumnProfileSpec s = subcooledFeed(row.components, row.stages, row.feedStage);
    const ColumnProfileOutcome outcome = solveColumnProfile(s, models);
    ASSERT_TRUE(outcome.profile) << row.stages << " stages: " << outcome.failure;
    EXPECT_LT(largestStageResidual(s, models, *outcome.profile), 1e-9) << row.stages << " stages";
  }
}

// From a profile near the solution (as a column's passes give it) the outer
// loop takes over at once.
TEST(ColumnProfile, FinishesFromAProfileNearTheSolution) {
  ClausiusModels models(pureComponents(3));
  const ColumnProfileSpec s = subcooledFeed(3, 12, 6);
  const ColumnProfileOutcome solved = solveColumnProfile(s, models);
  ASSERT_TRUE(solved.profile) << solved.failure;
  ColumnProfile near = *solved.profile;
  for (ColumnProfileStage &stage : near.stages) {
    stage.T += 2.0;
    for (double &l : stage.l)
      l *= 1.05;
  }
  const ColumnProfileOutcome again = solveColumnProfile(s, models, &near);
  ASSERT_TRUE(again.profile) << again.failure;
  EXPECT_LT(largestStageResidual(s, models, *again.profile), 1e-9);
  for (std::size_t j = 0; j < near.stages.size(); ++j)
    EXPECT_NEAR(again.profile->stages[j].T, solved.profile->stages[j].T, 1e-6) << j;
}

// What cannot be solved says why, and gives no profile.
TEST(ColumnProfile, RefusesSpecificationsWithoutAColumn) {
  ClausiusModels models(pureComponents(2));
  ColumnProfileSpec noBoilUp = subcooledFeed(2, 10, 5);
  noBoilUp.boilupShare = 1.0;
  ColumnProfileSpec feedBelow = subcooledFeed(2, 10, 10);
  for (const ColumnProfileSpec &s : {noBoilUp, feedBelow}) {
    const ColumnProfileOutcome outcome = solveColumnProfile(s, models);
    EXPECT_FALSE(outcome.profile);
    EXPECT_FALSE(outcome.failure.empty());
  }
}

} // namespace
