// Rows packed into texts: the SQL that packs them and the readers that
// decode them (see PersistencyOdbcPacked.h).

#include "PersistencyOdbcPacked.h"

#include "PersistencyOdbcColumns.h"
#include "PersistencyOdbcNumbers.h"
#include "PersistencyOdbcRowFault.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace odbcPacked {

using odbcRead::RowFault;

// The text of one row is built by joining one expression per column, with the kind letter at the
// same index choosing its form, so kinds needs a letter for each column. In kinds TIF, the values
// "ab", NULL and 1 pack as "2:ab-,1".
std::string packedRow(const std::vector<std::string> &columns, const std::string &kinds,
                      bool sqlite) {
  std::string row;
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string &column = columns[c];
    const std::string text = "CAST(" + column + " AS VARCHAR)";
    if (c > 0)
      row += " || ";
    switch (kinds[c]) {
    case 'X':
      // The comma is joined outside the COALESCE, so a NULL still gives "-," and the reader finds
      // the end of every such field in the same way.
      row += "COALESCE(" + (sqlite ? odbcNumbers::doubleColumn(true, column) : text) +
             ", '-') || ','";
      break;
    case 'C':
    case 'I':
      row += "COALESCE(" + text + ", '-') || ','";
      break;
    case 'F':
      // SQLite writes the comparison's 1 or 0 as they stand.
      row += sqlite ? "COALESCE(" + column + " <> 0, '-')"
                    : "CASE WHEN " + column + " IS NULL THEN '-' WHEN " + column +
                          " <> 0 THEN '1' ELSE '0' END";
      break;
    default:
      // In SQL a NULL operand makes the whole joined text NULL, so a NULL column gives "-" without
      // a length. A text that is itself "-" packs as "1:-" and stays distinct from it.
      row += "COALESCE(" +
             (sqlite ? "length(CAST(" + column + " AS BLOB))" : "char_length(" + text + ")") +
             " || ':' || " + text + ", '-')";
    }
  }
  return row;
}

namespace {

// The cell of a field of kind X, C or I (its "," apart), as PackedRows
// reads it; false for an integer that does not read. The cell's text keeps
// its room for the next.
bool decodeField(char kind, std::string_view field, bool sqlite, odbcBlock::Cell &cell) {
  cell.text.clear();
  // ColumnRows::next hands over the cell as the previous row left it, so what that row held must
  // be cleared here.
  cell.number = 0;
  cell.integer = 0;
  cell.flag = false;
  cell.present = field != "-";
  if (!cell.present) {
    cell.kind = kind == 'I' ? 'I' : 'T';
    return true;
  }
  if (kind == 'I') {
    cell.kind = 'I';
    const auto [rest, error] =
        std::from_chars(field.data(), field.data() + field.size(), cell.integer);
    // The whole field must be used up: "12x", an empty field or an integer out of range does not
    // read.
    return error == std::errc() && rest == field.data() + field.size();
  }
  // Only X is tried as a number: on SQLite "3 1" gives 3 * 2^-1 = 1.5. C, and an X that holds
  // "text" or "blob", keep their characters as T.
  if (const std::optional<double> number = kind != 'X' ? std::nullopt
                                           : sqlite    ? odbcNumbers::exactNumber(field)
                                                       : odbcNumbers::decimal(field)) {
    cell.kind = 'D';
    cell.number = *number;
  } else {
    cell.kind = 'T';
    cell.text.assign(field);
  }
  return true;
}

// A flag as packedRow gives it ('1', '0' or '-' for NULL) in a cell.
void decodeFlag(char flag, odbcBlock::Cell &cell) {
  cell = odbcBlock::Cell();
  cell.kind = 'F';
  cell.present = flag != '-';
  cell.flag = flag == '1';
}

} // namespace

bool PackedRows::next(std::vector<odbcBlock::Cell> &row) {
  // The end is accepted only between rows; a text that stops inside a row fails while its columns
  // are decoded.
  if (at_ == text_.size())
    return false;
  for (std::size_t c = 0; c < kinds_.size(); ++c)
    decode(kinds_[c], row[c]);
  return true;
}

bool PackedRows::nextFirstText(std::optional<std::string_view> &first) {
  if (at_ == text_.size())
    return false;
  if (kinds_[0] != 'T' && kinds_[0] != 'V')
    fail();
  // A length starts with a digit, so a "-" here can only be a NULL.
  if (peek() == '-') {
    take(1);
    first.reset();
  } else {
    first = take(textBytes());
  }
  // The remaining columns must still be passed, as only their lengths and commas tell where the
  // next row starts.
  for (std::size_t c = 1; c < kinds_.size(); ++c)
    pass(kinds_[c]);
  return true;
}

void PackedRows::pass(char kind) {
  if (kind == 'F') {
    take(1);
  } else if ((kind == 'T' || kind == 'V') && peek() == '-') {
    take(1);
  } else if (kind == 'T' || kind == 'V') {
    take(textBytes());
  } else {
    const std::size_t comma = text_.find(',', at_);
    if (comma == std::string_view::npos)
      fail();
    at_ = comma + 1;
  }
}

void PackedRows::decode(char kind, odbcBlock::Cell &cell) {
  cell = odbcBlock::Cell();
  if (kind == 'F') {
    decodeFlag(take(1)[0], cell);
    return;
  }
  if (kind == 'T' || kind == 'V') {
    cell.kind = kind;
    if (peek() == '-') {
      take(1);
      return;
    }
    cell.text = std::string(take(textBytes()));
    cell.present = true;
    return;
  }
  const std::size_t comma = text_.find(',', at_);
  if (comma == std::string_view::npos)
    fail();
  const std::string_view field = text_.substr(at_, comma - at_);
  at_ = comma + 1;
  if (!decodeField(kind, field, sqlite_, cell))
    fail();
}

std::size_t PackedRows::textBytes() {
  const std::size_t colon = text_.find(':', at_);
  std::size_t length = 0;
  const auto [rest, error] = std::from_chars(text_.data() + at_, text_.data() + colon, length);
  if (colon == std::string_view::npos || error != std::errc() || rest != text_.data() + colon)
    fail();
  // The position moves past the colon first, because bytesOf counts from at_.
  at_ = colon + 1;
  return sqlite_ ? length : bytesOf(length);
}

char PackedRows::peek() {
  if (at_ >= text_.size())
    fail();
  return text_[at_];
}

// Each character is one byte plus the continuation bytes (10xxxxxx) after it: for two characters,
// a two-byte "é" and then "a", the result is 3. Characters still owed at the end of the text mean
// damage.
std::size_t PackedRows::bytesOf(std::size_t characters) const {
  std::size_t end = at_;
  for (; characters > 0 && end < text_.size(); --characters)
    do
      ++end;
    while (end < text_.size() && (static_cast<unsigned char>(text_[end]) & 0xC0) == 0x80);
  if (characters > 0)
    fail();
  return end - at_;
}

std::string_view PackedRows::take(std::size_t count) {
  // Compared with what is left rather than by adding to at_, since a damaged length could be large
  // enough to overflow the sum.
  if (count > text_.size() - at_)
    fail();
  const std::string_view part = text_.substr(at_, count);
  at_ += count;
  return part;
}

void PackedRows::fail() const {
  throw RowFault{"?", "?", "Could not read the rows packed as \"" + std::string(text_) + "\"",
                 true};
}

// The first fetched cell holds the number of rows. The texts are kept as views and kinds as a
// reference, so both arguments must outlive the reader.
ColumnRows::ColumnRows(const std::vector<odbcBlock::Cell> &fetched, const std::string &kinds)
    : kinds_(kinds), rows_(static_cast<std::size_t>(fetched[0].integer)), at_(kinds.size(), 0) {
  const std::vector<std::size_t> cells = odbcColumns::cellsOf(kinds);
  texts_.reserve(kinds.size());
  for (const std::size_t cell : cells)
    texts_.emplace_back(fetched[cell].text);
}

bool ColumnRows::next(std::vector<odbcBlock::Cell> &row) {
  if (row_ == rows_)
    return false;
  for (std::size_t c = 0; c < kinds_.size(); ++c) {
    odbcBlock::Cell &cell = row[c];
    switch (kinds_[c]) {
    case 'T':
      cell.kind = 'T';
      cell.present = true;
      cell.number = 0;
      cell.integer = 0;
      cell.flag = false;
      // The byte 0xFF never occurs in UTF-8, so it can separate texts that may hold commas.
      cell.text.assign(part(c, '\xff'));
      break;
    case 'R': {
      const std::optional<int> id = odbcColumns::rowId(part(c, ','));
      cell = odbcBlock::Cell();
      cell.kind = 'I';
      cell.present = id.has_value();
      cell.integer = id.value_or(0);
      break;
    }
    case 'F':
      // A pair of flag columns shares one digit per row. The second flag goes to the next cell,
      // and the increment of c there keeps the loop from reading that column again.
      if (odbcColumns::flagPair(kinds_, c)) {
        const char digit = texts_[c][row_];
        decodeFlag(odbcColumns::pairedFlag(digit, 0), cell);
        decodeFlag(odbcColumns::pairedFlag(digit, 1), row[++c]);
      } else {
        // Flags have one character per row and no separator, so the row number is the index.
        decodeFlag(texts_[c][row_], cell);
      }
      break;
    default: {
      const std::string_view field = part(c, ',');
      if (!decodeField(kinds_[c], field, true, cell))
        throw RowFault{"?", "?",
                       "Could not read the rows' column \"" + std::string(texts_[c]) + "\"", true};
    }
    }
  }
  ++row_;
  return true;
}

bool ColumnRows::nextFirstText(std::string_view &first) {
  if (row_ == rows_)
    return false;
  // Only the first column's position moves along with row_, so a reader used this way must not go
  // on with next, whose other columns would lag behind.
  first = part(0, '\xff');
  ++row_;
  return true;
}

std::string_view ColumnRows::part(std::size_t c, char separator) {
  const std::string_view text = texts_[c];
  const std::size_t end = std::min(text.find(separator, at_[c]), text.size());
  const std::string_view found = text.substr(at_[c], end - at_[c]);
  // One past the separator, or past the end after the last part: "5,7" gives "5" and position 2,
  // then "7" and position 4. Each column may therefore be asked for one part per row and no more.
  at_[c] = end + 1;
  return found;
}

void unpackRows(const std::string &packed, const std::string &kinds, bool sqlite,
                odbcBlock::Rows &rows) {
  std::vector<odbcBlock::Cell> row(kinds.size());
  PackedRows reader(packed, kinds, sqlite);
  // One row of cells serves for all rows, since decode resets each cell. If damage ends the loop
  // with a RowFault, the rows before it have already been appended.
  while (reader.next(row))
    rows.append(row);
}

} // namespace odbcPacked
