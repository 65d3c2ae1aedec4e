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

#include <charconv>
#include <string>
#include <string_view>
#include <vector>

namespace odbcColumns {

// The select list of a node's rows (grouped by node), for the columns of
// packedRow's kinds T, X (its expression giving a number as "m k" or a
// word, see doubleColumn), I and F: the row count, then per T column its
// texts and their count, per X or I column its numbers ('-' for NULL), per
// F column one character a row.
inline std::string select(const std::vector<std::string> &columns, const std::string &kinds) {
  std::string list = "count(*)";
  for (std::size_t c = 0; c < columns.size(); ++c) {
    const std::string &column = columns[c];
    if (kinds[c] == 'T')
      list += ", group_concat(" + column + ", x'ff'), count(" + column + ")";
    else if (kinds[c] == 'X' || kinds[c] == 'I')
      list += ", group_concat(COALESCE(" + column + ", '-'), ',')";
    else
      list += ", group_concat(COALESCE(" + column + " <> 0, '-'), '')";
  }
  return list;
}

// The kinds of the fetched columns of select.
inline std::string fetchedKinds(const std::string &kinds) {
  std::string fetched = "I";
  for (const char kind : kinds)
    fetched += kind == 'T' ? "TI" : "T";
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
    if (kinds[c] == 'F' ? texts.text.size() != n : !split(texts.text, ',', n, columns[c]))
      return false;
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
