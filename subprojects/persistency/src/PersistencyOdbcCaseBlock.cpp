// The rows of a case read at once: inside a read transaction, the first
// read of a table fetches that table's rows for the whole case being read
// (see PersistencyOdbcBlock.h), and each node's read then takes its own
// rows from them (BlockRows, see PersistencyOdbcCaseBlock.h).

#include "velta/persistency/PersistencyOdbc.h"

#include "PersistencyOdbcCaseBlock.h"
#include "PersistencyOdbcColumns.h"
#include "PersistencyOdbcElements.h"
#include "PersistencyOdbcLog.h"

#include <algorithm>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace odbcRead {

namespace {

// Element rows in id order (their first column), as the update relies on.
void sortById(odbcBlock::Rows &rows) {
  const std::size_t count = rows.size();
  std::vector<std::size_t> order(count);
  for (std::size_t i = 0; i < count; ++i)
    order[i] = i;
  const auto byId = [&](std::size_t a, std::size_t b) {
    return rows.row(a)[0].integer < rows.row(b)[0].integer;
  };
  if (std::is_sorted(order.begin(), order.end(), byId))
    return;
  std::stable_sort(order.begin(), order.end(), byId);
  std::vector<odbcBlock::Cell> sorted;
  sorted.reserve(rows.cells.size());
  for (const std::size_t i : order)
    for (std::size_t c = 0; c < rows.width; ++c)
      sorted.push_back(std::move(rows.cells[i * rows.width + c]));
  rows.cells = std::move(sorted);
}

} // namespace

bool BlockRows::fetch(const char *, const char *) {
  if (columns_)
    return columns_->next(row_);
  if (!vectors_)
    return scalars_->next(row_);
  if (header_ < rows_.headers.size() && ++element_ < elements_.size())
    return true;
  if (started_)
    ++header_;
  started_ = true;
  if (header_ >= rows_.headers.size())
    return false;
  elements_.cells.clear();
  const odbcBlock::Cell *header = table_.headers.row(rows_.headers[header_]);
  const auto found = table_.elements.find(header[1].integer);
  if (found != table_.elements.end()) {
    odbcPacked::unpackRows(found->second, query_.split.packedElementKinds, sqlite_, elements_);
    sortById(elements_);
  }
  element_ = 0;
  return true;
}

} // namespace odbcRead

using odbcRead::closeFailed;
using odbcRead::fetchFailed;
using odbcRead::function;

bool PersistencyOdbc::coverBlock(int nodeId) {
  if (!reading_ || depth_ == 0)
    return false;
  if (block_ && block_->holds(nodeId))
    return true;
  // The block of the node's case: its root's, when the root's block holds
  // the node, else the node's own.
  const std::string sqlcommand =
      "SELECT n.RANGE, r.ID, r.RANGE FROM N n LEFT JOIN N r ON r.ID = n.ROOT WHERE n.ID = ?";
  ODBC_LOG(2, function, "sqlcommand = " << sqlcommand);
  int id = nodeId;
  odbcElements::KeptStatement &kept = statements().get(sqlcommand);
  OdbcStatement &statement = kept.statement;
  statements().run(
      kept, false, true,
      [&] {
        statement.bindInteger(1, &id, function,
                              "Error in SQLBindParameter(hStatement_, 1, SQL_PARAM_INPUT, "
                              "SQL_C_LONG, SQL_INTEGER, 10, 0, &NIDbuffer, 0, nullptr) ");
      },
      function);
  const char *const message =
      "Error in SQLGetData(hStatement_, 1, SQL_C_LONG, &range, 10, &ValueLen) ";
  if (!statement.fetch(function, fetchFailed)) {
    statement.close(function, closeFailed);
    return false;
  }
  const std::optional<int> range = statement.getInteger(1, function, message);
  const std::optional<int> root = statement.getInteger(2, function, message);
  const std::optional<int> rootRange = statement.getInteger(3, function, message);
  statement.close(function, closeFailed);
  auto lastOf = [](int first, std::optional<int> size) {
    const long long last = static_cast<long long>(first) + std::max(size.value_or(1), 1) - 1;
    return static_cast<int>(std::min<long long>(last, std::numeric_limits<int>::max()));
  };
  auto block = std::make_unique<PersistencyOdbcReadBlock>();
  block->first = nodeId;
  block->last = lastOf(nodeId, range);
  if (root && *root <= nodeId && nodeId <= lastOf(*root, rootRange)) {
    block->first = *root;
    block->last = lastOf(*root, rootRange);
  }
  block_ = std::move(block);
  return true;
}

// Runs a query of the block's rows (its markers 1 and 2 the block's first
// and last id) and hands each row to take: the columns of kinds, then the
// owner (a node or header id, std::nullopt for NULL).
template <class Take>
void PersistencyOdbc::fetchBlock(const std::string &sqlcommand, const std::string &kinds,
                                 Take &&take) {
  ODBC_LOG(2, function, "sqlcommand = " << sqlcommand);
  odbcElements::KeptStatement &kept = statements().get(sqlcommand);
  OdbcStatement &statement = kept.statement;
  const char *const bindFailed =
      "Error in SQLBindParameter(hStatement_, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 10, "
      "0, &NIDbuffer, 0, nullptr) ";
  // The block's ids are bound anew for every run: each block has its own.
  statements().run(
      kept, false, true,
      [&] {
        statement.bindInteger(1, &block_->first, function, bindFailed);
        statement.bindInteger(2, &block_->last, function, bindFailed);
      },
      function);
  const int ownerColumn = static_cast<int>(kinds.size()) + 1;
  const bool utf8Texts = dialect_ == Dialect::sqlite;
  const char *const getFailed =
      "Error in SQLGetData(hStatement_, column, type, buffer, size, &ValueLen) ";
  // One row at a time in a row whose cells (and their texts' room) serve
  // again for the next.
  std::vector<odbcBlock::Cell> row(kinds.size());
  while (statement.fetch(function, fetchFailed)) {
    for (std::size_t c = 0; c < kinds.size(); ++c) {
      const int column = static_cast<int>(c) + 1;
      odbcBlock::Cell &cell = row[c];
      cell.kind = kinds[c];
      switch (kinds[c]) {
      case 'I': {
        const std::optional<int> value = statement.getInteger(column, function, getFailed);
        cell.present = value.has_value();
        cell.integer = value.value_or(0);
        break;
      }
      case 'D': {
        const std::optional<double> value = statement.getDouble(column, function, getFailed);
        cell.present = value.has_value();
        cell.number = value.value_or(0);
        break;
      }
      case 'F': {
        const std::optional<bool> value = statement.getFlag(column, function, getFailed);
        cell.present = value.has_value();
        cell.flag = value.value_or(false);
        break;
      }
      default: { // T, and V: integer values as text
        std::optional<std::string> text =
            utf8Texts ? statement.getUtf8Text(column, function, getFailed, false)
                      : statement.getText(column, function, getFailed);
        cell.present = text.has_value();
        cell.text = std::move(text).value_or(std::string());
      }
      }
    }
    take(statement.getInteger(ownerColumn, function, getFailed), row);
  }
  statement.close(function, closeFailed);
}

odbcBlock::Place PersistencyOdbc::blockRows(int nodeId, const odbcBlock::Query &query) {
  if (!coverBlock(nodeId))
    return {};
  const bool sqlite = dialect_ == Dialect::sqlite;
  // The packed rows of a group, one after another.
  const auto concatenated = [&](const std::string &row) {
    return (sqlite ? "group_concat(" : "string_agg(") + row + ", '')";
  };
  odbcBlock::Table &table = block_->tables[query.table];
  if (!table.loaded && !query.columnar.empty()) {
    // One text per column and node, split where the rows are read; when a
    // node's texts cannot be split for certain, the table is read packed
    // below.
    bool whole = true;
    fetchBlock("SELECT " + query.columnar + ", NID FROM " + query.table +
                   " WHERE NID BETWEEN ? AND ? GROUP BY NID",
               odbcColumns::fetchedKinds(query.columnarKinds),
               [&](std::optional<int> owner, std::vector<odbcBlock::Cell> &row) {
                 if (!owner || !whole)
                   return;
                 whole = odbcColumns::splits(row, query.columnarKinds);
                 // The texts move; the fetch fills the cells anew for the next.
                 std::vector<odbcBlock::Cell> &columns = table.byNode[*owner].columns;
                 columns.resize(row.size());
                 for (std::size_t c = 0; c < row.size(); ++c)
                   columns[c] = std::move(row[c]);
               });
    table.loaded = whole;
    if (!whole)
      table.byNode.clear();
  }
  if (!table.loaded && query.split.elements.empty()) {
    // One text per node.
    fetchBlock("SELECT " + concatenated(query.packed) + ", NID FROM " + query.table +
                   " WHERE NID BETWEEN ? AND ? GROUP BY NID",
               "T", [&](std::optional<int> owner, std::vector<odbcBlock::Cell> &row) {
                 if (owner && row[0].present)
                   table.byNode[*owner].packed = std::move(row[0].text);
               });
    table.loaded = true;
  } else if (!table.loaded) {
    // Headers in id order, and the elements of each header as one text.
    const odbcBlock::Query::Split &split = query.split;
    fetchBlock("SELECT " + split.headerSelect + ", h.NID FROM " + query.table +
                   " h WHERE h.NID BETWEEN ? AND ? ORDER BY h.ID",
               split.headerKinds,
               [&](std::optional<int> owner, std::vector<odbcBlock::Cell> &row) {
                 if (owner && row[1].present) {
                   table.byNode[*owner].headers.push_back(table.headers.size());
                   table.headers.append(row);
                 }
               });
    fetchBlock("SELECT " + concatenated(split.packedElements) + ", " + split.key + " FROM " +
                   split.elements + " WHERE " + split.key + " IN (SELECT ID FROM " + query.table +
                   " WHERE NID BETWEEN ? AND ?) GROUP BY " + split.key,
               "T", [&](std::optional<int> owner, std::vector<odbcBlock::Cell> &row) {
                 if (owner && row[0].present)
                   table.elements[*owner] = std::move(row[0].text);
               });
    table.loaded = true;
  }
  static const odbcBlock::NodeRows none;
  const auto found = table.byNode.find(nodeId);
  return {&table, found == table.byNode.end() ? &none : &found->second};
}
