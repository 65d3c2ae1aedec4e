#pragma once
// The rows of one node from a case read at once (see PersistencyOdbcBlock.h
// and PersistencyOdbc::blockRows), handed over as a live statement would
// hand them: the readers take BlockRows and OdbcStatement alike, and check
// and convert their columns the same way.

#include "PersistencyOdbcBlock.h"
#include "PersistencyOdbcPacked.h"
#include "PersistencyOdbcRowFault.h"
#include "velta/persistency/ErrorOdbc.h"
#include "velta/utility/UtfConverter.h"

#include <algorithm>
#include <charconv>
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace odbcRead {

// A table's packed rows unpacked one by one, or a vector kind's headers
// joined with their elements (unpacked a header at a time; a header
// without elements gives one row without an element).
class BlockRows {
public:
  BlockRows(const odbcBlock::Table &table, const odbcBlock::NodeRows &rows,
            const odbcBlock::Query &query, bool sqlite)
      : table_(table), rows_(rows), query_(query), sqlite_(sqlite),
        vectors_(!query.split.elements.empty()) {
    if (!vectors_ && !rows.columns.empty()) {
      columns_.emplace(rows.columns, query.columnarKinds);
      row_.resize(query.columnarKinds.size());
    } else if (!vectors_) {
      scalars_.emplace(rows.packed, query.packedKinds, sqlite);
      row_.resize(query.packedKinds.size());
    }
  }
  bool fetch(const char *, const char *);
  // Texts were fetched as the driver gave them: checked here, where a fault
  // belongs to its row.
  std::optional<std::string> getText(int column, const char *, const char *) const {
    const odbcBlock::Cell &found = cell(column);
    if (!found.present || (found.kind != 'T' && found.kind != 'V'))
      return std::nullopt;
    const std::string &text = found.text;
    if (std::any_of(text.begin(), text.end(), [](char c) { return (c & 0x80) != 0; }))
      for (const char *position = text.c_str(); *position;)
        UtfConverter::nextCodePoint(position);
    return text;
  }
  // Integer values were fetched as text (a damaged one is reported by its
  // check column before it is asked for).
  std::optional<int> getInteger(int column, const char *, const char *message) const {
    const odbcBlock::Cell &found = cell(column);
    if (!found.present)
      return std::nullopt;
    if (found.kind == 'I')
      return found.integer;
    int value = 0;
    const char *const end = found.text.data() + found.text.size();
    const auto [rest, error] = std::from_chars(found.text.data(), end, value);
    if (error != std::errc() || rest != end)
      throw ErrorOdbc(function, message + found.text);
    return value;
  }
  // Numbers come converted already where they were numbers (see
  // odbcPacked::PackedRows).
  std::optional<double> getDouble(int column, const char *, const char *) const {
    const odbcBlock::Cell &found = cell(column);
    if (!found.present || found.kind != 'D')
      return std::nullopt;
    return found.number;
  }
  std::optional<bool> getFlag(int column, const char *, const char *) const {
    const odbcBlock::Cell &found = cell(column);
    if (!found.present)
      return std::nullopt;
    return found.flag;
  }
  void close(const char *, const char *) {}

private:
  // Columns of a joined row: tag, header id, element id, value, then the
  // header's further columns, then the element's.
  const odbcBlock::Cell &cell(int column) const {
    const std::size_t index = static_cast<std::size_t>(column) - 1;
    if (!vectors_)
      return row_[index];
    const odbcBlock::Cell *header = table_.headers.row(rows_.headers[header_]);
    const std::size_t more = table_.headers.width - 2;
    const odbcBlock::Cell *element =
        element_ < elements_.size() ? elements_.row(element_) : nullptr;
    const auto ofElement = [&](std::size_t i) -> const odbcBlock::Cell & {
      static const odbcBlock::Cell none;
      return element ? element[i] : none;
    };
    if (index < 2)
      return header[index];
    if (index < 4)
      return ofElement(index - 2);
    if (index < 4 + more)
      return header[index - 2];
    return ofElement(index - more - 2);
  }

  const odbcBlock::Table &table_;
  const odbcBlock::NodeRows &rows_;
  const odbcBlock::Query &query_;
  bool sqlite_;
  bool vectors_;
  std::optional<odbcPacked::PackedRows> scalars_;
  std::optional<odbcPacked::ColumnRows> columns_;
  std::vector<odbcBlock::Cell> row_;
  odbcBlock::Rows elements_;
  std::size_t header_ = 0;
  std::size_t element_ = 0;
  bool started_ = false;
};

} // namespace odbcRead
