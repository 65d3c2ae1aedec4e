#pragma once
// The queries that read each table of variables, for the rows of one node
// (a live statement) and for the rows of a whole case (see
// PersistencyOdbcBlock.h), on each database. The readers take the columns
// by number:
// - I: tag, value, the value's 32-bit check ("ok", see integerCheck);
// - S: tag, value;
// - Q: tag, value, unit, input, output and, on SQLite, the rowid;
// - IV, SV, QV, QM: the headers joined with their elements, in element
//   order: tag, header id, element id, value, then for quantities unit
//   and flags, for integers the value's check.
// On SQLite numbers come exactly as texts (see PersistencyOdbcNumbers.h).

#include "PersistencyOdbcBlock.h"
#include "velta/persistency/PersistencyOdbc.h"

#include <string>

namespace odbcRead {

using TableQuery = odbcBlock::Query;

// The query of a table (I, S, Q, IV, SV, QV or QM) for a database, made once.
const odbcBlock::Query &tableQuery(const std::string &table, PersistencyOdbc::Dialect dialect);

} // namespace odbcRead
