#pragma once
// SQLite: a node's rows of a table fetched as one text per column rather
// than one packed text per node. Building a packed row in SQL costs a string
// concatenation (an allocation) per column and per length prefix, for every
// row; an aggregate per column costs far less. The texts of a text column
// are joined by the byte 0xFF, which no UTF-8 text holds, and counted: a
// node whose texts hold that byte, or that has NULL texts, cannot be split
// for certain, and then the table is read packed instead (see blockRows).
// The columns are split where the rows are read (see ColumnRows in
// PersistencyOdbcPacked.h), into the cells that packedRow's rows give.

#include "PersistencyOdbcBlock.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace odbcColumns {

// The select list of a node's rows (grouped by node), for the columns of
// packedRow's kinds T, X (its expression giving a number as "m k" or a
// word, see doubleColumn), I and F, and R: a row id as it is stored, read
// as I where it fits an int and as NULL where not. The list gives the row
// count, then per T column its texts and their count, per X, I or R column
// its numbers ('-' for NULL), per F column one character a row; two F
// columns side by side give one digit a row, 3 * first + second, each 0,
// 1 or 2 for NULL: one aggregate less per row.
inline bool flagPair(const std::string &kinds, std::size_t c) {
  return kinds[c] == 'F' && c + 1 < kinds.size() && kinds[c + 1] == 'F';
}

inline std::string select(const std::vector<std::string> &columns, const std::string &kinds) {
  std::string list = "count(*)";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string &column = columns[c];
    if (kinds[c] == 'T') {
      list += ", group_concat(" + column + ", x'ff'), count(" + column + ")";
    } else if (kinds[c] == 'R') {
      list += ", group_concat(" + column + ", ',')";
    } else if (kinds[c] == 'X' || kinds[c] == 'I') {
      list += ", group_concat(COALESCE(" + column + ", '-'), ',')";
    } else if (flagPair(kinds, c)) {
      list += ", group_concat(COALESCE(" + column + " <> 0, 2) * 3 + COALESCE(" + columns[c + 1] +
              " <> 0, 2), '')";
      ++c;
    } else {
      list += ", group_concat(COALESCE(" + column + " <> 0, '-'), '')";
    }
  }
  return list;
}

// The kinds of the fetched columns of select.
inline std::string fetchedKinds(const std::string &kinds) {
  std::string fetched = "I";
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    fetched += kinds[c] == 'T' ? "TI" : "T";
    if (flagPair(kinds, c))
      ++c;
  }
  return fetched;
}

// Whether text holds exactly n parts between the separators.
inline bool holdsParts(const std::string &text, char separator, std::size_t n) {
  return static_cast<std::size_t>(std::count(text.begin(), text.end(), separator)) + 1 == n;
}

// The cell of a fetched row of select that holds the texts of each column
// of kinds (for a flag pair, of both its columns).
inline std::vector<std::size_t> cellsOf(const std::string &kinds) {
  std::vector<std::size_t> cells(kinds.size());
  std::size_t at = 1;
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    cells[c] = at;
    if (flagPair(kinds, c))
      cells[++c] = at;
    at += kinds[c] == 'T' ? 2 : 1;
  }
  return cells;
}

// Whether a fetched row of select splits for certain into the node's rows:
// every text there, the counts of the texts of T columns those of the
// rows, and each column holding one part (or one character, or digit of
// a flag pair) a row. The rows are decoded where they are read.
inline bool splits(const std::vector<odbcBlock::Cell> &row, const std::string &kinds) {
  const std::size_t n = static_cast<std::size_t>(row[0].integer);
  const std::vector<std::size_t> cells = cellsOf(kinds);
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    const odbcBlock::Cell &texts = row[cells[c]];
    if (!texts.present)
      return false;
    if (kinds[c] == 'T') {
      const odbcBlock::Cell &count = row[cells[c] + 1];
      if (!count.present || count.integer != row[0].integer || !holdsParts(texts.text, '\xff', n))
        return false;
    } else if (flagPair(kinds, c)) {
      // One digit a row, each of the nine that a pair gives.
      if (texts.text.size() != n ||
          !std::all_of(texts.text.begin(), texts.text.end(),
                       [](char digit) { return digit >= '0' && digit <= '8'; }))
        return false;
      ++c;
    } else if (kinds[c] == 'F' ? texts.text.size() != n : !holdsParts(texts.text, ',', n)) {
      return false;
    }
  }
  return true;
}

// A row id as read: the integer where it fits an int, else none (NULL).
inline std::optional<int> rowId(std::string_view text) {
  int id = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error == std::errc() && rest == text.data() + text.size() && id >= 1)
    return id;
  return std::nullopt;
}

// The flag of a digit of a flag pair: which 0 for the first, 1 for the
// second; '1', '0' or '-' as packedRow gives a flag.
inline char pairedFlag(char digit, int which) {
  const int both = digit - '0';
  const int flag = which == 0 ? both / 3 : both % 3;
  return flag == 2 ? '-' : static_cast<char>('0' + flag);
}

} // namespace odbcColumns
