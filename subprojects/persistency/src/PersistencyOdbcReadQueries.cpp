// The queries that read each table of variables (see
// PersistencyOdbcReadQueries.h).

#include "PersistencyOdbcReadQueries.h"

#include "PersistencyOdbcColumns.h"
#include "PersistencyOdbcNumbers.h"
#include "PersistencyOdbcPacked.h"

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace odbcRead {

namespace {

using odbcNumbers::doubleColumn;
using odbcPacked::packedRow;

// A column that tells whether an integer column holds a 32-bit integer:
// SQLite keeps whatever it is given (text, 64-bit integers), and its driver
// would hand such a value over cut or as 0. "ok" when it does.
std::string integerCheck(bool sqlite, const std::string &column) {
  if (!sqlite)
    return "'ok'";
  return "CASE WHEN typeof(" + column + ") NOT IN ('integer', 'null') THEN typeof(" + column +
         ") WHEN " + column + " NOT BETWEEN -2147483648 AND 2147483647 THEN 'beyond 32 bits' " +
         "ELSE 'ok' END";
}

// SQLite: the rowid of a Q row (column 6), by which an update finds it (see
// PersistencyOdbcReadMemo::Number); NULL where it does not fit an int.
const char *const rowidColumn = "CASE WHEN rowid BETWEEN 1 AND 2147483647 THEN rowid END";

// The query of a table of scalars (I, S or Q).
TableQuery scalarQuery(const std::string &table, PersistencyOdbc::Dialect dialect) {
  const bool sqlite = dialect == PersistencyOdbc::Dialect::sqlite;
  TableQuery query;
  if (table == "I")
    query = {"I", "TAG, VALUE, " + integerCheck(sqlite, "VALUE"), "I", "NID", "", "TVT",
             {}, {}, {}, {}, {}};
  else if (table == "S")
    query = {"S", "TAG, VALUE", "S", "NID", "", "TT", {}, {}, {}, {}, {}};
  else
    query = {"Q", "TAG, " + doubleColumn(sqlite, "VALUE") + ", UNIT, INPUT, OUTPUT" +
                      (sqlite ? std::string(", ") + rowidColumn : ""),
             "Q", "NID", "", sqlite ? "TTTFFI" : "TDTFF", {}, {}, {}, {}, {}};
  if (table == "I") {
    query.packedKinds = "TVC";
    query.packed =
        packedRow({"TAG", "VALUE", integerCheck(sqlite, "VALUE")}, query.packedKinds, sqlite);
  } else if (table == "S") {
    query.packedKinds = "TT";
    query.packed = packedRow({"TAG", "VALUE"}, query.packedKinds, sqlite);
  } else if (sqlite) {
    query.packedKinds = "TXTFFI";
    query.packed = packedRow({"TAG", "VALUE", "UNIT", "INPUT", "OUTPUT", rowidColumn},
                             query.packedKinds, sqlite);
    // Most of a case's rows are quantities. Their rowids come as they are
    // (see odbcColumns::packRowId).
    query.columnarKinds = "TXTFFR";
    query.columnar = odbcColumns::select(
        {"TAG", doubleColumn(true, "VALUE"), "UNIT", "INPUT", "OUTPUT", "rowid"},
        query.columnarKinds);
  } else {
    query.packedKinds = "TXTFF";
    query.packed =
        packedRow({"TAG", "VALUE", "UNIT", "INPUT", "OUTPUT"}, query.packedKinds, sqlite);
  }
  return query;
}

// The query of a vector kind: headers joined with their elements, in
// element order. Columns: tag, header id, element id, value, then for
// quantities unit and flags, for integers the value's check.
TableQuery vectorQuery(const std::string &header, const std::string &elements,
                       const std::string &key, bool quantities, bool integers, bool exactText) {
  TableQuery query{header,
                   "h.TAG, h.ID, e.ID, " +
                       (quantities ? doubleColumn(exactText, "e.VALUE") : "e.VALUE"),
                   header + " h LEFT JOIN " + elements + " e ON e." + key + " = h.ID",
                   "h.NID",
                   " ORDER BY h.ID, e.ID",
                   "TII",
                   {},
                   {},
                   {},
                   {},
                   {}};
  const std::string value = quantities ? doubleColumn(exactText, "e.VALUE") : "e.VALUE";
  query.split = {elements, key, "h.TAG, h.ID", "TI", "e.ID, " + value, "I", "", ""};
  std::vector<std::string> packed = {"ID", "VALUE"};
  std::string packedKinds = "I";
  if (quantities) {
    query.select += ", h.UNIT, h.INPUT, h.OUTPUT";
    query.kinds += exactText ? "TTFF" : "DTFF";
    query.split.headerSelect += ", h.UNIT, h.INPUT, h.OUTPUT";
    query.split.headerKinds += "TFF";
    query.split.elementKinds += exactText ? "T" : "D";
    packedKinds += "X";
  } else if (integers) {
    query.select += ", " + integerCheck(exactText, "e.VALUE");
    query.kinds += "VT";
    query.split.elementSelect += ", " + integerCheck(exactText, "e.VALUE");
    query.split.elementKinds += "VT";
    packed.push_back(integerCheck(exactText, "VALUE"));
    packedKinds += "VC";
  } else {
    query.kinds += "T";
    query.split.elementKinds += "T";
    packedKinds += "T";
  }
  query.split.packedElements = packedRow(packed, packedKinds, exactText);
  query.split.packedElementKinds = packedKinds;
  return query;
}

} // namespace

const TableQuery &tableQuery(const std::string &table, PersistencyOdbc::Dialect dialect) {
  static std::map<std::pair<std::string, PersistencyOdbc::Dialect>, TableQuery> made;
  const auto key = std::make_pair(table, dialect);
  if (const auto found = made.find(key); found != made.end())
    return found->second;
  const bool sqlite = dialect == PersistencyOdbc::Dialect::sqlite;
  TableQuery query;
  if (table == "IV")
    query = vectorQuery("IV", "IVV", "VID", false, true, sqlite);
  else if (table == "SV")
    query = vectorQuery("SV", "SVV", "VID", false, false, sqlite);
  else if (table == "QV")
    query = vectorQuery("QV", "QVV", "VID", true, false, sqlite);
  else if (table == "QM")
    query = vectorQuery("QM", "QMV", "MID", true, false, sqlite);
  else
    query = scalarQuery(table, dialect);
  return made.emplace(key, std::move(query)).first->second;
}

} // namespace odbcRead
