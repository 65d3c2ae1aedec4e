/*
 * Models a steam-heated reboiler as a row of zones, in series on the boiling side and in parallel
 * on the steam side. The constructor wires the zones between a steam splitter and a condensate
 * mixer. Then setup gives starting fractions, and pre passes tube data, pressures, vapor fractions
 * and condensate temperatures to the zones. During the solution makeUserEquations sums the zone
 * results and adds equations that share steam, tube length and pressure drop among the zones. The
 * vectors deltaPfraction and Lfraction, with one entry per zone, link these steps.
 */
#include "velta/flowsheet/ReboilerCrossFlow.h"

#include "velta/core/MyCast.h"
#include "velta/flowsheet/OptionPresets.h"
#include "velta/flowsheet/StageTag.h"
#include "velta/flowsheet/Zone.h"
#include "velta/phases/IapwsHelmholtz.h"
#include "velta/utility/Assert.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/WaterSaturation.h"

#include <climits>
#include <cmath>
#include <sstream>

using Velta::Utility::ScalingMode;

const char *const ReboilerCrossFlow::typeName = "ReboilerCrossFlow";

ReboilerCrossFlow::ReboilerCrossFlow(Defaults defaults, int id, Persistency *persistency,
                                     Node *parent, Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlowSheet(defaults, id, persistency, parent, root),
      coldP("coldP", "Pressure  at cold side exit", 0.0, "Pa", nullptr),
      coldAlfa("coldAlfa", "Vapor fraction at cold side exit", Value(0.5), nullptr),
      N("N", "Number of tubes", Value(1.0), nullptr), L("L", "Length of tubes", 1.0, "m", nullptr),
      de("de", "Tube external diameter", 25.0, "mm", nullptr),
      s("s", "Tube thickness", 2.0, "mm", nullptr),
      R1f("R1f", "Process side fouling thermal resistance", 0.0, "m2*K/W", nullptr),
      R2f("R2f", "Utility side fouling thermal resistance", 0.0, "m2*K/W", nullptr),
      A("A", "Available heat transfer area", 10.0, "m2", nullptr),
      Areq("Areq", "Required heat transfer area", 10.0, "m2", nullptr),
      excessArea("excessArea", "Ratio between available and required heat transfer area",
                 Value(1.0), nullptr),
      factor("factor", "Factor to multiply the inlet feed so that the heat balance holds",
             Value(1.0), nullptr),
      deltaP_1("deltaP_1", "Total pressure drop", 0.0, "Pa", nullptr),
      duty("duty", "Duty inlet - outlet", 0.0, "W", nullptr),
      MTD("MTD", "Mean temperature difference obtained from linear average across zones", 0.0, "K",
          nullptr),
      U("U", "Average overall heat transfer coefficient", 0.0, "W/(m2*K)", nullptr),
      zones("zones", "Number of zones", 0, nullptr) {
  static const char *const name = "ReboilerCrossFlow::ReboilerCrossFlow";
  setType(typeName);
  maxNIn = 2;
  maxNOut = 2;
  inletRequired(0);
  inletRequired(1);
  // The zone count must be known before the two vectors below are added, because it sets their
  // size and their even starting fractions.
  zones_ = retrieveInteger(defaults, id, persistency, "zones", 0, INT_MAX, -1);
  nZones_ = zones_;
  zones = zones_;
  for (Quantity *q :
       {&coldP, &coldAlfa, &N, &L, &de, &s, &R1f, &R2f, &A, &Areq, &excessArea, &factor, &deltaP_1})
    addVariable(*q);
  const auto n = static_cast<unsigned>(zones_);
  addVector(deltaPfraction, "deltaPfraction", "fraction of total pressure drop", n,
            Value(1.0 / nZones_));
  addVector(Lfraction, "Lfraction", "fraction of total length", n, Value(1.0 / nZones_));
  for (Quantity *q : {&duty, &MTD, &U})
    addVariable(*q);
  addVariable(zones);

  if (persistency == nullptr) {
    VELTA_LOG(verbosity(), 1, name, "Define unit operations");
    // The splitter gets one steam outlet for each zone through the nOutlets preset.
    addUnit("Divider", Velta::Flowsheet::withPresets(defaults.relay("SPLIT", "Steam splitter"),
                                                     Defaults().setInteger("nOutlets", zones_)));
    for (int j = 0; j < zones_; ++j)
      addUnit("Zone", defaults.relay(zoneTag(j), "Zone " + std::to_string(j)));
    addUnit("Mixer", defaults.relay("MIX", "Condensate mixer"));
    VELTA_LOG(verbosity(), 1, name, "Define stream objects and connect");
    for (int j = 0; j < zones_; ++j) {
      // Boilup stream j links zone j to zone j + 1, so the last zone gets no link here. Its boilup
      // stream, with index zones_ - 1, is added below as the product leaving for the sink.
      if (j < zones_ - 1)
        addStream("StreamNrtl2LiquidSolidVapor",
                  defaults.relay(boilupTag(j), "Boilup Vapor and liquids"), zoneTag(j), "out1",
                  zoneTag(j + 1), "in1");
      // Each zone has its own steam and condensate stream, whereas the boiling side passes through
      // the zones one after another.
      addStream("StreamIapwsVapor", defaults.relay(steamTag(j), "Steam"), "SPLIT", "out",
                zoneTag(j), "in2");
      addStream("StreamIapwsLiquid", defaults.relay(condensateTag(j), "Condenses"), zoneTag(j),
                "out2", "MIX", "in");
    }
    VELTA_LOG(verbosity(), 2, name, "Setting input streams");
    addStream("StreamNrtl2LiquidSolidVapor", defaults.relay("SL", "Liquid from Stripping Section"),
              "source", "out", zoneTag(0), "in1");
    addStream("StreamIapwsVapor", defaults.relay("STMIN", "Steam"), "source", "out", "SPLIT", "in");
    VELTA_LOG(verbosity(), 2, name, "Setting output streams");
    addStream("StreamNrtl2LiquidSolidVapor",
              defaults.relay(boilupTag(zones_ - 1), "Boilup Vapor and liquids"),
              zoneTag(zones_ - 1), "out1", "sink", "in");
    addStream("StreamIapwsLiquid", defaults.relay("WATOU", "Condenses"), "MIX", "out", "sink",
              "in");
    // The limits are the ports the reboiler has: two inlets, two outlets.
    maxNIn = 2;
    maxNOut = 2;
  }
  registerSynonym("liquid", "in1");
  registerSynonym("mixture", "out1");
  registerSynonym("steam", "in2");
  registerSynonym("water", "out2");
  // These are results that makeUserEquations works out from the zones, so their initial values,
  // such as 10 m2 for the areas, serve only until then.
  for (Quantity *q : {&A, &Areq, &excessArea, &factor, &deltaP_1, &U, &MTD, &duty})
    q->setOutput();
}

ReboilerCrossFlow::~ReboilerCrossFlow() = default;

// Accepts only indices from 0 to zones_ - 1. The call inside must stay qualified: without the
// namespace it would find this member again and recurse without end.
std::string ReboilerCrossFlow::indexedTag(const std::string &prefix, int j) const {
  VELTA_ASSERT(j >= 0);
  VELTA_ASSERT(j < zones_);
  return Velta::Flowsheet::indexedTag(prefix, j);
}

// Looks the zone up by tag on each call and returns it as a reference, so the zone remains owned
// by the flowsheet.
Zone &ReboilerCrossFlow::zone(int j) {
  return *my_cast<Zone *>(&at(zoneTag(j)), "ReboilerCrossFlow::zone");
}

void ReboilerCrossFlow::setup() {
  static const char *const name = "ReboilerCrossFlow::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, " entered for " << tag());
  for (int j = 0; j < zones_; ++j) {
    Zone &z = zone(j);
    z.S("HOT.option") = "DT";
    z.Q("HOT.deltaP").set(200.0, "hPa");
    const auto k = static_cast<std::size_t>(j);
    // The first zone starts with 80 % of the pressure drop and the others share the rest evenly:
    // with 5 zones, 0.8 and four times 0.05. The division is reached only from the second zone on,
    // where nZones_ - 1 is at least 1.
    deltaPfraction[k] = Value(j == 0 ? 0.8 : (1.0 - 0.8) / (nZones_ - 1.0));
    // Both fractions are marked as outputs because makeUserEquations supplies equations for them.
    deltaPfraction[k].setOutput();
    Lfraction[k].setOutput();
  }
  VELTA_LOG(verbosity(), 2, name, "Calling flowsheet::setup to initialize any subflowsheet");
  FlowSheet::setup();
  VELTA_TRACE_END(name)
}

void ReboilerCrossFlow::pressureProfile() {
  const Value D = Q("SL.P") - coldP;
  Value p = Q("SL.P");
  for (int j = 0; j < zones_; ++j) {
    p = p - D * deltaPfraction[static_cast<std::size_t>(j)];
    zone(j).Q("COLD.P") = p;
  }
}

void ReboilerCrossFlow::pre(SolutionMode, int) {
  static const char *const name = "ReboilerCrossFlow::pre";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity() + 10, 1, name, "Entered for " << fullTag());
  pressureProfile();
  for (int j = 0; j < zones_; ++j) {
    // The vapor fraction rises linearly from 0 in the first zone to coldAlfa in the last: with 5
    // zones and coldAlfa 0.5 it is 0, 0.125, 0.25, 0.375 and 0.5.
    Zone &z = zone(j);
    // A single zone is both the first and the last: it reaches coldAlfa.
    z.Q("COLD.alfa") =
        zones_ == 1 ? Value(coldAlfa) : coldAlfa * static_cast<double>(j) / (nZones_ - 1.0);
    z.Q("HOT:ratings[0].N") = N;
    // Zones divide the tubes along their length: each has all N tubes but only its fraction of L.
    z.Q("HOT:ratings[0].L") = L * Lfraction[static_cast<std::size_t>(j)];
    z.Q("HOT:ratings[0].de") = de;
    z.Q("HOT:ratings[0].s") = s;
    z.Q("HOT:ratings[0].R1f") = R1f;
    z.Q("HOT:ratings[0].R2f") = R2f;
    // The condensate pressure is the steam inlet pressure less the hot side drop, which setup puts
    // at 200 hPa. Steam at 300000 Pa gives 280000 Pa.
    const double p = Q("STMIN.P").value() - z.Q("HOT.deltaP").value();
    // The condensate (IAPWS-95 water) leaves at the saturation of its own
    // model: the cubic fit lay up to 0.23 K above it at 2 to 5 bar (a
    // superheated "liquid") and 0.9 K below at 100 bar. Beyond the range of
    // the saturation curve the fit's bounds stand.
    const double saturation = Phase::iapwsSaturationTemperature(p);
    z.Q("HOT.T") = Value(std::isnan(saturation) ? waterSaturationTemperature(p) : saturation, "K");
  }
  VELTA_LOG(verbosity() + 10, 2, name, "Done");
  VELTA_TRACE_END(name)
}

namespace {

// numerator / denominator; a zero denominator keeps the fallback.
Value quotientOr(const Value &numerator, const Value &denominator, const Value &fallback) {
  // Only an exact zero selects the fallback; however small, any other denominator is divided by.
  return denominator.value() == 0.0 ? fallback : numerator / denominator;
}

} // namespace

// Sums the zone results into totals, then registers assignments whose right-hand sides use those
// totals. The first loop must therefore finish before the second begins.
void ReboilerCrossFlow::makeUserEquations(Position &position) {
  static const char *const name = "ReboilerCrossFlow::makeUserEquations";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, "Entered for " << tag());
  // excessArea and U are left out on purpose of the reset: they are not sums, and they keep their
  // previous values when a quotient below cannot be formed.
  for (Quantity *q : {&A, &Areq, &factor, &deltaP_1, &MTD, &duty})
    q->setZero();
  for (int j = 0; j < zones_; ++j) {
    Zone &z = zone(j);
    A += z.Q("HOT:ratings[0].A");
    Areq += z.Q("HOT:ratings[0].Areq");
    // The text is built only when this log level is enabled, which saves formatting it for each
    // zone otherwise.
    if (Velta::Utility::logEnabled(verbosity(), 2)) {
      std::ostringstream printed;
      z.Q("HOT.factor").print(printed);
      VELTA_LOG(verbosity(), 2, name, "HX[" << j << "]:HOT.factor = " << printed.str());
    }
    factor += z.Q("HOT.factor");
    deltaP_1 += z.Q("HOT:ratings[0].deltaP_1");
    duty += z.Q("COLD.duty");
    MTD += z.Q("HOT.MTD");
  }
  // Where a zero sum leaves a quotient undefined (nothing rated yet), the
  // previous value stands and the left-hand sides keep their values.
  excessArea = quotientOr(A, Areq, excessArea);
  // factor and MTD were summed over the zones and become plain averages here, not weighted by area
  // or duty.
  factor = factor / nZones_;
  MTD = MTD / nZones_;
  // The absolute value makes U independent of the sign of the duty. A duty of 1000000 W over 20 m2
  // and 25 K gives 2000 W/(m2*K).
  if (Areq.value() != 0.0 && MTD.value() != 0.0)
    U = fabs(duty / Areq / MTD);
  const Value one(1.0);
  for (int j = 0; j < zones_; ++j) {
    Zone &z = zone(j);
    const auto k = static_cast<std::size_t>(j);
    // The last outlet gets no equation, since its share follows from the others.
    if (j < zones_ - 1) {
      // A zone whose factor is above the average gets more steam, one below it gets less. With two
      // zones, a split of 0.5 and factors 1.2 and 0.8, the average is 1.0 and the first split
      // moves to 0.6. When all factors are equal the splits stay put.
      Value &split = Q("SPLIT.outSplit", j);
      makeAssignment(position, &split, quotientOr(split * z.Q("HOT.factor"), factor, split),
                     "flow partition", "Q(\"SPLIT.outSplit\", j) * hx->Q(\"HOT.factor\") / factor",
                     0, ScalingMode::noscaling, 0.0, 1.0, one);
    }
    // Tube length goes to the zones in proportion to the area they require: 3 m2 and 1 m2 give
    // 0.75 and 0.25. The fractions sum to 1, so the zone lengths add up to L.
    makeAssignment(position, &Lfraction[k],
                   quotientOr(z.Q("HOT:ratings[0].Areq"), Areq, Lfraction[k]), "distribute area",
                   "hx->Q(\"HOT:ratings[0].Areq\") / Areq", 0, ScalingMode::noscaling, 0.0, 1.0,
                   one);
    // The same scheme shares the total pressure drop according to what each zone's rating
    // calculates.
    makeAssignment(position, &deltaPfraction[k],
                   quotientOr(z.Q("HOT:ratings[0].deltaP_1"), deltaP_1, deltaPfraction[k]),
                   "balance pressures", "hx->Q(\"HOT:ratings[0].deltaP_1\") / deltaP_1", 0,
                   ScalingMode::noscaling, 0.0, 1.0, one);
    // Repeats what pre did, so that the zone's tube length follows Lfraction while the solution
    // changes it.
    z.Q("HOT:ratings[0].L") = L * Lfraction[k];
  }
  // Runs after the loop because each zone's pressure depends on the fractions of all zones before
  // it.
  pressureProfile();
  VELTA_LOG(verbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}
