#pragma once
// What read transactions saw of each node, for a later write of the same
// nodes: its values by tag (the bits of integers and quantities, texts as
// read, the elements of integer and text vectors) and, on PostgreSQL, its
// row version (xmin), each with the number of the read that saw it. A write
// that knows that nobody has written a node since the read of its values
// sends only the values that differ from those read (see
// PersistencyOdbc::sendTouches, which tells which nodes those are).
//
// The rule: a value is noted exactly as its row holds it, before any
// conversion. The write skips every value equal to the one noted, so a
// value noted converted (into the variable's units, say) would hide a
// change: a new value equal to the converted one but not to the stored one
// would be skipped, and its row would keep the old value.

#include "PersistencyOdbcElements.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

class PersistencyOdbcReadMemo {
public:
  // A number read: its bits, and on SQLite the rowid of its row where the
  // read asked for it (0 when not known), by which a write of the node
  // that nobody has written since finds the row without its index.
  struct Number {
    std::uint64_t bits = 0;
    int row = 0;
  };

  // A read transaction begins: what earlier reads saw serves no more, and
  // keeping only this read's keeps the memory to one case's values.
  void beginRead() {
    nodes_.clear();
    ++readNumber_;
  }

  // During a read: the version of a node's row.
  void noteVersion(int nodeId, long long version) {
    SeenNode &node = nodes_[nodeId];
    node.version = version;
    node.versionRead = readNumber_;
  }

  // During a read: a value as its row holds it (see the rule above).
  void noteAsStored(int nodeId, const std::string &tag, int value) {
    note(nodeId, &SeenNode::integers, tag, Number{odbcElements::bitsOf(value)});
  }
  void noteAsStored(int nodeId, const std::string &tag, double value, int row) {
    note(nodeId, &SeenNode::quantities, tag, Number{odbcElements::bitsOf(value), row});
  }
  void noteAsStored(int nodeId, const std::string &tag, std::string value) {
    note(nodeId, &SeenNode::texts, tag, std::move(value));
  }
  void noteAsStored(int nodeId, const std::string &tag, std::vector<int> values) {
    note(nodeId, &SeenNode::integerVectors, tag, std::move(values));
  }
  void noteAsStored(int nodeId, const std::string &tag, std::vector<std::string> values) {
    note(nodeId, &SeenNode::textVectors, tag, std::move(values));
  }

  // For a write: the version of the node's row that the read of its values
  // saw; none when that read saw none.
  std::optional<long long> versionWithValues(int nodeId) const {
    const auto seen = nodes_.find(nodeId);
    if (seen == nodes_.end() || seen->second.versionRead == 0 ||
        seen->second.versionRead != seen->second.valuesRead)
      return std::nullopt;
    return seen->second.version;
  }
  // For a write: whether the last read noted the node's values.
  bool notedValues(int nodeId) const {
    const auto seen = nodes_.find(nodeId);
    return seen != nodes_.end() && seen->second.valuesRead == readNumber_;
  }

  // The nodes of the write being sent that nobody has written since they
  // were read: their values as read are the stored ones.
  void setUnchanged(std::set<int> nodes) { unchanged_ = std::move(nodes); }

  // What the read saw in the row of an unchanged node; null when that is
  // not known.
  const Number *integerAsRead(int nodeId, const std::string &tag) const {
    return asRead(nodeId, &SeenNode::integers, tag);
  }
  const Number *quantityAsRead(int nodeId, const std::string &tag) const {
    return asRead(nodeId, &SeenNode::quantities, tag);
  }
  const std::string *textAsRead(int nodeId, const std::string &tag) const {
    return asRead(nodeId, &SeenNode::texts, tag);
  }
  const std::vector<int> *integersAsRead(int nodeId, const std::string &tag) const {
    return asRead(nodeId, &SeenNode::integerVectors, tag);
  }
  const std::vector<std::string> *textsAsRead(int nodeId, const std::string &tag) const {
    return asRead(nodeId, &SeenNode::textVectors, tag);
  }

private:
  struct SeenNode {
    long long version = -1;
    unsigned long versionRead = 0;
    unsigned long valuesRead = 0;
    std::unordered_map<std::string, Number> integers;
    std::unordered_map<std::string, Number> quantities;
    std::unordered_map<std::string, std::string> texts;
    std::unordered_map<std::string, std::vector<int>> integerVectors;
    std::unordered_map<std::string, std::vector<std::string>> textVectors;
  };
  template <class V> using Values = std::unordered_map<std::string, V> SeenNode::*;

  template <class V> void note(int nodeId, Values<V> values, const std::string &tag, V value) {
    SeenNode &node = nodes_[nodeId];
    if (node.valuesRead != readNumber_) {
      node.integers.clear();
      node.quantities.clear();
      node.texts.clear();
      node.integerVectors.clear();
      node.textVectors.clear();
      node.valuesRead = readNumber_;
    }
    (node.*values)[tag] = std::move(value);
  }

  template <class V>
  const V *asRead(int nodeId, Values<V> values, const std::string &tag) const {
    if (!unchanged_.count(nodeId))
      return nullptr;
    const auto &seen = nodes_.at(nodeId).*values;
    const auto found = seen.find(tag);
    return found == seen.end() ? nullptr : &found->second;
  }

  std::unordered_map<int, SeenNode> nodes_;
  unsigned long readNumber_ = 0;
  std::set<int> unchanged_;
};
