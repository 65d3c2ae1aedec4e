/*
 * Tells whether a variable of a unit is given by the user, computed, or one or the other depending
 * on a string option of the unit. The roles stand in one table of unit families, which roleOf
 * searches from the top for a unit and a tag. The table names indexed variables by pattern, so a
 * caller first passes a tag such as "outSplit[0]" through indexPattern. The role found holds both
 * a text for readers and the condition behind it, which givenNow evaluates against the option's
 * present value.
 */
#include "velta/user/UnitRoles.h"

#include "velta/core/VertexBase.h"
#include "velta/flowsheet/Column.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/Object.h"
#include "velta/units/Compressor.h"
#include "velta/units/Divider.h"
#include "velta/units/ElectricalConsumption.h"
#include "velta/units/Exchanger.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/units/FlashDrumSeparator.h"
#include "velta/units/HeatTransfer.h"
#include "velta/units/HtuNtu.h"
#include "velta/units/Mixer.h"
#include "velta/units/MultiExchanger.h"
#include "velta/units/Pipe.h"
#include "velta/units/PipeBase.h"
#include "velta/units/Pump.h"
#include "velta/units/Separator.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <map>
#include <vector>

namespace Velta::User::unitRoles {

namespace {

// A role without a condition: the option's tag, test and value are left unset, because givenNow
// reads them for byOption roles alone.
Role plain(Role::Kind kind, const std::string &text) { return Role{text, kind, "", {}, ""}; }
// These constants must stand above familyTable, which copies them while it is being built. Objects
// of one file are initialized in the order of their definitions, so a table placed earlier would
// copy roles that are not yet constructed.
const Role given = plain(Role::Kind::given, "given");
const Role computed = plain(Role::Kind::computed, "computed");
// Of kind other, like each role made by other() below, so givenNow has no yes or no for it and
// only the text speaks.
const Role option = plain(Role::Kind::other, "option, when made");
Role other(const std::string &text) { return plain(Role::Kind::other, text); }

// The string variable tag decides: given under value, computed otherwise.
Role when(const std::string &tag, Role::Test test, const std::string &value) {
  // The wording has to match the test that givenNow makes, since the text is all that a reader of
  // the reference sees of the condition. A further kind of test would need a branch here and a
  // case there; without one here it would read as " is ".
  const char *const verb = test == Role::Test::beginsWith ? " begins with "
                           : test == Role::Test::endsWith ? " ends with "
                                                          : " is ";
  // Tag, test and value are stored beside the text so that the condition can be evaluated later.
  // For example, when("option", Role::Test::endsWith, "T") reads "given when `option` ends with T,
  // else computed", and givenNow is then true for an option value of "PT" and false for "PH".
  return Role{"given when `" + tag + "`" + verb + value + ", else computed", Role::Kind::byOption,
              tag, test, value};
}
// Shorthand for the many units whose deciding string is tagged "option" and must equal the value
// exactly, unlike the tests on the beginning or end of it.
Role optionIs(const std::string &value) { return when("option", Role::Test::is, value); }

// The roles of one family of units: every unit that is a Family.
struct Family {
  // Points to an instance of the template is below, which lets families of unrelated classes stand
  // in one table.
  bool (*holds)(const Node &);
  // Keyed by index pattern, not by the tag of a single element: "deltaPstream[i]" covers the
  // variable for each i.
  std::map<std::string, Role> roles;
};

// The cast is made on a pointer, so a unit of another class gives null instead of an exception.
// Units of derived classes pass as well, and one unit can therefore belong to several families.
template <class T> bool is(const Node &unit) { return dynamic_cast<const T *>(&unit) != nullptr; }

// The most special families first: the first that lists a tag decides.
const std::vector<Family> familyTable = {
    // The pipe writes option "DH" at each calculation: its drop is the
    // pipe model's and its duty the one given.
    {is<Pipe>,
     {{"option", other("computed: \"DH\" at each calculation")},
      {"P", computed},
      {"T", computed},
      {"alfa", computed},
      {"deltaP", computed},
      {"deltas", computed},
      {"duty", given},
      {"flowcoefficient", computed},
      {"vhConcentrated", given},
      {"tpfm", given},
      {"v", computed},
      {"Re", computed},
      {"vhDistributed", computed},
      {"E", computed},
      {"f", computed},
      {"rho", computed},
      {"deltaPfrictional", computed},
      {"deltaPgravitational", computed},
      {"tau", computed},
      {"hL", computed}}},
    {is<PipeBase>,
     {{"de", given},
      {"s", given},
      {"L", given},
      {"h", given},
      {"eps", given},
      {"di", computed},
      {"At", computed},
      {"theta", computed},
      {"ed", computed},
      {"V", computed}}},
    {is<Pump>,
     {{"etaM", given},
      {"etaE", given},
      {"rho", computed},
      {"Wf", computed},
      {"Wm", computed},
      {"cr", computed},
      {"We", computed}}},
    // NITER is never written: the streams' flashes count their own.
    {is<Compressor>, {{"P", optionIs("P")},      {"deltaP", optionIs("D")},
                      {"T", computed},           {"Tavg", computed},
                      {"Tis", computed},         {"alfa", computed},
                      {"beta", given},           {"cr", computed},
                      {"deltaPMax", computed},   {"deltas", computed},
                      {"duty", computed},        {"etaE", given},
                      {"etaM", given},           {"flowcoefficient", computed},
                      {"theta", given},          {"Wfis", computed},
                      {"Wf", computed},          {"Wm", computed},
                      {"We", computed},          {"option", given},
                      {"NITER", other("unused")}}},
    {is<ElectricalConsumption>, {{"V", given}, {"cosphi", given}, {"i", computed}}},
    {is<HeatTransfer>,
     {{"eta", given},
      {"T1", computed},
      {"T2", computed},
      {"duty1", computed},
      {"duty2", computed},
      {"heat_losses", computed},
      {"deltaT1", computed},
      {"deltaT2", computed},
      {"MTD", computed},
      {"approach1", computed},
      {"approach2", computed},
      {"factor", computed},
      {"processSide", given},
      {"flowoption1", given},
      {"flowoption2", given},
      {"MTDoption", given},
      {"nRatings", option}}},
    {is<FlashDrumSeparator>, {{"embeddedTypeStream", option}}},
    {is<FlashDrumBase>,
     {{"P", when("option", Role::Test::beginsWith, "P")},
      {"deltaP", when("option", Role::Test::beginsWith, "D")},
      {"flowcoefficient", when("option", Role::Test::beginsWith, "K")},
      {"T", when("option", Role::Test::endsWith, "T")},
      {"alfa", when("option", Role::Test::endsWith, "A")},
      {"duty", when("option", Role::Test::endsWith, "H")},
      {"deltas", when("option", Role::Test::endsWith, "S")},
      {"Tavg", computed},
      {"beta", given},
      {"deltaPMax", computed},
      {"option", given},
      {"reactionMode", given},
      {"NITER", computed},
      {"nReactions", option},
      {"nreactionEquilibriums", computed}}},
    // The outlets leave at the given T (registered as an output); the
    // splits are scaled to a sum of 1 and written back.
    {is<Separator>,
     {{"P", optionIs("P")},
      {"deltaP", optionIs("D")},
      {"flowcoefficient", optionIs("K")},
      {"deltaPstream[i]", optionIs("S")},
      {"T", given},
      {"Tavg", computed},
      {"beta", given},
      {"deltaPMax", computed},
      {"duty", computed},
      {"outSplitTotal[i]", computed},
      {"outSplit[i][j]", other("given; written back scaled, the last outlet's as the remainder")},
      {"option", given},
      {"nOutlets", option}}},
    // The fractions are registered as outputs, but only read.
    {is<Divider>,
     {{"outSplit[i]", other("given; the last outlet's is not read: it takes the remainder")},
      {"nOutlets", option}}},
    {is<Mixer>, {{"Tavg", computed}, {"NITER", computed}}},
    {is<Exchanger>,
     {{"A", optionIs("UA")},
      {"hotT", optionIs("Thot")},
      {"coldT", optionIs("Tcold")},
      {"hotP", when("hotoption", Role::Test::is, "P")},
      {"deltaPhot", when("hotoption", Role::Test::is, "D")},
      {"hotflowcoefficient", when("hotoption", Role::Test::is, "K")},
      {"coldP", when("coldoption", Role::Test::is, "P")},
      {"deltaPcold", when("coldoption", Role::Test::is, "D")},
      {"coldflowcoefficient", when("coldoption", Role::Test::is, "K")},
      {"Ft", given},
      {"U", given},
      {"eta", given},
      {"beta", given},
      {"MTD", computed},
      {"coldhfluxin", computed},
      {"hothfluxin", computed},
      {"deltaPcoldMax", computed},
      {"deltaPhotMax", computed},
      {"deltaTcold", computed},
      {"deltaThot", computed},
      {"deltaTcoldApproach", computed},
      {"deltaThotApproach", computed},
      {"dutycold", computed},
      {"dutyhot", computed},
      {"heat_losses", computed},
      {"maxduty", computed},
      {"MTDoption", given},
      {"option", given},
      {"hotoption", given},
      {"coldoption", given},
      {"hotflowoption", given},
      {"coldflowoption", given},
      {"NITER_Exchanger", computed},
      {"nReactions", option},
      {"nreactionEquilibriums", computed},
      {"reactionSides[i]", option},
      {"embeddedTypeReactions[i]", option}}},
    {is<MultiExchanger>,
     {{"P[i]", when("pressureOption[i]", Role::Test::is, "P")},
      {"deltaP[i]", when("pressureOption[i]", Role::Test::is, "D")},
      {"flowcoefficient[i]", when("pressureOption[i]", Role::Test::is, "K")},
      {"TsSet", optionIs("Ts")},
      {"netDuty", optionIs("UA")},
      {"A", given},
      {"U[i]", given},
      {"Qoffset[i]", given},
      {"beta", given},
      {"MTD[i]", computed},
      {"T[i]", computed},
      {"Ts", computed},
      {"apparentDuty", computed},
      {"deltaPMax[i]", computed},
      {"deltaT[i]", computed},
      {"duty[i]", computed},
      {"hfluxin[i]", computed},
      {"inletApproach[i]", computed},
      {"outletApproach[i]", computed},
      {"totDuty", computed},
      {"maxT", other("computed: raised to the highest inlet temperature")},
      {"minT", other("computed: lowered to the lowest inlet temperature")},
      {"MTDoption", given},
      {"option", given},
      {"pressureOption[i]", given},
      {"reactionOrder", given},
      {"NITER_Exchanger", computed},
      {"nReactions", option},
      {"nStreams", option},
      {"nmultiReactions", option},
      {"nreactionEquilibriums", computed}}},
    // The column's equations compute DF from RR and BR under either
    // condenser option; the reboiler takes QN as its duty under "QN".
    {is<Column>,
     {{"RR", given},
      {"BR", given},
      {"QN", when("reboilerOption", Role::Test::is, "QN")},
      {"DF", computed},
      {"BF", computed},
      {"BRs", computed},
      {"Q1", computed},
      {"L[i]", computed},
      {"T[i]", computed},
      {"V[i]", computed},
      {"Le", computed},
      {"Ls", computed},
      {"Ve", computed},
      {"Vs", computed},
      {"alfa", computed},
      {"beta", computed},
      {"delta", computed},
      {"gamma", computed},
      {"P1", given},
      {"columnDeltaP", given},
      {"consenserDeltaP", given},
      {"condenserOption", given},
      {"reboilerOption", given},
      {"typeU", option},
      {"typeW", option},
      {"stages", option},
      {"feedStage", option},
      {"nRatings", option}}},
    {is<FlowSheet>,
     {{"seqTol", given},
      {"seqErr", computed},
      {"NITER", computed},
      {"enableAssignment", other("given: 1 or 0 per design equation, new ones 1")}}},
    {is<HtuNtu>,
     {{"D", when("hydraulics_calc", Role::Test::is, "Rating")},
      {"fractfloodV", other("given when `hydraulics_calc` is Design (the approach to flooding "
                            "sought), then computed")},
      {"H", when("masstransfer_calc", Role::Test::is, "Rating")},
      {"outSplit[i][j]", other("computed; when `masstransfer_calc` is Design, outSplit[0] is "
                               "first given (the vapour splits sought)")},
      {"Hcomps[i]", other("computed when `masstransfer_calc` is Design, from `startID` on")},
      {"KVL[i]", other("computed, from `startID` on")},
      {"ap", other("computed from `packing`")},
      {"epsilon", other("computed from `packing`")},
      {"CFl", other("computed from `packing`")},
      {"CG", other("computed from `packing`")},
      {"CL", other("computed from `packing`")},
      {"CP0", other("computed from `packing`")},
      {"CS", other("computed from `packing`")},
      {"packing", given},
      {"hydraulics_calc", given},
      {"masstransfer_calc", given},
      {"startID", given},
      {"Ac", computed},
      {"FrL", computed},
      {"FrLdp", computed},
      {"Fv2", computed},
      {"K", computed},
      {"L", computed},
      {"P", computed},
      {"ReG", computed},
      {"ReGdp", computed},
      {"ReL", computed},
      {"T", computed},
      {"V", computed},
      {"WeL", computed},
      {"ae", computed},
      {"deltaP", computed},
      {"deltaP0", computed},
      {"dh", computed},
      {"dp", computed},
      {"duty", computed},
      {"fractfloodL", computed},
      {"fractloadL", computed},
      {"fractloadV", computed},
      {"hL", computed},
      {"hLFl", computed},
      {"hLS", computed},
      {"mul", computed},
      {"muv", computed},
      {"psi0", computed},
      {"psiFl", computed},
      {"psiL", computed},
      {"psiS", computed},
      {"rhol", computed},
      {"rhov", computed},
      {"uL", computed},
      {"uLFl", computed},
      {"uLS", computed},
      {"uV", computed},
      {"uVFl", computed},
      {"uVS", computed},
      {"uVzero", computed},
      {"NITER_flood", computed},
      {"NITER_load", computed}}},
    // The balance that each calculation checks, and the model's records.
    {is<VertexBase>,
     {{"cduty", computed},
      {"cmdot", computed},
      {"mdotcomps[i]", computed},
      {"mdotin", computed},
      {"mdotout", computed},
      {"errors", computed},
      {"warnings", computed},
      {"nCalculations", computed}}},
};

} // namespace

// The reference returned points into the constant table and stays valid while the program runs.
// Initializers of static objects in other files must not call this, as they may run before the
// table is built.
const Role &roleOf(const Node &unit, const std::string &tag) {
  for (const Family &family : familyTable) {
    // Families that do not hold the unit are passed over, and a family that holds it but lacks the
    // tag does not end the search either.
    if (!family.holds(unit))
      continue;
    // The match is exact: "outSplit[i]" can be found, while "outSplit[0]" cannot.
    if (const auto found = family.roles.find(tag); found != family.roles.end())
      return found->second;
  }
  // A variable without a role is an error, not an empty cell, so a variable added to a unit needs
  // an entry in the table before the unit reference can be written. The message names the tag and
  // the unit's type to show which entry is wanting. The temporary string lives until the whole
  // throw expression is evaluated, which keeps the pointer from c_str() valid for the constructor.
  throw ErrorRunTime("Velta::User::unitRoles::roleOf",
                     ("no role for the variable " + tag + " of a unit of type " + unit.type() +
                      ": give it one in subprojects/user/src/UnitRoles.cpp")
                         .c_str());
}

// True means given, false computed, and no value that the role alone cannot tell. A caller must
// keep that third answer apart from false.
std::optional<bool> givenNow(Object &unit, const Role &role) {
  // Fixed roles are answered first, without reading any option of the unit.
  if (role.kind == Role::Kind::given || role.kind == Role::Kind::computed)
    return role.kind == Role::Kind::given;
  // A deciding tag with a bracket, such as "pressureOption[i]", is a pattern that stands for
  // several strings, one per element. A role does not say which element is meant, so there is no
  // single value to test.
  if (role.kind != Role::Kind::byOption || role.optionTag.find('[') != std::string::npos)
    return std::nullopt;
  // Read anew at each call, so the answer follows a change of the option. With the FlashDrumBase
  // roles and an option of "PT", "P" and "T" are given, while "deltaP", which wants a beginning of
  // "D", and "duty", which wants an ending of "H", are computed.
  const std::string &value = unit.S(role.optionTag);
  switch (role.test) {
  case Role::Test::beginsWith:
    return value.starts_with(role.value);
  case Role::Test::endsWith:
    return value.ends_with(role.value);
  // Leaves the switch for the comparison below, which also gives the function a return after the
  // switch.
  case Role::Test::is:
    break;
  }
  return value == role.value;
}

// Replaces each index made of digits by a letter. In "outSplit[0][12]" the eight letters are
// copied, the bracket at 8 closes at 10 and becomes "[i]", and the one at 11 closes at 14 and
// becomes "[j]", which gives "outSplit[i][j]". A finished pattern comes back unchanged, as its
// brackets hold no digits.
std::string indexPattern(const std::string &tag) {
  static const char letters[] = {'i', 'j', 'k'};
  std::string pattern;
  std::size_t indices = 0;
  // The header has no step because the branches advance by different amounts: past the closing
  // bracket for an index, by one character otherwise.
  for (std::size_t at = 0; at < tag.size();) {
    // Without an opening bracket here, or without a closing one after it, this is npos and the
    // character is copied as it stands.
    const std::size_t close = tag[at] == '[' ? tag.find(']', at) : std::string::npos;
    // The length test keeps "[]" out, for which all_of would be true, having no character to
    // check. When the content is not all digits only the opening bracket is copied, and the scan
    // goes on inside it.
    if (close != std::string::npos && close > at + 1 &&
        std::all_of(tag.begin() + static_cast<long>(at) + 1, tag.begin() + static_cast<long>(close),
                    [](char c) { return c >= '0' && c <= '9'; })) {
      // The increment comes after the use, so the first index takes the letter at 0. From the
      // third index on the letter stays 'k', which keeps the access inside the array: four indices
      // give "[i][j][k][k]".
      pattern += std::string("[") + letters[std::min<std::size_t>(indices++, 2)] + "]";
      at = close + 1;
    } else {
      pattern += tag[at++];
    }
  }
  return pattern;
}

} // namespace Velta::User::unitRoles
