// The check of a whole case read: every stored row of the case's block
// belongs to a node of the tree read, and every row's tag to a variable
// that its node's type registers. A row that fits neither would be lost
// at the next write of the case, so the read refuses it.

#include "velta/persistency/PersistencyOdbc.h"

#include "PersistencyOdbcBlock.h"
#include "PersistencyOdbcPacked.h"
#include "PersistencyOdbcReadQueries.h"
#include "PersistencyOdbcRowFault.h"
#include "velta/persistency/Node.h"
#include "velta/persistency/Object.h"

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace {

using odbcRead::RowFault;
using odbcRead::tableQuery;
using odbcRead::TableQuery;

// Calls add with the tag of each of a node's stored rows ("NULL" for none):
// column 1 of a scalar row, or of the header of a joined one. The tags are
// views into the rows, not copies.
template <class Add>
void forStoredTags(const odbcBlock::Table &table, const odbcBlock::NodeRows &rows,
                   const TableQuery &query, bool sqlite, Add &&add) {
  static constexpr std::string_view none = "NULL";
  if (!rows.columns.empty()) {
    // Columns read apart hold no NULL texts (see odbcColumns::splits).
    std::string_view tag;
    odbcPacked::ColumnRows reader(rows.columns, query.columnarKinds);
    while (reader.nextFirstText(tag))
      add(tag);
  } else if (query.split.elements.empty()) {
    std::optional<std::string_view> tag;
    odbcPacked::PackedRows reader(rows.packed, query.packedKinds, sqlite);
    while (reader.nextFirstText(tag))
      add(tag.value_or(none));
  } else {
    for (const std::size_t header : rows.headers) {
      const odbcBlock::Cell &tag = table.headers.row(header)[0];
      add(tag.present ? std::string_view(tag.text) : none);
    }
  }
}

// Whether the object registers a variable of a table's kind with the tag,
// for each table that a case's rows fill.
using Registers = bool (*)(const Object &, const std::string &);
const std::pair<const char *, Registers> registries[] = {
    {"I", [](const Object &o, const std::string &tag) { return o.integers().count(tag) > 0; }},
    {"S", [](const Object &o, const std::string &tag) { return o.strings().count(tag) > 0; }},
    {"Q", [](const Object &o, const std::string &tag) { return o.quantities().count(tag) > 0; }},
    {"IV",
     [](const Object &o, const std::string &tag) { return o.integerVectors().count(tag) > 0; }},
    {"SV",
     [](const Object &o, const std::string &tag) { return o.stringVectors().count(tag) > 0; }},
    {"QV",
     [](const Object &o, const std::string &tag) { return o.quantityVectors().count(tag) > 0; }},
    {"QM",
     [](const Object &o, const std::string &tag) { return o.quantityMatrices().count(tag) > 0; }}};

void collectNodes(const Node &node, std::map<int, const Node *> &nodes) {
  nodes[node.storedId()] = &node;
  for (const auto &[tag, child] : node.children())
    collectNodes(*child, nodes);
}

} // namespace

void PersistencyOdbc::checkReadTree(const Node &root) {
  const int first = root.storedId();
  readRows(first, [&] {
    if (first < 0 || !coverBlock(first))
      return;
    const odbcBlock::Nodes *rows = blockNodes(first);
    const auto rootRow = rows->byId.find(first);
    if (rootRow == rows->byId.end())
      return;
    const long long last = static_cast<long long>(first) + rootRow->second.range - 1;
    std::map<int, const Node *> nodes;
    collectNodes(root, nodes);
    // The objects of the nodes, cast once a node rather than once a table.
    std::map<int, const Object *> objects;
    for (const auto &[id, node] : nodes)
      objects.emplace_hint(objects.end(), id, dynamic_cast<const Object *>(node));
    const bool sqlite = dialect() == Dialect::sqlite;
    std::string tag; // reused: the registries look texts up by std::string
    for (const auto &[kind, registers] : registries) {
      const TableQuery &query = tableQuery(kind, dialect());
      blockRows(first, query);
      const odbcBlock::Table &table = block_->tables[query.table];
      for (const auto &[nid, stored] : table.byNode) {
        if (nid < first || nid > last)
          continue;
        const auto node = nodes.find(nid);
        const Object *object = node == nodes.end() ? nullptr : objects.at(nid);
        forStoredTags(table, stored, query, sqlite,
                      [&, nid = nid, &registers = registers](std::string_view storedTag) {
          tag.assign(storedTag);
          if (node == nodes.end())
            throw RowFault{tag, query.table,
                           "no row of table N holds node " + std::to_string(nid) + ", " +
                               parentOf(nid, nodes) + ": a child row is missing",
                           true, nid};
          if (!object || !registers(*object, tag))
            throw RowFault{tag, query.table,
                           "its type " + node->second->type() +
                               " has no such variable (the TYPE of its row does not fit its "
                               "variables)",
                           true, nid};
        });
      }
    }
  });
}

// "under node P (tag "T")": the node of the tree whose stored block holds id.
std::string PersistencyOdbc::parentOf(int id, const std::map<int, const Node *> &nodes) const {
  const Node *parent = nullptr;
  for (const auto &[storedId, node] : nodes)
    if (storedId < id && id <= static_cast<long long>(storedId) + blockRange(storedId) - 1)
      parent = node;
  if (!parent)
    return "which no node of the case holds";
  return "which belongs under node " + std::to_string(parent->storedId()) + " (tag \"" +
         parent->tag() + "\")";
}

int PersistencyOdbc::blockRange(int id) const {
  const auto found = block_->nodes.byId.find(id);
  return found == block_->nodes.byId.end() ? 1 : found->second.range;
}

// The case of a node: the root of the block being read, else the ROOT of
