#pragma once
// How each database writes the rows of an update. PersistencyOdbcUpdate.cpp
// decides what to write (which rows, which values, found by which key); a
// writer says once per database how. Every writer answers the same five
// calls, which are all that the updates write through:
//   touchNodes      UPDATED_AT of node rows, by their ids;
//   updateScalars   VALUE of scalar rows, by node and tag (or rowid);
//   updateElements  VALUE of element rows, by their ids (in place);
//   deleteElements  the element rows of headers, by the headers' ids;
//   insertElements  element rows of headers, in element order.
// The writer of a database is picked once, when the updates are sent:
//   PostgresqlWriter  each call one statement, its rows as arrays unnested;
//   BatchedWriter     statements of many rows (see batchedUpdate), for any
//                     other database;
//   SqliteWriter      the same, and -0.0 given its bytes afterwards (see
//                     odbcElements::setNegativeZero).

#include "PersistencyOdbcElements.h"
#include "PersistencyOdbcLog.h"
#include "PersistencyOdbcPending.h"
#include "velta/persistency/OdbcStatement.h"
#include "velta/persistency/OdbcText.h"
#include "velta/persistency/PersistencyOdbc.h"

#include <cstddef>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace odbcWriters {

inline constexpr const char *scalarFunction = "PersistencyOdbc::update";
inline constexpr const char *vectorFunction = "PersistencyOdbc::updateVector";

using odbcElements::IntegerElement;
using odbcElements::Padding;
using odbcElements::QuantityElement;
using odbcElements::RowBatches;
using odbcElements::TextElement;

// The element buffer of a kept value type.
template <class T> struct ElementOf;
template <> struct ElementOf<int> {
  using type = IntegerElement;
};
template <> struct ElementOf<double> {
  using type = QuantityElement;
};
template <> struct ElementOf<std::u16string> {
  using type = TextElement;
};

// A row by one key, and its new value: an element row by its own id (in
// place) or by its header's id (inserted).
template <class T> struct Keyed {
  int key = 0;
  const T *value = nullptr;
};

// A row of parameter markers of the VALUES of a batched update (see
// batchedUpdate): plain markers, which cost half as much to compile as
// markers wrapped in casts. The bound values keep their types and the
// updated columns' affinities convert them as a cast would.
inline std::string sqliteRow(int markers) {
  std::string row = "(?";
  for (int i = 1; i < markers; ++i)
    row += ", ?";
  return row + ")";
}

// The statements that update table rows from rows of parameters, v(column1,
// column2, ...) with Row::markers columns: set is "UPDATE table SET ...",
// where joins the table's rows with v. On SQLite the rows come as a common
// table expression ahead of the update: a statement that begins with WITH
// its driver keeps compiled, where it would compile an UPDATE again at
// every execution (and compiling UPDATE ... FROM (VALUES ...) costs more
// than running it). The driver counts no rows changed for such a
// statement; SQLite does.
template <class Row>
RowBatches<Row> batchedUpdate(odbcElements::StatementCache &statements,
                              PersistencyOdbc::Dialect dialect, const std::string &set,
                              const std::string &where, const char *function, int verbosity) {
  if (dialect == PersistencyOdbc::Dialect::sqlite)
    return RowBatches<Row>(statements,
                           {"WITH v AS (VALUES ", sqliteRow(Row::markers),
                            ") " + set + " FROM v WHERE " + where},
                           function, verbosity, Padding::repeatLastRow,
                           odbcElements::Counting::sqliteChanges);
  return RowBatches<Row>(statements,
                         {set + " FROM (VALUES ", sqliteRow(Row::markers), ") AS v WHERE " + where},
                         function, verbosity, Padding::repeatLastRow);
}

// One node row to touch: its id and time.
struct TouchRow {
  static constexpr int markers = 2;
  int id = 0;
  double time = 0;

  void bind(OdbcStatement &statement, int firstMarker) {
    statement.bindInteger(firstMarker, &id, scalarFunction,
                          "Error in SQLBindParameter(hStatement_, 2, SQL_PARAM_INPUT, SQL_C_LONG, "
                          "SQL_INTEGER, 10, 0, &IDbuffer, 0, nullptr) ");
    statement.bindDouble(firstMarker + 1, &time, scalarFunction,
                         "Error in SQLBindParameter(hStatement_, 1, SQL_PARAM_INPUT, SQL_C_DOUBLE, "
                         "SQL_DOUBLE, 15, 0, &now, 0, nullptr) ");
  }
};

// One scalar row to update: its node, its tag (matched exactly) and value.
template <class Element> struct ScalarRow {
  static constexpr int markers = 3;
  int nid = 0;
  OdbcTagText tag;
  Element value;

  void bind(OdbcStatement &statement, int firstMarker) {
    statement.bindInteger(firstMarker, &nid, scalarFunction,
                          "Error in SQLBindParameter(hStatement_, 1, SQL_PARAM_INPUT, SQL_C_LONG, "
                          "SQL_INTEGER, 10, 0, &NIDbuffer, 0, nullptr) ");
    statement.bindText(firstMarker + 1, tag.data(), tag.columnSize, scalarFunction,
                       "Error in SQLBindParameter(hStatement_, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, "
                       "SQL_WCHAR, tagBufferSize, 0, tagBuffer, 0, nullptr) ");
    value.bind(statement, firstMarker + 2, scalarFunction,
               "Error in SQLBindParameter(hStatement, 3, SQL_PARAM_INPUT, ...) ");
  }
};

// A row by one key, and its value: an element row by its id (in place) or
// its header's id (inserted), a scalar row by its rowid.
template <class Element> struct KeyedRow {
  static constexpr int markers = 2;
  int key = 0;
  Element value;

  void bind(OdbcStatement &statement, int firstMarker) {
    statement.bindInteger(firstMarker, &key, vectorFunction,
                          "Error in SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_LONG, "
                          "SQL_INTEGER, 10, 0, &idBuffer, 0, nullptr) ");
    value.bind(statement, firstMarker + 1, vectorFunction,
               "Error in SQLBindParameter(h, 2, SQL_PARAM_INPUT, ...) ");
  }
};

// PostgreSQL: each call one statement, whatever the number of rows, the
// rows as arrays unnested (see odbcElements::runUnnested).
class PostgresqlWriter {
public:
  PostgresqlWriter(odbcElements::StatementCache &statements, int verbosity)
      : statements_(statements), verbosity_(verbosity) {}

  // Returns the node rows changed.
  long touchNodes(const std::vector<std::pair<int, double>> &rows) {
    std::vector<odbcElements::ArrayLiteral> arrays(2);
    for (const auto &[id, time] : rows) {
      arrays[0].add(id);
      arrays[1].add(time);
    }
    return odbcElements::executeUnnested(
        statements_, "WITH v AS (SELECT * FROM ", {"INTEGER", "DOUBLE PRECISION"}, arrays,
        " AS v(id, time)) UPDATE N SET UPDATED_AT = v.time FROM v WHERE " +
            odbcElements::within("N.ID") + " AND N.ID = v.id",
        scalarFunction, verbosity_);
  }

  // Returns the rows that the updates match. allSeen: the read saw every
  // row, of nodes nobody has written since, so that each still holds the
  // value read, which differs from the one sent.
  template <class T>
  long updateScalars(const std::string &table,
                     const std::vector<odbcPending::ScalarUpdate<T>> &updates, bool allSeen) {
    using Element = typename ElementOf<T>::type;
    std::vector<odbcElements::ArrayLiteral> arrays(3);
    for (const auto &update : updates) {
      arrays[0].add(update.nid);
      arrays[1].add(OdbcTagText::units(update.tag));
      arrays[2].add(update.value);
    }
    // With allSeen every row matched is written, so the rows written are
    // the rows matched. Otherwise only rows whose stored value differs are
    // written (compared bit for bit: -0 is not 0), and the statement counts
    // the rows that the variables match.
    const std::string &t = table;
    const std::string matches = odbcElements::within(t + ".NID") + " AND " + t +
                                ".NID = v.nid AND " + t + ".TAG = v.tag";
    const std::string written =
        allSeen ? " RETURNING 1) SELECT COUNT(*) FROM u"
                : " AND " + odbcElements::differs<Element>(t + ".VALUE", "v.value") +
                      " RETURNING 1) SELECT COUNT(*) FROM " + t + " JOIN v ON " + matches;
    return odbcElements::executeUnnested(
        statements_, "WITH v AS (SELECT * FROM ", {"INTEGER", "VARCHAR", Element::sqlType},
        arrays,
        " AS v(nid, tag, value)), u AS (UPDATE " + t + " SET VALUE = v.value FROM v WHERE " +
            matches + written,
        scalarFunction, verbosity_, true);
  }

  // Rows whose stored value equals the new one are left as they are.
  template <class T>
  void updateElements(const std::string &elements, const std::vector<Keyed<T>> &rows) {
    using Element = typename ElementOf<T>::type;
    std::vector<odbcElements::ArrayLiteral> arrays = keyedArrays(rows);
    odbcElements::executeUnnested(
        statements_, "WITH v AS (SELECT * FROM ", {"INTEGER", Element::sqlType}, arrays,
        " AS v(id, value)) UPDATE " + elements + " SET VALUE = v.value FROM v WHERE " +
            odbcElements::within(elements + ".ID") + " AND " + elements + ".ID = v.id AND " +
            odbcElements::differs<Element>(elements + ".VALUE", "v.value"),
        vectorFunction, verbosity_);
  }

  void deleteElements(const std::string &elements, const std::string &key,
                      const std::vector<int> &headers) {
    std::vector<odbcElements::ArrayLiteral> arrays(1);
    for (const int id : headers)
      arrays[0].add(id);
    odbcElements::executeUnnested(statements_,
                                  "DELETE FROM " + elements + " WHERE " + key +
                                      " IN (SELECT * FROM ",
                                  {"INTEGER"}, arrays, ")", vectorFunction, verbosity_);
  }

  template <class T>
  void insertElements(const std::string &elements, const std::string &key,
                      const std::vector<Keyed<T>> &rows) {
    using Element = typename ElementOf<T>::type;
    std::vector<odbcElements::ArrayLiteral> arrays = keyedArrays(rows);
    odbcElements::executeUnnested(
        statements_, "INSERT INTO " + elements + " (" + key + ", VALUE) SELECT * FROM ",
        {"INTEGER", Element::sqlType}, arrays, "", vectorFunction, verbosity_);
  }

private:
  // The keys and the values of rows, as two arrays.
  template <class T>
  static std::vector<odbcElements::ArrayLiteral> keyedArrays(const std::vector<Keyed<T>> &rows) {
    std::vector<odbcElements::ArrayLiteral> arrays(2);
    for (const auto &[key, value] : rows) {
      arrays[0].add(key);
      arrays[1].add(*value);
    }
    return arrays;
  }

  odbcElements::StatementCache &statements_;
  int verbosity_;
};

// Any database but PostgreSQL: statements of many rows, kept and run again
// for the next rows (see odbcElements::RowBatches); the rows of an update
// come as VALUES joined with the table (see batchedUpdate).
class BatchedWriter {
public:
  BatchedWriter(odbcElements::StatementCache &statements, void *connection,
                PersistencyOdbc::Dialect dialect, int verbosity)
      : statements_(statements), connection_(connection), dialect_(dialect),
        verbosity_(verbosity) {}

  // Returns the node rows changed.
  long touchNodes(const std::vector<std::pair<int, double>> &rows) {
    RowBatches<TouchRow> batches =
        batchedUpdate<TouchRow>(statements_, dialect_, "UPDATE N SET UPDATED_AT = v.column2",
                                "N.ID = v.column1", scalarFunction, verbosity_);
    return batches.send(rows.size(), [&](TouchRow &row, std::size_t i) {
      row.id = rows[i].first;
      row.time = rows[i].second;
    });
  }

  // Returns the rows changed, each row matched being written. Rows whose
  // rowid the read gave (see ScalarUpdate::row) are found by it; the others
  // by node and tag, through the table's index.
  template <class T>
  long updateScalars(const std::string &table,
                     const std::vector<odbcPending::ScalarUpdate<T>> &updates, bool) {
    using Element = typename ElementOf<T>::type;
    std::vector<const odbcPending::ScalarUpdate<T> *> byRowid;
    std::vector<const odbcPending::ScalarUpdate<T> *> byTag;
    for (const auto &update : updates)
      (update.row > 0 ? byRowid : byTag).push_back(&update);
    long changed = 0;
    if (!byRowid.empty()) {
      RowBatches<KeyedRow<Element>> batches = batchedUpdate<KeyedRow<Element>>(
          statements_, dialect_, "UPDATE " + table + " SET VALUE = v.column2",
          table + ".rowid = v.column1", scalarFunction, verbosity_);
      changed += batches.send(byRowid.size(), [&](KeyedRow<Element> &row, std::size_t i) {
        row.key = byRowid[i]->row;
        row.value.set(byRowid[i]->value);
      });
    }
    if (!byTag.empty()) {
      RowBatches<ScalarRow<Element>> batches = batchedUpdate<ScalarRow<Element>>(
          statements_, dialect_, "UPDATE " + table + " SET VALUE = v.column3",
          table + ".NID = v.column1 AND " + table + ".TAG = v.column2", scalarFunction,
          verbosity_);
      changed += batches.send(byTag.size(), [&](ScalarRow<Element> &row, std::size_t i) {
        row.nid = byTag[i]->nid;
        row.tag.assign(byTag[i]->tag);
        row.value.set(byTag[i]->value);
      });
    }
    return changed;
  }

  template <class T>
  void updateElements(const std::string &elements, const std::vector<Keyed<T>> &rows) {
    using Element = typename ElementOf<T>::type;
    RowBatches<KeyedRow<Element>> batches = batchedUpdate<KeyedRow<Element>>(
        statements_, dialect_, "UPDATE " + elements + " SET VALUE = v.column2",
        elements + ".ID = v.column1", vectorFunction, verbosity_);
    batches.send(rows.size(), [&](KeyedRow<Element> &row, std::size_t i) {
      row.key = rows[i].key;
      row.value.set(*rows[i].value);
    });
  }

  void deleteElements(const std::string &elements, const std::string &key,
                      const std::vector<int> &headers) {
    const char *const function = vectorFunction;
    OdbcStatement removal;
    removal.allocate(connection_, function,
                     "Error in SQLAllocHandle(SQL_HANDLE_STMT, hConnection_, &h) ");
    removal.prepare("DELETE FROM " + elements + " WHERE " + key + " = ?", function,
                    "Error while DELETing ");
    int headerId = 0;
    removal.bindInteger(1, &headerId, function,
                        "Error in SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_LONG, "
                        "SQL_INTEGER, 10, 0, &idBuffer, 0, nullptr) ");
    for (const int id : headers) {
      headerId = id;
      if (removal.execute(function, "Error while DELETing "))
        VELTA_LOG(verbosity_ + 1, 2, function,
                  "Deleted " << removal.rowCount(function, "Error in SQLRowCount(h, &RowCount) ")
                             << " items");
      else
        VELTA_LOG(verbosity_ + 1, 2, function, "No rows deleted");
    }
  }

  // The rows of one header get consecutive ids, in element order.
  template <class T>
  void insertElements(const std::string &elements, const std::string &key,
                      const std::vector<Keyed<T>> &rows) {
    using Element = typename ElementOf<T>::type;
    RowBatches<KeyedRow<Element>> batches(
        statements_, {"INSERT INTO " + elements + " (" + key + ", VALUE) VALUES ", "(?, ?)", ""},
        vectorFunction, verbosity_);
    batches.send(rows.size(), [&](KeyedRow<Element> &row, std::size_t i) {
      row.key = rows[i].key;
      row.value.set(*rows[i].value);
    });
  }

protected:
  odbcElements::StatementCache &statements_;
  void *connection_;
  PersistencyOdbc::Dialect dialect_;
  int verbosity_;
};

// SQLite: the batched statements, and then the bytes of -0.0 (which SQLite
// would store as 0) in each row just given -0.0, one statement per row.
class SqliteWriter : public BatchedWriter {
public:
  SqliteWriter(odbcElements::StatementCache &statements, void *connection, int verbosity)
      : BatchedWriter(statements, connection, PersistencyOdbc::Dialect::sqlite, verbosity) {}

  // The bytes go only to the rows of a write that changed its rows: any
  // other is refused and rolled back.
  template <class T>
  long updateScalars(const std::string &table,
                     const std::vector<odbcPending::ScalarUpdate<T>> &updates, bool allSeen) {
    const long changed = BatchedWriter::updateScalars(table, updates, allSeen);
    if constexpr (std::is_same_v<T, double>)
      if (changed == static_cast<long>(updates.size()))
        for (const auto &update : updates)
          if (odbcElements::isNegativeZero(update.value))
            odbcElements::setNegativeZero(connection_, table, "NID = ? AND TAG = ?", update.nid,
                                          &update.tag, scalarFunction);
    return changed;
  }

  template <class T>
  void updateElements(const std::string &elements, const std::vector<Keyed<T>> &rows) {
    BatchedWriter::updateElements(elements, rows);
    if constexpr (std::is_same_v<T, double>)
      for (const auto &[id, value] : rows)
        if (odbcElements::isNegativeZero(*value))
          odbcElements::setNegativeZero(connection_, elements, "ID = ?", id, nullptr,
                                        vectorFunction);
  }

  // Element i of a header is its row MIN(ID) + i.
  template <class T>
  void insertElements(const std::string &elements, const std::string &key,
                      const std::vector<Keyed<T>> &rows) {
    BatchedWriter::insertElements(elements, key, rows);
    if constexpr (std::is_same_v<T, double>)
      for (std::size_t i = 0, first = 0; i < rows.size(); ++i) {
        if (i > 0 && rows[i].key != rows[i - 1].key)
          first = i;
        if (odbcElements::isNegativeZero(*rows[i].value))
          odbcElements::setNegativeZeroElement(connection_, elements, key, rows[i].key, i - first,
                                               vectorFunction);
      }
  }
};

} // namespace odbcWriters
