#pragma once
// SQLite: a node's rows of a table fetched as one text per column rather
// than one packed text per node. Building a packed row in SQL costs a string
// concatenation (an allocation) per column and per length prefix, for every
// row; an aggregate per column costs far less. The texts of a text column
// are joined by the byte 0xFF, which no UTF-8 text holds, and counted: a
// node whose texts hold that byte, or that has NULL texts, cannot be split
// for certain, and then the table is read packed instead (see blockRows).
// The columns are packed again here, into what packedRow would have made.

#include "PersistencyOdbcBlock.h"

#include <algorithm>
#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace odbcColumns {

// The select list of a node's rows (grouped by node), for the columns of
// packedRow's kinds T, X (its expression giving a number as "m k" or a
// word, see doubleColumn), I and F, and R: a row id as it is stored, packed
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

// The n parts of text between the separators; false unless there are
// exactly n.
inline bool split(const std::string &text, char separator, std::size_t n,
                  std::vector<std::string_view> &parts) {
  parts.clear();
  std::size_t at = 0;
  for (;;) {
    const std::size_t next = text.find(separator, at);
    if (parts.size() == n)
      return false;
    parts.emplace_back(std::string_view(text).substr(at, next - at));
    if (next == std::string::npos)
      return parts.size() == n;
    at = next + 1;
  }
}

// A row id as packed: the integer where it fits an int, else "-".
inline void packRowId(std::string_view text, std::string &packed) {
  int id = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), id);
  if (error == std::errc() && rest == text.data() + text.size() && id >= 1)
    packed += text;
  else
    packed += '-';
  packed += ',';
}

// The flag of a digit of a flag pair: which 0 for the first, 1 for the
// second; '1', '0' or '-' as packedRow gives a flag.
inline char pairedFlag(char digit, int which) {
  const int both = digit - '0';
  const int flag = which == 0 ? both / 3 : both % 3;
  return flag == 2 ? '-' : static_cast<char>('0' + flag);
}

// Appends the node's rows of a fetched row of select to packed, as packedRow
// packs them; false when the texts cannot be split for certain.
inline bool repack(const std::vector<odbcBlock::Cell> &row, const std::string &kinds,
                   std::string &packed) {
  const std::size_t n = static_cast<std::size_t>(row[0].integer);
  std::vector<std::vector<std::string_view>> columns(kinds.size());
  std::vector<const std::string *> flags(kinds.size());
  std::size_t at = 1;
  for (std::size_t c = 0; c < kinds.size(); ++c) {
    const odbcBlock::Cell &texts = row[at];
    flags[c] = &texts.text;
    if (!texts.present)
      return false;
    if (kinds[c] == 'T') {
      const odbcBlock::Cell &count = row[at + 1];
      if (!count.present || count.integer != row[0].integer ||
          !split(texts.text, '\xff', n, columns[c]))
        return false;
      at += 2;
      continue;
    }
    if (flagPair(kinds, c)) {
      // One digit a row, each of the nine that a pair gives.
      if (texts.text.size() != n ||
          !std::all_of(texts.text.begin(), texts.text.end(),
                       [](char digit) { return digit >= '0' && digit <= '8'; }))
        return false;
      flags[++c] = &texts.text;
    } else if (kinds[c] == 'F' ? texts.text.size() != n : !split(texts.text, ',', n, columns[c])) {
      return false;
    }
    ++at;
  }
  for (std::size_t i = 0; i < n; ++i)
    for (std::size_t c = 0; c < kinds.size(); ++c) {
      if (kinds[c] == 'T') {
        char length[24];
        const std::string_view text = columns[c][i];
        packed.append(length, std::to_chars(length, length + sizeof(length), text.size()).ptr);
        packed += ':';
        packed += text;
      } else if (kinds[c] == 'R') {
        packRowId(columns[c][i], packed);
      } else if (flagPair(kinds, c)) {
        packed += pairedFlag((*flags[c])[i], 0);
        packed += pairedFlag((*flags[c])[i], 1);
        ++c;
      } else if (kinds[c] != 'F') {
        packed += columns[c][i];
        packed += ',';
      } else {
        packed += (*flags[c])[i];
      }
    }
  return true;
}

} // namespace odbcColumns
