/*
 * Rates a shell side on which a vapour condenses: the film coefficient U2 comes from the
 * condensate at the outlet, the pressure drop from the vapour at the inlet. preCalculate() first
 * insists on a liquid outlet and a vapour inlet, then runs the film and pressure drop steps, which
 * share no results and could be swapped. A wrong phase throws, while a correlation or geometry
 * outside its range is reported through setError(). ShellBundle supplies the geometry and the
 * terms of the pressure drop.
 */
#include "velta/units/ShellCondensing.h"

#include "velta/core/MyCast.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/units/HeatTransferCorrelations.h"
#include "velta/units/ShellBundle.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

using Velta::Utility::PhaseType;

namespace {

constexpr const char *preCalculateName = "ShellCondensing::preCalculate";

// The pressure drop's terms, each on a line of its own.
void logPressureDrop(const ShellCondensing &unit, const ShellBundle &bundle,
                     const ShellBundle::PressureDrop &drop,
                     const Phase::MassMolarProperties &in2V) {
// The macro relies on a parameter called unit being in scope, and is undefined at the end of the
// function so that it cannot leak into the rest of the file.
#define SHELL_LOG(label, value) VELTA_LOG(unit.verbosity(), 3, preCalculateName, label << (value))
  SHELL_LOG("N = ", unit.N);
  SHELL_LOG("Ats = ", bundle.As);
  SHELL_LOG("de = ", unit.de);
  SHELL_LOG("td = ", bundle.td);
  SHELL_LOG("D = ", unit.D);
  SHELL_LOG("S = ", bundle.S);
  SHELL_LOG("Lt = ", bundle.Lt);
  SHELL_LOG("vdot = ", in2V.vdot);
  SHELL_LOG("Ae = ", bundle.Ae);
  SHELL_LOG("pa = ", bundle.pa);
  SHELL_LOG("pb = ", bundle.pb);
  SHELL_LOG("Fal = ", drop.Fal);
  SHELL_LOG("Re = ", drop.Re);
  SHELL_LOG("zetal = ", drop.zetal);
  SHELL_LOG("Fat = ", drop.Fat);
  SHELL_LOG("zetat = ", drop.zetat);
  SHELL_LOG("zeta = ", drop.zeta);
  SHELL_LOG("nr = ", bundle.nr);
  SHELL_LOG("rho = ", in2V.rho);
  SHELL_LOG("we = ", drop.we);
  SHELL_LOG("nre = ", drop.nre);
  SHELL_LOG("Nw = ", bundle.Nw);
  SHELL_LOG("Awg = ", bundle.Awg);
  SHELL_LOG("Awr = ", bundle.Awr);
  SHELL_LOG("Aw = ", bundle.Aw);
  SHELL_LOG("Uw = ", bundle.Uw);
  SHELL_LOG("wp = ", drop.wp);
  SHELL_LOG("zetaw = ", drop.zetaw);
  SHELL_LOG("S = ", bundle.S);
  SHELL_LOG("dg = ", bundle.dg);
  SHELL_LOG("ww = ", drop.ww);
  // ShellBundle::pressureDrop() assigns rm, rl, r, fL and deltaPc only when there are baffles, so
  // they are printed under the same condition as the one used there.
  if (unit.b.value() > 0.0) {
    VELTA_LOG(unit.verbosity(), 3, preCalculateName, "b > 0");
    SHELL_LOG("rm = ", drop.rm);
    SHELL_LOG("rl = ", drop.rl);
    SHELL_LOG("r = ", drop.r);
    SHELL_LOG("b = ", unit.b);
    SHELL_LOG("deltaPc0 = ", drop.deltaPc0);
    SHELL_LOG("fL = ", drop.fL);
    SHELL_LOG("fB = ", drop.fB);
    SHELL_LOG("deltaPc = ", drop.deltaPc);
    SHELL_LOG("deltaPe0 = ", drop.deltaPe0);
    SHELL_LOG("fB = ", drop.fB);
    SHELL_LOG("deltaPe = ", drop.deltaPe);
    SHELL_LOG("deltaPw = ", drop.deltaPw);
    SHELL_LOG("deltaPn = ", drop.deltaPn);
  } else {
    VELTA_LOG(unit.verbosity(), 3, preCalculateName, "b <= 0");
  }
  SHELL_LOG("deltaP_2 = ", unit.deltaP_2);
#undef SHELL_LOG
}

} // namespace

ShellCondensing::ShellCondensing(Defaults defaults, int id, Persistency *persistency, Node *parent,
                                 Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      ShellAndTube(defaults, id, persistency, parent, root),
      Re_L2("Re_L2", "Terminal Reynolds number of the condensing film at the shell side",
            Value(1.0), nullptr),
      Pr_L2("Pr_L2", "Terminal Prandtl number of the condensing film at the shell side",
            Value(1.0), nullptr),
      Du_L2("Du_L2", "Dukler diagram reading", Value(1.0), nullptr),
      deltaP_2("deltaP_2", "Shell-side pressure drop", 0.0, "Pa", nullptr) {
  static const char *const name = "ShellCondensing::ShellCondensing";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id);
  // The loop takes addresses so that the members themselves are registered, not copies; a quantity
  // added to the class has to join this list, and the one in setup() if it is calculated.
  for (Quantity *q : {&Re_L2, &Pr_L2, &Du_L2, &deltaP_2})
    addVariable(*q);
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

ShellCondensing::~ShellCondensing() = default;

void ShellCondensing::setup() {
  // U2 is calculated by condensingFilm_(), so its input status is withdrawn before it is marked as
  // an output with the others.
  U2.unSetInput();
  for (Quantity *q : {&U2, &Re_L2, &Pr_L2, &Du_L2, &deltaP_2})
    q->setOutput();
}

void ShellCondensing::preCalculate() {
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, preCalculateName, "Entered for " << fullTag());
  Stream &in = in2();
  Stream &out = out2();
  auto *in2V = my_cast<Phase::MassMolarProperties *>(in.Tphase, preCalculateName);
  auto *out2L = my_cast<Phase::MassMolarProperties *>(out.Tphase, preCalculateName);
  // Both checks come before any property is evaluated. The outlet is tested first, so if both
  // streams are wrong the error names the outlet.
  requirePhase_(*out2L, PhaseType::liquid, out, "the utility outlet (its condensate)",
                "out2L->phaseType() == Velta::Utility::PhaseType::liquid");
  requirePhase_(*in2V, PhaseType::vapor, in, "the utility inlet (the vapour it condenses)",
                "in2V->phaseType() == Velta::Utility::PhaseType::vapor");
  condensingFilm_(out, *out2L);
  shellPressureDrop_(in, *in2V);
  VELTA_LOG(verbosity(), 2, preCalculateName, "Done");
  VELTA_TRACE_END(preCalculateName)
}

// The film and the vapour are taken from the streams' total phases: a
// stream of two phases (or of the wrong one) cannot be rated here.
void ShellCondensing::requirePhase_(const Phase::MassMolarProperties &phase, PhaseType kind,
                                    const Stream &stream, const char *role,
                                    const char *condition) const {
  if (phase.phaseType() == static_cast<int>(kind))
    return;
  throw ErrorRunTime(preCalculateName,
                     ("the condensing shell side of " + fullTag() + " needs " + role + " " +
                      stream.tag() + " to be a stream of one " +
                      Velta::Utility::phaseTypeName(kind) + " phase, not " + phasesOf(stream) +
                      " (condition " + condition + " failed)")
                         .c_str());
}

// Writes Re_L2, Pr_L2, Du_L2 and U2 from the outlet condensate. The Reynolds number is four times
// the film flow per unit of wetted perimeter, divided by viscosity: 1 kg/s on 100 tubes of 0.02 m
// with mu = 0.0003 Pa s gives 4 / (6.283 * 0.0003), about 2120.
void ShellCondensing::condensingFilm_(Stream &out, Phase::MassMolarProperties &out2L) {
  const Value mu = out2L.mu(out.P, out.T);
  const Value k = out2L.kappa(out.P, out.T);
  const Value &cp = out2L.cp;
  const Value &rho = out2L.rho;
  VELTA_LOG(verbosity(), 2, preCalculateName,
            "mu_L2 = " << mu << " k_L2 = " << k << " cp_L2 = " << cp);
  const Value g(9.806, "m/s2");
  // The film runs down the outer perimeter of all tubes.
  Re_L2 = 4.0 * out2L.mdot / (3.141592653589793 * N * de * mu);
  Pr_L2 = cp * mu / k;
  Du_L2 = Value(HeatTransferCorrelations::dukler(Re_L2.value(), Pr_L2.value()));
  // A reading of exactly zero marks a point outside the correlation. U2 is proportional to the
  // reading, so the zero would carry straight through to it.
  if (Du_L2.value() == 0.0)
    setError("Dukler correlation out-of-range");
  // The cube root has the units of a heat transfer coefficient, k divided by the film's length
  // scale (mu^2 / (rho^2 g))^(1/3); the dimensionless reading scales it.
  U2 = Du_L2 * curt(rho * rho * g * k * k * k / (mu * mu));
}

void ShellCondensing::shellPressureDrop_(Stream &in, Phase::MassMolarProperties &in2V) {
  const ShellBundle bundle(N, de, L, D, b, c);
  // The bundle has already raised the value to its lower limit, so the formulas below get a
  // positive length; the error tells the user that the result rests on that limit.
  if (bundle.freeLengthClamped)
    setError("Free length available for cross-flow is too low");
  if (bundle.windowClamped)
    setError("Flow area for a window secton is too low");
  // The whole shell is rated at the inlet vapour's flow, density and viscosity, with no reduction
  // for the vapour that condenses on the way.
  const ShellBundle::PressureDrop drop =
      bundle.pressureDrop(in2V.vdot, in2V.rho, in2V.mu(in.P, in.T), ns, eps, d1);
  deltaP_2 = drop.total;
  // Logging comes last because it also prints deltaP_2, read back from the unit.
  logPressureDrop(*this, bundle, drop, in2V);
}
