/*
 * Calculates a compressor or expander from an isentropic reference state and efficiencies. The
 * feeds are gathered into the outlet stream, a private second stream is flashed at the outlet
 * pressure and the inlet entropy, and the enthalpy difference gives the ideal work. The
 * efficiencies turn this into fluid, shaft and electrical power, and the fluid power fixes the
 * enthalpy at which the outlet is flashed. The outlet stream therefore holds the mixed inlet first
 * and the outlet state later, which makes the order of steps in go essential. In a simultaneous
 * solution the two streams deliver residuals instead of being solved here.
 */
#include "velta/units/Compressor.h"

#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/streams/StreamOne.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <locale>
#include <sstream>

using Velta::Utility::FlashMode;
using Velta::Utility::MassBalanceMode;
using Velta::Utility::PhaseIndex;

const char *const Compressor::typeName = "Compressor";

Compressor::Compressor(Defaults defaults, int id, Persistency *persistency, Node *parent,
                       Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      Connectivity(defaults, id, persistency), ElectricalConsumption(defaults),
      ObjectiveNleAdVertex("Compressor"),
      T("T", "Temperature", 298.15, "K", nullptr), P("P", "Pressure", 101325.0, "Pa", nullptr),
      deltaP("deltaP", "Pressure drop", 0.0, "Pa", nullptr),
      alfa("alfa", "Molar vapor fraction", Value(0.5), nullptr),
      duty("duty", "Duty inlet - outlet", 0.0, "W", nullptr),
      deltas("deltas", "Entropy power", 0.0, "W/K", nullptr),
      flowcoefficient("flowcoefficient", "Flow coefficient", 1000.0, "kg/m7", nullptr),
      deltaPMax("deltaPMax", "Maximum allowable pressure drop", 0.0, "Pa", nullptr),
      beta("beta", "Fraction of deltaPmax when the pressure drop limitation logic will start acting",
           Value(0.9), nullptr),
      Tavg("Tavg", "Mass-weighted average inlet temperature", 298.15, "K", nullptr),
      NITER("NITER", "Number of iterations", -1, nullptr),
      option("option", "pressure option", "P", nullptr),
      cr("cr", "Compression ratio", Value(1.0), nullptr),
      theta("theta", "Isentropic yield", Value(1.0), nullptr),
      Wfis("Wfis", "Isentropic fluid power", 0.0, "W", nullptr),
      Wf("Wf", "Fluid power", 0.0, "W", nullptr), Wm("Wm", "Shaft power", 0.0, "W", nullptr),
      etaM("etaM", "Mechanical efficiency", Value(0.9), nullptr),
      etaE("etaE", "Electrical efficiency", Value(0.9), nullptr),
      Tis("Tis", "Isentropic outlet temperature", 298.15, "K", nullptr) {
  VELTA_TRACE_BEGIN
  setType(typeName);
  for (Quantity *q : {&T, &P, &deltaP, &alfa, &duty, &deltas, &flowcoefficient, &deltaPMax, &beta,
                      &Tavg})
    addVariable(*q);
  addVariable(NITER);
  addVariable(option);
  for (Quantity *q : {&cr, &theta, &Wfis, &Wf, &Wm, &etaM, &etaE, &Tis})
    addVariable(*q);
  for (Quantity *q : {&T, &P, &deltaP, &duty, &cr, &Wfis, &Wf, &Wm, &Tis})
    q->setOutput();
  for (Quantity *q : {&theta, &etaM, &etaE})
    q->setInput();
  // We is calculated in go from the shaft power and etaE, so it becomes a result here instead of
  // an input.
  We.unSetInput();
  We.setOutput();
  // Any number of feeds may be mixed, but there is a single outlet. The limit is set before
  // inletRequired, which checks its index against it.
  maxNIn = -1;
  maxNOut = 1;
  inletRequired(0);
  appendToName(fullTag());
  VELTA_TRACE_END("Compressor::Compressor")
}

Compressor::~Compressor() = default;

int Compressor::locationFromPort(std::string port) { return port.rfind("out", 0) == 0 ? 1 : 0; }

namespace {

// The vapour-liquid stream of the equation of state of a one-phase outlet,
// or null where the outlet's phase has none (ideal, activity, solids).
std::unique_ptr<Node> vaporLiquidTwin(const Stream &outlet) {
  const auto *one = dynamic_cast<const StreamOne *>(&outlet);
  return one ? one->vaporLiquidStream("ISENTROPIC") : nullptr;
}

} // namespace

// Refreshes the pointers to the outlet and the total phases on each call, while the isentropic
// stream and the outlet's twin are built once and kept. Both initializeNonPersistents and setup_of
// come through here, so either may be the first to run.
void Compressor::bind_(const char *caller) {
  myout_ = outletStream(0, caller);
  outTotal_ = my_cast<Phase::MassMolarProperties *>(myout_->Tphase, caller);
  if (!isentropic_) {
    // The isentropic state of a vapour expanded or a liquid compressed can
    // lie in the two-phase region, where a one-phase stream holds only its
    // metastable continuation (steam from 10 bar, 573.15 K to 1 bar: 339 K
    // instead of wet at 372.8 K): it is solved on a stream that can split.
    std::unique_ptr<Node> copy = vaporLiquidTwin(*myout_);
    if (copy) {
      // The outlet's own state is tested on another such stream.
      std::unique_ptr<Node> twin = vaporLiquidTwin(*myout_);
      // The unique_ptr gives up the node after outletTwin_ has taken it: if the cast threw, the
      // node would still be freed, and without the release it would be deleted twice. The
      // isentropic copy below is handed over in the same way.
      outletTwin_.reset(my_cast<Stream *>(twin.get(), caller));
      twin.release();
    } else {
      copy = myout_->clone();
    }
    isentropic_.reset(my_cast<Stream *>(copy.get(), caller));
    copy.release();
    isentropic_->setTag("ISENTROPIC");
  }
  isTotal_ = my_cast<Phase::MassMolarProperties *>(isentropic_->Tphase, caller);
}

void Compressor::initializeNonPersistents() {
  static const char *const name = "Compressor::initializeNonPersistents";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  // Without an outlet there is nothing to prepare: a calculation reports
  // it, so a compressor stored on its own can still be read back.
  if (!outletConnected(0))
    return;
  bind_(name);
  // The stored Tis restores the temperature of the isentropic stream, which is rebuilt after
  // reading a case and holds no result of its own.
  isentropic_->T = Tis;
  isentropic_->P = myout_->P;
  isTotal_->v = outTotal_->v;
  if (isentropic_->findPhase(static_cast<int>(PhaseIndex::vapor)) &&
      myout_->findPhase(static_cast<int>(PhaseIndex::vapor)))
    isentropic_->phases()[0]->fraction = myout_->phases()[0]->fraction;
  isTotal_->S = outTotal_->S;
  isentropic_->setFlash(static_cast<int>(FlashMode::PS));
  VELTA_LOG(verbosity(), 2, name, "Initializing T = " << myout_->T << " P = " << myout_->P);
  isentropic_->estimate(myout_->P, myout_->T);
  isentropic_->initializeNonPersistents();
  myout_->setFlash(static_cast<int>(FlashMode::PH));
  myout_->estimate(myout_->P, myout_->T);
  VELTA_TRACE_END(name)
}

// Does nothing until bind_ has made the isentropic stream. A non-zero status is turned into an
// error of the compressor, as that stream belongs to no flowsheet that would report it.
void Compressor::checkIsentropicState() {
  if (!isentropic_)
    return;
  if (const int status = isentropic_->checkHeldState(); status != 0)
    setErrorOnce("isentropic state: " + isentropic_->solverMessage(status));
  checkOutletSplits_();
}

// Gives a private stream the outlet's molar flow, composition and pressure. The energy side is
// left to the caller: go adds the entropy for a PS flash, checkOutletSplits_ the enthalpy for a PH
// flash. The outlet's pressure must be set before this is called.
void Compressor::feedLikeTheOutlet_(Stream &stream, Phase::MassMolarProperties &total) const {
  stream.flowoption = "Nx";
  total.ndot = outTotal_->ndot;
  for (std::size_t j = 0; j < outTotal_->x.size(); ++j)
    total.x[j] = outTotal_->x[j];
  stream.P = myout_->P;
}

// Repeats the outlet's PH flash on a stream that can split and reports an error if a second phase
// appears there. The outlet itself is left unchanged.
void Compressor::checkOutletSplits_() {
  static const char *const name = "Compressor::checkOutletSplits_";
  // The negated comparison also returns when the flow is not a number.
  if (!outletTwin_ || !(outTotal_->totalFlow().value() > 0.0))
    return;
  auto *total = my_cast<Phase::MassMolarProperties *>(outletTwin_->Tphase, name);
  feedLikeTheOutlet_(*outletTwin_, *total);
  total->H = outTotal_->H;
  outletTwin_->setFlash(static_cast<int>(FlashMode::PH));
  outletTwin_->estimate(myout_->P, myout_->T);
  outletTwin_->calculate(0);
  // A twin that fails to converge proves nothing about the outlet, so its failure is not reported.
  if (!outletTwin_->errors.value().empty())
    return;
  const Phase::Mass *vapor = outletTwin_->findPhase(static_cast<int>(PhaseIndex::vapor));
  const double vaporFraction = vapor ? vapor->fraction.value() : 0.0;
  const bool vaporOutlet = myout_->findPhase(static_cast<int>(PhaseIndex::vapor)) != nullptr;
  // The amount tested is that of the phase the outlet cannot hold. A vapour outlet whose twin has
  // a vapour fraction of 0.97 misses 0.03 and is reported; a liquid outlet whose twin has no
  // vapour gives 0 and passes.
  if (!((vaporOutlet ? 1.0 - vaporFraction : vaporFraction) > 1e-6))
    return;
  std::ostringstream text;
  // The classic locale keeps the decimal point in the message whatever the global locale is.
  text.imbue(std::locale::classic());
  text << "the outlet's state is two-phase (vapour fraction " << vaporFraction << " at "
       << outletTwin_->T.value() << " K and " << myout_->P.value()
       << " Pa), which its stream of one phase ("
       << dynamic_cast<const StreamOne &>(*myout_).embeddedTypePhase.value()
       << ") holds only as a metastable state; a vapour-liquid outlet stream holds it";
  setErrorOnce(text.str());
}

void Compressor::setup_of() {
  static const char *const name = "Compressor::setup_of";
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id());
  if (isSetUp())
    return;
  bind_(name);
  // The outlet is added before the isentropic stream, the order in which calculateResidualsLocal
  // and go lay out their residuals.
  addObjectiveFunction(*myout_->objectiveFunction());
  addObjectiveFunction(*isentropic_->objectiveFunction());
  setSetUp(true);
}

void Compressor::calculateResidualsLocal() {
  VELTA_LOG(verbosity(), 1, "Compressor::calculateResidualsLocal", "Entered with " << id());
  // The outlet's residuals start at 0 and the count returned is where the isentropic stream's
  // begin.
  const unsigned n = myout_->objectiveFunction()->calculateResiduals(residuals, 0);
  isentropic_->objectiveFunction()->calculateResiduals(residuals, n);
}

// Runs the whole calculation. A missing outlet or an unknown pressure option ends it with an error
// before any stream is touched, and an empty feed ends it with a warning and zero powers.
void Compressor::go(SolutionMode mode, int level) {
  static const char *const name = "Compressor::go";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  resetErrors();
  if (!outletConnected(0)) {
    setError("no outlet connected, nothing to do");
    return;
  }
  if (option.value() != "P" && option.value() != "D") {
    setError("pressure option " + option.value() + " unsupported, P or D expected, nothing to do");
    return;
  }
  setup_of();
  const MassBalanceMode nx = MassBalanceMode::Nx;

  gather(verbosity(), myout_, connectedInlets(), deltaPMax, Tavg);
  myout_->flowoption = "Nx";
  pressureDrop(option.value(), deltaP, deltaPMax, beta, deltaPMax, P, flowcoefficient,
               outTotal_->vdot, name);
  myout_->P = P;
  VELTA_LOG(verbosity(), 2, name, "Setting myout_->P = " << myout_->P);
  if (!(outTotal_->totalFlow().value() > 0.0)) {
    // Nothing flows, so nothing is worked: the empty streams' enthalpies
    // are only their defaults, whose difference gave an expander's 50 W.
    setWarning("Empty inlet stream");
    myout_->calculateXnoFlash(nx);
    for (Quantity *q : {&Wfis, &Wf, &Wm, &We, &duty, &deltas})
      q->setZero();
    calculateElectricalConsumption();
    cr = P / deltaPMax;
    alfa = Value(0.0);
    Tis = myout_->T;
    T = myout_->T;
    // No stream has filled the residuals on this path, so they are zeroed for the solver.
    if (inSimultaneousSolution(mode))
      zero_residuals(residuals, 0);
    incrementCalculations();
    return;
  }

  // Inlet enthalpy and entropy flows are saved now, because the outlet's total phase is
  // overwritten with the outlet state further down.
  const Value Hin = outTotal_->mdot * outTotal_->h;
  const Value Sin = outTotal_->mdot * outTotal_->s;
  VELTA_LOG(verbosity(), 2, name, "Setting myout_->Tphase->s = " << outTotal_->s);
  VELTA_LOG(verbosity(), 2, name, "Performing PS Flash");

  feedLikeTheOutlet_(*isentropic_, *isTotal_);
  // Equal entropy at the new pressure is what defines the isentropic state.
  isTotal_->S = outTotal_->S;
  isentropic_->setFlash(static_cast<int>(FlashMode::PS));
  VELTA_LOG(verbosity(), 2, name, "Calculating isentropic");
  // A sequential run solves the stream from the outlet's temperature as first estimate; a
  // simultaneous one evaluates its residuals, behind those of the outlet, at the values the solver
  // has set.
  if (!inSimultaneousSolution(mode)) {
    isentropic_->estimate(myout_->P, myout_->T);
    isentropic_->calculate(level + 1);
    // The isentropic stream is no child of the flowsheet: its failure is
    // the compressor's, or the work would be reported from a state that
    // misses the inlet's entropy.
    for (const std::string &error : isentropic_->errors.value())
      setError("isentropic state: " + error);
  } else {
    isentropic_->objectiveFunction()->calculateResiduals(residuals,
                                                         myout_->objectiveFunction()->size());
    isentropic_->calculateX(nx);
  }
  Tis = isentropic_->T;
  VELTA_LOG(verbosity(), 2, name, "Setting duty = " << duty << " based on isentropic efficiency");

  Wfis = isTotal_->mdot * isTotal_->h - Hin;
  // Losses raise the power a compressor needs and lower what an expander yields. With all three
  // efficiencies at 0.8, Wfis = 512 W gives Wf = 640, Wm = 800 and We = 1000 W, whereas Wfis =
  // -1000 W gives -800, -640 and -512 W. A compressor's efficiencies must not be zero, as they are
  // divisors.
  if (Wfis.value() > 0.0) {
    Wf = Wfis / theta;
    Wm = Wf / etaM;
    We = Wm / etaE;
  } else {
    Wf = Wfis * theta;
    Wm = Wf * etaM;
    We = Wm * etaE;
  }
  calculateElectricalConsumption();
  cr = P / deltaPMax;
  // Duty counts inlet minus outlet, so work put into the fluid is negative.
  duty = -Wf;

  // Raises the inlet's molar enthalpy by the fluid power per molar flow: Wf = 1000 and ndot = 2
  // add 500. The early return for an empty feed keeps the divisor from being zero.
  outTotal_->H -= duty / outTotal_->ndot;
  myout_->setFlash(static_cast<int>(FlashMode::PH));
  VELTA_LOG(verbosity(), 2, name, "Calculating myout_");
  if (!inSimultaneousSolution(mode)) {
    // The isentropic temperature is a closer start for the PH flash than the inlet's, since the
    // pressure change is already in it.
    myout_->T = isentropic_->T;
    myout_->estimate(myout_->P, myout_->T);
    myout_->calculate(level + 1);
  } else {
    myout_->objectiveFunction()->calculateResiduals(residuals, 0);
    myout_->calculateX(nx);
  }
  Phase::Mass *vapor = myout_->findPhase(static_cast<int>(PhaseIndex::vapor));
  alfa = vapor ? Value(vapor->fraction) : Value(0.0);
  T = myout_->T;
  // Inlet minus outlet entropy flow: entropy generated by an efficiency below one makes it
  // negative.
  deltas = Sin - outTotal_->mdot * outTotal_->s;
  if (!inSimultaneousSolution(mode))
    checkOutletSplits_();
  incrementCalculations();
  VELTA_TRACE_END(name)
}
