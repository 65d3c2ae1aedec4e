// Sending the rows kept by the insertions (see PersistencyOdbcPending.h):
// table by table, node rows first, in INSERT statements of many rows each.
// Vector headers are given ids reserved from their table's autonumber in
// one statement per table, so that headers and elements go out in runs
// too, with no query per header; the elements of one vector follow one
// another in one run and so get consecutive ids in element order.

#include "velta/persistency/PersistencyOdbc.h"

#include "PersistencyOdbcElements.h"
#include "PersistencyOdbcLog.h"
#include "PersistencyOdbcPending.h"
#include "velta/persistency/ErrorOdbc.h"
#include "velta/persistency/OdbcText.h"

#include <charconv>
#include <limits>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

// Function names that errors and log lines carry: nodeFunction for rows of table N, insertFunction
// for the value tables and the reserving of ids.
const char *const insertFunction = "PersistencyOdbc::insert";
const char *const nodeFunction = "PersistencyOdbc::insertObject";

using odbcElements::RowBatches;

// ODBC reads a bound parameter when the statement is executed, not when it is bound, so buffer
// must stay alive and in place until then. The marker number goes into the message too, to tell
// which binding failed.
void bindInteger(OdbcStatement &statement, int marker, int *buffer, const char *function,
                 const char *what) {
  statement.bindInteger(marker, buffer, function,
                        (std::string("Error in SQLBindParameter(hStatement_, ") +
                         std::to_string(marker) +
                         ", SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 10, 0, &" + what +
                         ", 0, nullptr) ")
                            .c_str());
}

// Works for each text buffer type that has data() and columnSize. As with bindInteger, the buffer
// is bound by address, so the text object must not move between binding and execution.
template <class Text>
void bindText(OdbcStatement &statement, int marker, Text &text, const char *function,
              const char *what) {
  statement.bindText(marker, text.data(), text.columnSize, function,
                     (std::string("Error in SQLBindParameter(hStatement_, ") +
                      std::to_string(marker) + ", SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WCHAR, " +
                      what + "BufferSize, 0, " + what + "Buffer, 0, nullptr) ")
                         .c_str());
}

// One N row of a statement.
struct NodeRow {
  // Must equal both the markers that bind sets and the question marks of the row text in
  // sendInserts. A row bound from marker 10 takes markers 10 to 18.
  static constexpr int markers = 9;
  int id = 0;
  OdbcUuidText uuid;
  OdbcTagText tag;
  OdbcLongText description;
  OdbcTagText type;
  OdbcLongText fullTag;
  int parent = 0;
  int root = 0;
  int range = 0;

  // The order is that of the column list in sendInserts. Five neighbouring columns are texts, so
  // two of them swapped here would be stored in each other's column without a type error.
  void bind(OdbcStatement &statement, int first) {
    bindInteger(statement, first, &id, nodeFunction, "IDbuffer");
    bindText(statement, first + 1, uuid, nodeFunction, "uuid");
    bindText(statement, first + 2, tag, nodeFunction, "tag");
    bindText(statement, first + 3, description, nodeFunction, "description");
    bindText(statement, first + 4, type, nodeFunction, "type");
    bindText(statement, first + 5, fullTag, nodeFunction, "fulltag");
    bindInteger(statement, first + 6, &parent, nodeFunction, "parentBuffer");
    bindInteger(statement, first + 7, &root, nodeFunction, "rootBuffer");
    bindInteger(statement, first + 8, &range, nodeFunction, "rangeBuffer");
  }
  // Writes into the same members whose addresses bind gives out, so a bound statement can be run
  // again with other rows without binding anew.
  void fill(const odbcPending::NodeRow &row) {
    id = row.id;
    uuid.assignUnits(row.uuid);
    tag.assignUnits(row.tag);
    description.assignUnits(row.description);
    type.assignUnits(row.type);
    fullTag.assignUnits(row.fullTag);
    parent = row.parent;
    root = row.root;
    range = row.range;
  }
};

// NID, TAG and DESCRIPTION from marker first on.
struct StartColumns {
  int nid = 0;
  OdbcTagText tag;
  OdbcLongText description;

  // Takes three markers. ScalarRow starts with them, so its value follows at first + 3; HeaderRow
  // has its id before them, so they start at first + 1 there.
  void bind(OdbcStatement &statement, int first) {
    bindInteger(statement, first, &nid, insertFunction, "NIDbuffer");
    bindText(statement, first + 1, tag, insertFunction, "tag");
    bindText(statement, first + 2, description, insertFunction, "description");
  }
  void fill(const odbcPending::RowStart &start) {
    nid = start.nid;
    tag.assignUnits(start.tag);
    description.assignUnits(start.description);
  }
};

// The extra columns of the quantity tables. It has the same three members as NoColumns (markers,
// bind and fill), so the row templates take either without a branch, and sendVectors tells a
// quantity table by markers being above 0.
struct QuantityColumns {
  static constexpr int markers = 3;
  OdbcTagText unit;
  // The flags are bound as SQL_C_BIT, which is one byte wide, hence unsigned char and not int.
  unsigned char input = 0;
  unsigned char output = 0;

  void bind(OdbcStatement &statement, int first) {
    bindText(statement, first, unit, insertFunction, "unit");
    statement.bindFlag(first + 1, &input, insertFunction,
                       "Error in SQLBindParameter(hStatement_, INPUT, SQL_PARAM_INPUT, SQL_C_BIT, "
                       "SQL_BIT, 10, 0, &INPUTbuffer, 0, nullptr) ");
    statement.bindFlag(first + 2, &output, insertFunction,
                       "Error in SQLBindParameter(hStatement_, OUTPUT, SQL_PARAM_INPUT, SQL_C_BIT, "
                       "SQL_BIT, 10, 0, &OUTPUTbuffer, 0, nullptr) ");
  }
  void fill(const odbcPending::QuantityExtras &extras) {
    unit.assignUnits(extras.unit);
    input = extras.input;
    output = extras.output;
  }
};
// Stands in for tables without extras: it takes no marker and ignores what it is given. fill still
// accepts QuantityExtras because the kept rows have an extras member whatever their table.
struct NoColumns {
  static constexpr int markers = 0;
  void bind(OdbcStatement &, int) {}
  void fill(const odbcPending::QuantityExtras &) {}
};

using IntegerValue = odbcElements::IntegerElement;
using TextValue = odbcElements::TextElement;
using DoubleValue = odbcElements::QuantityElement;

// A scalar row: NID, TAG, DESCRIPTION, VALUE and the extras.
template <class Value, class Extras> struct ScalarRow {
  // 4 for integers and texts, 4 + 3 = 7 for quantities; the row texts passed to sendScalars in
  // sendInserts must have as many question marks.
  static constexpr int markers = 4 + Extras::markers;
  StartColumns start;
  Value value;
  Extras extras;

  void bind(OdbcStatement &statement, int first) {
    start.bind(statement, first);
    // The value takes one marker, so the extras start right after it. For a quantity row bound
    // from marker 1: NID 1, TAG 2, DESCRIPTION 3, VALUE 4, UNIT 5, INPUT 6, OUTPUT 7.
    value.bind(statement, first + 3, insertFunction,
               "Error in SQLBindParameter(hStatement_, 4, SQL_PARAM_INPUT, VALUE) ");
    extras.bind(statement, first + 4);
  }
  // A template because the kept integers, quantities and texts are different types; each needs the
  // members start, value and extras.
  template <class Kept> void fill(const Kept &row) {
    start.fill(row.start);
    value.set(row.value);
    extras.fill(row.extras);
  }
};

// A header row with its reserved id: ID, NID, TAG, DESCRIPTION and extras.
template <class Extras> struct HeaderRow {
  // The same sum as in ScalarRow, but the fourth fixed column is the ID in front instead of a
  // VALUE. There is no fill here: the id comes from reserveIds and not from the kept row, so
  // sendVectors sets the members itself.
  static constexpr int markers = 4 + Extras::markers;
  int id = 0;
  StartColumns start;
  Extras extras;

  void bind(OdbcStatement &statement, int first) {
    bindInteger(statement, first, &id, insertFunction, "IDbuffer");
    start.bind(statement, first + 1);
    extras.bind(statement, first + 4);
  }
};

// One element: the id of its header, for the key column (VID or MID), and the value. The element's
// own id is not sent but left to the table.
template <class Value> struct ElementRow {
  static constexpr int markers = 2;
  int headerId = 0;
  Value value;

  void bind(OdbcStatement &statement, int first) {
    bindInteger(statement, first, &headerId, insertFunction, "VIDbuffer");
    value.bind(statement, first + 1, insertFunction,
               "Error in SQLBindParameter(hStatement_, 2, SQL_PARAM_INPUT, VALUE) ");
  }
};

struct VectorTable {
  const char *header;
  const char *elements;
  const char *key;
};

using odbcElements::ArrayLiteral;

// Sends the rows of a table as one array per column, unnested by the
// server into the rows: one statement, however many rows (PostgreSQL).
// columns lists the table's columns with the SQL type of each.
void insertUnnested(odbcElements::StatementCache &statements, const std::string &table,
                    const std::vector<std::pair<std::string, std::string>> &columns,
                    std::vector<ArrayLiteral> &arrays, const char *function, int verbosity) {
  // Splits the pairs into a name list for the INSERT and a type list for the arrays, both in the
  // same order: NID INTEGER and TAG VARCHAR give "NID, TAG" and the types INTEGER, VARCHAR.
  std::string names;
  std::vector<std::string> types;
  for (const auto &[name, type] : columns) {
    names += (names.empty() ? "" : ", ") + name;
    types.push_back(type);
  }
  // SELECT * matches columns by position only, so arrays[i] must hold the values of columns[i];
  // nothing here checks it by name.
  odbcElements::executeUnnested(statements,
                                "INSERT INTO " + table + " (" + names + ") SELECT * FROM ", types,
                                arrays, "", function, verbosity);
}

} // namespace

// Returns exactly count ids or throws. PostgreSQL answers with one row per id, the other dialects
// with one row holding the largest id, from which the ids are counted up here. The callers use
// ids[h] for header h, so the order of the result matters, but the ids need not be consecutive.
std::vector<int> PersistencyOdbc::reserveIds(const std::string &table, std::size_t count) {
  const char *const function = insertFunction;
  std::vector<int> ids;
  ids.reserve(count);
  std::string sqlcommand;
  // In the PostgreSQL query 'id' is in lower case because pg_get_serial_sequence takes the column
  // name literally, while it folds the case of the table name as in any unquoted identifier.
  switch (dialect_) {
  case Dialect::postgresql:
    // The sequence behind the identity column hands the ids out, as it
    // would to rows inserted without one.
    sqlcommand = "SELECT nextval(pg_get_serial_sequence('" + table +
                 "', 'id')) FROM generate_series(1, " + std::to_string(count) + ")";
    break;
  case Dialect::sqlite:
    // AUTOINCREMENT never hands out an id twice, not even that of a row
    // deleted since: the next ids follow the largest one ever used.
    sqlcommand = "SELECT MAX(x) FROM (SELECT seq AS x FROM sqlite_sequence WHERE name = '" +
                 table + "' UNION ALL SELECT MAX(ID) FROM " + table + ")";
    // sqlite_sequence has no row for a table before its first insertion, and MAX(ID) of an empty
    // table is NULL. The outer MAX skips NULLs, so one row always comes back: a seq of 12 and a
    // largest ID of 9 give 12, and an unused table gives NULL, taken as 0 below.
    break;
  case Dialect::generic:
    sqlcommand = "SELECT MAX(ID) FROM " + table;
    break;
  }
  ODBC_LOG(2, function, "sqlcommand = " << sqlcommand);
  statement_.execDirect(sqlcommand, function,
                        "Error in SQLEXECDIRECT(hStatement_, (SQLCHAR*)sqlcommand.c_str(), "
                        "SQL_NTS) ");
  const char *const fetchFailed = "Error in SQLFetch(hStatement_) ";
  const char *const getFailed =
      "Error in SQLGetData(hStatement_,1,SQL_C_SBIGINT,&long_buffer,0,&ValueLen) ";
  const auto noFreeId = [&] {
    return ErrorOdbc(function, "Table " + table + " has no free id left for " +
                                   std::to_string(count) + " rows");
  };
  long long next = 0;
  // The size is tested first, so no further row is fetched once all ids are there. For SQLite and
  // the generic dialect the inner loop fills ids from the first row, which ends this loop.
  while (ids.size() < count && statement_.fetch(function, fetchFailed)) {
    const std::optional<long long> value = statement_.getBigInteger(1, function, getFailed);
    if (dialect_ == Dialect::postgresql) {
      // nextval of a NULL sequence name is NULL, which is what a table without a sequence behind
      // its id gives. The loop then ends short and the count check below throws.
      if (!value)
        break;
      next = *value;
    } else {
      // The largest id used may be any 64-bit number: compared before one
      // is added, so that the sum cannot overflow.
      const long long largest = value.value_or(0);
      // The ids are kept as int, so a largest id of 2147483647 leaves none. With 2147483646 one id
      // is left, and a request for two fails in the loop below at the second.
      if (largest >= std::numeric_limits<int>::max())
        throw noFreeId();
      next = largest + 1;
    }
    // Runs once per fetched row on PostgreSQL. Otherwise it counts up to the full number: a
    // largest id of 7 and a count of 3 give 8, 9 and 10.
    do {
      // Tested before the cast to int, on a long long that can go past the int range without
      // overflow. Ids below 1 are refused as well.
      if (next > std::numeric_limits<int>::max() || next < 1)
        throw noFreeId();
      ids.push_back(static_cast<int>(next++));
    } while (dialect_ != Dialect::postgresql && ids.size() < count);
  }
  // The loop stops at the last id needed without fetching the end of the result, so the cursor is
  // still open. It is closed before the count is checked, so that the error below does not leave
  // it open.
  statement_.close(function, "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ");
  if (ids.size() != count)
    throw ErrorOdbc(function, "Could not reserve " + std::to_string(count) + " ids of table " +
                                  table);
  return ids;
}

// Sends one kind of vector: reserves an id per header, inserts the headers with these ids, then
// the elements that refer to them. The elements of all headers lie in one list, rows.elements,
// where header h owns elementCount entries from firstElement on. negativeZeros is used only by the
// path of the other dialects, not by PostgreSQL's.
template <class Value, class Extras, class T>
void PersistencyOdbc::sendVectors(odbcPending::VectorRows<T> &rows, const char *header,
                                  const char *elements, const char *key,
                                  const std::vector<odbcPending::NegativeZero> &negativeZeros) {
  if (rows.empty())
    return;
  const std::vector<int> ids = reserveIds(header, rows.headers.size());
  // A plain runtime flag, so both branches are compiled for every kind of vector; that works
  // because the kept header rows have extras in any case.
  const bool quantities = Extras::markers > 0;
  if (dialect_ == Dialect::postgresql) {
    // One array per column, in the order of the columns list below. A header has no VALUE, so the
    // extras start at index 4, right after DESCRIPTION.
    std::vector<ArrayLiteral> headerArrays(quantities ? 7 : 4);
    for (std::size_t h = 0; h < rows.headers.size(); ++h) {
      const odbcPending::HeaderRow &row = rows.headers[h];
      headerArrays[0].add(ids[h]);
      headerArrays[1].add(row.start.nid);
      headerArrays[2].add(row.start.tag);
      headerArrays[3].add(row.start.description);
      if (quantities) {
        headerArrays[4].add(row.extras.unit);
        headerArrays[5].add(row.extras.input);
        headerArrays[6].add(row.extras.output);
      }
    }
    // Must keep the order of headerArrays. The two flags are sent as SMALLINT here, while the
    // marker path binds them as bits.
    std::vector<std::pair<std::string, std::string>> columns = {
        {"ID", "INTEGER"}, {"NID", "INTEGER"}, {"TAG", "VARCHAR"}, {"DESCRIPTION", "VARCHAR"}};
    if (quantities)
      columns.insert(columns.end(),
                     {{"UNIT", "VARCHAR"}, {"INPUT", "SMALLINT"}, {"OUTPUT", "SMALLINT"}});
    insertUnnested(statements(), header, columns, headerArrays, insertFunction, verbosity());
    // Vectors may all be empty: their headers are stored all the same, and there is no element row
    // to send.
    if (rows.elements.empty())
      return;
    // Filled header by header and in element order, which is the order of the rows sent. Headers
    // with ids 41 and 42 and with 2 and 1 elements give the key array 41, 41, 42.
    std::vector<ArrayLiteral> elementArrays(2);
    for (std::size_t h = 0; h < rows.headers.size(); ++h)
      for (std::size_t e = 0; e < rows.headers[h].elementCount; ++e) {
        elementArrays[0].add(ids[h]);
        elementArrays[1].add(rows.elements[rows.headers[h].firstElement + e]);
      }
    insertUnnested(statements(), elements, {{key, "INTEGER"}, {"VALUE", Value::sqlType}},
                   elementArrays, insertFunction, verbosity());
    return;
  }
  RowBatches<HeaderRow<Extras>> headers(
      statements(),
      {std::string("INSERT INTO ") + header + " (ID, NID, TAG, DESCRIPTION" +
           (quantities ? ", UNIT, INPUT, OUTPUT" : "") + ") VALUES ",
       quantities ? "(?, ?, ?, ?, ?, ?, ?)" : "(?, ?, ?, ?)", ""},
      insertFunction, verbosity());
  // i counts over all headers of the table, whatever statement the row ends up in, so ids[i] and
  // rows.headers[i] always belong together.
  headers.send(rows.headers.size(), [&](HeaderRow<Extras> &row, std::size_t i) {
    row.id = ids[i];
    row.start.fill(rows.headers[i].start);
    row.extras.fill(rows.headers[i].extras);
  });
  // Element i of the table's kept elements belongs to the header whose run
  // holds it; the runs are in header order.
  std::vector<int> owners(rows.elements.size());
  // Turns the runs into a lookup by element, as the batches below ask for element i without
  // knowing its header. Ids 41, 42 and 43 with 2, 0 and 1 elements give owners 41, 41, 43; an
  // empty vector leaves no entry.
  for (std::size_t h = 0; h < rows.headers.size(); ++h)
    for (std::size_t e = 0; e < rows.headers[h].elementCount; ++e)
      owners[rows.headers[h].firstElement + e] = ids[h];
  RowBatches<ElementRow<Value>> batches(
      statements(),
      {std::string("INSERT INTO ") + elements + " (" + key + ", VALUE) VALUES ", "(?, ?)", ""},
      insertFunction, verbosity());
  batches.send(rows.elements.size(), [&](ElementRow<Value> &row, std::size_t i) {
    row.headerId = owners[i];
    row.value.set(rows.elements[i]);
  });
  // Comes after the batches because it addresses element rows that must already be stored.
  // zero.header is a position among this table's headers, not a stored id, hence the step through
  // ids.
  for (const odbcPending::NegativeZero &zero : negativeZeros)
    odbcElements::setNegativeZeroElement(connection_.get(), elements, key, ids[zero.header],
                                         zero.element, insertFunction);
}

// Does nothing when no rows are kept, so it may be called at any time. Once the rows are taken
// out, pending_ is null, which the check here accepts on the next call.
void PersistencyOdbc::sendPending() {
  if (!pending_ || pending_->empty())
    return;
  // Taken out first: after a failure the transaction is rolled back, and
  // nothing of it may be sent again.
  const std::unique_ptr<PersistencyOdbcPending> pending = std::move(pending_);

  if (dialect_ == Dialect::postgresql)
    sendUnnested(*pending);
  else
    sendInserts(*pending);
  // Updates go after the insertions, so that an update kept for a variable inserted in the same
  // write finds its row.
  sendUpdates(*pending);
}

void PersistencyOdbc::sendInserts(PersistencyOdbcPending &kept) {
  // The parameter of sendScalars below is also called kept and hides this one, so the whole set of
  // rows goes by the name pending.
  PersistencyOdbcPending *const pending = &kept;
  void *const connection = connection_.get();
  const int verbose = verbosity();
  if (!pending->nodes.empty()) {
    RowBatches<NodeRow> nodes(statements(),
                              {"INSERT INTO N(ID, UUID, TAG, DESCRIPTION, TYPE, FULLTAG, PARENT, "
                               "ROOT, RANGE) VALUES ",
                               "(?, ?, ?, ?, ?, ?, ?, ?, ?)", ""},
                              nodeFunction, verbose);
    nodes.send(pending->nodes.size(),
               [&](NodeRow &row, std::size_t i) { row.fill(pending->nodes[i]); });
  }
  // rowType is passed only for its type, which becomes Row; its value is never read. The columns
  // in text, the markers in row and Row::markers must agree in number and order.
  auto sendScalars = [&](auto &kept, auto rowType, const char *text, const char *row) {
    using Row = decltype(rowType);
    if (kept.empty())
      return;
    RowBatches<Row> batches(statements(), {text, row, ""}, insertFunction, verbose);
    batches.send(kept.size(), [&](Row &batchRow, std::size_t i) { batchRow.fill(kept[i]); });
  };
  sendScalars(pending->integers, ScalarRow<IntegerValue, NoColumns>(),
              "INSERT INTO I (NID, TAG, DESCRIPTION, VALUE) VALUES ", "(?, ?, ?, ?)");
  sendScalars(pending->quantities, ScalarRow<DoubleValue, QuantityColumns>(),
              "INSERT INTO Q (NID, TAG, DESCRIPTION, VALUE, UNIT, INPUT, OUTPUT) VALUES ",
              "(?, ?, ?, ?, ?, ?, ?)");
  // Has to follow the sending of the Q rows, which it looks for by node and tag: scalar rows get
  // no reserved id that could be used instead.
  for (const odbcPending::NegativeZero &zero : pending->negativeQuantities)
    odbcElements::setNegativeZero(connection, "Q", "NID = ? AND TAG = ?", zero.nid, &zero.tag,
                                  insertFunction);
  sendScalars(pending->strings, ScalarRow<TextValue, NoColumns>(),
              "INSERT INTO S (NID, TAG, DESCRIPTION, VALUE) VALUES ", "(?, ?, ?, ?)");

  // The value type and the extras must fit the table named. Integer and text vectors have no
  // negative zeros to treat, so their list is empty.
  sendVectors<IntegerValue, NoColumns>(pending->integerVectors, "IV", "IVV", "VID", {});
  sendVectors<DoubleValue, QuantityColumns>(pending->quantityVectors, "QV", "QVV", "VID",
                                            pending->negativeVectorElements);
  // A matrix goes the same way as a vector, as a header with one run of elements; its element
  // table names the key column MID instead of VID.
  sendVectors<DoubleValue, QuantityColumns>(pending->quantityMatrices, "QM", "QMV", "MID",
                                            pending->negativeMatrixElements);
  sendVectors<TextValue, NoColumns>(pending->stringVectors, "SV", "SVV", "VID", {});
}

// The PostgreSQL counterpart of sendInserts, with the same order of tables. It collects the rows
// column by column and sends one statement per table, and it does not use the lists of negative
// zeros.
void PersistencyOdbc::sendUnnested(PersistencyOdbcPending &pending) {
  const int verbose = verbosity();
  if (!pending.nodes.empty()) {
    std::vector<ArrayLiteral> arrays(9);
    for (const odbcPending::NodeRow &row : pending.nodes) {
      // Each row adds one entry to each of the nine arrays, NULLs aside, which keeps them equally
      // long. The index is the position in the column list below, so a new column needs its place
      // in both.
      arrays[0].add(row.id);
      arrays[1].add(row.uuid);
      arrays[2].add(row.tag);
      arrays[3].add(row.description);
      arrays[4].add(row.type);
      arrays[5].add(row.fullTag);
      arrays[6].add(row.parent);
      arrays[7].add(row.root);
      arrays[8].add(row.range);
    }
    insertUnnested(statements(), "N",
                   {{"ID", "INTEGER"},
                    {"UUID", "VARCHAR"},
                    {"TAG", "VARCHAR"},
                    {"DESCRIPTION", "VARCHAR"},
                    {"TYPE", "VARCHAR"},
                    {"FULLTAG", "VARCHAR"},
                    {"PARENT", "INTEGER"},
                    {"ROOT", "INTEGER"},
                    {"RANGE", "INTEGER"}},
                   arrays, nodeFunction, verbose);
  }
  auto sendScalars = [&](const auto &kept, const char *table, const char *valueType,
                         bool quantities) {
    if (kept.empty())
      return;
    // VALUE has index 3 here and the extras follow from 4 on. The header arrays in sendVectors are
    // also 7 or 4, but begin with the ID and have no VALUE.
    std::vector<ArrayLiteral> arrays(quantities ? 7 : 4);
    for (const auto &row : kept) {
      arrays[0].add(row.start.nid);
      arrays[1].add(row.start.tag);
      arrays[2].add(row.start.description);
      arrays[3].add(row.value);
      // Tested at run time, so this code is compiled for integers and texts too, and their kept
      // rows need the extras member although it is not sent.
      if (quantities) {
        arrays[4].add(row.extras.unit);
        arrays[5].add(row.extras.input);
        arrays[6].add(row.extras.output);
      }
    }
    std::vector<std::pair<std::string, std::string>> columns = {
        {"NID", "INTEGER"}, {"TAG", "VARCHAR"}, {"DESCRIPTION", "VARCHAR"}, {"VALUE", valueType}};
    if (quantities)
      columns.insert(columns.end(),
                     {{"UNIT", "VARCHAR"}, {"INPUT", "SMALLINT"}, {"OUTPUT", "SMALLINT"}});
    insertUnnested(statements(), table, columns, arrays, insertFunction, verbose);
  };
  // The type given is that of the VALUE column alone and must fit the kept values. For vectors it
  // comes from the value type's sqlType instead.
  sendScalars(pending.integers, "I", "INTEGER", false);
  sendScalars(pending.quantities, "Q", "DOUBLE PRECISION", true);
  sendScalars(pending.strings, "S", "VARCHAR", false);
  // From here on each non-empty table costs one more query, for the ids of its headers, before its
  // header and element statements.
  sendVectors<IntegerValue, NoColumns>(pending.integerVectors, "IV", "IVV", "VID", {});
  sendVectors<DoubleValue, QuantityColumns>(pending.quantityVectors, "QV", "QVV", "VID", {});
  sendVectors<DoubleValue, QuantityColumns>(pending.quantityMatrices, "QM", "QMV", "MID", {});
  sendVectors<TextValue, NoColumns>(pending.stringVectors, "SV", "SVV", "VID", {});
}
