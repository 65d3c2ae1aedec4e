#include "velta/units/HtuNtu.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/PortTable.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/phases/PhaseTotal.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <memory>
#include <sstream>
#include <string>

using Velta::Utility::FlashMode;
using Velta::Utility::PhaseIndex;

const char *const HtuNtu::typeName = "HtuNtu";

namespace {

constexpr const char *goName = "HtuNtu::go";

const Value &gravity() {
  static const Value g(9.806, "m/s2");
  return g;
}

struct PackingRow {
  const char *name;
  double ap, epsilon, CS, CFl, CP0, CL, CG;
};

// Random packings: specific area (1/m), porosity and the coefficients of
// the loading point, flooding point, pressure drop and liquid- and gas-side
// mass transfer.
const PackingRow packings[] = {
    {"Ceramic BerlSaddle 25", 260, 0.68, 2.454, 1.899, 1.329, 1.246, 0.387},
    {"Ceramic BerlSaddle 13", 545, 0.65, 2.42, 2.5, 1.42, 1.364, 0.232},
    {"Ceramic RaschigRing 50", 95, 0.83, 2.482, 1.547, 1.22, 1.416, 0.21},
    {"Ceramic RaschigRing 25", 190, 0.68, 2.454, 1.899, 1.329, 1.361, 0.412},
    {"Plastic PallRing 50", 111.1, 0.919, 2.816, 1.757, 0.698, 1.239, 0.368},
    {"Plastic PallRing 35", 151.1, 0.906, 2.654, 1.742, 0.927, 0.856, 0.38},
    {"Plastic PallRing 25", 225, 0.887, 2.696, 2.064, 0.865, 0.905, 0.446},
    {"Metallic PallRing 50", 112.6, 0.951, 2.725, 1.58, 0.763, 1.192, 0.41},
};

// A vector of quantities in a log line: "vector(" n ") [ e0, e1 ]".
struct VectorLog {
  const std::vector<Quantity> &elements;
};

std::ostream &operator<<(std::ostream &stream, const VectorLog &log) {
  stream << "vector(" << log.elements.size() << ") [";
  const char *separator = " ";
  for (const Quantity &q : log.elements) {
    stream << separator << static_cast<const Value &>(q);
    separator = ", ";
  }
  return stream << " ]";
}

template <class T> T &view(Object &stream, const char *phase, const char *caller) {
  return *my_cast<T *>(&stream.at(phase), caller);
}

Phase::MassMolarProperties &totalOf(Stream &s, const char *caller) {
  return *my_cast<Phase::MassMolarProperties *>(s.Tphase, caller);
}

// A copy of the stream's phase that carries, component by component, its
// share of the stream's total flow: the total split in the proportion of
// the phases' flows. A flash's phases add up to its total only at its
// solution; in a Newton iterate of an enclosing system the private flash's
// liquid held 0.308 kmol/s of water where the mixed feeds brought 0.288,
// and the vapour outlet, the feeds less the liquid, was cut to no water
// without derivatives. The shares add up to the total; at the solution each
// is its phase. A component no phase holds (noise a flash leaves out) has no
// share: it stays out of the column's phases, and the vapour outlet, the
// feeds less the liquid, takes it.
std::unique_ptr<Node> shareOf(Stream &stream, const char *phase, const char *caller) {
  const auto &part = view<Phase::MassMolar>(stream, phase, caller);
  std::unique_ptr<Node> copy = part.clone();
  auto &share = *my_cast<Phase::MassMolar *>(copy.get(), caller);
  const auto &total = totalOf(stream, caller);
  for (int i = 0; i < NCOMPONENTS; ++i) {
    Value held = 0.0 * total.ndotcomps[i];
    for (Phase::Mass *p : stream.phases())
      held += my_cast<Phase::MassMolar *>(p, caller)->ndotcomps[i];
    share.ndotcomps[i] = held.value() > 0.0 ? Value(total.ndotcomps[i] * (part.ndotcomps[i] / held))
                                            : Value(0.0 * total.ndotcomps[i]);
  }
  share.calculateN_();
  return copy;
}

Phase::Mass &massOf(const std::unique_ptr<Node> &phase, const char *caller) {
  return *my_cast<Phase::Mass *>(phase.get(), caller);
}

} // namespace

// A function try block: the bases refuse an empty component list before
// the body runs, and their errors name this constructor too.
HtuNtu::HtuNtu(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root) try
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root), Connectivity(defaults, id, persistency),
      ObjectiveNleAdVertex("HtuNtu"), duty("duty", "Heat duty", 0.0, "W", nullptr),
      deltaP("deltaP", "Vapor phase pressure drop across unit", 0.0, "Pa", nullptr),
      D("D", "Column internal diameter", 1.0, "m", nullptr),
      H("H", "Packing height", 10.0, "m", nullptr),
      ap("ap", "Specific packing surface area", 260.0, "1/m", nullptr),
      epsilon("epsilon", "Porosity", Value(0.68), nullptr),
      CL("CL", "Coefficient for calculation of mass trasfer in the liquid phase", Value(0.0),
         nullptr),
      CG("CG", "Coefficient for calculation of mass trasfer in the gas phase", Value(0.0), nullptr),
      CS("CS", "Coefficient for loading point calculation", Value(0.0), nullptr),
      CFl("CFl", "Coefficient for flooding point calculation", Value(0.0), nullptr),
      CP0("CP0", "Coefficient for pressure drop calculation", Value(0.0), nullptr),
      V("V", "Molar flow of gas", 0.0, "kmol/s", nullptr),
      L("L", "Molar flow of liquid", 0.0, "kmol/s", nullptr),
      T("T", "Temperature", 0.0, "K", nullptr), P("P", "Pressure", 0.0, "Pa", nullptr),
      rhov("rhov", "Density of gas", 0.0, "kg/m3", nullptr),
      rhol("rhol", "Density of liquid", 0.0, "kg/m3", nullptr),
      muv("muv", "Viscosity of gas", 0.0, "Pa*s", nullptr),
      mul("mul", "Viscosity of liquid", 0.0, "Pa*s", nullptr),
      psiS("psiS", "Resistance coefficient at the loading point", 0.0, "m/s2", nullptr),
      psiFl("psiFl", "Resistance coefficient at the flooding point", 0.0, "m/s2", nullptr),
      Ac("Ac", "Column internal cross-sectional area", 0.0, "m2", nullptr),
      uV("uV", "Gas superficial velocity", 0.0, "m/s", nullptr),
      uVS("uVS", "Gas superficial velocity at the loading point", 0.0, "m/s", nullptr),
      uVFl("uVFl", "Gas superficial velocity at the flooding point", 0.0, "m/s", nullptr),
      uVzero("uVzero", "Reference gas superficial velocity", 0.0, "m/s", nullptr),
      uL("uL", "Liquid superficial velocity", 0.0, "m/s", nullptr),
      uLS("uLS", "Liquid superficial velocity at the loading point", 0.0, "m/s", nullptr),
      uLFl("uLFl", "Liquid superficial velocity at the flooding point", 0.0, "m/s", nullptr),
      fractloadL("fractloadL", "Liquid load relative to loading point load", Value(0.0), nullptr),
      fractloadV("fractloadV", "Gas load relative to loading point load", Value(0.0), nullptr),
      fractfloodL("fractfloodL", "Liquid load relative to flooding point load", Value(0.0),
                  nullptr),
      fractfloodV("fractfloodV", "Gas load relative to flooding point load", Value(0.0), nullptr),
      hL("hL", "Volumetric column liquid hold-up", Value(0.0), nullptr),
      hLFl("hLFl", "Volumetric column liquid hold-up at the flooding point", Value(0.0), nullptr),
      dh("dh", "Hydraulic diameter of the dumped packing", 0.0, "m", nullptr),
      ReG("ReG", "Adimensional Reynolds number in the gas phase", Value(0.0), nullptr),
      ReL("ReL", "Adimensional Reynolds number in the liquid phase", Value(0.0), nullptr),
      FrL("FrL", "Adimensional Froude number in the liquid phase", Value(0.0), nullptr),
      WeL("WeL", "Adimensional Weber number in the liquid phase", Value(0.0), nullptr),
      ae("ae", "Volumetric specific interface area between the phases", 0.0, "1/m", nullptr),
      K("K", "Pressure drop wall factor", Value(0.0), nullptr),
      ReGdp("ReGdp", "Adimensional Reynolds number in the gas phase for pressure drop calculation",
            Value(0.0), nullptr),
      psi0("psi0", "Resistance coefficient for dry pressure drop calculation", Value(0.0), nullptr),
      Fv2("Fv2", "Square of flow factor", 0.0, "Pa", nullptr),
      dp("dp", "Particle diameter", 0.0, "m", nullptr),
      deltaP0("deltaP0", "Pressure drop dry", 0.0, "Pa", nullptr),
      FrLdp("FrLdp", "Adimensional Froude number in the liquid phase for pressure drop calculation",
            Value(0.0), nullptr),
      psiL("psiL", "Resistance coefficient for irrigated pressure drop calculation", Value(0.0),
           nullptr),
      hLS("hLS", "Volumetric column liquid hold-up at the loading point", Value(0.0), nullptr),
      NITER_load("NITER_load", "Number of iterations for loading point calculation", 0, nullptr),
      NITER_flood("NITER_flood", "Number of iterations for flooding point calculation", 0, nullptr),
      startID("startID", "First component to be separated", 3, nullptr),
      packing("packing", "Packing type", "Ceramic BerlSaddle 25", nullptr),
      hydraulics_calc("hydraulics_calc", "Hydraulic calculation mode", "Rating", nullptr),
      masstransfer_calc("masstransfer_calc", "Mass trasfer calculation mode", "Rating", nullptr),
      outSplit(2), objectiveLoad_(this), objectiveFlood_(this), solverLoad_(1, &objectiveLoad_),
      solverFlood_(2, &objectiveFlood_) {
  static const char *const name = "HtuNtu::HtuNtu";
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered with " << id);
  maxNIn = 2;
  maxNOut = 2;
  inletRequired(0);
  inletRequired(1);
  if (NCOMPONENTS <= 0)
    throw ErrorRunTime(name, "no components defined");
  for (Quantity *q :
       {&duty,        &deltaP, &D,     &H,    &ap,    &epsilon,    &CL,         &CG,
        &CS,          &CFl,    &CP0,   &V,    &L,     &T,          &P,          &rhov,
        &rhol,        &muv,    &mul,   &psiS, &psiFl, &Ac,         &uV,         &uVS,
        &uVFl,        &uVzero, &uL,    &uLS,  &uLFl,  &fractloadL, &fractloadV, &fractfloodL,
        &fractfloodV, &hL,     &hLFl,  &dh,   &ReG,   &ReL,        &FrL,        &WeL,
        &ae,          &K,      &ReGdp, &psi0, &Fv2,   &dp,         &deltaP0,    &FrLdp,
        &psiL,        &hLS})
    addVariable(*q);
  addVariable(NITER_load);
  addVariable(NITER_flood);
  addVariable(startID);
  addVariable(packing);
  addVariable(hydraulics_calc);
  addVariable(masstransfer_calc);
  addComponentVector(KVL, "KVL", "Volatility", Value(0.0));
  addComponentVector(Hcomps, "Hcomps", "Packing height for component", Value(0.0, "m"));
  addComponentVector(outSplit[0], "outSplit[0]", "Split to vapor outlet", Value(0.5));
  addComponentVector(outSplit[1], "outSplit[1]", "Split to liquid outlet", Value(0.5));
  // The first transferred component indexes the component list: a value
  // past its end would read past it.
  startID = retrieveInteger(defaults, id, persistency, "startID", -1, NCOMPONENTS + 1,
                            std::min(3, NCOMPONENTS));
  if (persistency)
    retrieveIntegersAndStrings(persistency);
  appendToName(fullTag());
} catch (Error &error) {
  error.append("HtuNtu::HtuNtu");
  throw;
}

HtuNtu::~HtuNtu() = default;

int HtuNtu::locationFromPort(std::string port) {
  if (port == "out1")
    return PortTable::north;
  if (port == "out2")
    return PortTable::south;
  return PortTable::west;
}

void HtuNtu::setMassFlows(const Value &gas, const Value &liquid) {
  gasMassFlow_ = gas;
  liquidMassFlow_ = liquid;
}

void HtuNtu::setPacking_() {
  const PackingRow *row = nullptr;
  for (const PackingRow &candidate : packings)
    if (packing.value() == candidate.name) {
      row = &candidate;
      break;
    }
  if (!row)
    throw ErrorBrowsing("HtuNtu::go", tag().c_str(), packing.description().c_str(),
                        packing.value().c_str());
  ap = Value(row->ap, "1/m");
  epsilon = Value(row->epsilon);
  CS = Value(row->CS);
  CFl = Value(row->CFl);
  CP0 = Value(row->CP0);
  CL = Value(row->CL);
  CG = Value(row->CG);
}

namespace {

// Runs copy, a copy into target, and keeps target's place in its tree: the
// working streams and the liquid built for the outlet are roots of their
// own, and a copy from a root makes its target one (an outlet so copied
// was cut out of its flowsheet, whose stored case could not be read back).
template <class Copy> void keepingPlace(Item &target, Copy copy) {
  Item *const parent = target.parent();
  copy();
  target.setParent(parent);
}

} // namespace

bool HtuNtu::connected_() const {
  return nIn.value() == 2 && nOut.value() == 2 && inletConnected(0) && inletConnected(1) &&
         outletConnected(0) && outletConnected(1);
}

void HtuNtu::makeWorkStreams_() {
  static const char *const name = "HtuNtu::makeWorkStreams_";
  for (std::unique_ptr<Stream> *work : {&mixed_, &mixedAtFeedT_}) {
    if (*work)
      continue;
    std::unique_ptr<Node> node = NodeFactory().create(
        "StreamIdealLiquidVapor", Defaults("dummy", ""), 0, nullptr, nullptr, nullptr);
    work->reset(my_cast<Stream *>(node.get(), name));
    node.release();
  }
}

void HtuNtu::mixFeeds_(Stream &work, const char *caller) {
  static_cast<Object &>(*work.Tphase) =
      static_cast<const Node &>(*shareOf(*vapin, "Vphase", caller));
  work.setphase(static_cast<int>(PhaseIndex::vapor));
  *work.Tphase += massOf(shareOf(*liqin, "Lphase", caller), caller);
}

void HtuNtu::initializeNonPersistents() {
  static const char *const name = "HtuNtu::initializeNonPersistents";
  VELTA_TRACE_BEGIN
  // Without a stored state (never calculated) the first calculation solves
  // the flashes from the defaults as usual.
  if (!connected_() || !(T.value() > 0.0) || !(P.value() > 0.0))
    return;
  makeWorkStreams_();
  vapin = inletStream(0, name);
  liqin = inletStream(1, name);
  for (Stream *work : {mixed_.get(), mixedAtFeedT_.get()})
    mixFeeds_(*work, name);
  mixed_->setFlash(static_cast<int>(FlashMode::PH));
  mixed_->estimate(P, T);
  mixedAtFeedT_->setFlash(static_cast<int>(FlashMode::PT));
  mixedAtFeedT_->estimate(liqin->P, liqin->T);
  VELTA_TRACE_END(name)
}

void HtuNtu::setup_of() {
  static const char *const name = "HtuNtu::setup_of";
  if (isSetUp())
    return;
  if (connected_()) {
    makeWorkStreams_();
    for (Stream *stream : {mixed_.get(), mixedAtFeedT_.get(), outletStream(0, name),
                           outletStream(1, name)})
      addObjectiveFunction(*stream->objectiveFunction());
  }
  setSetUp(true);
}

void HtuNtu::flash_(Stream &stream, SolutionMode mode, unsigned &offset) {
  if (!inSimultaneousSolution(mode)) {
    stream.calculate(1);
    return;
  }
  stream.go(mode);
  offset += stream.objectiveFunction()->calculateResiduals(residuals, offset);
}

void HtuNtu::go(SolutionMode mode, int) {
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, goName, "Entered for " << fullTag());
  resetErrors();
  setPacking_();
  if (!connected_()) {
    setError("gas and liquid feeds and vapor and liquid outlets must all be connected, nothing "
             "to do");
    return;
  }
  // startID may have been changed since the construction.
  if (startID.value() < 0 || startID.value() > NCOMPONENTS)
    throw ErrorRunTime(goName, ("startID = " + std::to_string(startID.value()) +
                                " outside 0 to the number of components")
                                   .c_str());
  setup_of();
  unsigned offset = 0;
  inletstreams_ = {inletStream(0, goName), inletStream(1, goName)};
  outletstreams_ = {outletStream(0, goName), outletStream(1, goName)};
  vapin = inletstreams_[0];
  liqin = inletstreams_[1];
  const std::unique_ptr<Node> gasVapor = shareOf(*vapin, "Vphase", goName);
  // The gas feed must carry a liquid phase too: it bypasses the packing.
  (void)view<Phase::MassMolar>(*vapin, "Lphase", goName);
  const std::unique_ptr<Node> liquidLiquid = shareOf(*liqin, "Lphase", goName);

  dh = 4.0 * epsilon / ap;
  if (!feedsConsistent_()) {
    fallback_(mode);
    return;
  }
  Stream &work = *mixed_;
  Stream &workAtFeedT = *mixedAtFeedT_;
  for (Stream *stream : {&work, &workAtFeedT})
    stream->resetErrors();
  flashMixedFeeds_(work, mode, offset);

  PhaseTotal LL(Defaults("", ""), 0, nullptr, nullptr, nullptr);
  PhaseTotal VV(Defaults("", ""), 0, nullptr, nullptr, nullptr);
  static_cast<Object &>(LL) = static_cast<const Node &>(*liquidLiquid);
  static_cast<Object &>(VV) = static_cast<const Node &>(*gasVapor);
  const Value dv = VV.x[components.lookup("H2O")].value() > 0.3 ? Value(12.7) : Value(20.1);
  auto &workLiquid = flowsAndProperties_(work, VV, LL);
  if (hydraulics_calc.value() == "Design")
    designDiameter_(VV);
  packingHydraulics_(VV, LL, workLiquid);
  const Value R = V / L;

  if (masstransfer_calc.value() == "Design")
    designMassTransfer_(VV, LL, R, dv);
  loadingAndFlooding_();
  VELTA_LOG(verbosity(), 2, goName, "Rating computation in any case");
  rateMassTransfer_(VV, LL, R, dv);

  flashAtLiquidFeed_(work, workAtFeedT, LL, mode, offset);
  outlets_(workAtFeedT, LL, mode, offset);
  incrementCalculations();
  VELTA_TRACE_END(goName)
}

bool HtuNtu::feedsConsistent_() {
  const Value liquidBypass = liqin->phases()[0]->fraction;
  const Value gasFraction = vapin->phases()[0]->fraction;
  VELTA_LOG(verbosity(), 2, goName, "liquid feed stream = " << liqin->Tphase->totalFlow());
  VELTA_LOG(verbosity(), 2, goName, "vapor feed stream = " << vapin->Tphase->totalFlow());
  VELTA_LOG(verbosity(), 2, goName,
            "liquid feed stream fraction which is going to bypass the packing = " << liquidBypass);
  VELTA_LOG(verbosity(), 2, goName,
            "vapor feed stream fraction which is going to bypass the packing = "
                << Value(1.0 - gasFraction));
  if (gasFraction.value() < 0.5 || liquidBypass.value() > 0.5) {
    std::ostringstream why;
    why.imbue(std::locale::classic());
    why << tag() << " bypassed: gas feed vapour fraction " << gasFraction.value()
        << " (at least 0.5 needed), liquid feed vapour fraction " << liquidBypass.value()
        << " (at most 0.5)";
    setWarning("Be careful, vapin->alfa or liqin->alfa inconsistent");
    setWarning(why.str());
    return false;
  }
  return true;
}

// The working streams stand outside the tree: the verdicts of their
// flashes are the unit's.
void HtuNtu::fileMessages_(const Stream &stream) {
  for (const std::string &e : stream.errors.value())
    setError(e);
  for (const std::string &w : stream.warnings.value())
    setWarning(w);
}

// The equilibrium flash of the mixed feeds at the column pressure, that
// of the top where the liquid enters.
void HtuNtu::flashMixedFeeds_(Stream &work, SolutionMode mode, unsigned &offset) {
  mixFeeds_(work, goName);
  if (!inSimultaneousSolution(mode)) {
    // Each calculation starts the flash afresh, from the stream defaults,
    // so that its result does not depend on the last one.
    work.T = Value(298.15, "K");
    work.P = Value(101325.0, "Pa");
    for (Stream *out : outletstreams_)
      keepingPlace(*out, [&] { out->assign(work); });
    work.setPristine();
  }
  work.P = liqin->P;
  work.setFlash(static_cast<int>(FlashMode::PH));
  flash_(work, mode, offset);
  fileMessages_(work);
  if (Velta::Utility::logEnabled(verbosity(), 3)) {
    std::ostringstream json;
    work.printJson(json, 0);
    VELTA_LOG(verbosity(), 3, goName,
              std::string(80, '=') << "\n"
                                   << json.str() << std::string(80, '='));
  }
}

Phase::MassMolarProperties &HtuNtu::flowsAndProperties_(Stream &work, const PhaseTotal &VV,
                                                        const PhaseTotal &LL) {
  V = VV.ndot;
  L = LL.ndot;
  setMassFlows(VV.mdot, LL.mdot);
  T = work.T;
  P = work.P;
  rhov = VV.rho;
  rhol = LL.rho;
  auto &workVapor = view<Phase::MassMolarProperties>(work, "Vphase", goName);
  auto &workLiquid = view<Phase::MassMolarProperties>(work, "Lphase", goName);
  muv = workVapor.mu(P, T);
  const Value liquidViscosity = workLiquid.mu(P, T);
  const Value viscosityCap(10000.0, "Pa*s");
  mul = liquidViscosity < viscosityCap ? liquidViscosity : viscosityCap;
  uVzero = gravity() * rhol * rhol / (6.0 * ap * ap * mul * rhov * epsilon) / massRatio_();
  return workLiquid;
}

void HtuNtu::designDiameter_(const PhaseTotal &VV) {
  uVFl = Value(0.01, "m/s");
  hLFl = 2.0 / 3.0 * epsilon;
  VELTA_LOG(verbosity(), 2, goName, "initial estimates: uVFl = " << uVFl << " hLFl = " << hLFl);
  calculateFlood_();
  uLFl = rhov * massRatio_() * uVFl / rhol;
  VELTA_LOG(verbosity(), 2, goName, "Result: uVFl = " << uVFl << " hLFl = " << hLFl);
  uV = fractfloodV * uVFl;
  Ac = VV.vdot / uV;
  D = sqrt(4.0 * Ac / 3.141592653589793);
  VELTA_LOG(verbosity(), 2, goName, "Design D = " << D);
}

void HtuNtu::packingHydraulics_(const PhaseTotal &VV, const PhaseTotal &LL,
                                Phase::MassMolarProperties &workLiquid) {
  Ac = D * D * 0.7853981633974483;
  uL = LL.vdot / Ac;
  hL = pow(12.0 * mul * uL * ap * ap / (gravity() * rhol), 1.0 / 3.0);
  VELTA_LOG(verbosity(), 2, goName, "VV.vdot = " << VV.vdot);
  uV = VV.vdot / Ac;
  ReG = uV * rhov / (ap * muv);
  ReL = uL * dh * rhol / mul;
  FrL = uL * uL / (gravity() * dh);
  const Value sigmaMin(0.03, "N/m");
  Value sigma = workLiquid.sigma(P, T);
  if (sigma < sigmaMin)
    sigma = sigmaMin;
  WeL = uL * uL * rhol * dh / sigma;
  ae = 1.5 * ap * pow(ReL, -0.2) * pow(FrL, -0.45) * pow(WeL, 0.75) / sqrt(ap * dh);
}

void HtuNtu::loadingAndFlooding_() {
  VELTA_LOG(verbosity(), 2, goName, "uV = " << uV);
  calculateLoad_();
  uLS = rhov * massRatio_() * uVS / rhol;
  fractloadL = uL / uLS;
  fractloadV = uV / uVS;
  hLS = pow(12.0 * mul * uLS * ap * ap / (gravity() * rhol), 1.0 / 3.0);
  VELTA_LOG(verbosity(), 2, goName, "uVS = " << uVS << " uLS = " << uLS << " hLS = " << hLS);
  uVFl = 2.0 * uVS;
  hLFl = 2.0 / 3.0 * epsilon;
  calculateFlood_();
  uLFl = rhov * massRatio_() * uVFl / rhol;
  fractfloodL = uL / uLFl;
  fractfloodV = uV / uVFl;
}

// The same mixture at the liquid feed's temperature and pressure; alone,
// it starts from the state of the first flash.
void HtuNtu::flashAtLiquidFeed_(Stream &work, Stream &workAtFeedT, const PhaseTotal &LL,
                                SolutionMode mode, unsigned &offset) {
  if (inSimultaneousSolution(mode)) {
    static_cast<Object &>(*workAtFeedT.Tphase) = static_cast<const Node &>(*work.Tphase);
  } else {
    workAtFeedT.assign(work);
    workAtFeedT.setPristine();
  }
  workAtFeedT.T = liqin->T;
  workAtFeedT.P = liqin->P;
  workAtFeedT.setFlash(static_cast<int>(FlashMode::PT));
  flash_(workAtFeedT, mode, offset);
  auto &atFeedTVapor = view<Phase::MassMolarProperties>(workAtFeedT, "Vphase", goName);
  auto &atFeedTLiquid = view<Phase::MassMolarProperties>(workAtFeedT, "Lphase", goName);
  VELTA_LOG(verbosity(), 2, goName, "dummy.T = " << workAtFeedT.T);
  VELTA_LOG(verbosity(), 2, goName,
            "dummy.Tphase.x = " << VectorLog{totalOf(workAtFeedT, goName).x});
  VELTA_LOG(verbosity(), 2, goName, "dummy.Vphase.x = " << VectorLog{atFeedTVapor.x});
  VELTA_LOG(verbosity(), 2, goName, "dummy.Lphase.x = " << VectorLog{atFeedTLiquid.x});
  VELTA_LOG(verbosity(), 2, goName, "LL.x = " << VectorLog{LL.x});
  fileMessages_(workAtFeedT);
}

// Feeds with more gas in the liquid feed or more liquid in the gas feed
// than in their own phase: the feeds leave split by their phases, the
// vapours of both feeds by the vapour outlet, their liquids by the liquid
// outlet, each flashed at the column pressure to the enthalpy it carries in,
// so that no heat is made or lost.
void HtuNtu::fallback_(SolutionMode mode) {
  static const char *const name = "HtuNtu::fallback_";
  duty = Value(0.0, "W");
  // The private flashes are not calculated: their lent unknowns keep their
  // values.
  unsigned offset = 0;
  if (inSimultaneousSolution(mode)) {
    zero_residuals(residuals, 0);
    offset = mixed_->objectiveFunction()->size() + mixedAtFeedT_->objectiveFunction()->size();
  }
  const struct {
    Stream *outlet;
    const char *phase;
  } sides[] = {{outletstreams_[0], "Vphase"}, {outletstreams_[1], "Lphase"}};
  for (const auto &side : sides) {
    Stream &outlet = *side.outlet;
    auto &total = totalOf(outlet, name);
    auto &gasPart = view<Phase::MassMolarProperties>(*vapin, side.phase, name);
    static_cast<Object &>(total) = static_cast<const Node &>(gasPart);
    Value enthalpy = gasPart.mdot * gasPart.h;
    if (liqin->hasChild(side.phase)) {
      auto &liquidPart = view<Phase::MassMolarProperties>(*liqin, side.phase, name);
      total += liquidPart;
      enthalpy += liquidPart.mdot * liquidPart.h;
    }
    outlet.P = liqin->P;
    if (total.ndot.value() > 0.0) {
      outlet.setFlash(static_cast<int>(FlashMode::PH));
      total.H = enthalpy / total.ndot;
    } else {
      // Nothing leaves here: a state of the liquid feed.
      outlet.T = liqin->T;
      outlet.setFlash(static_cast<int>(FlashMode::PT));
    }
    flash_(outlet, mode, offset);
  }
}

void HtuNtu::outlets_(Stream &work, PhaseTotal &LL, SolutionMode mode, unsigned &offset) {
  static const char *const name = "HtuNtu::outlets_";
  VELTA_TRACE_BEGIN
  Stream &vapor = *outletstreams_[0];
  Stream &liquid = *outletstreams_[1];
  // Alone the outlets start from the working stream's state; in a residual
  // pass their state is among the unknowns, and only the vapour outlet's
  // specification is taken from it.
  if (!inSimultaneousSolution(mode)) {
    for (Stream *out : outletstreams_)
      keepingPlace(*out, [&] { out->assign(work); });
  } else {
    vapor.T = work.T;
    vapor.P = work.P;
  }

  // The liquid leaving: the gas feed's liquid bypassing the packing, the
  // flashed liquid of the components below startID and the packing's
  // liquid of the others.
  std::unique_ptr<Node> copy = shareOf(*vapin, "Lphase", name);
  auto &phase = massOf(copy, name);
  phase.addComponents(massOf(shareOf(work, "Lphase", name), name), 0,
                      startID.value());
  phase.addComponents(LL, startID.value(), NCOMPONENTS);
  keepingPlace(*liquid.Tphase, [&] {
    static_cast<Object &>(*liquid.Tphase) = static_cast<const Node &>(phase);
  });

  static_cast<Object &>(*vapor.Tphase) = static_cast<const Node &>(*liqin->Tphase);
  *vapor.Tphase += *vapin->Tphase;
  // The vapour leaving: the feeds less the liquid leaving, which holds no
  // more than they bring; a difference at the rounding stays a difference,
  // with its derivatives, and the outlets carry the feeds exactly.
  auto &vaporTotal = totalOf(vapor, name);
  const auto &liquidTotal = totalOf(liquid, name);
  for (int i = 0; i < NCOMPONENTS; ++i)
    vaporTotal.ndotcomps[i] -= liquidTotal.ndotcomps[i];
  vaporTotal.calculateN_();

  pressureDrop_();
  liquid.P = liqin->P + deltaP;
  VELTA_LOG(verbosity(), 2, name, "outletstreams_[1]->P = " << liquid.P);
  vapor.setFlash(static_cast<int>(FlashMode::PT));
  flash_(vapor, mode, offset);
  balances_(mode, offset);
  VELTA_TRACE_END(name)
}

void HtuNtu::pressureDrop_() {
  static const char *const name = "HtuNtu::pressureDrop_";
  const Value one(1.0);
  dp = 6.0 * (one - epsilon) / ap;
  K = one / (one + 2.0 / 3.0 * dp / ((one - epsilon) * D));
  ReGdp = uV * dp * K * rhov / (muv * (one - epsilon));
  const Value resistance = CP0 * (64.0 / ReGdp + 1.8 * pow(ReGdp, -0.08));
  psi0 = resistance;
  Fv2 = uV * uV * rhov;
  deltaP0 = 0.5 * H * psi0 * ap * Fv2 / (epsilon * epsilon * epsilon * K);
  VELTA_LOG(verbosity(), 2, name, "deltaP0 = " << deltaP0);
  FrLdp = uL * uL * ap / gravity();
  psiL = resistance * pow((epsilon - hL) / epsilon, 1.5) * pow(hL / hLS, 0.3) *
         exp(13300.0 / std::pow(ap.value(), 1.5) * sqrt(FrLdp));
  const Value free = epsilon - hL;
  deltaP = 0.5 * H * psiL * ap * Fv2 / (free * free * free * K);
  VELTA_LOG(verbosity(), 2, name, "deltaP = " << deltaP);
}

// The liquid outlet takes the enthalpy that closes the heat balance; the
// splits are those of the whole feeds.
void HtuNtu::balances_(SolutionMode mode, unsigned &offset) {
  static const char *const name = "HtuNtu::balances_";
  VELTA_TRACE_BEGIN
  Stream &vapor = *outletstreams_[0];
  Stream &liquid = *outletstreams_[1];
  auto &G = totalOf(*vapin, name);
  auto &Lf = totalOf(*liqin, name);
  auto &Vo = totalOf(vapor, name);
  auto &Lo = totalOf(liquid, name);
  const Value inflow = G.mdot * G.h + Lf.mdot * Lf.h - Vo.mdot * Vo.h;
  liquid.setFlash(static_cast<int>(FlashMode::PH));
  Lo.H = inflow / Lo.ndot;
  VELTA_LOG(verbosity(), 2, name,
            "Flashing liquid outlet with h = " << Value(inflow / Lo.mdot) << " " << G.mdot << " "
                                               << G.h << " " << Lf.mdot << " " << Lf.h << " "
                                               << Vo.mdot << " " << Vo.h);
  flash_(liquid, mode, offset);
  duty = inflow - Lo.mdot * Lo.h;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const Value feed = G.ndotcomps[i] + Lf.ndotcomps[i];
    // A component absent from both feeds has no split to speak of.
    outSplit[0][i] = feed.value() > 0.0 ? Value(Vo.x[i] * Vo.ndot / feed) : Value(0.0);
    outSplit[1][i] = Value(1.0) - outSplit[0][i];
  }
  VELTA_TRACE_END(name)
}
