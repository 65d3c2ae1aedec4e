#pragma once
// The packed absorption or stripping column (type "HtuNtu"): a gas feed
// (inlet 1) enters below a bed of random packing, a liquid feed (inlet 2)
// above it; the column yields a vapour outlet (outlet 1) and a liquid outlet
// (outlet 2).
//
// Hydraulics: the packing constants of the row named by `packing`, the
// loading and flooding points (one and two Newton equations), hold-up,
// interfacial area and the dry and irrigated pressure drop. In hydraulic
// design (`hydraulics_calc` "Design") the diameter follows from the given
// approach to flooding `fractfloodV`, else `D` is given.
//
// Mass transfer of the components from `startID` on (dilute, linear
// equilibrium) by the HTU-NTU relations: in mass-transfer design
// (`masstransfer_calc` "Design") the packing height that reaches the
// required vapour split `outSplit[0]` of every such component, the largest
// becoming `H`; then, always, the rating of the column at `H`. Components
// below `startID` leave with the liquid of an equilibrium flash of the mixed
// feeds. The liquid outlet is flashed to the enthalpy that closes the heat
// balance, so `duty` is its residue.
//
// The loading and flooding correlations take the mass flows of the phases;
// the stripping factor S = K V / L the molar flows `V` and `L`. Properties
// and equilibrium ratios are those of the column pressure, the liquid
// feed's. A gas feed less than half vapour or a liquid feed more than half
// vapour is not calculated: with a warning, the feeds' vapours leave by
// outlet 1 and their liquids by outlet 2, each flashed at the liquid feed's
// pressure to the enthalpy it carries.
//
// Calculated alone (automatic or sequential) the column solves its four
// flashes itself: the mixed feeds at the column pressure (PH) and at the
// liquid feed's temperature (PT), on two private streams, and its two
// outlets. In a flowsheet's simultaneous solution (inSimultaneousSolution)
// it lends the unknowns of these four flashes to the enclosing system and
// only writes their residuals, so that the outlets follow the unknowns with
// their derivatives. The loading and flooding points are solved on plain
// numbers either way; their derivatives follow from the solved equations.

#include "velta/core/ObjectiveNleAd.h"
#include "velta/core/ObjectiveNleInterface.h"
#include "velta/core/Scaler.h"
#include "velta/core/SolverNleRecipes.h"
#include "velta/persistency/Integer.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/String.h"
#include "velta/units/Connectivity.h"

#include <memory>
#include <string>
#include <vector>

class HtuNtu;
class PhaseTotal;
class Stream;
namespace Phase {
class MassMolarProperties;
}

// The loading point: uVScalc(x) - x = 0 in the loading velocity x, iterated
// through a rational scaler (0 to 100 m/s onto 1 to 10).
class ObjectiveLoad : public ObjectiveNleInterface {
public:
  explicit ObjectiveLoad(HtuNtu *unit);
  void operator()(double *x, double *y, Jacobian *J) override;
  void scalex(double *x) override;
  void unscalex(double *x) override;
  // The loading velocity (m/s) that belongs to the liquid load at gas
  // velocity v (m/s), at the unit's present state.
  double uVScalc(double v) const;

private:
  HtuNtu *unit_;
  Scaler scaler_;
};

// The flooding point: two equations in ten times the flooding velocity
// (m/s) and the flooding hold-up.
class ObjectiveFlood : public ObjectiveNleInterface {
public:
  explicit ObjectiveFlood(HtuNtu *unit);
  void operator()(double *x, double *y, Jacobian *J) override;
  void scalex(double *x) override;
  void unscalex(double *x) override;

private:
  HtuNtu *unit_;
};

class HtuNtu : public Connectivity, public ObjectiveNleAdVertex {
public:
  // Throws ErrorRunTime "no components defined" without components, and
  // refuses an option startID outside 0 to the number of components
  // (default 3, or the number of components when there are fewer).
  HtuNtu(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~HtuNtu() override;

  // --- Model
  void calculate(int level) override { go(SolutionMode::sequential, level); }
  void setup() override {}
  // The private flashes are not stored: read back, they start from the
  // column's stored T and P and from the liquid feed's state.
  void initializeNonPersistents() override;
  ObjectiveNleAd *objectiveFunction() override { return this; }

  // --- equation system: the flashes of the mixed feeds at the column
  // pressure and at the liquid feed's temperature, of the vapour outlet and
  // of the liquid outlet, in this order (none while a port is open).
  void setup_of() override;
  void calculateResidualsLocal() override { go(SolutionMode::simultaneous, 0); }

  // --- VertexBase
  // The whole calculation; with its flashes solved, or in the simultaneous
  // solution with their residuals written instead.
  void go(SolutionMode mode, int level) override;
  // "out1" north, "out2" south, every other port west.
  int locationFromPort(std::string port) override;

  // --- parts of the calculation, on the unit's variables
  // Loading point: psiS, uVS, NITER_load.
  void calculateLoad_();
  // Flooding point from the present uVFl and hLFl: psiFl, uVFl, hLFl,
  // NITER_flood.
  void calculateFlood_();
  // Overall gas-side mass-transfer coefficient of component i, kmol/(m2 s).
  Value calculateKog_(int i, const Value &gasMW, const Value &liquidMW, const Value &dv,
                      const Value &m);
  // The mass flows of the gas and of the liquid through the packing, which
  // the loading and flooding points use (go sets them from the feeds).
  void setMassFlows(const Value &gas, const Value &liquid);
  // The seven packing constants of the row named by packing; ErrorBrowsing
  // from "HtuNtu::go" for a name outside the table.
  void setPacking_();

  static const char *const typeName;

  Quantity duty, deltaP, D, H, ap, epsilon, CL, CG, CS, CFl, CP0, V, L, T, P, rhov, rhol, muv, mul,
      psiS, psiFl, Ac, uV, uVS, uVFl, uVzero, uL, uLS, uLFl, fractloadL, fractloadV, fractfloodL,
      fractfloodV, hL, hLFl, dh, ReG, ReL, FrL, WeL, ae, K, ReGdp, psi0, Fv2, dp, deltaP0, FrLdp,
      psiL, hLS;
  Integer NITER_load;
  Integer NITER_flood;
  Integer startID;
  String packing;
  String hydraulics_calc;
  String masstransfer_calc;
  std::vector<Quantity> KVL;
  std::vector<Quantity> Hcomps;
  std::vector<std::vector<Quantity>> outSplit;

private:
  friend class ObjectiveLoad;
  friend class ObjectiveFlood;

  // L/V on a mass basis times sqrt(rhov/rhol).
  Value flowParameter_() const;
  // Ratio of the liquid to the gas mass flow.
  Value massRatio_() const;
  // Per-component design (required split to height) and rating (height to
  // liquid outlet fractions of LL); R = V/L, dv the gas diffusion volume.
  void designMassTransfer_(PhaseTotal &VV, PhaseTotal &LL, const Value &R, const Value &dv);
  void rateMassTransfer_(PhaseTotal &VV, PhaseTotal &LL, const Value &R, const Value &dv);
  // The feeds bypass the packing (mode as go's).
  void fallback_(SolutionMode mode);
  // The steps of go. Logs the feeds' flows and bypassing fractions; false,
  // with two warnings, where the gas feed is less than half vapour or the
  // liquid feed more than half.
  bool feedsConsistent_();
  // Files the errors and warnings of a working stream's flash on the unit.
  void fileMessages_(const Stream &stream);
  // The flash of the mixed feeds in work at the column pressure; alone,
  // from the stream defaults, with the outlets assigned from it first.
  void flashMixedFeeds_(Stream &work, SolutionMode mode, unsigned &offset);
  // The flows, densities and viscosities of the packing from the feeds'
  // vapour VV and liquid LL and the flashed mixture work, and uVzero;
  // returns work's liquid phase.
  Phase::MassMolarProperties &flowsAndProperties_(Stream &work, const PhaseTotal &VV,
                                                  const PhaseTotal &LL);
  // Hydraulic design: the flooding point from its start values, and the
  // diameter D at the approach to flooding fractfloodV.
  void designDiameter_(const PhaseTotal &VV);
  // At the diameter D: the cross-section, the velocities, the hold-up, the
  // dimensionless numbers and the interfacial area ae (the surface tension
  // of workLiquid, 0.03 N/m at least).
  void packingHydraulics_(const PhaseTotal &VV, const PhaseTotal &LL,
                          Phase::MassMolarProperties &workLiquid);
  // The loading and flooding points and the fractions of both.
  void loadingAndFlooding_();
  // The mixture of work flashed in workAtFeedT at the liquid feed's
  // temperature and pressure.
  void flashAtLiquidFeed_(Stream &work, Stream &workAtFeedT, const PhaseTotal &LL,
                          SolutionMode mode, unsigned &offset);
  void outlets_(Stream &work, PhaseTotal &LL, SolutionMode mode, unsigned &offset);
  void pressureDrop_();
  void balances_(SolutionMode mode, unsigned &offset);
  bool connected_() const;
  // The private streams of the two flashes of the mixed feeds, made once.
  void makeWorkStreams_();
  // Gives work the mixture of the gas feed's vapour and the liquid feed's
  // liquid.
  void mixFeeds_(Stream &work, const char *caller);
  // Solves the stream's flash, or in the simultaneous solution writes its
  // residuals at offset and moves offset past them.
  void flash_(Stream &stream, SolutionMode mode, unsigned &offset);

  ObjectiveLoad objectiveLoad_;
  ObjectiveFlood objectiveFlood_;
  SolverNleRecipesNumeric solverLoad_;
  SolverNleRecipesNumeric solverFlood_;
  Value gasMassFlow_;
  Value liquidMassFlow_;
  std::vector<Stream *> inletstreams_;
  std::vector<Stream *> outletstreams_;
  Stream *vapin = nullptr;
  Stream *liqin = nullptr;
  // The mixed feeds flashed at the column pressure, and at the liquid
  // feed's temperature and pressure.
  std::unique_ptr<Stream> mixed_;
  std::unique_ptr<Stream> mixedAtFeedT_;
};

// Diffusivity (m2/s) of component i in a gas by the Fuller relation, at T
// (K) and P (Pa), for a gas of molar mass gasMW (kg/kmol) and diffusion
// volume dv (dimensionless). The component's own diffusion volume must be
// dimensionless (ErrorUnit otherwise).
Value gasDiffusivity(int i, const Value &T, const Value &P, const Value &gasMW, const Value &dv);
// Diffusivity (m2/s) of component i in liquid water at T (K) by the
// Wilke-Chang relation, with the viscosity of water at T.
Value liquidDiffusivity(int i, const Value &T);
// Viscosity of liquid water (Pa*s) at T (K).
Value waterViscosity(const Value &T);
