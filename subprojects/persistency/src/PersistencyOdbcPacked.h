#pragma once
// Rows of a case read packed into texts, and read back into cells. A block
// read (see PersistencyOdbcBlock.h) fetches a node's rows of a table as one
// text per node (packedRow builds it in SQL, PackedRows reads it), or, on
// SQLite for tables of many rows a node, as one text per column (see
// PersistencyOdbcColumns.h; ColumnRows reads it): far fewer rows for the
// driver to copy. Both readers give the cells that the columns would give.
// Only damage makes a text that does not read; that ends the read with a
// RowFault.

#include "PersistencyOdbcBlock.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace odbcPacked {

// The SQL expression of a row packed into one text, with the columns'
// kinds: T (and V) a text, as its length, ":" and the text; X a number
// read exactly, C a short text without commas, and I an integer, each
// followed by ","; F a flag, "1" or "0". A NULL column is "-" (and its ",",
// where it has one). Such rows follow one another without a separator.
// SQLite gives lengths in bytes and exact numbers as
// odbcNumbers::doubleColumn does; PostgreSQL lengths in characters
// (whatever its encoding) and numbers as its shortest exact text.
std::string packedRow(const std::vector<std::string> &columns, const std::string &kinds,
                      bool sqlite);

// Reads rows packed by packedRow back into cells of kind T (for T and C),
// V, I, F, and D for an X column that holds an exact number (T, with its
// text, for what holds no number).
class PackedRows {
public:
  // sqlite: lengths in bytes and numbers as doubleColumn gives them; else
  // lengths in characters and numbers as decimal texts.
  PackedRows(std::string_view packed, const std::string &kinds, bool sqlite)
      : text_(packed), kinds_(kinds), sqlite_(sqlite) {}

  // Decodes the next row into row (sized to the kinds); false at the end.
  bool next(std::vector<odbcBlock::Cell> &row);

  // The first column of the next row alone, a text (a tag, for the check of
  // a whole read), as a view into the packed text, unset for NULL; the
  // other columns are passed over undecoded. False at the end.
  bool nextFirstText(std::optional<std::string_view> &first);

private:
  // Moves past a column as decode would read it.
  void pass(char kind);
  void decode(char kind, odbcBlock::Cell &cell);
  // Moves past a text's length and ":"; the bytes of the text.
  std::size_t textBytes();
  char peek();
  // The bytes of the next characters (UTF-8).
  std::size_t bytesOf(std::size_t characters) const;
  std::string_view take(std::size_t count);
  [[noreturn]] void fail() const;

  std::string_view text_;
  const std::string &kinds_;
  bool sqlite_;
  std::size_t at_ = 0;
};

// Reads the rows of a node fetched one text per column (see
// PersistencyOdbcColumns.h) into the cells that PackedRows gives for the
// same rows packed, splitting each column's texts as the rows are read:
// no packed text in between. The fetched row splits for certain (see
// odbcColumns::splits).
class ColumnRows {
public:
  ColumnRows(const std::vector<odbcBlock::Cell> &fetched, const std::string &kinds);

  // Decodes the next row into row (sized to the kinds); false at the end.
  bool next(std::vector<odbcBlock::Cell> &row);

  // The first column of the next row alone, a text (a tag, for the check of
  // a whole read), as a view into the fetched text; false at the end.
  bool nextFirstText(std::string_view &first);

private:
  // The next part of column c, up to its separator or the end.
  std::string_view part(std::size_t c, char separator);

  const std::string &kinds_;
  std::size_t rows_;
  std::size_t row_ = 0;
  std::vector<std::string_view> texts_;
  std::vector<std::size_t> at_;
};

// Appends the packed rows to rows.
void unpackRows(const std::string &packed, const std::string &kinds, bool sqlite,
                odbcBlock::Rows &rows);

} // namespace odbcPacked
