#pragma once
// The steady state of a distillation column on plain numbers: its stages'
// temperatures and component flows, the solution of every stage's
// component balances, phase equilibrium and enthalpy balance with the
// column's own phase models, by the inside-out method (the method is
// described in src/ColumnProfileSolver.h). A column calculates it where its
// start-up has no profile yet, or where its passes have come near the
// solution, and hands it to its own flowsheet's Newton's method.
//
// The column: stages 0 (top) to n - 1, each adiabatic at its own pressure;
// a total condenser at its bubble point whose condensate returns to stage 0
// as the reflux share of it; a partial reboiler below stage n - 1 whose
// vapour, the boil-up share of its feed, rises to stage n - 1; a feed that
// is already split, its vapour entering stage feedStage - 1 and its liquid
// stage feedStage. Only the components of the feed take part.

#include <optional>
#include <string>
#include <vector>

// The phase models of the column, at states the solver chooses. Mole
// fractions and K-values are of the components taking part, in their order.
class ColumnPhaseModels {
public:
  virtual ~ColumnPhaseModels() = default;
  // ln K_i = ln(y_i / x_i) of a liquid x in equilibrium with a vapour y at
  // (T, P) as the models give them for these compositions, and the molar
  // enthalpies (J/kmol) of the two phases; false where a model has no state
  // there.
  virtual bool equilibrium(double T, double P, const std::vector<double> &x,
                           const std::vector<double> &y, std::vector<double> &lnK, double &hL,
                           double &hV) = 0;
  // The molar enthalpy of one phase alone.
  virtual bool enthalpy(bool vapor, double T, double P, const std::vector<double> &w,
                        double &h) = 0;
};

struct ColumnProfileSpec {
  std::vector<double> stagePressures; // Pa, top first
  int feedStage = 1;                  // the stages above the feed liquid
  double condenserPressure = 0.0;     // Pa
  double reboilerPressure = 0.0;      // Pa
  double refluxShare = 0.5;           // of the condensate, back to stage 0
  double boilupShare = 0.5;           // the reboiler's vapour fraction
  std::vector<double> feedVapor, feedLiquid; // kmol/s of each component
  double feedVaporEnthalpy = 0.0, feedLiquidEnthalpy = 0.0; // W
  // Where a stage of the start has no bubble point of the feed (a gas
  // dissolved in it), it starts at this temperature (K).
  double feedTemperature = 300.0;
};

// One stage: its temperature and the component flows of its liquid and
// vapour (kmol/s).
struct ColumnProfileStage {
  double T = 0.0;
  std::vector<double> l, v;
};

struct ColumnProfile {
  std::vector<ColumnProfileStage> stages; // top first
  ColumnProfileStage reboiler;             // l: the bottoms, v: the boil-up
  double condenserT = 0.0;
};

struct ColumnProfileOutcome {
  std::optional<ColumnProfile> profile; // set where the stage equations are solved
  int outerIterations = 0, innerIterations = 0;
  // The largest residual of the stage equations with the phase models
  // themselves (balances per feed flow, enthalpies per feed flow and 1e7
  // J/kmol, equilibrium in ln K).
  double residual = 0.0;
  std::string failure; // why not, where not solved
};

// The profile from the start given, a profile near the solution (a
// column's passes), or else from one of constant molar overflow at the
// specification's shares, its compositions from sweeps of the bubble-point
// method, from which the enthalpy balances come in by continuation.
ColumnProfileOutcome solveColumnProfile(const ColumnProfileSpec &spec, ColumnPhaseModels &models,
                                        const ColumnProfile *from = nullptr);
