// Reading the vectors and matrices of a stored node (tables IV, SV, QV and
// QM with their elements) back into the registered variables of an object.
// Each vector kind is read with one statement (headers joined with their
// elements, in element order), and the variables are changed only after
// the statement is done.

#include "velta/persistency/PersistencyOdbc.h"

#include "PersistencyOdbcReadMemo.h"
#include "PersistencyOdbcReadQueries.h"
#include "PersistencyOdbcRowReaders.h"
#include "velta/persistency/IntegerVector.h"
#include "velta/persistency/QuantityMatrix.h"
#include "velta/persistency/QuantityVector.h"
#include "velta/persistency/StringVector.h"

#include <functional>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

using namespace odbcRead;

namespace {

// The stored elements of one vector header, and for quantities its unit.
template <class T> struct StoredVector {
  int id = -1;
  std::string unit;
  std::vector<T> values;
  long lastElement = -1;
};

// Element readers of the vector tables: column 4 of the joined query.
struct IntegerColumn {
  static constexpr bool integers = true;
  template <class Rows>
  static int get(Rows &statement, const std::string &table, bool,
                 const NumberPlace &place) {
    requireInteger(statement, 5, place);
    const std::optional<int> value = statement.getInteger(
        4, function, "Error in SQLGetData(hStatement_, 1, SQL_C_LONG, &value, 10, &ValueLen) ");
    if (!value)
      throw RowFault{place.tag, table, "Could not read VALUE field in " + table + " table", false};
    return *value;
  }
};
struct TextColumn {
  static constexpr bool integers = false;
  template <class Rows>
  static std::string get(Rows &statement, const std::string &, bool, const NumberPlace &) {
    return statement
        .getText(4, function,
                 "Error in SQLGetData(hStatement_, 1, SQL_C_WCHAR, szData, sizeof(szData), "
                 "&ValueLen) ")
        .value_or("");
  }
};
struct DoubleColumn {
  static constexpr bool integers = false;
  template <class Rows>
  static double get(Rows &statement, const std::string &table, bool exactText,
                    const NumberPlace &place) {
    const std::optional<double> value = getStoredDouble(
        statement, 4, exactText,
        "Error in SQLGetData(hStatement_, 1, SQL_C_DOUBLE, &value, 15, &ValueLen) ", place);
    if (!value)
      throw RowFault{place.tag, table, "Could not read VALUE field in " + table + " table", false};
    return *value;
  }
};

// The flags of a quantity vector's header.
struct StoredFlags {
  bool input = false;
  bool output = false;
};

// The headers of the node with a registered tag, and their elements;
// two headers with one tag are damage. Quantity headers also give their
// unit (column 5) and flags (columns 6 and 7).
template <class Column, class T, class Rows>
std::map<std::string, StoredVector<T>>
readStoredVectors(Rows &statement, int nid, const std::string &header, const std::string &elements,
                  bool quantities, std::map<std::string, StoredFlags> *flags,
                  const std::function<bool(const std::string &)> &registered, bool exactText,
                  int verbosity) {
  std::map<std::string, StoredVector<T>> stored;
  while (statement.fetch(function, fetchFailed)) {
    const std::string tag = requiredTag(statement, header);
    if (!registered(tag)) {
      VELTA_LOG(verbosity + 1, 2, function, "skipping " << tag);
      continue;
    }
    atRow(tag, header, [&] {
      const std::optional<int> id = statement.getInteger(
          2, function, "Error in SQLGetData(hStatement_, 2, SQL_C_LONG, &vid, 10, &ValueLen) ");
      if (!id)
        throw RowFault{tag, header, "Could not read ID field in " + header + " table", false};
      StoredVector<T> &vector = stored[tag];
      if (vector.id != *id) {
        if (vector.id != -1)
          damaged(nid, tag, header, "two header rows for one variable");
        vector.id = *id;
        VELTA_LOG(verbosity + 1, 2, function, "reading " << tag);
      }
      const std::optional<int> element = statement.getInteger(
          3, function, "Error in SQLGetData(hStatement_, 3, SQL_C_LONG, &id, 10, &ValueLen) ");
      if (element) {
        // Element i of a vector is the row with id MIN(ID) + i (the update
        // relies on it): a gap means an element row is missing.
        if (!vector.values.empty() && *element != vector.lastElement + 1)
          damaged(nid, tag, elements, "element rows are not consecutive (an element row is missing)");
        vector.lastElement = *element;
        vector.values.push_back(Column::get(statement, elements, exactText, {nid, tag, elements}));
      }
      if (quantities) {
        vector.unit = statement
                          .getText(5, function,
                                   "Error in SQLGetData(hStatement_, 5, SQL_C_WCHAR, szData, "
                                   "sizeof(szData), &ValueLen) ")
                          .value_or("");
        StoredFlags &flag = (*flags)[tag];
        flag.input = statement
                         .getFlag(6, function,
                                  "Error in SQLGetData(hStatement_, 6, SQL_C_BIT, &input, 1, "
                                  "&ValueLen) ")
                         .value_or(false);
        flag.output = statement
                          .getFlag(7, function,
                                   "Error in SQLGetData(hStatement_, 7, SQL_C_BIT, &output, 1, "
                                   "&ValueLen) ")
                          .value_or(false);
      }
    });
  }
  statement.close(function, closeFailed);
  return stored;
}

template <class Registry> std::function<bool(const std::string &)> inRegistry(const Registry &r) {
  return [&r](const std::string &tag) { return r.count(tag) > 0; };
}

// Fills quantity vectors and matrices: each element gets its value in the
// unit of the variable's first element, or, when that is not yet known (a
// vector that was empty before the read), in the stored unit. The stored
// flags set the variable's flags; a false flag never clears one.
template <class Registry, class Rows>
void readQuantityVectors(Rows &statement, int nid, const Registry &registry,
                         const std::string &header, const std::string &elements, bool exactText,
                         int verbosity) {
  std::map<std::string, StoredFlags> flags;
  const auto stored = readStoredVectors<DoubleColumn, double>(
      statement, nid, header, elements, true, &flags, inRegistry(registry), exactText, verbosity);
  for (const auto &[tag, variable] : registry) {
    const auto found = stored.find(tag);
    if (found == stored.end()) {
      VELTA_LOG(verbosity + 1, 2, function, "skipping " << tag);
      continue;
    }
    // Captured by name: clang before 16 cannot capture structured bindings.
    atRow(tag, elements, [&, &tag = tag, &variable = variable] {
      const StoredVector<double> &vector = found->second;
      if constexpr (std::is_same_v<Registry, QuantityMatrixRegistry>) {
        if (variable->rows() > 0 && vector.values.size() % variable->rows() != 0)
          damaged(nid, tag, elements,
                  std::to_string(vector.values.size()) + " elements do not fill a matrix of " +
                      std::to_string(variable->rows()) + " rows");
      }
      if (vector.values.size() != variable->size())
        variable->resize(vector.values.size());
      if (!vector.values.empty()) {
        const Value &first = (*variable)[0];
        const StoredUnit toValue(first.units().isInvalid() ? vector.unit : first.uom());
        for (std::size_t i = 0; i < vector.values.size(); ++i)
          (*variable)[i] = toValue(vector.values[i]);
      }
    });
    if (flags[tag].input)
      variable->input() = true;
    if (flags[tag].output)
      variable->output() = true;
  }
}

// Hands the stored integer or text vectors to their variables. With a
// memo, each is noted as its rows hold it, for a later write of the node
// (see PersistencyOdbcReadMemo.h).
template <class Registry, class T>
void takeVectors(const Registry &registry, const std::map<std::string, StoredVector<T>> &stored,
                 int nodeId, PersistencyOdbcReadMemo *memo, int verbosity) {
  for (const auto &[tag, variable] : registry) {
    const auto found = stored.find(tag);
    if (found == stored.end()) {
      VELTA_LOG(verbosity + 1, 2, function, "skipping " << tag);
      continue;
    }
    if (memo)
      memo->noteAsStored(nodeId, tag, found->second.values);
    variable->value() = found->second.values;
    if constexpr (std::is_same_v<T, std::string>)
      for (const std::string &value : found->second.values)
        VELTA_LOG(verbosity + 1, 2, function, "reading " << tag << " = " << value);
  }
}

} // namespace

void PersistencyOdbc::read(int nodeId, const IntegerVectorRegistry &registry) {
  readRows(nodeId, [&] {
    if (registry.empty())
      return;
    const bool sqlite = dialect() == Dialect::sqlite;
    const TableQuery &query = tableQuery("IV", dialect());
    std::map<std::string, StoredVector<int>> stored;
    forRows(statement_, blockRows(nodeId, query), query, nodeId, verbosity(), sqlite, [&](auto &rows) {
      stored = readStoredVectors<IntegerColumn, int>(rows, nodeId, "IV", "IVV", false, nullptr,
                                                     inRegistry(registry), sqlite, verbosity());
    });
    takeVectors(registry, stored, nodeId, notesValues() ? memo_.get() : nullptr, verbosity());
  });
}

void PersistencyOdbc::read(int nodeId, const StringVectorRegistry &registry) {
  readRows(nodeId, [&] {
    if (registry.empty())
      return;
    const bool sqlite = dialect() == Dialect::sqlite;
    const TableQuery &query = tableQuery("SV", dialect());
    std::map<std::string, StoredVector<std::string>> stored;
    forRows(statement_, blockRows(nodeId, query), query, nodeId, verbosity(), sqlite, [&](auto &rows) {
      stored = readStoredVectors<TextColumn, std::string>(
          rows, nodeId, "SV", "SVV", false, nullptr, inRegistry(registry), sqlite, verbosity());
    });
    takeVectors(registry, stored, nodeId, notesValues() ? memo_.get() : nullptr, verbosity());
  });
}

void PersistencyOdbc::read(int nodeId, const QuantityVectorRegistry &registry) {
  readRows(nodeId, [&] {
    if (registry.empty())
      return;
    const bool sqlite = dialect() == Dialect::sqlite;
    const TableQuery &query = tableQuery("QV", dialect());
    forRows(statement_, blockRows(nodeId, query), query, nodeId, verbosity(), sqlite, [&](auto &rows) {
      readQuantityVectors(rows, nodeId, registry, "QV", "QVV", sqlite, verbosity());
    });
  });
}

void PersistencyOdbc::read(int nodeId, const QuantityMatrixRegistry &registry) {
  readRows(nodeId, [&] {
    if (registry.empty())
      return;
    const bool sqlite = dialect() == Dialect::sqlite;
    const TableQuery &query = tableQuery("QM", dialect());
    forRows(statement_, blockRows(nodeId, query), query, nodeId, verbosity(), sqlite, [&](auto &rows) {
      readQuantityVectors(rows, nodeId, registry, "QM", "QMV", sqlite, verbosity());
    });
  });
}
