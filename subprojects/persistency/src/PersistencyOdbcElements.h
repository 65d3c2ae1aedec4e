#pragma once
// Bound parameter buffers for the values of variables, shared by insertion
// and update, and the statements that carry many rows of them at once.
// Physical values are made storable like scalars, so that a NaN or infinite
// element cannot make a case unreadable.

#include "PersistencyOdbcLog.h"
#include "velta/persistency/OdbcStatement.h"
#include "velta/persistency/OdbcText.h"
#include "velta/persistency/Persistency.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/persistency/TypeVector.h"
#include "velta/value/Value.h"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <map>
#include <memory>
#include <typeinfo>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace odbcElements {

// SQLite cannot keep -0.0 in a column of REAL affinity: it stores a real
// with an integral value as an integer, and the sign of zero is lost. There
// -0.0 is stored as the eight bytes of its IEEE pattern instead, and read
// back as -0.0. The rows are written with 0 like every other value and then
// given the bytes, one statement per -0.0 (which is rare), so that the
// statements of all other values stay as they are.
inline constexpr const char *negativeZeroBytes = "X'8000000000000000'";

inline bool isNegativeZero(double value) { return value == 0 && std::signbit(value); }

// Sets VALUE to the bytes of -0.0 in the rows of table that `where` selects,
// with its first marker bound to key and a second one, if tag is given, to
// the tag.
inline void setNegativeZero(void *connection, const std::string &table, const std::string &where,
                            int key, const std::string *tag, const char *function) {
  OdbcStatement statement;
  statement.allocate(connection, function,
                     "Error in SQLAllocHandle(SQL_HANDLE_STMT, hConnection_, &h) ");
  statement.prepare("UPDATE " + table + " SET VALUE = " + negativeZeroBytes + " WHERE " + where,
                    function, "Error in SQLPREPARE(h, (SQLCHAR*)sqlcommand.c_str(), SQL_NTS) ");
  statement.bindInteger(1, &key, function,
                        "Error in SQLBindParameter(h, 1, SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, "
                        "10, 0, &key, 0, nullptr) ");
  OdbcTagText tagBuffer;
  if (tag) {
    tagBuffer.assign(*tag);
    statement.bindText(2, tagBuffer.data(), tagBuffer.columnSize, function,
                       "Error in SQLBindParameter(h, 2, SQL_PARAM_INPUT, SQL_C_WCHAR, SQL_WCHAR, "
                       "tagBufferSize, 0, tagBuffer, 0, nullptr) ");
  }
  statement.execute(function, "Error in SQLExecute(h) ");
}

// The same for element index of a vector just written, whose rows are its
// header's in id order: element i is the row MIN(ID) + i.
inline void setNegativeZeroElement(void *connection, const std::string &elements,
                                   const std::string &key, int headerId, std::size_t index,
                                   const char *function) {
  setNegativeZero(connection, elements,
                  "ID = (SELECT MIN(ID) FROM " + elements + " WHERE " + key + " = ?) + " +
                      std::to_string(index),
                  headerId, nullptr, function);
}

// Counts the values of a registry that Persistency::sanitize changes, and
// keeps the full tag of the first.
inline void noteReplaced(PersistencyOdbc::ReplacedValues &replaced, const Item &variable,
                         const Value &value) {
  double stored = value.value();
  Persistency::sanitize(stored);
  if (std::bit_cast<std::uint64_t>(stored) == std::bit_cast<std::uint64_t>(value.value()))
    return;
  if (replaced.count++ == 0)
    replaced.first = variable.fullTag();
}
template <class Registry>
void noteReplaced(PersistencyOdbc::ReplacedValues &replaced, const Registry &registry) {
  using Variable = std::remove_pointer_t<typename Registry::mapped_type>;
  if constexpr (std::is_base_of_v<Value, Variable>) {
    for (const auto &entry : registry)
      noteReplaced(replaced, *entry.second, *entry.second);
  } else if constexpr (std::is_base_of_v<TypeVector<Value>, Variable>) {
    for (const auto &entry : registry)
      for (const Value &value : entry.second->value())
        noteReplaced(replaced, *entry.second, value);
  }
}

// The stored form of a value: texts converted and cut, physical values
// made storable.
inline int storedValue(int value) { return value; }
inline std::u16string storedValue(const std::string &value) { return OdbcLongText::units(value); }
inline double storedValue(const Value &value) {
  double number = value.value();
  Persistency::sanitize(number);
  return number;
}

// Each buffer names the SQL type that a parameter of its kind is cast to
// where the server cannot infer it (in a VALUES list).
struct IntegerElement {
  static constexpr const char *sqlType = "INTEGER";
  static constexpr bool isDouble = false;
  int buffer = 0;
  void bind(OdbcStatement &statement, int marker, const char *function, const char *message) {
    statement.bindInteger(marker, &buffer, function, message);
  }
  void fill(int value) { buffer = value; }
  void set(int value) { buffer = value; }
};

struct TextElement {
  static constexpr const char *sqlType = "VARCHAR";
  static constexpr bool isDouble = false;
  OdbcLongText buffer;
  void bind(OdbcStatement &statement, int marker, const char *function, const char *message) {
    statement.bindText(marker, buffer.data(), buffer.columnSize, function, message);
  }
  void fill(const std::string &value) { buffer.assign(value); }
  void set(const std::u16string &value) { buffer.assignUnits(value); }
};

struct QuantityElement {
  static constexpr const char *sqlType = "DOUBLE PRECISION";
  static constexpr bool isDouble = true;
  double buffer = 0;
  void bind(OdbcStatement &statement, int marker, const char *function, const char *message) {
    statement.bindDouble(marker, &buffer, function, message);
  }
  void fill(const Value &value) { buffer = storedValue(value); }
  void set(double value) { buffer = value; }
};

// The statements of one connection, kept from one use to the next, so that
// a statement that the store runs many times is prepared once and then
// executed again with new parameters (new values in its bound buffers, or
// new buffers bound). On PostgreSQL, where preparing costs two round trips
// of its own, a statement's first run goes out directly (parse, bind and
// execute in one round trip) unless it is to run again at once; it is
// prepared at its second run. SQLite has no round trips: its statements are
// prepared at their first run. Its ODBC driver still compiles the text again
// at every execution, so that there what a statement costs grows with its
// text, unless the text begins with SELECT or WITH: such a statement it
// keeps compiled and only resets between executions.
struct KeptStatement {
  virtual ~KeptStatement() = default;
  OdbcStatement statement;
  std::string sql;
  bool prepared = false;
  int runs = 0;
};

class StatementCache {
public:
  StatementCache(void *connection, bool directFirst)
      : connection_(connection), directFirst_(directFirst) {}
  StatementCache(const StatementCache &) = delete;
  StatementCache &operator=(const StatementCache &) = delete;

  // The kept statement of this key (made by make() on first use); the key
  // names the statement text and the kind of its buffers.
  template <class Kept, class Make> Kept &get(const std::string &key, Make &&make) {
    auto found = kept_.find(key);
    if (found == kept_.end())
      found = kept_.emplace(key, make()).first;
    return static_cast<Kept &>(*found->second);
  }
  KeptStatement &get(const std::string &sql) {
    return get<KeptStatement>(sql, [&] {
      auto kept = std::make_unique<KeptStatement>();
      kept->sql = sql;
      return kept;
    });
  }

  // Runs kept once. bind() binds every marker of the statement; it is
  // called after a prepare, before a direct run, and before every run when
  // rebind is set (buffers that change from run to run). again tells that
  // the caller runs the statement again right after. Returns false when the
  // driver reports SQL_NO_DATA.
  template <class Bind>
  bool run(KeptStatement &kept, bool again, bool rebind, Bind &&bind, const char *function) {
    if (!kept.statement)
      kept.statement.allocate(connection_, function,
                              "Error in SQLAllocHandle(SQL_HANDLE_STMT, hConnection_, &h) ");
    const bool direct = !kept.prepared && directFirst_ && kept.runs == 0 && !again;
    ++kept.runs;
    if (direct) {
      kept.statement.resetParameters();
      bind();
      return kept.statement.execDirect(
          kept.sql, function,
          "Error in SQLEXECDIRECT(hStatement_, (SQLCHAR*)sqlcommand.c_str(), SQL_NTS) ");
    }
    if (!kept.prepared) {
      kept.statement.prepare(kept.sql, function,
                             "Error in SQLPREPARE(hStatement_, (SQLCHAR*)sqlcommand.c_str(), "
                             "SQL_NTS) ");
      kept.prepared = true;
      bind();
    } else if (rebind) {
      bind();
    }
    return kept.statement.execute(function, "Error in SQLExecute(hStatement_) ");
  }

  // SQLite: the rows that the connection's last INSERT, UPDATE or DELETE
  // changed, for a statement whose row count the driver does not give (see
  // Counting).
  long changes(const char *function) {
    KeptStatement &kept = get("SELECT changes()");
    run(kept, false, false, [] {}, function);
    long count = 0;
    if (kept.statement.fetch(function, "Error in SQLFetch(hStatement_) "))
      count = kept.statement
                  .getInteger(1, function,
                              "Error in SQLGetData(hStatement_, 1, SQL_C_LONG, &changes, 0, "
                              "&ValueLen) ")
                  .value_or(0);
    kept.statement.close(function, "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ", false);
    return count;
  }

  // After a failure: no kept statement keeps a cursor open.
  void closeCursors() noexcept {
    for (auto &entry : kept_)
      entry.second->statement.closeCursorQuietly();
  }

private:
  void *connection_;
  bool directFirst_;
  std::map<std::string, std::unique_ptr<KeptStatement>> kept_;
};

// The text of a statement that carries several rows of parameters: head,
// the row once per row (separated by ", "), then tail. Row is a set of
// parameter buffers with `static constexpr int markers` and
// `void bind(OdbcStatement &, int firstMarker)`.
struct RowsText {
  std::string head;
  std::string row;
  std::string tail;
};

// Where a row may be sent twice with no other effect (an update that sets
// the same value again), the tail of a run may go out padded with copies of
// its last row, in one larger statement instead of several small ones:
// fewer round trips and fewer statements to prepare.
enum class Padding { none, repeatLastRow };

// How the rows that a statement changed are counted: by the driver's row
// count, or by asking SQLite (StatementCache::changes) after each run. Its
// driver counts no rows for a statement that begins with WITH, which it
// takes for a query; such statements are the ones it keeps compiled (see
// StatementCache).
enum class Counting { driver, sqliteChanges };

// Statements of 256 rows, 64, 16, 4 and 1 row (fewer where a row has many
// parameters), kept with the connection's statements and their parameter
// buffers (see StatementCache): a run of rows goes out as a few statements
// executed many times, each prepared once per connection. Small statements
// cost little to prepare; very large ones cost more to compile than they
// save, the more so for a short run (see largestFor). The rows of one
// statement are handled in their order (element ids of an insertion stay
// consecutive in element order).
inline constexpr std::size_t largestBatch = 256;
// SQLite takes up to 32766 parameters per statement, PostgreSQL 65535, but
// libpq, under the PostgreSQL driver, refuses the description of a prepared
// statement's parameters that is longer than 30,000 bytes (4 per parameter).
inline constexpr std::size_t parametersPerStatement = 7000;
template <class Row> class RowBatches {
public:
  RowBatches(StatementCache &statements, RowsText text, const char *function, int verbosity,
             Padding padding = Padding::none, Counting counting = Counting::driver)
      : statements_(statements), text_(std::move(text)), function_(function),
        verbosity_(verbosity), padding_(padding), counting_(counting) {
    const std::size_t largest =
        std::min(largestBatch, std::max<std::size_t>(1, parametersPerStatement / Row::markers));
    for (std::size_t rows = largest; rows >= 1; rows /= 4)
      sizes_.push_back(rows);
    if (sizes_.back() != 1)
      sizes_.push_back(1);
  }

  // Sends `count` rows; fill(row, i) fills the buffers of row i of the run.
  // Returns the number of table rows that the statements changed.
  template <class Fill> long send(std::size_t count, Fill &&fill) {
    long changed = 0;
    std::size_t next = 0;
    const std::size_t cap = largestFor(count);
    while (next < count) {
      const std::size_t left = count - next;
      const std::size_t size = pick(left, cap);
      Batch &batch = kept(size);
      for (std::size_t i = 0; i < size; ++i)
        fill(batch.rows[i], std::min(next + i, count - 1));
      const std::size_t sent = std::min(size, left);
      const bool again = left > sent && pick(left - sent, cap) == size;
      // SQL_NO_DATA (an update that matched no row) is not a failure here:
      // the caller compares the rows changed with the rows it expected.
      const bool ran = statements_.run(
          batch, again, false,
          [&] {
            // Last row first: the drivers grow their parameter table to the
            // highest marker bound so far, which then happens once instead
            // of once per marker (with a copy of the table each time).
            for (std::size_t i = size; i-- > 0;)
              batch.rows[i].bind(batch.statement, static_cast<int>(i) * Row::markers + 1);
          },
          function_);
      if (ran && counting_ == Counting::driver)
        changed += batch.statement.rowCount(function_, "Error in SQLRowCount(h, &RowCount) ");
      batch.statement.close(function_, "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ", false);
      // Whatever the driver answered: it may take an update that returns
      // no rows for a query without data.
      if (counting_ == Counting::sqliteChanges)
        changed += statements_.changes(function_);
      next += sent;
    }
    return changed;
  }

private:
  struct Batch : KeptStatement {
    // Made with the statement, never resized after: the statement is bound
    // to them.
    std::vector<Row> rows;
  };

  // The largest statement worth its compilation for a run of count rows.
  // Compiling a statement costs SQLite about twice what running its rows
  // does, and each run about five rows more: a run costs least in
  // statements of about sqrt(2.5 count) rows, and the size nearest to that
  // (within a factor of two) is taken.
  std::size_t largestFor(std::size_t count) const {
    for (const std::size_t size : sizes_)
      if (size * size <= 10 * count)
        return size;
    return sizes_.back();
  }

  // The largest statement up to cap that the rows left fill; with padding,
  // the smallest that takes them all when at most half of it would be
  // copies.
  std::size_t pick(std::size_t left, std::size_t cap) const {
    if (padding_ == Padding::repeatLastRow) {
      for (auto it = sizes_.rbegin(); it != sizes_.rend() && *it <= cap; ++it)
        if (*it >= left) {
          if (*it <= 2 * left)
            return *it;
          break;
        }
    }
    for (const std::size_t size : sizes_)
      if (size <= left && size <= cap)
        return size;
    return sizes_.back();
  }

  Batch &kept(std::size_t size) {
    const std::string key = text_.head + text_.row + text_.tail + "#" + std::to_string(size) +
                            "#" + typeid(Row).name();
    return statements_.get<Batch>(key, [&] {
      auto batch = std::make_unique<Batch>();
      batch->rows.resize(size);
      batch->sql = text_.head;
      for (std::size_t i = 0; i < size; ++i) {
        if (i > 0)
          batch->sql += ", ";
        batch->sql += text_.row;
      }
      batch->sql += text_.tail;
      VELTA_LOG(verbosity_ + 1, 2, function_, "sqlcommand = " << batch->sql);
      return batch;
    });
  }

  StatementCache &statements_;
  RowsText text_;
  const char *function_;
  int verbosity_;
  Padding padding_;
  Counting counting_;
  std::vector<std::size_t> sizes_;
};

// The bits of a stored number, for comparing it with one read.
inline std::uint64_t bitsOf(double value) { return std::bit_cast<std::uint64_t>(value); }
inline std::uint64_t bitsOf(int value) { return static_cast<std::uint32_t>(value); }

// The SQL condition that a stored value (column) differs from a new one
// (value) on PostgreSQL: doubles bit for bit, so that -0 replaces 0.
template <class Element> std::string differs(const std::string &column, const std::string &value) {
  if constexpr (Element::isDouble)
    return "float8send(" + column + ") IS DISTINCT FROM float8send(" + value + ")";
  else
    return column + " IS DISTINCT FROM " + value;
}

// Joins of a table with the unnested rows "v" of a PostgreSQL statement
// keep to the key range of those rows: within(column) keeps the table's
// rows between the lowest and the highest key of the first array, through
// the column's index. Without it, the planner, which knows the number of
// rows sent, may join by reading the whole table, whose size grows with
// every case of the store rather than with the case written. The two keys
// are parameters (runUnnested binds them after the arrays, for each
// within), so that "v" is read once: a range computed from "v" in the
// statement would make the server keep all of its rows for a second pass.
inline constexpr const char *keyRange = " BETWEEN CAST(? AS INTEGER) AND CAST(? AS INTEGER)";
inline std::string within(const std::string &column) { return column + keyRange; }

// The text of a PostgreSQL array of one column's values, in UTF-16 like
// every text parameter: "{1,2}", "{1.5,-0}", "{\"a\",\"b \\\"c\\\"\"}".
// Doubles are written in the shortest form that reads back as the same
// double.
class ArrayLiteral {
public:
  void add(int value) {
    first_ = text_.size() == 1 ? value : std::min(first_, value);
    last_ = text_.size() == 1 ? value : std::max(last_, value);
    addAscii(value);
  }
  void add(long long value) { addAscii(value); }
  void add(unsigned char value) { addAscii(static_cast<int>(value)); }
  void add(double value) { addAscii(value); }
  void add(const std::u16string &value) {
    separate();
    text_ += u'"';
    for (const char16_t unit : value) {
      if (unit == u'"' || unit == u'\\')
        text_ += u'\\';
      text_ += unit;
    }
    text_ += u'"';
  }
  std::u16string &done() {
    text_ += u'}';
    return text_;
  }
  std::u16string &text() { return text_; }
  // The lowest and highest integer added (see within).
  int *first() { return &first_; }
  int *last() { return &last_; }

private:
  template <class T> void addAscii(T value) {
    separate();
    char digits[32];
    const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
    text_.append(digits, end);
  }
  void separate() { text_ += text_.size() > 1 ? u"," : u""; }
  std::u16string text_ = u"{";
  int first_ = 0;
  int last_ = -1;
};

// Runs head + "unnest(" + one array parameter per type + ")" + tail on
// PostgreSQL, the arrays bound as texts, then the key range of the first
// array for each within of the tail: any number of rows in one statement,
// kept with the connection's statements. Returns the statement,
// open, when it ran; null (the statement closed) when the driver reports
// SQL_NO_DATA.
inline KeptStatement *runUnnested(StatementCache &statements, const std::string &head,
                                  const std::vector<std::string> &types,
                                  std::vector<ArrayLiteral> &arrays, const std::string &tail,
                                  const char *function, int verbosity) {
  std::string casts;
  for (const std::string &type : types)
    casts += (casts.empty() ? "CAST(? AS " : ", CAST(? AS ") + type + "[])";
  const std::string sqlcommand = head + "unnest(" + casts + ")" + tail;
  VELTA_LOG(verbosity + 1, 2, function, "sqlcommand = " << sqlcommand);
  KeptStatement &kept = statements.get(sqlcommand);
  for (ArrayLiteral &array : arrays)
    array.done();
  int ranges = 0;
  for (auto at = tail.find(keyRange); at != std::string::npos; at = tail.find(keyRange, at + 1))
    ++ranges;
  const bool ran = statements.run(kept, false, true, [&] {
    int marker = 0;
    for (ArrayLiteral &array : arrays) {
      std::u16string &text = array.text();
      kept.statement.bindText(++marker, text.data(), static_cast<int>(text.size()), function,
                              "Error in SQLBindParameter(hStatement_, column, SQL_PARAM_INPUT, "
                              "SQL_C_WCHAR, SQL_WCHAR, arraySize, 0, array, 0, nullptr) ");
    }
    const char *const bindFailed = "Error in SQLBindParameter(hStatement_, marker, "
                                   "SQL_PARAM_INPUT, SQL_C_LONG, SQL_INTEGER, 10, 0, &key, 0, "
                                   "nullptr) ";
    for (int r = 0; r < ranges; ++r) {
      kept.statement.bindInteger(++marker, arrays.front().first(), function, bindFailed);
      kept.statement.bindInteger(++marker, arrays.front().last(), function, bindFailed);
    }
  }, function);
  if (ran)
    return &kept;
  kept.statement.close(function, "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ", false);
  return nullptr;
}

// runUnnested for a statement that changes rows; returns the rows changed
// (or selected). With countRow the statement is a query whose one row holds
// the count to return.
inline long executeUnnested(StatementCache &statements, const std::string &head,
                            const std::vector<std::string> &types, std::vector<ArrayLiteral> &arrays,
                            const std::string &tail, const char *function, int verbosity,
                            bool countRow = false) {
  KeptStatement *const kept =
      runUnnested(statements, head, types, arrays, tail, function, verbosity);
  if (!kept)
    return 0;
  long changed = 0;
  if (countRow && kept->statement.fetch(function, "Error in SQLFetch(hStatement_) "))
    changed = static_cast<long>(
        kept->statement
            .getBigInteger(1, function, "Error in SQLGetData(hStatement_, 1, SQL_C_SBIGINT, "
                                        "&count, 0, &ValueLen) ")
            .value_or(0));
  else if (!countRow)
    changed = kept->statement.rowCount(function, "Error in SQLRowCount(h, &RowCount) ");
  kept->statement.close(function, "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ", false);
  return changed;
}

// runUnnested for a query: hands every row of its result to take.
template <class Take>
void queryUnnested(StatementCache &statements, const std::string &head,
                   const std::vector<std::string> &types, std::vector<ArrayLiteral> &arrays,
                   const std::string &tail, const char *function, int verbosity, Take &&take) {
  KeptStatement *const kept =
      runUnnested(statements, head, types, arrays, tail, function, verbosity);
  if (!kept)
    return;
  while (kept->statement.fetch(function, "Error in SQLFetch(hStatement_) "))
    take(kept->statement);
  kept->statement.close(function, "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ", false);
}

} // namespace odbcElements
