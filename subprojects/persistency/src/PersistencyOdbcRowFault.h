#pragma once
// What a read of stored rows finds wrong with one of them. Each part of the
// read (the decoders, the numbers, the row readers, the check of a whole
// case) throws a RowFault with its own text; PersistencyOdbc::readRows adds
// the case and node, and the fault leaves as an ErrorOdbc.

#include "PersistencyOdbcLog.h"
#include "velta/persistency/ErrorOdbc.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/utility/Error.h"

#include <string>

namespace odbcRead {

// The name that a read's errors and log lines give, and the texts of the
// calls that every part of it makes.
inline constexpr const char *function = "PersistencyOdbc::read";
inline constexpr const char *fetchFailed = "Error in SQLFetch(hStatement_) ";
inline constexpr const char *closeFailed = "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ";

// A stored row's fault, named by its tag and table.
struct RowFault {
  std::string tag;
  std::string table;
  std::string what;
  // The row's contents contradict what the store writes (else it cannot
  // be read: a driver failure, a text that is not UTF-8, ...).
  bool damaged;
  // The node whose row it is, when not the node being read.
  int node = -1;
};

// Rows whose contents contradict what the store writes.
[[noreturn]] inline void damaged(int, const std::string &tag, const std::string &table,
                                 const std::string &what) {
  throw RowFault{tag, table, what, true};
}

// Runs the reading of one row (tag in table); an error on the way (a driver
// failure, a text that is not UTF-8, units that do not fit) becomes a fault
// of that row.
template <class Read> auto atRow(const std::string &tag, const std::string &table, Read &&read) {
  try {
    return read();
  } catch (const Error &error) {
    throw RowFault{tag, table, errorLines(error), false};
  }
}

} // namespace odbcRead

template <class Body> void PersistencyOdbc::readRows(int nodeId, Body &&body) {
  using odbcRead::function;
  guarded(function, [&] {
    try {
      body();
    } catch (const odbcRead::RowFault &fault) {
      statement_.closeQuietly();
      throw ErrorOdbc(function, "Stored case " + caseOf(nodeId) +
                                    (fault.damaged ? " is damaged" : " cannot be read") +
                                    ": node " + std::to_string(fault.node < 0 ? nodeId : fault.node) +
                                    ", tag \"" + fault.tag +
                                    "\" in table " + fault.table + ": " + fault.what);
    }
  });
}
