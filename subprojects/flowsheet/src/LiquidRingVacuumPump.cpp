#include "velta/flowsheet/LiquidRingVacuumPump.h"

#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/flowsheet/FlowSheetPrivate.h"
#include "velta/streams/Stream.h"
#include "velta/units/Compressor.h"
#include "velta/units/FlashDrum.h"
#include "velta/units/Pump.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <locale>
#include <memory>
#include <sstream>
#include <utility>
#include <vector>

const char *const LiquidRingVacuumPump::typeName = "LiquidRingVacuumPump";

namespace {

// The vapour-liquid streams the pump can be built of, by the models of
// their phases (each has its flash degasser).
struct StreamModel {
  const char *stream, *vapor, *liquid;
};

const StreamModel streamModels[] = {
    {"StreamIdealLiquidVapor", "PhaseIdeal<vapor>", "PhaseIdeal<liquid>"},
    {"StreamPengRobinsonLiquidVapor", "PhasePengRobinson<vapor>", "PhasePengRobinson<liquid>"},
    {"StreamKwongRedlichSoaveLiquidVapor", "PhaseKwongRedlichSoave<vapor>",
     "PhaseKwongRedlichSoave<liquid>"},
    {"StreamNrtl1LiquidVapor", "PhaseIdeal<vapor>", "PhaseNrtl1"},
    {"StreamNrtl2LiquidVapor", "PhaseIdeal<vapor>", "PhaseNrtl2"},
    {"StreamUnifacLiquidVapor", "PhaseIdeal<vapor>", "PhaseUnifac"}};

// Whether each phase of the stream is one of the model's: then the
// stream's enthalpy is the model's. A stream whose phases are not given
// by name fits none.
bool fits(const Stream &stream, const StreamModel &model) {
  const Defaults options = stream.defaults();
  bool named = false;
  for (const char *option : {"embeddedTypePhase", "embeddedTypePhase[0]", "embeddedTypePhase[1]"})
    if (options.hasString(option)) {
      const std::string &phase = options.getString(option);
      if (phase != model.vapor && phase != model.liquid)
        return false;
      named = true;
    }
  return named;
}

// The model of the pump's own streams (of S01, as each is of one model).
const StreamModel *modelOf(const Stream &stream) {
  const Defaults options = stream.defaults();
  for (const StreamModel &model : streamModels)
    if (options.hasString("embeddedTypePhase[1]") &&
        options.getString("embeddedTypePhase[0]") == model.vapor &&
        options.getString("embeddedTypePhase[1]") == model.liquid)
      return &model;
  return nullptr;
}

} // namespace

LiquidRingVacuumPump::LiquidRingVacuumPump(Defaults defaults, int id, Persistency *persistency,
                                           Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlowSheet(defaults, id, persistency, parent, root),
      P("P", "Discharge pressure", 101325.0, "Pa", nullptr),
      T("T", "Liquid ring temperature", 278.15, "K", nullptr),
      purge("purge", "Fraction of liquid ring circulation purged", Value(0.1), nullptr),
      cr("cr", "Compression ratio", Value(1.0), nullptr),
      We("We", "Total electrical power", 0.0, "W", nullptr) {
  static const char *const name = "LiquidRingVacuumPump::LiquidRingVacuumPump";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  maxNIn = 2;
  maxNOut = 2;
  inletRequired(0);
  inletRequired(1);
  for (Quantity *q : {&P, &T, &purge, &cr, &We})
    addVariable(*q);
  // The ring sends back 1 - purge of its liquid: its passes take off about
  // a tenth of their error each (60 to 90 passes to converge), and a
  // recycle around the pump reruns them with each of its rounds. Jumps
  // along that slow mode converge the ring in a few. The mode stays from
  // one round to the next: resumed, the passes of a round jump after two
  // steps instead of three.
  accelerateSubstitution(AcceleratorStart::resumed);
  if (persistency == nullptr) {
    options_ = defaults;
    build(defaults, "StreamIdealLiquidVapor", name);
  }
  VELTA_LOG(verbosity(), 2, name, "Making selected inputs/outputs visible in GUI");
  for (Quantity *q : {&P, &T, &purge})
    q->setInput();
  cr.setOutput();
  We.setOutput();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

LiquidRingVacuumPump::~LiquidRingVacuumPump() = default;

void LiquidRingVacuumPump::build(const Defaults &defaults, const std::string &type,
                                 const char *name) {
  VELTA_LOG(verbosity(), 1, name, "Define unit operations");
  // The drums flash in the model of the streams around them.
  const std::string drum = "FlashDegasser<" + type + ">";
  addUnit("Compressor", defaults.relay("COMPRV", "Liquid Ring Vacuum Pump"));
  addUnit(drum, defaults.relay("DRUM2", "Separation drum"));
  // The divider counts its outlets by "nOutlets"; a count given to the
  // pump prevails.
  addUnit("Divider", defaults.relay("TEE", "Stream Divider").setInteger("nOutlets", 2));
  addUnit("FlashDrum", defaults.relay("HX", "Liquid ring cooler"));
  addUnit("Mixer", defaults.relay("MIX1", "Liquid ring Mixer"));
  addUnit(drum, defaults.relay("DRUM1", "Separation drum"));
  addUnit("Pump", defaults.relay("COMPRL", "Liquid Ring Vacuum Pump"));
  my_cast<VertexBase *>(&at("COMPRL"), name)->setIcon("Compressor", 62, 81.499969);
  addUnit("Mixer", defaults.relay("MIX2", "Post Mixer"));

  VELTA_LOG(verbosity(), 1, name, "Define stream objects and connect");
  const StreamRow inner[] = {
      {"S02", "Vacuum vapor liquid mixture", type, "MIX1", "out", "DRUM1", "in"},
      {"S02V", "Vacuum vapor", type, "DRUM1", "out1", "COMPRV", "in"},
      {"S02L", "Vacuum liquid", type, "DRUM1", "out2", "COMPRL", "in"},
      {"S03V", "Recompressed vapor", type, "COMPRV", "out", "MIX2", "in"},
      {"S03L", "Recompressed liquid", type, "COMPRL", "out", "MIX2", "in"},
      {"S03", "Recompressed vapor liquid mixture", type, "MIX2", "out", "DRUM2", "in"},
      {"S05", "Recompressed liquids", type, "DRUM2", "out2", "TEE", "in"},
      {"S07", "Warm liquid ring", type, "TEE", "out2", "HX", "in"},
      {"S08", "Cool liquid ring", type, "HX", "out", "MIX1", "in2"}};
  const StreamRow inlets[] = {{"S01", "Vacuum vapors", type, "source", "out", "MIX1", "in1"},
                              {"S00", "Makeup liquid", type, "source", "out", "MIX2", "in"}};
  const StreamRow outlets[] = {{"S04", "Recompressed vapors", type, "DRUM2", "out1", "sink", "in"},
                               {"S06", "Liquid discharge", type, "TEE", "out1", "sink", "in"}};
  addStreams(inner, defaults);
  VELTA_LOG(verbosity(), 2, name, "Setting input streams");
  addStreams(inlets, defaults);
  VELTA_LOG(verbosity(), 2, name, "Setting output streams");
  addStreams(outlets, defaults);
  // The limits are the ports the pump has: two inlets, two outlets.
  maxNIn = 2;
  maxNOut = 2;
}

std::vector<const Stream *> LiquidRingVacuumPump::portStreams() const {
  std::vector<const Stream *> streams;
  for (unsigned i = 0; i < 2; ++i)
    if (inletConnected(i))
      streams.push_back(dynamic_cast<const Stream *>(static_cast<Node *>(inlet(i))));
  for (unsigned i = 0; i < 2; ++i)
    if (outletConnected(i))
      streams.push_back(dynamic_cast<const Stream *>(static_cast<Node *>(outlet(i))));
  std::erase(streams, nullptr);
  return streams;
}

const char *LiquidRingVacuumPump::portModel() const {
  // The model that every stream at the ports fits, else that of the first
  // which fits one.
  const std::vector<const Stream *> streams = portStreams();
  for (const StreamModel &model : streamModels)
    if (!streams.empty() && std::all_of(streams.begin(), streams.end(), [&](const Stream *s) {
          return fits(*s, model);
        }))
      return model.stream;
  for (const Stream *stream : streams)
    for (const StreamModel &model : streamModels)
      if (fits(*stream, model))
        return model.stream;
  return nullptr;
}

void LiquidRingVacuumPump::followPortModel(const char *name) {
  // A pump torn or set up for a solution has its children in use.
  if (hasChild("S08bis") || isSetUp())
    return;
  const char *type = portModel();
  const StreamModel *own = modelOf(*parts(name).vacuumVapors);
  if (type == nullptr || (own != nullptr && std::string(own->stream) == type))
    return;
  VELTA_LOG(verbosity(), 2, name, "Building the units and streams anew as " << type);
  // The graph and the port maps refer to the children: renewed first, the
  // old children released together at the end.
  Private &part = privatePart();
  part.taskGraph_ = std::make_unique<TaskGraph>();
  for (auto *map : {&part.inletMap_, &part.outletMap_, &part.reverseInletMap_,
                    &part.reverseOutletMap_})
    map->clear();
  std::vector<std::string> tags;
  for (const auto &[childTag, child] : children())
    tags.push_back(childTag);
  std::vector<std::unique_ptr<Node>> old;
  for (const std::string &childTag : tags)
    old.push_back(prune(childTag));
  parts_ = Parts();
  maxNIn = 0;
  maxNOut = 0;
  addUnit("Terminator", options_.relay("source", "Source of all feed streams to the graph"));
  addUnit("Terminator", options_.relay("sink", "Destination for all streams exiting the graph"));
  build(options_, type, name);
}

const LiquidRingVacuumPump::Parts &LiquidRingVacuumPump::parts(const char *caller) {
  if (parts_.vacuumVapors != nullptr)
    return parts_;
  const auto stream = [&](const char *tag) { return my_cast<Stream *>(&child(tag), caller); };
  Parts p;
  p.recompressedVapors = stream("S04");
  p.recompressedLiquids = stream("S05");
  p.vaporCompressor = my_cast<Compressor *>(&child("COMPRV"), caller);
  p.liquidPump = my_cast<Pump *>(&child("COMPRL"), caller);
  p.drums[0] = my_cast<FlashDrumBase *>(&child("DRUM1"), caller);
  p.drums[1] = my_cast<FlashDrumBase *>(&child("DRUM2"), caller);
  p.cooler = my_cast<FlashDrum *>(&child("HX"), caller);
  p.purgedShare = &Q("TEE.outSplit", 0);
  p.vacuumVapors = stream("S01");
  parts_ = p;
  return parts_;
}

Stream &LiquidRingVacuumPump::ringLiquid_(const char *caller) {
  if (parts_.ringLiquid == nullptr)
    parts_.ringLiquid = my_cast<Stream *>(&child("S08bis"), caller);
  return *parts_.ringLiquid;
}

void LiquidRingVacuumPump::warnOfOtherModels() {
  const StreamModel *own = modelOf(*parts("LiquidRingVacuumPump::pre").vacuumVapors);
  for (const Stream *stream : portStreams())
    if (own == nullptr || !fits(*stream, *own))
      setWarningOnce("stream " + stream->tag() + " is of another model than the pump's streams" +
                     (own ? std::string(" (") + own->stream + ")" : std::string()) +
                     ": its enthalpy changes reference at the pump's port");
}

void LiquidRingVacuumPump::setup() {
  static const char *const name = "LiquidRingVacuumPump::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  followPortModel(name);
  VELTA_LOG(verbosity(), 2, name, "Setting input variables");
  VELTA_LOG(verbosity(), 2, name, "Initializing cut streams");
  S("S08.flowoption") = "Mx";
  Q("S08:Tphase.mdot").set(5000.0, "kg/h");
  for (int i = 0; i < components.count(); ++i)
    Q("S08:Tphase.x", i).set(Value(i == 0 ? 1.0 : 0.0));
  my_cast<Model *>(&at("S08"), name)->calculate(0);
  const Parts &p = parts(name);
  p.vaporCompressor->option = "P";
  p.vaporCompressor->deltas.set(0.0, "W/K");
  for (FlashDrumBase *drum : p.drums) {
    drum->option = "DH";
    drum->deltaP.set(0.0, "Pa");
    drum->duty.set(0.0, "W");
  }
  // The liquid pump works adiabatically to the discharge pressure that pre
  // gives it; its flash drum's own default (PT at 298.15 K) heated or
  // cooled the ring liquid.
  p.liquidPump->option = "PH";
  p.liquidPump->duty.set(0.0, "W");
  p.cooler->option = "DT";
  p.cooler->deltaP.set(0.0, "Pa");
  VELTA_LOG(verbosity(), 2, name, "Defining cut streams");
  // A second set-up, or one of a pump read back with its cut, finds the
  // ring already torn.
  if (!hasChild("S08bis"))
    addCut("S08");
  VELTA_LOG(verbosity(), 2, name, "Making selected outputs visible in GUI");
  VELTA_TRACE_END(name)
}

void LiquidRingVacuumPump::pre(SolutionMode mode, int) {
  static const char *const name = "LiquidRingVacuumPump::pre";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  VELTA_LOG(verbosity(), 2, name, "Setting input values");
  warnOfOtherModels();
  // The torn ring liquid starts each sequential pass at the cooler's
  // temperature and the discharge pressure. In a residual pass of an
  // enclosing simultaneous solution its state is among the unknowns and
  // is left to them.
  if (mode != SolutionMode::onePass) {
    Stream &ring = ringLiquid_(name);
    ring.T = T;
    ring.P = P;
  }
  const Parts &p = parts(name);
  p.liquidPump->P = P;
  p.vaporCompressor->P = P;
  p.cooler->T = T;
  *p.purgedShare = purge;
  VELTA_TRACE_END(name)
}

void LiquidRingVacuumPump::post(SolutionMode, int) {
  static const char *const name = "LiquidRingVacuumPump::post";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  cr = P / my_cast<Stream *>(inlet(0), name)->P;
  const Parts &p = parts(name);
  // The compressor counts the power it takes as positive, the pump (whose
  // powers follow its pressure drop) as negative: both are drawn.
  We = p.vaporCompressor->We - p.liquidPump->We;
  // A state in which the gas has evaporated the whole ring is no state of
  // a liquid ring pump: a recycle of 92 % of 100 kmol/h of H2 at 0.2 bar
  // ended with the gas at 1469 K, all the makeup water as vapour and no
  // liquid discharge, and the flowsheet's Newton solution failed without
  // saying why.
  if (!(p.recompressedLiquids->Tphase->totalFlow().value() > 0.0)) {
    std::ostringstream text;
    text.imbue(std::locale::classic());
    text << "the liquid ring runs dry: the recompressed gas, at " << p.recompressedVapors->T.value()
         << " K, carries off the ring liquid and the makeup as vapour";
    setError(text.str());
  }
  incrementCalculations();
  VELTA_TRACE_END(name)
}
