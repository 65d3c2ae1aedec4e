/*
 * Models a process of three attack units in series, whose filtrates are collected in two mixers,
 * on a basis of 1000 kg/h of Metal1. The constructor builds units and streams for a new flowsheet,
 * setup gives them starting values and cuts the recycle, and makeUserEquations ties the feeds to
 * the design ratios during the solution. Both of these share the helpers for feed, wash water and
 * commercial ratios, which read the flowsheet's quantities and write into stream variables, so the
 * quantities must be up to date before a helper is called.
 */
#include "velta/user/Inorganic.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/streams/Stream.h"
#include "velta/user/Attacco.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

#include <cmath>
#include <string>

const char *const Inorganic::typeName = "Inorganic";

namespace {

const Value &MW(const char *component) { return components[component]->MW(); }

// The solid basis of every flow and ratio: 1000 kg/h of Metal1.
Value basis() { return Value(1000.0, "kg/h"); }

// An attack unit's options: the flowsheet's, and its reactor's reactions
// where the flowsheet names none.
Defaults attackOptions(const Defaults &given, const char *tag, const char *description,
                       std::initializer_list<const char *> reactions) {
  Defaults options = given.relay(tag, description);
  // The count and the numbered names below belong together: the reactions get the indices 0, 1, 2
  // in the order of the list, and setup addresses them by these indices.
  options.setInteger("A_R_nReactions", static_cast<int>(reactions.size()));
  int i = 0;
  for (const char *reaction : reactions)
    options.setString("A_R_embeddedTypeReactions[" + std::to_string(i++) + "]", reaction);
  return options;
}

// Ratio of liquid to solid mass flow at a stream of the tree.
Value liquidToSolid(Object &flowsheet, const std::string &stream) {
  // Divides by the solid flow, so the stream must carry solid in its first solid phase.
  return flowsheet.Q(stream + ":Lphase[0].mdot") / flowsheet.Q(stream + ":Sphase[0].mdot");
}

} // namespace

Inorganic::Inorganic(Defaults defaults, int id, Persistency *persistency, Node *parent,
                     Node *root)
    : Object(defaults, id, persistency, parent, root),
      Model(defaults, id, persistency, parent, root),
      VertexBase(defaults, id, persistency, parent, root),
      FlowSheet(defaults, id, persistency, parent, root),
      hum("hum", "Water content in cake", 0.3, "", nullptr),
      inert_fraction("inert_fraction", "Mass fraction of inert in the feed", 0.4, "", nullptr),
      metal2_fraction("metal2_fraction", "Mass fraction of the metals as Metal2 in the feed",
                      0.0001, "", nullptr),
      pH("pH", "pH of the osmotic water to washings", 2.0, "", nullptr),
      w_C1("w_C1", "mass fraction of commercial Chemical1", 0.4, "", nullptr),
      w_C2("w_C2", "mass fraction of commercial Chemical2", 0.33, "", nullptr),
      w_C4("w_C4", "mass fraction of commercial Chemical4", 0.33, "", nullptr),
      k0("k0", "resuspension ratio", 3.0, "", nullptr),
      k1C1("k1C1", "first attack mass ratio of pure Chemical1 to solid inlet to section 100", 0.3,
           "", nullptr),
      k1C2("k1C2", "first attack mass ratio of pure Chemical2 to solid inlet to section 100", 0.3,
           "", nullptr),
      k2C4("k2C4", "second attack mass ratio of pure Chemical4 to solid inlet to section 100",
           0.165, "", nullptr),
      k2C2("k2C2", "second attack mass ratio of pure Chemical2 to solid inlet to section 100", 0.1,
           "", nullptr),
      k3C1("k3C1", "third attack mass ratio of pure Chemical1 to solid inlet to section 100", 0.01,
           "", nullptr),
      K1C1_eff("K1C1_eff", "first attack mass ratio of commercial Chemical1", 0, "", nullptr),
      K1C2_eff("K1C2_eff", "first attack mass ratio of commercial Chemical2", 0, "", nullptr),
      K2C4_eff("K2C4_eff", "second attack mass ratio of commercial Chemical4", 0, "", nullptr),
      K2C2_eff("K2C2_eff", "second attack mass ratio of commercial Chemical2", 0, "", nullptr),
      K3C1_eff("K3C1_eff", "third attack mass ratio of commercial Chemical1", 0, "", nullptr) {
  static const char *const name = "Inorganic::Inorganic";
  setType(typeName);
  // Done before the return below, so the quantities are registered for a stored flowsheet as well
  // as for a new one.
  for (Quantity *q : {&hum, &inert_fraction, &metal2_fraction, &pH, &w_C1, &w_C2, &w_C4, &k0,
                      &k1C1, &k1C2, &k2C4, &k2C2, &k3C1, &K1C1_eff, &K1C2_eff, &K2C4_eff,
                      &K2C2_eff, &K3C1_eff})
    addVariable(*q);
  // Units and streams are created here only for a new flowsheet; with a persistency the
  // constructor ends before them.
  if (persistency != nullptr)
    return;
  VELTA_LOG(verbosity(), 1, name, "Define unit operations");
  // The units must exist before addStreams, because the rows below refer to them by the tags A1 to
  // A3, MIX1 and MIX2.
  addUnit(Attacco<1>::typeName,
          attackOptions(defaults, "A1", "First attack",
                        {"ReactionMetal1Decomposition", "ReactionSalt2", "ReactionInert"}));
  addUnit(Attacco<1>::typeName, attackOptions(defaults, "A2", "Second attack",
                                              {"ReactionMetal1", "ReactionChemical4"}));
  addUnit(Attacco<3>::typeName,
          attackOptions(defaults, "A3", "Third attack", {"ReactionInert"}));
  addUnit("Mixer", defaults.relay("MIX1", "High acidity water mixer"));
  addUnit("Mixer", defaults.relay("MIX2", "Low acidity water mixer"));

  VELTA_LOG(verbosity(), 1, name, "Define stream objects and connect");
  const char *const slurry = "StreamSimpleLiquidSolid";
  const char *const liquid = "StreamSimpleLiquid";
  // Each row gives tag, description, stream type, then unit and port where the stream starts and
  // where it ends; "source" and "sink" mark the flowsheet's boundary. Several streams may enter
  // the same mixer port, as S30, S32 and S34 do at MIX1.
  const StreamRow streams[] = {
      {"S01", "Metal1 and Inert", slurry, "source", "out", "A1", "in1"},
      {"S02", "Solid from first attack", slurry, "A1", "out1", "A2", "in1"},
      {"S03", "Solid from second attack", slurry, "A2", "out1", "A3", "in1"},
      {"S04", "Solid from third attack", slurry, "A3", "out1", "sink", "in"},
      {"S10", "Reactants to first attack", liquid, "source", "out", "A1", "in2"},
      {"S11", "Reactants to second attack", liquid, "source", "out", "A2", "in2"},
      {"S12", "Reactants to third attack", liquid, "source", "out", "A3", "in2"},
      {"S20", "Diluted filtrate from countercurrent washings from third attack", slurry, "A3",
       "out3", "A1", "in3"},
      {"S21", "Osmotic water to second attack washing", slurry, "source", "out", "A2", "in3"},
      {"S22", "Osmotic water to third attack washing", slurry, "source", "out", "A3", "in3"},
      {"S30", "Concentrated filtrate from first attack", slurry, "A1", "out2", "MIX1", "in"},
      {"S31", "Diluted filtrate from first attack washing", slurry, "A1", "out3", "MIX2", "in"},
      {"S32", "Concentrated filtrate from second attack", slurry, "A2", "out2", "MIX1", "in"},
      {"S33", "Diluted filtrate from second attack washing", slurry, "A2", "out3", "MIX2", "in"},
      {"S34", "Concentrated filtrate from third attack", slurry, "A3", "out2", "MIX1", "in"},
      {"S40", "High acidity waters", slurry, "MIX1", "out", "sink", "in"},
      {"S41", "Low acidity waters", slurry, "MIX2", "out", "sink", "in"},
  };
  addStreams(streams, defaults);
}

Inorganic::~Inorganic() = default;

Value Inorganic::acidFraction() const {
  // The result is used as the mass fraction of Chemical2 in water, and each unit of pH changes it
  // tenfold. A pH of 2 gives 0.01 * 36.4606 / 1000, about 3.6e-4; the pH of 10 from setup gives
  // about 3.6e-12.
  return Value(std::pow(10.0, -pH.value()) * 36.4606 / 1000.0);
}

Value Inorganic::firstAttackChemical1() {
  // The 6 is the Chemical1 consumed per Inert in ReactionInert, and 1.25 adds a quarter to that
  // need. Dividing by the Metal1 flow makes it a ratio to the solid basis, so the S01 flows must
  // be set before the call. With setup's fractions, Inert to Metal1 is 0.15 / 0.8499 = 0.176, and
  // the result 1.32 times the ratio of the two molar masses.
  return 1.25 * 6.0 * MW("Chemical1") * Q("S01:Tphase.mdotcomps", "Inert") /
         Q("S01:Tphase.mdotcomps", "Metal1") / MW("Inert");
}

void Inorganic::feedFlows(const Value &c) {
  // D is what the other fractions leave for Metal1, so basis / D is the whole dry feed. With 0.15
  // and 0.0001, D is 0.8499 and the dry feed 1176.6 kg/h, of which 176.5 is Inert. The two
  // fractions must sum to less than one.
  const Value D = dimensionlessOne - inert_fraction - metal2_fraction;
  // hum is the share of liquid in the wet cake, hence the division by one minus hum: at 0.3 the
  // 1176.6 kg/h of solid carry 504.3 kg/h of liquid. hum must stay below one.
  const Value wet = basis() / D * hum / (dimensionlessOne - hum);
  Q("S01:Tphase.mdotcomps", "Metal2") = basis() * metal2_fraction / D;
  Q("S01:Tphase.mdotcomps", "Inert") = basis() * inert_fraction / D;
  Q("S01:Tphase.mdotcomps", "H2O") = (dimensionlessOne - c) * wet;
  Q("S01:Tphase.mdotcomps", "Chemical2") = c * wet;
}

void Inorganic::effectiveRatios() {
  // Dividing the pure ratio by the mass fraction gives the ratio of the solution as bought: 0.2 of
  // pure Chemical2 at a fraction of 0.2 needs 1.0 of solution. The three fractions must not be
  // zero.
  K1C1_eff = k1C1 / w_C1;
  K1C2_eff = k1C2 / w_C2;
  K2C4_eff = k2C4 / w_C4;
  K2C2_eff = k2C2 / w_C2;
  K3C1_eff = k3C1 / w_C1;
}

void Inorganic::washWaterFractions(const Value &c) {
  // Both fractions are written together so that their sum stays one.
  for (const char *stream : {"S21", "S22"}) {
    Q(std::string(stream) + ":Tphase.w", "H2O").set(dimensionlessOne - c);
    Q(std::string(stream) + ":Tphase.w", "Chemical2").set(c);
  }
}

// Works in two ways: the ratios and water flows that depend on the solution are registered as
// assignments through position, while the statements after them are carried out directly at each
// call and bring the quantities' present values into the units and feeds.
void Inorganic::makeUserEquations(Position &position) {
  static const char *const name = "Inorganic::makeUserEquations";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, " entered for " << tag());
  VELTA_LOG(verbosity(), 2, name, "Inorganic flowsheet specific equations");
  // Fixes the arguments that the equations share. The text is the right-hand side spelled out by
  // hand; nothing ties it to the expression, so the two must be changed together.
  const auto assign = [&](Value &lhs, const Value &rhs, const char *assignmentTag,
                          const char *text) {
    makeAssignment(position, &lhs, rhs, assignmentTag, text, 0,
                   Velta::Utility::ScalingMode::noscaling, 0.0, 1.0, dimensionlessOne);
  };
  // The stream's present total flow, with its derivatives: it holds the
  // water flow that the equation sets, so taken as a constant it would give
  // the simultaneous solution a wrong Jacobian (the Newton step then only
  // halves these residuals per iteration) without changing the solution.
  const auto current = [&](const char *stream) {
    return Value(Q(std::string(stream) + ":Tphase.mdot"));
  };
  // Counts the Inert in S03 and the Inert that its remaining Chemical4 can still form. Two
  // Chemical4 give one Inert, hence the division by 2.0 after the change from mass to moles. The
  // factors 1.25 and 6.0 are those of firstAttackChemical1.
  assign(k3C1,
         1.25 * 6.0 * MW("Chemical1") *
             (Q("S03:Tphase.mdotcomps", "Inert") +
              MW("Inert") * Q("S03:Tphase.mdotcomps", "Chemical4") / MW("Chemical4") / 2.0) /
             Q("S01:Tphase.mdotcomps", "Metal1") / MW("Inert"),
         "Sets the ratio of pure Chemical1 to third attack",
         "1.25 * 6.0 * components[\"Chemical1\"]->MW() * (Q(\"S03:Tphase.mdotcomps\", "
         "\"Inert\") + components[\"Inert\"]->MW() * Q(\"S03:Tphase.mdotcomps\", "
         "\"Chemical4\") / components[\"Chemical4\"]->MW() / 2.0) / "
         "Q(\"S01:Tphase.mdotcomps\", \"Metal1\") / components[\"Inert\"]->MW()");
  assign(k1C1, firstAttackChemical1(), "Sets the ratio of pure Chemical1 to first attack",
         "1.25 * 6.0 * components[\"Chemical1\"]->MW() * Q(\"S01:Tphase.mdotcomps\", "
         "\"Inert\") / Q(\"S01:Tphase.mdotcomps\", \"Metal1\") / components[\"Inert\"]->MW()");
  // Scales the present flow by k0 over the liquid-to-solid ratio found in the reactor outlet, so
  // too thin a slurry lowers the water and too thick a one raises it.
  assign(Q("S11:Tphase.mdotcomps", "H2O"), current("S11") / (liquidToSolid(*this, "A2:A:S04") / k0),
         "Sets the resuspension ration in A2:A:S04",
         "current11 / ((Q(\"A2:A:S04:Lphase[0].mdot\") / Q(\"A2:A:S04:Sphase[0].mdot\")) / k0)");
  assign(Q("S12:Tphase.mdotcomps", "H2O"), current("S12") / (liquidToSolid(*this, "A3:A:S04") / k0),
         "Sets the resuspension ration in A3:A:S04",
         "current12 / ((Q(\"A3:A:S04:Lphase[0].mdot\") / Q(\"A3:A:S04:Sphase[0].mdot\")) / k0)");
  // Here the total flow itself is scaled, so the equation is at rest exactly when the ratio equals
  // k0. With k0 at 3, a ratio of 6 halves the wash water and one of 1.5 doubles it.
  assign(Q("S21:Tphase.mdot"), current("S21") / (liquidToSolid(*this, "A2:L:S[0]:S03") / k0),
         "Sets the resuspension ration in A2:L:S[0]:S03",
         "current21 / ((Q(\"A2:L:S[0]:S03:Lphase[0].mdot\") / "
         "Q(\"A2:L:S[0]:S03:Sphase[0].mdot\")) / k0)");
  assign(Q("S22:Tphase.mdot"), current("S22") / (liquidToSolid(*this, "A3:L:S[0]:S03") / k0),
         "Sets the resuspension ration in A3:L:S[0]:S03",
         "current22 / ((Q(\"A3:L:S[0]:S03:Lphase[0].mdot\") / "
         "Q(\"A3:L:S[0]:S03:Sphase[0].mdot\")) / k0)");

  // The units have a humidity of their own; copying it here makes them follow the flowsheet's
  // value.
  for (const char *unit : {"A1.hum", "A2.hum", "A3.hum"})
    Q(unit) = hum;
  const Value c = acidFraction();
  feedFlows(c);
  washWaterFractions(c);
  // Has to come before the water of S10 below, which reads two of the ratios computed here.
  effectiveRatios();
  // The reactant solutions bring the water of their commercial forms.
  Q("S10:Tphase.mdotcomps", "Chemical2") = basis() * k1C2;
  // Water is the bought solution less the pure reactant in it: with k1C2 at 0.2 and its commercial
  // ratio at 1.0, Chemical2 alone brings 800 kg/h.
  Q("S10:Tphase.mdotcomps", "H2O") = basis() * (K1C1_eff + K1C2_eff - k1C1 - k1C2);
  Q("S11:Tphase.mdotcomps", "Chemical4") = basis() * k2C4;
  Q("S11:Tphase.mdotcomps", "Chemical2") = basis() * k2C2;
  Q("S12:Tphase.mdotcomps", "Chemical1") = basis() * k3C1;
  VELTA_TRACE_END(name)
}

void Inorganic::setup() {
  static const char *const name = "Inorganic::setup";
  VELTA_TRACE_BEGIN
  VELTA_LOG(verbosity(), 1, name, " entered for " << tag());
  VELTA_LOG(verbosity(), 2, name, "Calling flowsheet::setup to initialize any subflowsheet");
  // Called first so that the values set below are the ones that remain.
  FlowSheet::setup();

  // These values replace those of the constructor, for example 0.15 instead of 0.4 for the inert
  // and pH 10 instead of 2. k1C1 is computed further down, and k3C1 is not set here.
  hum.set(0.3, "");
  inert_fraction.set(0.15, "");
  metal2_fraction.set(0.0001, "");
  pH.set(10.0, "");
  w_C1.set(0.2, "");
  w_C2.set(0.2, "");
  w_C4.set(0.33, "");
  k0.set(3.0, "");
  k1C2.set(0.2, "");
  k2C4.set(0.165, "");
  k2C2.set(0.1, "");
  // Read after pH is set, because both the feed and the wash water below take their Chemical2 from
  // it.
  const Value c = acidFraction();

  // Pressure, temperature and flow option of a feed, its composition cleared.
  const auto feed = [&](const char *stream, double atm, const char *flowoption) {
    const std::string tagText(stream);
    Q(tagText + ".P").set(atm, "atm");
    // All feeds start at 298.15 K; pressure and flow option vary with the call. "M" goes with
    // flows given per component, "Mw" with a total flow and mass fractions.
    Q(tagText + ".T").set(298.15, "K");
    S(tagText + ".flowoption") = flowoption;
    // Clearing comes before any component is set, so feed must be called first for each stream;
    // called later it would wipe the composition.
    my_cast<Stream *>(&at(tagText), name)->clearComposition();
  };

  feed("S01", 1.0, "M");
  Q("S01:Tphase.mdotcomps", "Metal1") = basis();
  // Needs the stream cleared by feed and completes S01 beside the Metal1 set above.
  feedFlows(c);

  for (const char *stream : {"S21", "S22"}) {
    feed(stream, 1.0, "Mw");
    // With hum at 0.3 this is 1000 * (1.5 - 0.4286), about 1071 kg/h for each wash water. The flow
    // stays positive only while hum is below 0.6.
    Q(std::string(stream) + ":Tphase.mdot") =
        basis() * (1.5 - hum / (dimensionlessOne - hum));
  }
  washWaterFractions(c);

  // Possible only now that S01 has its Inert and Metal1 flows; effectiveRatios in turn needs this
  // k1C1.
  k1C1 = firstAttackChemical1();
  effectiveRatios();
  // E1, E2 and E3 are the bought solutions to each attack per unit of the solid basis, taken as
  // plain numbers for the starting values.
  const double E1 = K1C1_eff.value() + K1C2_eff.value();
  const double E2 = K2C4_eff.value() + K2C2_eff.value();
  const double E3 = K3C1_eff.value();

  feed("S10", 5.0, "M");
  Q("S10:Tphase.mdotcomps", "Chemical1").set(1000.0 * k1C1.value(), "kg/h");
  Q("S10:Tphase.mdotcomps", "Chemical2").set(1000.0 * k1C2.value(), "kg/h");
  Q("S10:Tphase.mdotcomps", "H2O")
      .set(1000.0 * E1 - 1000.0 * k1C1.value() - 1000.0 * k1C2.value(), "kg/h");
  feed("S11", 5.0, "M");
  // Here both commercial ratios are 0.5, from 0.165 / 0.33 and 0.1 / 0.2, so E2 is 1.0 and the
  // water of S11 becomes 1000 - 165 - 100 = 735 kg/h.
  Q("S11:Tphase.mdotcomps", "Chemical4").set(1000.0 * k2C4.value(), "kg/h");
  Q("S11:Tphase.mdotcomps", "Chemical2").set(1000.0 * k2C2.value(), "kg/h");
  Q("S11:Tphase.mdotcomps", "H2O")
      .set(1000.0 * E2 - 1000.0 * k2C4.value() - 1000.0 * k2C2.value(), "kg/h");
  feed("S12", 5.0, "M");
  // Starts from the k3C1 held at this point; makeUserEquations later derives it from the
  // composition of S03.
  Q("S12:Tphase.mdotcomps", "Chemical1").set(1000.0 * k3C1.value(), "kg/h");
  Q("S12:Tphase.mdotcomps", "H2O").set(1000.0 * E3 - 1000.0 * k3C1.value(), "kg/h");

  struct Conversion {
    const char *reactions;
    int index;
    double z;
  };
  // The index follows the reaction lists of the constructor: in A1, 0 is
  // ReactionMetal1Decomposition, 1 ReactionSalt2 and 2 ReactionInert; in A2, 0 is ReactionMetal1
  // and 1 ReactionChemical4. Reordering a list there moves these values to other reactions.
  const Conversion conversions[] = {
      {"A1:A:R:reactions", 0, 0.001}, {"A1:A:R:reactions", 1, 1.0}, {"A1:A:R:reactions", 2, 0.98},
      {"A2:A:R:reactions", 0, 1.0},   {"A2:A:R:reactions", 1, 0.05}, {"A3:A:R:reactions", 0, 1.0},
  };
  for (const Conversion &conversion : conversions)
    at(conversion.reactions, conversion.index).Q("z").set(conversion.z, "");

  // The first estimate of the torn recycle.
  feed("S20", 5.0, "M");
  // Pure water is enough as a start, since the solution replaces it by what A3 really returns.
  Q("S20:Tphase.mdotcomps", "H2O").set(1000.0, "kg/h");
  VELTA_LOG(verbosity(), 2, name, "Defining cut streams");
  // The units form one loop, A1 by S02 to A2, by S03 to A3 and by S20 back to A1, so cutting S20
  // opens it and lets them be calculated in sequence.
  addCut("S20");
  VELTA_TRACE_END(name)
}
