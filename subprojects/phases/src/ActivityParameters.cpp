/*
 * Holds the binary NRTL parameters and the UNIFAC subgroup counts that the activity models read.
 * Each table is a function-local static, so it is created on first use and shared by all model
 * objects. The NRTL tables are flat square matrices: resize gives them their length and zeros
 * them, the element accessors fill or read them, and require refuses a set that does not fit the
 * component list. The UNIFAC data is a map from component index to subgroup counts, whose size
 * follows from its entries.
 */
#include "velta/phases/ActivityParameters.h"

#include "velta/components/ListComponents.h"
#include "velta/utility/Error.h"

#include <cmath>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string>
#include <utility>

namespace Phase::Activity {

namespace {

// Every model reads element (i, j) of every table of its set for each pair
// of distinct components; a table of any other length would be read past
// its end, so the whole set is refused before anything is read.
using NamedTable = std::pair<const char *, const std::vector<double> *>;

void requireTables(const char *function, const char *model, const char *set, int size,
                   std::initializer_list<NamedTable> tables) {
  const std::string prefix = std::string(model) + ": ";
  // size is derived from one table of the set, so this test catches a set that was never resized
  // or was sized for another component list. The loop below then tests the length of each table on
  // its own.
  if (NCOMPONENTS != size)
    throw ErrorRunTime(
        function, (std::string(model) + " has no binary parameters for the " +
                   std::to_string(NCOMPONENTS) + " components of the component list (its tables " +
                   set + " are filled for " + std::to_string(size) +
                   " components): condition NCOMPONENTS == " + set +
                   "::size() failed in subprojects/phases/src/ActivityNrtl")
                      .c_str());
  const std::size_t needed =
      static_cast<std::size_t>(NCOMPONENTS) * static_cast<std::size_t>(NCOMPONENTS);
  for (const NamedTable &table : tables)
    if (table.second->size() != needed)
      throw ErrorRunTime(function, (prefix + "table " + table.first + " of " + set + " holds " +
                                    std::to_string(table.second->size()) + " elements, " +
                                    std::to_string(needed) + " needed for " +
                                    std::to_string(NCOMPONENTS) + " components")
                                       .c_str());
}

// Adding 0.5 before truncation rounds the root, so 9 elements give 3 even if the root came out
// slightly low. 10 elements also give 3; the exact length test in requireTables catches that.
int side(const std::vector<double> &table) {
  return static_cast<int>(std::sqrt(static_cast<double>(table.size())) + 0.5);
}

// The row stride is NCOMPONENTS, not the n given to resize, so the component list must already
// have its final length when parameters are written. With 3 components (1, 0) is element 3, with 2
// it is element 2. There is no range check here.
double &element(std::vector<double> &table, int i, int j) {
  return table[static_cast<std::size_t>(i * NCOMPONENTS + j)];
}

// assign overwrites every element, so parameters set earlier are lost even when n stays the same.
// An n of zero or less empties the table.
void resizeTable(std::vector<double> &table, int n) {
  table.assign(static_cast<std::size_t>(n > 0 ? n * n : 0), 0.0);
}

} // namespace

std::vector<double> &ParametersNrtl1::alphaTable() {
  static std::vector<double> table;
  return table;
}
std::vector<double> &ParametersNrtl1::bTable() {
  static std::vector<double> table;
  return table;
}
double &ParametersNrtl1::alpha(int i, int j) { return element(alphaTable(), i, j); }
double &ParametersNrtl1::b(int i, int j) { return element(bTable(), i, j); }
// Measured on the alpha table alone; require compares the length of b separately.
int ParametersNrtl1::size() { return side(alphaTable()); }
void ParametersNrtl1::resize(int n) {
  resizeTable(alphaTable(), n);
  resizeTable(bTable(), n);
}
// To be called before reading elements, which are indexed without a check. The tables are passed
// with their names so that the error can tell which one has the wrong length.
void ParametersNrtl1::require(const char *function) {
  requireTables(function, "NRTL model Phase::Activity::Nrtl1", "ParametersNrtl1", size(),
                {{"alpha", &alphaTable()}, {"b", &bTable()}});
}

std::vector<double> &ParametersNrtl2::aTable() {
  static std::vector<double> table;
  return table;
}
std::vector<double> &ParametersNrtl2::bTable() {
  static std::vector<double> table;
  return table;
}
std::vector<double> &ParametersNrtl2::eTable() {
  static std::vector<double> table;
  return table;
}
std::vector<double> &ParametersNrtl2::fTable() {
  static std::vector<double> table;
  return table;
}
std::vector<double> &ParametersNrtl2::cTable() {
  static std::vector<double> table;
  return table;
}
std::vector<double> &ParametersNrtl2::dTable() {
  static std::vector<double> table;
  return table;
}
double &ParametersNrtl2::a(int i, int j) { return element(aTable(), i, j); }
double &ParametersNrtl2::b(int i, int j) { return element(bTable(), i, j); }
double &ParametersNrtl2::e(int i, int j) { return element(eTable(), i, j); }
double &ParametersNrtl2::f(int i, int j) { return element(fTable(), i, j); }
double &ParametersNrtl2::c(int i, int j) { return element(cTable(), i, j); }
double &ParametersNrtl2::d(int i, int j) { return element(dTable(), i, j); }
// The a table stands for the whole set here; require tests the other five as well.
int ParametersNrtl2::size() { return side(aTable()); }
// The six tables are resized together so that they keep a common length, which require depends on.
void ParametersNrtl2::resize(int n) {
  for (std::vector<double> *table :
       {&aTable(), &bTable(), &eTable(), &fTable(), &cTable(), &dTable()})
    resizeTable(*table, n);
}
void ParametersNrtl2::require(const char *function) {
  requireTables(function, "NRTL model Phase::Activity::Nrtl2", "ParametersNrtl2", size(),
                {{"a", &aTable()},
                 {"b", &bTable()},
                 {"e", &eTable()},
                 {"f", &fTable()},
                 {"c", &cTable()},
                 {"d", &dTable()}});
}

std::map<int, ParametersUnifac::Subgroups> &ParametersUnifac::componentSubgroups() {
  static std::map<int, Subgroups> map;
  return map;
}

// Uses find rather than operator[], which would insert an empty entry for an unknown component and
// thereby change size(). The reference returned leads into the shared map, so changes through it
// affect models built later.
ParametersUnifac::Subgroups &ParametersUnifac::subgroups(int i) {
  auto &map = componentSubgroups();
  const auto found = map.find(i);
  if (found == map.end())
    throw std::out_of_range("invalid map<K, T> key");
  return found->second;
}

// Counts entries and says nothing about their keys: keys 1 and 2 also give 2. The Unifac
// constructor checks that they run from 0.
int ParametersUnifac::size() { return static_cast<int>(componentSubgroups().size()); }

} // namespace Phase::Activity
