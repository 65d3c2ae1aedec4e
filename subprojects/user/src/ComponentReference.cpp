/*
 * Writes the component reference page from a hand-written text and the kernel's component list.
 * writeComponentReference first reads the whole text, collecting the formula lines apart from the
 * rest, and has checkedFormulas compare them with the list; only then does it copy the text,
 * putting generated tables in place of the two marker lines. The tables read the global component
 * list and the parameter tables of the phase models, so both must be set up before the call. Cells
 * without data show a dash.
 */
#include "velta/user/ComponentReference.h"

#include "ReferencePage.h"

#include "velta/components/ComponentBkk.h"
#include "velta/components/ComponentGeneric.h"
#include "velta/components/DipprBundle.h"
#include "velta/components/Formula.h"
#include "velta/components/ListComponents.h"
#include "velta/components/PeriodicTable.h"
#include "velta/phases/ActivityParameters.h"
#include "velta/phases/Gerg2004.h"
#include "velta/phases/Iapws.h"
#include "velta/phases/Pcsaft.h"
#include "velta/phases/PcsaftParameters.h"
#include "velta/utility/Error.h"

#include <algorithm>
#include <cmath>
#include <istream>
#include <limits>
#include <map>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace Velta::User {

namespace {

const char *const writerName = "Velta::User::writeComponentReference";
// The trailing blank is part of the prefix, so cutting off its length leaves the name and the
// formula. The two markers below are compared with whole lines instead.
const std::string formulaLine = "@formula ";
const std::string constantsLine = "@constants";
const std::string modelsLine = "@models";

// A formula's molar mass may differ from the component's by this share:
// the atomic weights of the periodic table against the component's own.
constexpr double formulaTolerance = 1e-3;

const double atmosphere = 101325.0; // Pa

std::string kindOf(const ComponentGeneric &c) {
  if (!c.isSolid())
    return c.isHenry() ? "fluid, Henry's law" : "fluid";
  // Tested for solids only, after isSolid has answered; a component of another solid class falls
  // through to the plain word.
  if (dynamic_cast<const ComponentBkk *>(&c))
    return "solid, with its melt";
  return "solid";
}

// The formula of every component, checked against its molar mass.
std::vector<std::string> checkedFormulas(const std::map<std::string, std::string> &given) {
  // Indexed by component, so that writeConstants can pair each formula with the component at the
  // same index.
  std::vector<std::string> formulas(static_cast<std::size_t>(components.count()));
  std::size_t used = 0;
  for (int i = 0; i < components.count(); ++i) {
    const ComponentGeneric &c = *components[i];
    const auto found = given.find(c.name());
    if (found == given.end())
      throw ErrorRunTime(
          writerName,
          ("no \"@formula " + c.name() + " ...\" line for component " + std::to_string(i)).c_str());
    // The formula reader stops without a word at what it cannot read and
    // weighs an unknown symbol nothing: a formula is read whole, of known
    // elements, before it is weighed.
    static const std::regex symbolsAndCounts("([A-Z][a-z]?[0-9]*)+");
    const ParsedFormula parsed = parseFormula(found->second);
    const bool known = std::all_of(parsed.begin(), parsed.end(), [](const auto &element) {
      return periodicTable().count(element.first) == 1;
    });
    // Both tests are needed: "Ca(OH)2" fails the pattern at its parenthesis, while "Xx2" fits the
    // pattern but names no element.
    if (!std::regex_match(found->second, symbolsAndCounts) || !known)
      throw ErrorRunTime(writerName, ("the formula " + found->second + " of " + c.name() +
                                      " is not one of element symbols and counts")
                                         .c_str());
    const double mass = formulaMolarMass(parsed);
    const double held = c.MW().value();
    // Written as a negated comparison so that a NaN mass is refused too. For a component of 18.015
    // kg/kmol the margin is 0.018, so 18.03 passes and 18.04 does not.
    if (!(std::fabs(mass - held) <= formulaTolerance * held))
      throw ErrorRunTime(writerName, ("the formula " + found->second + " of " + c.name() +
                                      " weighs " + referencePage::number(mass) +
                                      " kg/kmol, the component " + referencePage::number(held))
                                         .c_str());
    formulas[static_cast<std::size_t>(i)] = found->second;
    ++used;
  }
  // Every component has found its entry by now, so a difference means entries that no component
  // asked for: 11 formula lines for 10 components stop here. A misspelt name is thereby reported
  // instead of ignored.
  if (used != given.size())
    throw ErrorRunTime(writerName, "a \"@formula\" line names no component of the list");
  return formulas;
}

// The normal boiling point, and where the component's vapour-pressure
// record does not reach it, that its continuation gave it.
std::string boilingCell(int i) {
  using referencePage::number;
  const double boiling = normalBoilingPoint(i);
  if (std::isnan(boiling))
    return "—";
  // Other component classes give a null pointer here and show the bare number. Elements 7 and 8 of
  // antoine serve as the lower and upper temperature of the record.
  const auto *bundle = dynamic_cast<const DipprBundle *>(components[i]);
  if (bundle && boiling < bundle->antoine()[7])
    return number(boiling) + ", below its vapour-pressure record (from " +
           number(bundle->antoine()[7]) + " K)";
  if (bundle && boiling > bundle->antoine()[8])
    return number(boiling) + ", above its vapour-pressure record (to " +
           number(bundle->antoine()[8]) + " K)";
  return number(boiling);
}

// The line of an error that says what went wrong, without its class.
std::string withoutClass(const std::string &reason) {
  // The marker has 7 characters, so "X error: no data" becomes "no data"; a reason without the
  // marker is returned whole.
  const std::size_t colon = reason.find("error: ");
  return colon == std::string::npos ? reason : reason.substr(colon + 7);
}

void writeConstants(const std::vector<std::string> &formulas, std::ostream &page) {
  using referencePage::number;
  page << "| index | name | formula | kind | molar mass, kg/kmol | Tc, K | Pc, MPa | "
          "Vc, m3/kmol | acentric factor | normal boiling point, K |\n"
       << "|---|---|---|---|---|---|---|---|---|---|\n";
  for (int i = 0; i < components.count(); ++i) {
    const ComponentGeneric &c = *components[i];
    // Pressure is divided by 1e6 to turn Pa into MPa: 5,000,000 Pa goes out as 5. The cells must
    // keep the order of the ten headings above.
    page << "| " << i << " | `" << c.name() << "` | " << formulas[static_cast<std::size_t>(i)]
         << " | " << kindOf(c) << " | " << number(c.MW().value()) << " | " << number(c.Tc().value())
         << " | " << number(c.Pc().value() / 1e6) << " | " << number(c.vc().value()) << " | "
         << number(c.omega().value()) << " | " << boilingCell(i) << " |\n";
  }
}

// The partners j of component i with a parameter of the pair in any table.
template <class Tables> std::string nrtlPairs(int i, int size, Tables tables) {
  // Tables sized for another number of components, empty ones included, are not read at all: their
  // indices would not belong to this list.
  if (size != components.count())
    return "—";
  std::string partners;
  for (int j = 0; j < size; ++j) {
    if (j == i)
      continue;
    bool held = false;
    // Both orders of the pair are asked, since a parameter may be held for i with j and be zero
    // for j with i. One nonzero value in one table is enough.
    for (double (*table)(int, int) : tables)
      held = held || table(i, j) != 0.0 || table(j, i) != 0.0;
    if (held)
      partners += (partners.empty() ? "" : ", ") + components[j]->name();
  }
  return partners.empty() ? "—" : "with " + partners;
}

std::string unifacGroups(int i) {
  const auto &map = Phase::Activity::ParametersUnifac::componentSubgroups();
  const auto found = map.find(i);
  if (found == map.end() || found->second.empty())
    return "—";
  std::string groups;
  // The count comes first and the subgroup number second: two of subgroup 1 are written as "2 ×
  // 1".
  for (const auto &[subgroup, count] : found->second)
    groups +=
        (groups.empty() ? "" : ", ") + std::to_string(count) + " × " + std::to_string(subgroup);
  return "subgroups " + groups;
}

std::string pcsaftParameters(int i) {
  using referencePage::number;
  // The index test must come first, as it keeps the reads inside the NC places of the arrays. The
  // negated comparison also treats a NaN as no parameter.
  if (i >= Phase::NC || !(Phase::pcsaftM[i] > 0.0))
    return "—";
  return "m " + number(Phase::pcsaftM[i]) + ", σ " + number(Phase::pcsaftSigma[i]) + " Å, ε/k " +
         number(Phase::pcsaftEpsilon[i]) + " K";
}

// What building a model of the type says of the whole component list.
template <class Model> std::string verdictOnTheList() {
  // The object is built only for its constructor, which throws an Error if it does not accept the
  // components. The reason becomes page text, so a refusal does not stop the page.
  try {
    Model model;
    return "takes the list";
  } catch (const Error &error) {
    return "refuses the list: " + withoutClass(error.reason());
  }
}

// Plain functions of one signature, so that nrtlPairs can take tables of both models as lists of
// function pointers.
double nrtl1(int i, int j) { return Phase::Activity::ParametersNrtl1::b(i, j); }
double nrtl1Alpha(int i, int j) { return Phase::Activity::ParametersNrtl1::alpha(i, j); }
double nrtl2a(int i, int j) { return Phase::Activity::ParametersNrtl2::a(i, j); }
double nrtl2b(int i, int j) { return Phase::Activity::ParametersNrtl2::b(i, j); }
double nrtl2e(int i, int j) { return Phase::Activity::ParametersNrtl2::e(i, j); }
double nrtl2f(int i, int j) { return Phase::Activity::ParametersNrtl2::f(i, j); }
double nrtl2c(int i, int j) { return Phase::Activity::ParametersNrtl2::c(i, j); }
double nrtl2d(int i, int j) { return Phase::Activity::ParametersNrtl2::d(i, j); }

// Writes one row per component and then the findings that hold for the list as a whole. The
// GERG-2004 column is a fixed dash, because that model is judged below the table by building it.
void writeModels(std::ostream &page) {
  using Phase::Activity::ParametersNrtl1;
  using Phase::Activity::ParametersNrtl2;
  using Table = double (*)(int, int);
  const std::vector<Table> nrtl1Tables = {nrtl1, nrtl1Alpha};
  const std::vector<Table> nrtl2Tables = {nrtl2a, nrtl2b, nrtl2e, nrtl2f, nrtl2c, nrtl2d};
  page << "| name | IAPWS-95 | GERG-2004 | PC-SAFT | NRTL (1) | NRTL (2) | UNIFAC |\n"
       << "|---|---|---|---|---|---|---|\n";
  for (int i = 0; i < components.count(); ++i) {
    const ComponentGeneric &c = *components[i];
    page << "| `" << c.name() << "` | " << (Phase::Iapws::describes(c) ? "water" : "—") << " | — | "
         << pcsaftParameters(i) << " | " << nrtlPairs(i, ParametersNrtl1::size(), nrtl1Tables)
         << " | " << nrtlPairs(i, ParametersNrtl2::size(), nrtl2Tables) << " | " << unifacGroups(i)
         << " |\n";
  }
  const auto tableSize = [](int size) {
    return size == 0 ? std::string("empty") : "for " + std::to_string(size) + " components";
  };
  page << "\nOf the whole list, as `initializeKernel` leaves it:\n\n"
       << "- GERG-2004 (`PhaseGerg2004`) " << verdictOnTheList<Phase::Gerg2004>() << "\n"
       << "- PC-SAFT " << verdictOnTheList<Phase::Pcsaft>() << "; its tables (`Phase::pcsaftM`, "
       << "`pcsaftSigma`, `pcsaftEpsilon`) hold " << Phase::NC << " places\n"
       << "- NRTL (1) tables (`ParametersNrtl1`): " << tableSize(ParametersNrtl1::size()) << "\n"
       << "- NRTL (2) tables (`ParametersNrtl2`): " << tableSize(ParametersNrtl2::size()) << "\n"
       << "- UNIFAC subgroups (`ParametersUnifac`): "
       << tableSize(Phase::Activity::ParametersUnifac::size()) << "\n";
}

} // namespace

// Finds the temperature in K at which psat equals 101325 Pa, by bracketing and bisection. NaN
// means no answer: the component is solid, its pressure at Tc is not above one atmosphere, or the
// search went below 1 K. The method relies on a vapour pressure that rises with temperature.
double normalBoilingPoint(int i) {
  const ComponentGeneric &c = *components[i];
  const double Tc = c.Tc().value();
  if (c.isSolid())
    return std::numeric_limits<double>::quiet_NaN();
  const auto psat = [&c](double T) { return c.psat(Value(T, "K")).value(); };
  // The start needs a pressure above one atmosphere at Tc; the negated form makes a NaN pressure
  // end here too.
  if (!(psat(Tc) > atmosphere))
    return std::numeric_limits<double>::quiet_NaN();
  // Down from the critical point until the vapour pressure is below one
  // atmosphere, then halved to the rounding of the temperature.
  double high = Tc, low = Tc;
  // Leaves high as the last temperature above one atmosphere and low as the first that is not.
  // With Tc at 647 K and boiling at 373 K, six steps of 0.9 give the bracket 343.8 to 382.0 K.
  while (psat(low) > atmosphere) {
    high = low;
    low *= 0.9;
    // Ends the loop for a correlation whose pressure does not fall below one atmosphere, since the
    // steps of 0.9 shrink low but would take very long to stop by themselves.
    if (low < 1.0)
      return std::numeric_limits<double>::quiet_NaN();
  }
  // The width is relative, about 4e-7 K at 373 K, which takes some 27 halvings of a bracket 38 K
  // wide.
  while (high - low > 1e-9 * high) {
    // The next line assigns to whichever end the middle replaces, so high stays above one
    // atmosphere and low does not.
    const double middle = 0.5 * (low + high);
    (psat(middle) > atmosphere ? high : low) = middle;
  }
  return 0.5 * (low + high);
}

// Reads to the end of the hand text before writing, so a bad formula line throws while the page is
// still untouched.
void writeComponentReference(std::istream &handText, std::ostream &page) {
  std::vector<std::string> lines;
  std::map<std::string, std::string> given;
  for (std::string line; std::getline(handText, line);) {
    if (line.rfind(formulaLine, 0) == 0) {
      std::istringstream words(line.substr(formulaLine.size()));
      std::string name, formula;
      words >> name >> formula;
      // Extraction leaves formula empty when the line has fewer than two words, and emplace
      // reports false for a name already given. Either one throws.
      if (formula.empty() || !given.emplace(name, formula).second)
        throw ErrorRunTime(
            writerName,
            ("the line \"" + line + "\" gives no formula, or a second one for its name").c_str());
      continue;
    }
    lines.push_back(line);
  }
  const std::vector<std::string> formulas = checkedFormulas(given);
  page << referencePage::notice("component_reference", "docs/components.md.in",
                                "the kernel's component list", "component_reference_page");
  for (const std::string &line : lines) {
    // Note lines stay in the source text and are left out of the page.
    if (line.rfind(referencePage::noteLine, 0) == 0)
      continue;
    // A marker must be the whole line; with a trailing blank it would be copied to the page as
    // ordinary text.
    if (line == constantsLine)
      writeConstants(formulas, page);
    else if (line == modelsLine)
      writeModels(page);
    else
      page << line << "\n";
  }
}

} // namespace Velta::User
