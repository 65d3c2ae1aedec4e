#pragma once
// The inside-out solution of a column's stage equations (ColumnProfile.h),
// in three files: the loops and the start (ColumnProfile.cpp), the stage
// equations and Newton's method over all of them (ColumnProfileEquations
// .cpp), and the stripping factors' inner loop (ColumnProfileStripping.cpp).
//
// Unknowns, block by block: stage j (0 top .. n - 1) and then the reboiler
// (block n) hold [T, l_i, v_i] (component flows, kmol/s); block 0 also
// holds the condenser's temperature at its end. Equations of the same
// blocks: the component balances, the equilibrium y_i - K_i x_i, and the
// enthalpy balance (the reboiler: its vapour fraction); block 0 ends with
// the condenser's bubble point sum y_i K_i - 1 of the top vapour y.
//
// The outer loop fits every stage's models where the stages are (see
// ColumnProfileFit.h); the fits then give the models' own residuals there,
// and the outer loop ends once these are solved. Between two fits an inner
// loop solves the stage equations with the fits: far from the solution by
// the stripping factors, whose cascade balances keep every flow positive,
// near it by Newton's method over all stage equations, which converges the
// outer loop fast. From the start of constant molar overflow the enthalpy
// balances come in by continuation, refitted at every step.

#include "ColumnProfileFit.h"

#include "velta/flowsheet/BlockTridiagonal.h"

#include <limits>
#include <string>
#include <vector>

namespace columnprofile {

// Scales of the residuals: balances per feed flow, enthalpies per feed
// flow and this molar enthalpy (of the order of a heat of vaporisation).
constexpr double enthalpyScale = 1e7;
// The outer loop ends where the stage equations with the phase models
// themselves are solved to this (on their scales), and gives up after so
// many fits.
constexpr double solvedResidual = 1e-10;
constexpr int maxOuterIterations = 40;
// The residual below which the inner loop is Newton's method over all stage
// equations rather than the stripping factors. From a profile of the passes
// of a water/Chemical2 column at 0.05, the stripping factors' solutions
// swung the top stage between 317 and 328 K from one fit to the next and
// the fits did not settle in 40; Newton's method settled them in three.
constexpr double coupledFrom = 0.1;
constexpr int maxInnerIterations = 200;
// The bubble-point sweeps at constant molar overflow of the start: at most
// so many, until no temperature moves by this (K) any more.
constexpr int maxStartSweeps = 50;
constexpr double startSweptChange = 0.01;
// The continuation of the enthalpy balances: at most so many steps, none
// shorter than this share of the way. A column with several steady states
// can have none on the way from its constant molar overflow (the
// continuation turns back at a share of 0.58 in a water/Chemical2 column
// whose passes converge): shorter steps only find that turn more closely.
constexpr int maxContinuationSteps = 60;
constexpr double smallestContinuationStep = 1.0 / 64.0;
// The largest change of a stage's ln stripping factor in one step.
constexpr double largestStrippingStep = 3.0;
// Newton's method over all stage equations steps the flows in asinh(flow /
// tau F), tau this share of the feed: a main component's by shares of
// itself, as in logarithms, a trace's by amounts, as the flows themselves,
// whose balances then stay as well conditioned as a main one's (in
// logarithms the level of a trace that hardly leaves the column is all but
// undetermined). No flow takes a step beyond this in that measure.
constexpr double traceFlow = 1e-9;
constexpr double largestScaledFlowStep = 3.0;

// One component's liquid flows through the stages and the reboiler (one
// node each) from their stripping factors S_j = K_j V_j / L_j: node j takes
// the liquid of node j - 1 (at the top, the reflux share of the top
// vapour) and the vapour of node j + 1 with its feeds, and sends out l_j (1
// + S_j). A tridiagonal system, whose flows are positive for positive feeds.
std::vector<double> cascadeLiquid(const std::vector<double> &S, double refluxShare,
                                  std::size_t fedVapor, double vaporFeed, std::size_t fedLiquid,
                                  double liquidFeed);

class InsideOut {
public:
  InsideOut(const ColumnProfileSpec &spec, ColumnPhaseModels &models);
  ColumnProfileOutcome run(const ColumnProfile *from);

private:
  // --- ColumnProfile.cpp
  std::vector<std::size_t> blockSizes() const;
  // The start at constant molar overflow, its compositions from sweeps of
  // the bubble-point method.
  bool start();
  bool startSweeps(const std::vector<double> &L, const std::vector<double> &V);
  void startFrom(const ColumnProfile &profile);
  // The fits where the stages and the condenser are now.
  bool fit();
  // From the start's constant molar overflow to the enthalpy balances.
  bool continueToEnthalpyBalances();
  ColumnProfile profile() const;

  // --- ColumnProfileEquations.cpp
  // The residuals at x_, and the Jacobian into system_ when jacobian.
  void residuals(std::vector<double> &r, bool jacobian);
  // The liquid and vapour component flows of the stages and the reboiler,
  // and their totals.
  struct Flows {
    std::vector<std::vector<double>> l, v;
    std::vector<double> L, V;
  };
  Flows flows() const;
  // The Jacobian's entry of equation row of block j for the unknown at
  // position p of block k.
  double &entry(std::size_t j, std::size_t row, std::size_t k, std::size_t p);
  // The rows of block j (the reboiler's share of boil-up in place of an
  // enthalpy balance), and the condenser's bubble point at the end of
  // block 0: their residuals into r, their derivatives into system_ when
  // jacobian.
  void componentBalances(std::size_t j, const Flows &f, std::vector<double> &r, bool jacobian);
  void equilibrium(std::size_t j, const Flows &f, std::vector<double> &r, bool jacobian);
  void enthalpyBalance(std::size_t j, const Flows &f, std::vector<double> &r, bool jacobian);
  void boilupShare(const Flows &f, std::vector<double> &r, bool jacobian);
  void condenserBubblePoint(const Flows &f, std::vector<double> &r, bool jacobian);
  double merit(std::vector<double> &r);
  // Newton's method over all stage equations with the fits, from x_;
  // whether it solved them.
  bool solveCoupled();
  // The stage equations with the fits solved from x_: by Newton's method
  // where their residual is below coupledFrom and it converges, else by the
  // stripping factors; whether they are.
  bool solveWithFits();

  // --- ColumnProfileStripping.cpp
  // With each stage's K-values as relative volatilities times a base
  // K-value of its temperature, every component's flows follow from the
  // stages' base stripping factors K_b V / L by its balances over the
  // cascade (a tridiagonal system, all flows positive), and each stage's
  // temperature from the bubble point of its liquid, explicitly. A
  // Levenberg-Marquardt search finds the stripping factors that meet the
  // enthalpy balances and the boil-up share. Whether it did; x_ then holds
  // the profile they give.
  bool solveStrippingFactors();
  // Its steps. The base K-values of the stages and of the condenser
  // (ColumnProfileStripping.cpp).
  struct StrippingBases;
  // The bases where the stages are, and the base stripping factors ln (K_b
  // V / L) of the profile in x_; whether each stage's base has a slope.
  bool baseStrippingFactors_(StrippingBases &b, std::vector<double> &q);
  // The profile that the base stripping factors exp(factors) give, into
  // x_, and the residuals r of the enthalpy balances and the boil-up
  // share; false where a temperature leaves the models' range.
  bool profileOfStrippingFactors_(const StrippingBases &b, const std::vector<double> &factors,
                                  std::vector<double> &r);
  // The residuals' Jacobian a (row by row) in the factors q, whose
  // residuals are r.
  bool strippingJacobian_(const StrippingBases &b, const std::vector<double> &q,
                          const std::vector<double> &r, std::vector<double> &a);
  // One step of the search from q: the damped step that lowers the merit,
  // taken into q, r and merit; false where none of the dampings does.
  bool dampedStrippingStep_(const StrippingBases &b, const std::vector<double> &a,
                            std::vector<double> &q, std::vector<double> &r, double &merit,
                            double &damping);

  // Positions in the unknowns.
  std::size_t T(std::size_t j) const { return system_.offset(j); }
  std::size_t l(std::size_t j, std::size_t i) const { return system_.offset(j) + 1 + i; }
  std::size_t v(std::size_t j, std::size_t i) const { return system_.offset(j) + 1 + c_ + i; }
  std::size_t condenserT() const { return system_.offset(0) + 2 * c_ + 1; }
  std::vector<double> liquid(std::size_t j) const;
  std::vector<double> vapor(std::size_t j) const;
  static double largest(const std::vector<double> &r);

  const ColumnProfileSpec &spec_;
  ColumnPhaseModels &models_;
  std::size_t n_, c_;
  double feed_ = 0.0;
  std::vector<double> pressures_; // of the stages and the reboiler
  std::size_t fedVapor_, fedLiquid_; // the stages the feed's phases enter
  BlockTridiagonal system_;
  std::vector<double> x_;
  // The fits of the stages and the reboiler (n_ + 1), and the condenser's.
  std::vector<StageFit> fits_;
  StageFit condenser_;
  std::vector<double> incipient_; // the condenser's incipient vapour
  // The share of the enthalpy balances in their rows, the rest the vapour
  // flows of the start (startVapor_): the continuation's parameter.
  double energyShare_ = 1.0;
  std::vector<double> startVapor_;
  int inner_ = 0;
  std::string failure_;
};

} // namespace columnprofile
