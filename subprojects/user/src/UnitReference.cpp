/*
 * Fills a handwritten page template with tables drawn from the unit types themselves. The first
 * pass reads the template to its end, keeps its lines, and for each "@unit " line builds a unit of
 * that type and collects its variables as rows. The rows that the documented types share can only
 * be found once all units are built, so a second pass over the kept lines writes the page. It puts
 * a type's ports, options and own variables in place of its "@unit " line and the shared table in
 * place of "@common".
 */
#include "velta/user/UnitReference.h"

#include "ReferencePage.h"
#include "velta/user/UnitRoles.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/core/MyCast.h"
#include "velta/flowsheet/FlowsheetTypes.h"
#include "velta/persistency/Integer.h"
#include "velta/persistency/IntegerVector.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/persistency/QuantityMatrix.h"
#include "velta/persistency/QuantityVector.h"
#include "velta/persistency/String.h"
#include "velta/persistency/StringVector.h"
#include "velta/units/Connectivity.h"
#include "velta/units/UnitTypes.h"
#include "velta/value/UnitEngine.h"

#include <algorithm>
#include <climits>
#include <istream>
#include <map>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

namespace Velta::User {

namespace {

// The trailing blank belongs to the prefix: whatever follows it, to the end of the line, is taken
// unchanged as the type name. "@common" must be the whole line instead.
const std::string unitLine = "@unit ";
const std::string commonLine = "@common";

// The connectivity's own records, which the ports line tells.
bool toldByThePorts(const std::string &tag) {
  return tag == "constraints" || tag == "maxNIn" || tag == "maxNOut";
}

// One row of a table of variables; rows are equal when every cell is.
struct Variable {
  // The role is filled last, by variablesOf. As equality covers each cell, a tag with another
  // default or role in one type is not a shared row.
  std::string tag, kind, unit, value, role, description;
  bool operator==(const Variable &) const = default;
};

using referencePage::number;

// The SI unit of the first dimension with these exponents ("W" rather than
// "kg m^2 s^-3"), "-" for a pure number.
std::string unitName(const UnitArray &units) {
  // The first dimension that matches ends the search, so the order of the dimensions decides
  // between names for the same exponents.
  for (const auto &dimension : unitEngine.dimensions())
    if (dimension->units() == units)
      return dimension->siUnit().empty() ? "-" : dimension->siUnit();
  // Reached when no dimension has these exponents; the units then print themselves.
  std::string text;
  units.print(text);
  return text;
}

// A table cell: "|" would end it, and "<" open an HTML tag.
std::string cell(const std::string &text) {
  // For example, "a|b<c" becomes "a\|b&lt;c"; other characters pass unchanged.
  std::string escaped;
  for (const char c : text)
    escaped += c == '|' ? "\\|" : c == '<' ? "&lt;" : std::string(1, c);
  return escaped;
}

// The size test must come first: for a text shorter than the ending the subtraction would wrap
// around to a huge position.
bool endsWith(const std::string &text, const std::string &end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// The elements of one vector as one row: the first element's cells, its
// description without the element's own name ("mass flow of H2O", "Split
// fraction to outlets of item 0").
void describeElements(Variable &row, std::size_t count) {
  // The row kept for a vector is that of its first element, so the name to cut from the
  // description is the first component's or item 0's.
  const std::string ofComponent = " of " + components[0]->name();
  const std::string ofItem = " of item 0";
  if (endsWith(row.description, ofComponent)) {
    row.description.resize(row.description.size() - ofComponent.size());
    row.kind += " per component";
  } else {
    // A description with neither ending stays whole; the kind still tells the number of elements.
    if (endsWith(row.description, ofItem))
      row.description.resize(row.description.size() - ofItem.size());
    row.kind += ", " + std::to_string(count) + " elements";
  }
}

// Rows in order of first appearance, the elements of a vector in one.
std::vector<Variable> collapse(const std::vector<Variable> &elements) {
  // Maps each index pattern to its row. With "x[0]" and "x[1]", both of pattern "x[i]", the first
  // makes the row and the second only raises its count to 2. An existing entry is left alone by
  // emplace, and for a new one rows.size() is the index that the row pushed below will get.
  std::vector<Variable> rows;
  std::vector<std::size_t> counts;
  std::map<std::string, std::size_t> rowOf;
  for (const Variable &element : elements) {
    const auto [found, added] = rowOf.emplace(unitRoles::indexPattern(element.tag), rows.size());
    if (!added) {
      ++counts[found->second];
      continue;
    }
    rows.push_back(element);
    counts.push_back(1);
  }
  // Needs the final counts, hence a second loop. A tag without an index equals its pattern and
  // keeps its cells; a vector of a single element is still renamed and described as one.
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const std::string pattern = unitRoles::indexPattern(rows[i].tag);
    if (pattern != rows[i].tag) {
      rows[i].tag = pattern;
      describeElements(rows[i], counts[i]);
    }
  }
  return rows;
}

// An empty vector has no element to ask for its unit. Otherwise the first element's unit stands
// for the whole vector or matrix.
template <class Vector> std::string firstUnit(const Vector &vector) {
  return vector.size() == 0 ? "" : unitName(vector.at(0).units());
}

// Quantities first, then strings, then integers, each in tag order.
std::vector<Variable> variablesOf(const Object &unit) {
  // The initializers follow the order of Variable's fields. The role is left for the loop below,
  // and vectors and matrices show no default value.
  std::vector<Variable> found;
  for (const auto &[tag, q] : unit.quantities())
    found.push_back({tag, "quantity", unitName(q->units()), number(q->value()),
                     "", q->description()});
  for (const auto &[tag, v] : unit.quantityVectors())
    found.push_back({tag, "quantity vector", firstUnit(*v), "", "", v->description()});
  for (const auto &[tag, m] : unit.quantityMatrices())
    found.push_back({tag, "quantity matrix", firstUnit(*m), "", "", m->description()});
  for (const auto &[tag, s] : unit.strings())
    found.push_back({tag, "string", "", "\"" + s->value() + "\"", "", s->description()});
  for (const auto &[tag, v] : unit.stringVectors())
    found.push_back({tag, "string vector", "", "", "", v->description()});
  for (const auto &[tag, i] : unit.integers())
    found.push_back({tag, "integer", "", std::to_string(i->value()), "", i->description()});
  for (const auto &[tag, v] : unit.integerVectors())
    found.push_back({tag, "integer vector", "", "", "", v->description()});
  // Collapsing must come before the roles, because the role table knows indexed variables by
  // pattern, such as "outSplit[i]". The ports' own tags are passed over since that table does not
  // list them, and roleOf throws for a tag it cannot find.
  std::vector<Variable> rows = collapse(found);
  for (Variable &row : rows)
    if (!toldByThePorts(row.tag))
      row.role = unitRoles::roleOf(unit, row.tag).text;
  return rows;
}

// A documented type: the unit built with its listed defaults, and its rows.
struct Documented {
  std::string type;
  std::unique_ptr<Node> unit;
  std::vector<Variable> variables;
};

// The unit is kept along with its rows because writeUnit later reads the ports from it.
Documented document(const std::string &type) {
  Documented documented{type, NodeFactory().create(type, Defaults("U", "Reference unit"), 0,
                                                   nullptr, nullptr, nullptr),
                        {}};
  documented.variables =
      variablesOf(*my_cast<Object *>(documented.unit.get(), "Velta::User::writeUnitReference"));
  return documented;
}

// The rows that every documented type has, alike in every cell.
std::vector<Variable> sharedVariables(const std::vector<Documented> &types) {
  // A shared row must be among the first type's, so only those are tried, and they keep that
  // type's order. With a single documented type all its rows count as shared.
  std::vector<Variable> shared;
  if (types.empty())
    return shared;
  for (const Variable &row : types.front().variables)
    if (std::all_of(types.begin(), types.end(), [&row](const Documented &other) {
          return std::find(other.variables.begin(), other.variables.end(), row) !=
                 other.variables.end();
        }))
      shared.push_back(row);
  return shared;
}

void writeVariables(const std::vector<Variable> &rows, std::ostream &page) {
  page << "| variable | kind | unit | default | role | description |\n"
       << "|---|---|---|---|---|---|\n";
  for (const Variable &row : rows)
    page << "| `" << row.tag << "` | " << row.kind << " | " << cell(row.unit) << " | "
         << cell(row.value) << " | " << cell(row.role) << " | " << cell(row.description) << " |\n";
}

// "in1", "in1, in2", "in1 to in3", "in1, in2, ... (any number)".
std::string portNames(const std::string &side, int count) {
  // A negative count means no limit. One or two ports are spelled out and more become a range: 5
  // with "in" gives "in1 to in5".
  if (count < 0)
    return side + "1, " + side + "2, ... (any number)";
  if (count == 0)
    return "none";
  if (count <= 2)
    return side + "1" + (count == 2 ? ", " + side + "2" : "");
  return side + "1 to " + side + std::to_string(count);
}

void writePorts(const Connectivity &unit, std::ostream &page) {
  page << "**Ports.** Inlets " << portNames("in", unit.maxNIn.value());
  // The position in the string is the inlet's, from 0, while port names count from 1: an 'R' at
  // index 1 writes "; in2 required".
  const std::string &marks = unit.constraints.value();
  for (std::size_t i = 0; i < marks.size(); ++i)
    if (marks[i] == 'R')
      page << "; in" << i + 1 << " required";
  page << ". Outlets " << portNames("out", unit.maxNOut.value()) << ".";
  // Also serves as a flag: it is ", " only after a synonym has been written, and the last line
  // then closes that sentence with a full stop.
  std::string separator = " Port names: ";
  for (const auto &[synonym, port] : unit.synonyms()) {
    page << separator << "`" << synonym << "` for " << port;
    separator = ", ";
  }
  page << (separator == ", " ? ".\n\n" : "\n\n");
}

// The types a string option offers, by the name of its enumerator.
std::string offered(const std::string &enumerator) {
  // An enumerator outside these three is shown by its name instead of its options.
  for (const Velta::Core::Enumerator &known :
       {Velta::Units::streamEnumerator(), Velta::Flowsheet::streamVCEnumerator(),
        Velta::Flowsheet::streamCEnumerator()})
    if (known.name() == enumerator) {
      std::string names;
      for (const EnumeratorOption &option : known)
        names += (names.empty() ? "" : ", ") + option.name;
      return names;
    }
  return enumerator;
}

void writeOptions(const TypeDescriptor &type, std::ostream &page) {
  if (type.integerOptions.empty() && type.stringOptions.empty()) {
    page << "**Options.** The type lists none.\n\n";
    return;
  }
  page << "**Options** (given when the unit is created):\n\n"
       << "| option | default | values | description |\n"
       << "|---|---|---|---|\n";
  // INT_MAX stands for no upper limit: a minimum of 1 then reads "1 or more", while a maximum of 4
  // reads "1 to 4".
  for (const IntegerOption &option : type.integerOptions)
    page << "| `" << option.name << "` | " << option.value << " | " << option.min
         << (option.max == INT_MAX ? " or more" : " to " + std::to_string(option.max)) << " | "
         << cell(option.description) << " |\n";
  for (const StringOption &option : type.stringOptions)
    page << "| `" << option.name << "` | `" << option.value << "` | " << cell(offered(option.enumerator))
         << " | " << cell(option.description) << " |\n";
  page << "\n";
}

void writeUnit(const Documented &documented, const std::vector<Variable> &shared,
               std::ostream &page) {
  const TypeDescriptor &type = NodeFactory().typeDescriptor(documented.type);
  page << "Type `" << documented.type << "`: " << type.description << ".\n\n";
  writePorts(*my_cast<Connectivity *>(documented.unit.get(), "Velta::User::writeUnitReference"),
             page);
  writeOptions(type, page);
  std::vector<Variable> own;
  // A row that differs from the shared one in a single cell, such as its default, is listed here
  // in full.
  for (const Variable &row : documented.variables)
    if (!toldByThePorts(row.tag) && std::find(shared.begin(), shared.end(), row) == shared.end())
      own.push_back(row);
  if (own.empty()) {
    page << "**Variables.** Only those that every unit has.\n";
    return;
  }
  page << "**Variables** (SI units; the ones every unit has are in the table at the top, "
          "and the ports line tells `constraints`, `maxNIn` and `maxNOut`):\n\n";
  writeVariables(own, page);
}

} // namespace

void writeUnitReference(std::istream &handText, std::ostream &page) {
  std::vector<std::string> lines;
  std::vector<Documented> types;
  for (std::string line; std::getline(handText, line);) {
    // Searching backwards from position 0 can only match at the start, so this tests for a prefix.
    if (line.rfind(unitLine, 0) == 0)
      types.push_back(document(line.substr(unitLine.size())));
    lines.push_back(line);
  }
  const std::vector<Variable> shared = sharedVariables(types);
  // Advances once for each "@unit " line. The lines are the ones the first pass read, in the same
  // order and under the same test, so each meets the unit built for it and the iterator cannot run
  // past the end.
  auto next = types.begin();
  page << referencePage::notice("unit_reference", "docs/units.md.in", "the units' registrations",
                                "unit_reference_page");
  for (const std::string &line : lines) {
    // Note lines of the template are dropped from the page.
    if (line.rfind(referencePage::noteLine, 0) == 0)
      continue;
    if (line.rfind(unitLine, 0) == 0)
      writeUnit(*next++, shared, page);
    else if (line == commonLine)
      writeVariables(shared, page);
    else
      page << line << "\n";
  }
}

} // namespace Velta::User
