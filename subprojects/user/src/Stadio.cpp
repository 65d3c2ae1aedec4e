/*
 * Models one filtration stage as a flowsheet: a mixer feeds a resuspension reactor, whose outlet a
 * filter divides into filtrate and cake. A new stage builds its units and streams in the
 * constructor, and setup gives the filter its starting splits. makeUserEquations sizes the vessels
 * from the cycle times and the cake geometry, and adds the equation that moves water's split until
 * the cake holds the liquid fraction hum. The other liquids and the soluble salts copy that split,
 * and checkDesign reports a hum that asks for more liquid than reaches the filter.
 */
#include "velta/user/Stadio.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/phases/Mass.h"
#include "velta/streams/Stream.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <locale>
#include <numbers>
#include <sstream>
#include <string>

const char *const Stadio::typeName = "Stadio";

namespace {

// Phase indices of the stage's streams.
constexpr int firstLiquid = 2;
constexpr int firstSolid = 5;

// Solids that dissolve in the filtrate like the liquid.
bool isSolubleSalt(const std::string &name) {
  return name == "FeF2" || name == "FeCl2" || name == "NaF" || name == "NaCl" || name == "NaOH";
}

// The phase of a stage stream; the stage needs it, so a stream type without
// it is the stage's error, not a missing phase followed further.
Value &phaseFlow(Object &stage, const char *streamTag, int phaseIndex, const char *caller) {
  Stream *stream = my_cast<Stream *>(&stage.at(streamTag), caller);
  Phase::Mass *phase = stream->findPhase(phaseIndex);
  if (phase == nullptr)
    throw ErrorRunTime(caller, (std::string("stream ") + streamTag + " of type " +
                                stream->type() + " has no " +
                                (phaseIndex == firstSolid ? "solid" : "liquid") +
                                " phase: the stage needs a liquid-solid stream type")
                                   .c_str());
  // A reference to the mdot held by the phase, not a copy, so it must not be kept beyond the life
  // of the stream.
  return phase->mdot;
}

} // namespace

Stadio::Stadio(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlowSheet(defaults, id, persistency, parent, root),
      H("H", "Vessel height", 1400, "mm", nullptr),
      h("h", "Candle height", 1200, "mm", nullptr),
      D("D", "Vessel inner diameter", 200, "mm", nullptr),
      d("d", "Candle outer diameter", 85, "mm", nullptr),
      rho("rho", "Wet cake density", 1250, "kg/m3", nullptr),
      hum("hum", "Cake liquid fraction", 0.45, "", nullptr),
      m("m", "Number of filter candles per vessel", 1, "", nullptr),
      t("t", "Wet cake thickness", 15, "mm", nullptr),
      A("A", "GenericActive filter area", 0.32, "m2", nullptr),
      tauF("tauF", "Filtration cycle time", 318, "s", nullptr),
      tauD("tauD", "Drying cycle time", 5, "min", nullptr),
      tauO("tauO", "Overheads cycle time", 15, "min", nullptr),
      w("w", "Number of washings per cycle", 3, "", nullptr),
      tau("tau", "Total cycle time", 0, "s", nullptr),
      Vk("Vk", "Wet cake volume", 0, "m3", nullptr),
      Vv("Vv", "Average vessel net volume", 0, "m3", nullptr),
      mk("mk", "Mass of cake solid on each candle", 0, "kg", nullptr),
      Qk("Qk", "Mass flow of cake solid", 0, "kg/s", nullptr),
      n("n", "Required number of vessels", 0, "", nullptr),
      Qw("Qw", "Required volume flow of washings", 0, "m3/s", nullptr),
      stream_type("stream_type", "the stream type", "", nullptr) {
  static const char *const name = "Stadio::Stadio";
  VELTA_TRACE_BEGIN
  setType(typeName);
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  // Has to be set before the streams are added below, since its value is the type of all six.
  stream_type =
      retrieveString(defaults, id, persistency, "stream_type", "StreamSimpleLiquidSolid");
  for (Quantity *q : {&H, &h, &D, &d, &rho, &hum, &m, &t, &A, &tauF, &tauD, &tauO, &w, &tau, &Vk,
                      &Vv, &mk, &Qk, &n, &Qw})
    addVariable(*q);
  addVariable(stream_type);
  // Only a stage made from scratch defines its units and streams here; with a persistency the
  // object is being retrieved from the store.
  if (persistency == nullptr) {
    VELTA_LOG(verbosity(), 1, name, "Define unit operations");
    addUnit("Mixer", defaults.relay("M", "Mixer"));
    addUnit("FlashDrum", defaults.relay("R", "Resuspension reactor"));
    addUnit("Separator<2>", defaults.relay("F", "Filter"));
    const std::string &type = stream_type.value();
    addStream(type, defaults.relay("S01", "Inlet solid"), "source", "out", "M", "in");
    addStream(type, defaults.relay("S02", "Inlet reactant"), "source", "out", "M", "in");
    addStream(type, defaults.relay("S03", "Reactor inlet"), "M", "out", "R", "in");
    addStream(type, defaults.relay("S04", "Reactor outlet"), "R", "out", "F", "in");
    // Port out2 of the filter carries the cake and out1 the filtrate. F.outSplit with index 0 is
    // the share that leaves by out1, so a larger split means a drier cake.
    addStream(type, defaults.relay("S05", "Solid outlet"), "F", "out2", "sink", "in");
    addStream(type, defaults.relay("S06", "Filtrate"), "F", "out1", "sink", "in");
  }
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

Stadio::~Stadio() = default;

void Stadio::pre(SolutionMode, int) {
  static const char *const name = "Stadio::pre";
  VELTA_TRACE_BEGIN
  // The design equation moves only water's split; the splits that follow it
  // are copied when the equations are made, after the pass. Copied here as
  // well, the filter of this pass splits every liquid component alike: a
  // converged pass then leaves the cake with the liquid fraction asked, not
  // one computed with the previous pass's splits.
  followWaterSplit();
  VELTA_TRACE_END(name)
}

void Stadio::followWaterSplit() {
  const Value &water = Q("F.outSplit", 0, "H2O");
  for (int i = 0; i < components.count(); ++i) {
    const ComponentGeneric &component = *components[i];
    const std::string &componentName = component.name();
    // A solid follows water only if it is a soluble salt; the other solids keep the split that
    // setup gave them. Anything not solid follows, except water itself, which is the source of the
    // copy.
    const bool follows =
        component.isSolid() ? isSolubleSalt(componentName) : componentName != "H2O";
    if (follows)
      Q("F.outSplit", 0, i) = water;
  }
}

void Stadio::makeUserEquations(Position &position) {
  static const char *const name = "Stadio::makeUserEquations";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << fullTag());
  VELTA_LOG(verbosity(), 2, name, "Setting input values");
  // A cake of no solid (hum 1 or more) or of negative liquid asks the
  // filter for a water split outside [0, 1], which ended as "incorrect
  // derivative calculation" naming the split, not the input.
  if (!(hum.value() >= 0.0 && hum.value() < 1.0)) {
    std::ostringstream message;
    message.imbue(std::locale::classic());
    message << "hum = " << hum.value() << " of " << tag()
            << ": the cake liquid fraction must be at least 0 and below 1";
    throw ErrorRunTime(name, message.str().c_str());
  }
  const double pi = std::numbers::pi;
  // The terms carry their own units: with the defaults, 318 s + 5 min + 15 min gives 1518 s.
  tau = tauF + tauD + tauO;
  // The side surface of one candle, without its ends: 0.085 m * 1.2 m * pi is about 0.320 m2. It
  // replaces whatever value A had before.
  A = d * h * pi;
  Vk = A * t;
  // The cake grows from nothing to t on both sides of the candle, so its outer diameter goes from
  // d to d + 2t and d + t is the mean. With the defaults: (1.4 * 0.2 * 0.2 - 1.2 * 0.1 * 0.1) * pi
  // / 4, about 0.0346 m3.
  Vv = (H * D * D - h * (d + t) * (d + t)) * pi / 4.0;
  mk = (1.0 - hum) * Vk * rho;
  Qk = phaseFlow(*this, "S01", firstSolid, name);
  // Solid arriving in one cycle divided by the solid one vessel holds. The result is not rounded
  // up: 0.01 kg/s over 1518 s with one candle of 3.30 kg gives about 4.6 vessels. The check on hum
  // above keeps its factor in mk from being zero.
  n = Qk * tau / (m * mk);
  Qw = (w * Vk + Vv) / tau;

  followWaterSplit();

  VELTA_LOG(verbosity(), 2, name, "Stadio flowsheet specific equations");
  const Value liq = phaseFlow(*this, "S04", firstLiquid, name);
  // Liquid that must stay with the solid to make the fraction hum, taking all solid of S04 as
  // cake. With hum 0.45 and 10 kg/s of solid this is 10 * 0.45 / 0.55, about 8.18 kg/s.
  const Value tobeliqs = phaseFlow(*this, "S04", firstSolid, name) * hum / (dimensionlessOne - hum);
  Value &split = Q("F.outSplit", 0, "H2O");
  // The split is what remains for the filtrate: with 8.18 kg/s to retain out of 50 kg/s of liquid
  // it is about 0.836. If only 5 kg/s arrive it becomes about -0.64, the case checkDesign looks
  // for.
  makeAssignment(position, &split, dimensionlessOne - tobeliqs / liq,
                 "Imposta umidita cake da F", "One - tobeliqs / liq", 0,
                 Velta::Utility::ScalingMode::noscaling, 0.0, 1.0, dimensionlessOne);
  VELTA_LOG(verbosity(), 2, name, "liq = " << liq);
  VELTA_LOG(verbosity(), 2, name, "tobeliqs = " << tobeliqs);
  VELTA_LOG(verbosity(), 2, name, "F.outSplit[0, H2O] = " << split);
  VELTA_TRACE_END(name)
}

void Stadio::checkDesign() {
  static const char *const name = "Stadio::checkDesign";
  VELTA_TRACE_BEGIN
  FlowSheet::checkDesign();
  // The solve meets the split to about 1e-11; a split this far below 0
  // keeps liquid that never reached the filter.
  if (Q("F.outSplit", 0, "H2O").value() >= -1e-9)
    return;
  // S05 is the cake as solved, so the message can give the fraction really reached: 5 kg/s of
  // liquid with 10 kg/s of solid gives 0.333.
  const double liquid = phaseFlow(*this, "S05", firstLiquid, name).value();
  const double solid = phaseFlow(*this, "S05", firstSolid, name).value();
  std::ostringstream message;
  message.imbue(std::locale::classic());
  message << "hum = " << hum.value() << " of " << tag()
          << ": the cake cannot hold that much liquid; all the liquid that reaches the filter "
             "stays in the cake, whose liquid fraction is then "
          << liquid / (liquid + solid);
  setErrorOnce(message.str());
  VELTA_TRACE_END(name)
}

void Stadio::setup() {
  static const char *const name = "Stadio::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  VELTA_LOG(verbosity(), 2, name, "Calling flowsheet::setup to initialize any subflowsheet");
  // Goes first, so that the starting splits below are set after any initialization it does.
  FlowSheet::setup();
  VELTA_LOG(verbosity(), 2, name, "Setting input variables");
  for (int i = 0; i < components.count(); ++i) {
    const ComponentGeneric &component = *components[i];
    // Liquids other than water get no value here; they take water's split in followWaterSplit.
    // Soluble salts start at 0.9 like water, while 0.0005 keeps nearly all of the other solids in
    // the cake.
    if (component.isSolid())
      Q("F.outSplit", 0, i).set(isSolubleSalt(component.name()) ? 0.9 : 0.0005, "");
  }
  // Only a starting point: the equation from makeUserEquations moves it to meet hum.
  Q("F.outSplit", 0, "H2O").set(0.9, "");
  VELTA_TRACE_END(name)
}
