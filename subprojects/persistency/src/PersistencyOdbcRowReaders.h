#pragma once
// Reading the columns of stored rows, from a live statement (the rows of
// one node) and from a case block (BlockRows) alike: the same checks, the
// same faults, the same values.

#include "PersistencyOdbcBlock.h"
#include "PersistencyOdbcCaseBlock.h"
#include "PersistencyOdbcLog.h"
#include "PersistencyOdbcNumbers.h"
#include "PersistencyOdbcRowFault.h"
#include "velta/persistency/OdbcStatement.h"
#include "velta/value/Value.h"

#include <cmath>
#include <optional>
#include <string>
#include <type_traits>

namespace odbcRead {

inline constexpr const char *tagFailed =
    "Error in SQLGetData(hStatement_, 1, SQL_C_WCHAR, szData, sizeof(szData), &ValueLen) ";

// Runs a query of the rows of one node: the node id is its only parameter.
inline void queryNode(OdbcStatement &statement, const std::string &sqlcommand, int &nid) {
  statement.prepare(sqlcommand, function,
                    "Error in SQLPREPARE(hStatement_, (SQLCHAR*)sqlcommand.c_str(), SQL_NTS) ");
  statement.bindInteger(1, &nid, function,
                        "Error in SQLBindParameter(hStatement_, 1, SQL_PARAM_INPUT, SQL_C_LONG, "
                        "SQL_INTEGER, 10, 0, &NIDbuffer, 0, nullptr) ");
  statement.execute(function, "Error in SQLExecute(hStatement_) ");
}

// Runs body on the rows of node nid: those of the block of the case inside
// a read transaction (block), else those of a query of the node alone.
template <class Body>
void forRows(OdbcStatement &statement, const odbcBlock::Place &block,
             const odbcBlock::Query &query, int nid, int verbosity, bool sqlite, Body &&body) {
  if (block.table) {
    BlockRows rows(*block.table, *block.rows, query, sqlite);
    body(rows);
    return;
  }
  const std::string sqlcommand = "SELECT " + query.select + " FROM " + query.from + " WHERE " +
                                 query.nid + " = ?" + query.order;
  VELTA_LOG(verbosity + 1, 2, function, "sqlcommand = " << sqlcommand);
  queryNode(statement, sqlcommand, nid);
  body(statement);
}

template <class Rows> std::string requiredTag(Rows &statement, const std::string &table) {
  const std::optional<std::string> tag =
      atRow("?", table, [&] { return statement.getText(1, function, tagFailed); });
  if (!tag)
    throw RowFault{"NULL", table, "Could not read TAG field in " + table + " table", false};
  return *tag;
}

// Where a stored number is read: for the error of a damaged row.
struct NumberPlace {
  int nid;
  const std::string &tag;
  const std::string &table;
};

// The store never writes a number that is not finite (see sanitize): one
// found in a stored row is damage, on every database alike.
inline std::optional<double> finiteOrDamaged(std::optional<double> value,
                                             const NumberPlace &place) {
  if (value && !std::isfinite(*value))
    damaged(place.nid, place.tag, place.table,
            std::string("VALUE holds ") + (std::isnan(*value) ? "nan" : *value > 0 ? "inf" : "-inf") +
                " where a finite number belongs");
  return value;
}

// A stored double, read exactly where exactText (see PersistencyOdbcNumbers.h).
template <class Rows>
std::optional<double> getStoredDouble(Rows &statement, int column, bool exactText,
                                      const char *message, const NumberPlace &place) {
  if (!exactText)
    return finiteOrDamaged(statement.getDouble(column, function, message), place);
  if constexpr (std::is_same_v<Rows, BlockRows>)
    // Packed elements come converted already where they were numbers.
    if (const std::optional<double> number = statement.getDouble(column, function, message))
      return finiteOrDamaged(number, place);
  const std::optional<std::string> text = statement.getText(column, function, message);
  if (!text)
    return std::nullopt;
  const std::optional<double> value = odbcNumbers::exactNumber(*text);
  if (!value)
    damaged(place.nid, place.tag, place.table, "VALUE holds " + *text + " where a number belongs");
  return finiteOrDamaged(value, place);
}

// The check column of an integer value (see the queries): damage unless
// the value is a 32-bit integer.
template <class Rows> void requireInteger(Rows &statement, int column, const NumberPlace &place) {
  const std::optional<std::string> check = statement.getText(
      column, function,
      "Error in SQLGetData(hStatement_, 3, SQL_C_WCHAR, szData, sizeof(szData), &ValueLen) ");
  if (check && *check != "ok")
    damaged(place.nid, place.tag, place.table,
            "VALUE holds " + *check + " where an integer belongs");
}

// A stored SI value with the units of unit; keeps the sign of -0.0, which
// the conversion (x * factor + offset) would lose.
inline Value storedValue(double si, const std::string &unit) {
  Value value(si, unit);
  if (std::signbit(si) != std::signbit(value.value()))
    return Value(si, value.units());
  return value;
}

// storedValue for many values of one unit, the unit looked up once: a unit
// that converts nothing (the SI unit texts that the store writes) gives
// the values their units directly.
class StoredUnit {
public:
  explicit StoredUnit(const std::string &unit)
      : unit_(unit), one_(storedValue(1.0, unit)),
        identity_(one_.value() == 1.0 && storedValue(0.0, unit).value() == 0.0) {}
  const std::string &unit() const { return unit_; }
  Value operator()(double si) const {
    return identity_ ? Value(si, one_.units()) : storedValue(si, unit_);
  }

private:
  std::string unit_;
  Value one_;
  bool identity_;
};

} // namespace odbcRead
