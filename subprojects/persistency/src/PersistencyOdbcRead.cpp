// Reading the variables of a stored node back into the registered variables
// of an object. Reading is driven by the registry: a row changes a variable
// only when a variable with its tag is registered; nothing is added to or
// removed from a registry. Inside a read transaction the statement of a
// table covers the whole case being read, once (see
// PersistencyOdbcCaseBlock.cpp); outside one it covers the node alone.
// This file reads the scalars (tables I, S and Q); the vectors are read in
// PersistencyOdbcReadVectors.cpp, and the tree of a whole case is checked
// in PersistencyOdbcTreeCheck.cpp.

#include "velta/persistency/PersistencyOdbc.h"

#include "PersistencyOdbcReadMemo.h"
#include "PersistencyOdbcReadQueries.h"
#include "PersistencyOdbcRowReaders.h"
#include "velta/persistency/Integer.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/String.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

using namespace odbcRead;

namespace {

const char *const rowidFailed = "Error in SQLGetData(hStatement_, 6, SQL_C_LONG, &rowid, 10, &ValueLen) ";

// A node's rows give each variable once: a tag met twice is damage.
class OnceEach {
public:
  void add(const std::string &tag) { tags_.push_back(tag); }
  void check(const std::string &table) {
    // Rows mostly come in the order of their tags (the table's index).
    if (!std::is_sorted(tags_.begin(), tags_.end()))
      std::sort(tags_.begin(), tags_.end());
    const auto twice = std::adjacent_find(tags_.begin(), tags_.end());
    if (twice != tags_.end())
      throw RowFault{*twice, table, "two rows for one variable", true};
  }

private:
  std::vector<std::string> tags_;
};

} // namespace

void PersistencyOdbc::read(int nodeId, const IntegerRegistry &registry) {
  readRows(nodeId, [&] {
    if (registry.empty())
      return;
    const bool sqlite = dialect() == Dialect::sqlite;
    // Each value is noted as its row holds it, for a later write of the
    // node (see PersistencyOdbcReadMemo.h).
    const bool notes = notesValues();
    const TableQuery &query = tableQuery("I", dialect());
    forRows(statement_, blockRows(nodeId, query), query, nodeId, verbosity(), sqlite, [&](auto &rows) {
      OnceEach seen;
      while (rows.fetch(function, fetchFailed)) {
        const std::string tag = requiredTag(rows, "I");
        seen.add(tag);
        const int value = atRow(tag, "I", [&] {
          requireInteger(rows, 3, {nodeId, tag, "I"});
          const std::optional<int> stored = rows.getInteger(
              2, function,
              "Error in SQLGetData(hStatement_, 2, SQL_C_LONG, &value, 10, &ValueLen) ");
          if (!stored)
            throw RowFault{tag, "I", "Could not read VALUE field in I table", false};
          return *stored;
        });
        const auto found = registry.find(tag);
        if (found == registry.end()) {
          ODBC_LOG(2, function, "skipping " << tag);
          continue;
        }
        ODBC_LOG(2, function, "reading " << tag << " = " << value);
        if (notes)
          memo_->noteAsStored(nodeId, tag, value);
        *found->second = value;
      }
      seen.check("I");
      rows.close(function, closeFailed);
    });
  });
}

void PersistencyOdbc::read(int nodeId, const StringRegistry &registry) {
  readRows(nodeId, [&] {
    if (registry.empty())
      return;
    const bool sqlite = dialect() == Dialect::sqlite;
    // Each value is noted as its row holds it, for a later write of the
    // node (see PersistencyOdbcReadMemo.h).
    const bool notes = notesValues();
    const TableQuery &query = tableQuery("S", dialect());
    forRows(statement_, blockRows(nodeId, query), query, nodeId, verbosity(), sqlite, [&](auto &rows) {
      OnceEach seen;
      while (rows.fetch(function, fetchFailed)) {
        const std::string tag =
            atRow("?", "S", [&] { return rows.getText(1, function, tagFailed).value_or(""); });
        seen.add(tag);
        const auto found = registry.find(tag);
        if (found == registry.end()) {
          ODBC_LOG(2, function, "skipping " << tag);
          continue;
        }
        const std::string value = atRow(tag, "S", [&] {
          return rows
              .getText(2, function,
                       "Error in SQLGetData(hStatement_, 2, SQL_C_WCHAR, szData, sizeof(szData), "
                       "&ValueLen) ")
              .value_or("");
        });
        ODBC_LOG(2, function, "reading " << tag << " = " << value);
        if (notes)
          memo_->noteAsStored(nodeId, tag, value);
        *found->second = value;
      }
      seen.check("S");
      rows.close(function, closeFailed);
    });
  });
}

void PersistencyOdbc::read(int nodeId, const QuantityRegistry &registry) {
  readRows(nodeId, [&] {
    if (registry.empty())
      return;
    const bool sqlite = dialect() == Dialect::sqlite;
    const bool exactText = sqlite;
    // Each value is noted as its row holds it, for a later write of the
    // node (see PersistencyOdbcReadMemo.h).
    const bool notes = notesValues();
    const TableQuery &query = tableQuery("Q", dialect());
    forRows(statement_, blockRows(nodeId, query), query, nodeId, verbosity(), sqlite, [&](auto &rows) {
      OnceEach seen;
      std::optional<StoredUnit> unitOfRows;
      while (rows.fetch(function, fetchFailed)) {
        const std::string tag = requiredTag(rows, "Q");
        const auto found = registry.find(tag);
        if (found == registry.end()) {
          ODBC_LOG(2, function, "skipping " << tag);
          continue;
        }
        seen.add(tag);
        atRow(tag, "Q", [&] {
          const std::optional<double> value = getStoredDouble(
              rows, 2, exactText,
              "Error in SQLGetData(hStatement_, 2, SQL_C_DOUBLE, &valueBuffer, 15, &ValueLen) ",
              {nodeId, tag, "Q"});
          if (!value)
            throw RowFault{tag, "Q", "Could not read VALUE field in Q table", false};
          // In SI units as stored: the variable's units come after.
          if (notes)
            memo_->noteAsStored(nodeId, tag, *value,
                                sqlite ? rows.getInteger(6, function, rowidFailed).value_or(0) : 0);
          const std::string unit =
              rows.getText(3, function,
                           "Error in SQLGetData(hStatement_, 3, SQL_C_WCHAR, szData, "
                           "sizeof(szData), &ValueLen) ")
                  .value_or("");
          const std::optional<bool> input = rows.getFlag(
              4, function, "Error in SQLGetData(hStatement_, 4, SQL_C_BIT, &input, 1, &ValueLen) ");
          if (!input)
            VELTA_LOG(verbosity() + 1, -100, function, "impossible to read INPUT for " << tag);
          const std::optional<bool> output = rows.getFlag(
              5, function,
              "Error in SQLGetData(hStatement_, 5, SQL_C_BIT, &output, 1, &ValueLen) ");
          const bool isInput = input.value_or(false);
          const bool isOutput = output.value_or(false);
          ODBC_LOG(2, function,
                   "reading " << tag << " = " << *value << " " << unit
                              << " input = " << (isInput ? "true" : "false")
                              << " output = " << (isOutput ? "true" : "false"));
          Quantity &quantity = *found->second;
          if (!unitOfRows || unitOfRows->unit() != unit)
            unitOfRows.emplace(unit);
          quantity = (*unitOfRows)(*value);
          if (isInput)
            quantity.setInput();
          if (isOutput)
            quantity.setOutput();
        });
      }
      seen.check("Q");
      rows.close(function, closeFailed);
    });
  });
}

// The case of a node: the root of the block being read, else the ROOT of
// its row; "?" when that cannot be read either.
std::string PersistencyOdbc::caseOf(int nodeId) noexcept {
  if (block_ && block_->holds(nodeId))
    return std::to_string(block_->first);
  try {
    statement_.closeQuietly();
    int id = nodeId;
    queryNode(statement_, "SELECT ROOT FROM N WHERE ID = ?", id);
    std::optional<int> root;
    if (statement_.fetch(function, fetchFailed))
      root = statement_.getInteger(1, function, "Error in SQLGetData(hStatement_, 1) ");
    statement_.closeQuietly();
    return root ? std::to_string(*root) : "?";
  } catch (...) {
    statement_.closeQuietly();
    return "?";
  }
}

