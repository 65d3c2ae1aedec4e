// Writing the current values of stored variables back, and touching the
// update time of node rows. Updates change values only: a scalar row gets
// its VALUE, a vector keeps its header and gets its element rows rewritten
// (in place when the stored count equals the in-memory one and the element
// ids are consecutive, else deleted and inserted anew). Nothing is added for
// variables without rows, and rows of unregistered tags stay as they are.
//
// Each call keeps its new values with the other rows of the write (see
// PersistencyOdbcPending.h); they are sent table by table for all nodes at
// once. This file decides what each write is (which rows, found by which
// key, in place or replaced); the database's writer writes it (see
// PersistencyOdbcUpdateWriters.h): on PostgreSQL as arrays unnested into an
// UPDATE ... FROM, on SQLite as WITH v AS (VALUES ...) UPDATE ... FROM v
// joins whose rows are plain markers, a quantity row by the rowid that its
// read gave where nobody has written its node since. Setting a value twice
// is harmless, so a run's tail is padded with its last row rather than
// split into many small statements. Every variable must change exactly
// one row: when the rows changed differ, the first variable without its
// row, or with two, is named in the error, which then leaves the commit
// (or the call, outside a transaction) and rolls the write back.

#include "velta/persistency/PersistencyOdbc.h"

#include "PersistencyOdbcElements.h"
#include "PersistencyOdbcLog.h"
#include "PersistencyOdbcPending.h"
#include "PersistencyOdbcReadMemo.h"
#include "PersistencyOdbcUpdateWriters.h"
#include "velta/persistency/ErrorOdbc.h"
#include "velta/persistency/Integer.h"
#include "velta/persistency/IntegerVector.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/QuantityMatrix.h"
#include "velta/persistency/QuantityVector.h"
#include "velta/persistency/String.h"
#include "velta/persistency/StringVector.h"
#include "velta/utility/UtfConverter.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace {

using odbcWriters::Keyed;
using odbcWriters::scalarFunction;
using odbcWriters::vectorFunction;
const char *const prepareFailed =
    "Error in SQLPREPARE(hStatement_, (SQLCHAR*)sqlcommand.c_str(), SQL_NTS) ";
const char *const executeFailed = "Error in SQLExecute(hStatement_) ";
const char *const closeFailed = "Error in SQLFreeStmt(hStatement_, SQL_CLOSE) ";

using odbcElements::storedValue;

// True when each node's updates form one run of increasing tags, as one
// update of a registry (ordered by tag) keeps them: then every row (node,
// tag) comes once, which a pass over the updates tells without a lookup
// per update. False says nothing.
template <class Update> bool eachRowOnce(const std::vector<Update> &updates) {
  std::vector<int> runNodes;
  for (std::size_t i = 0; i < updates.size(); ++i) {
    if (i > 0 && updates[i - 1].nid == updates[i].nid) {
      if (!(updates[i - 1].tag < updates[i].tag))
        return false;
    } else {
      runNodes.push_back(updates[i].nid);
    }
  }
  std::sort(runNodes.begin(), runNodes.end());
  return std::adjacent_find(runNodes.begin(), runNodes.end()) == runNodes.end();
}

// Leaves the later update of a row (node, tag) in place of an earlier one.
template <class Update> void keepLastOfEach(std::vector<Update> &updates) {
  if (eachRowOnce(updates))
    return;
  std::map<std::pair<int, std::string>, std::size_t> position;
  std::vector<Update> kept;
  for (Update &update : updates) {
    const auto [found, added] = position.emplace(std::make_pair(update.nid, update.tag), kept.size());
    if (added)
      kept.push_back(std::move(update));
    else
      kept[found->second] = std::move(update);
  }
  updates = std::move(kept);
}

// A variable of a node, for the messages.
struct UpdatedTag {
  std::string tag;
  std::string fullTag;
};

// Throws when a tag of the node has no stored row in table, or several
// (headers of a vector table, or rows of a scalar table).
void refuseUnmatched(OdbcStatement &statement, int nodeId, const std::vector<UpdatedTag> &tags,
                     const std::string &table, const char *function) {
  int nid = nodeId;
  const std::string sqlcommand =
      "SELECT TAG, COUNT(*) FROM " + table + " WHERE NID = ? GROUP BY TAG";
  statement.prepare(sqlcommand, function, prepareFailed);
  statement.bindInteger(1, &nid, function,
                        "Error in SQLBindParameter(hStatement_, 1, SQL_PARAM_INPUT, SQL_C_LONG, "
                        "SQL_INTEGER, 10, 0, &NIDbuffer, 0, nullptr) ");
  statement.execute(function, executeFailed);
  std::map<std::string, int> stored;
  while (statement.fetch(function, "Error in SQLFetch(hStatement_) ")) {
    const std::optional<std::string> tag = statement.getText(
        1, function,
        "Error in SQLGetData(hStatement_, 1, SQL_C_WCHAR, szData, sizeof(szData), &ValueLen) ");
    const std::optional<int> count = statement.getInteger(
        2, function, "Error in SQLGetData(hStatement_, 2, SQL_C_LONG, &count, 0, &ValueLen) ");
    if (tag)
      stored[*tag] = count.value_or(0);
  }
  statement.close(function, closeFailed);
  for (const UpdatedTag &updated : tags) {
    const auto found = stored.find(updated.tag);
    if (found == stored.end())
      throw ErrorOdbc(function, "Update of variable " + updated.fullTag +
                                    " matched no stored row: node " + std::to_string(nodeId) +
                                    " has no row with tag \"" + updated.tag + "\" in table " +
                                    table);
    if (found->second > 1)
      throw ErrorOdbc(function, "Stored case is damaged: node " + std::to_string(nodeId) + " has " +
                                    std::to_string(found->second) + " rows with tag \"" +
                                    updated.tag + "\" in table " + table);
  }
}

// Names the first variable of the updates whose rows did not match, node
// by node; when every one has its row, the rows changed still differed.
template <class Update>
[[noreturn]] void refuseUpdates(OdbcStatement &statement, const std::vector<Update> &updates,
                                const std::string &table, const char *function) {
  std::vector<int> nodes;
  std::map<int, std::vector<UpdatedTag>> tagsOfNode;
  for (const Update &update : updates) {
    auto &tags = tagsOfNode[update.nid];
    if (tags.empty())
      nodes.push_back(update.nid);
    tags.push_back({update.tag, update.fullTag.text()});
  }
  for (const int nid : nodes)
    refuseUnmatched(statement, nid, tagsOfNode[nid], table, function);
  throw ErrorOdbc(function, "Update of the variables of node " + std::to_string(nodes.front()) +
                                " in table " + table + " changed rows it was not given");
}

// A stored header with its element rows' count and id range.
struct StoredHeader {
  int id = 0;
  std::string tag;
  int count = 0;
  int minId = 0;
  int maxId = 0;
};

// The stored headers of the nodes of the updates, by node, in id order.
template <class Update>
std::map<int, std::vector<StoredHeader>>
storedHeaders(odbcElements::StatementCache &statements, const std::vector<Update> &updates,
              const std::string &table, const std::string &key, int verbosity) {
  const char *const function = vectorFunction;
  std::set<int> nodes;
  for (const Update &update : updates)
    nodes.insert(update.nid);
  int first = *nodes.begin();
  int last = *nodes.rbegin();
  const std::string sqlcommand =
      "SELECT h.NID, h.ID, TRIM(h.TAG), COUNT(e.ID), MIN(e.ID), MAX(e.ID) FROM " + table +
      " h LEFT JOIN " + table + "V e ON e." + key +
      " = h.ID WHERE h.NID BETWEEN ? AND ? GROUP BY h.NID, h.ID, h.TAG ORDER BY h.ID";
  VELTA_LOG(verbosity + 1, 2, function, "sqlcommand = " << sqlcommand);
  odbcElements::KeptStatement &kept = statements.get(sqlcommand);
  OdbcStatement &statement = kept.statement;
  const char *const bindFailed = "Error in SQLBindParameter(hStatement_, 1, SQL_PARAM_INPUT, "
                                 "SQL_C_LONG, SQL_INTEGER, 10, 0, &NIDbuffer, 0, nullptr) ";
  statements.run(
      kept, false, true,
      [&] {
        statement.bindInteger(1, &first, function, bindFailed);
        statement.bindInteger(2, &last, function, bindFailed);
      },
      function);
  std::map<int, std::vector<StoredHeader>> headers;
  while (statement.fetch(function, "Error in SQLFetch(hStatement_) ")) {
    const std::optional<int> nid = statement.getInteger(
        1, function, "Error in SQLGetData(hStatement_, 1, SQL_C_LONG, &nid, 10, &ValueLen) ");
    StoredHeader header;
    const std::optional<int> id = statement.getInteger(
        2, function, "Error in SQLGetData(hStatement_, 1, SQL_C_LONG, &vid, 10, &ValueLen) ");
    if (!id)
      throw ErrorOdbc(function, "Could not read ID field in VV table");
    header.id = *id;
    const std::optional<std::string> tag = statement.getText(
        3, function,
        "Error in SQLGetData(hStatement_, 2, SQL_C_WCHAR, szData, sizeof(szData), &ValueLen) ");
    if (!tag)
      throw ErrorOdbc(function, "Could not read TAG field in VV table");
    header.tag = *tag;
    const std::optional<int> count = statement.getInteger(
        4, function, "Error in SQLGetData(h, 1, SQL_C_LONG, &count_id, 0, &ValueLen) ");
    if (!count)
      throw ErrorOdbc(function, "Could not read count");
    header.count = *count;
    if (header.count > 0) {
      header.minId =
          statement
              .getInteger(5, function, "Error in SQLGetData(h, 2, SQL_C_LONG, &min_id, 0, &ValueLen) ")
              .value_or(0);
      header.maxId =
          statement
              .getInteger(6, function, "Error in SQLGetData(h, 3, SQL_C_LONG, &max_id, 0, &ValueLen) ")
              .value_or(0);
    }
    if (nid && nodes.count(*nid))
      headers[*nid].push_back(std::move(header));
  }
  statement.close(function, closeFailed);
  return headers;
}

} // namespace

void PersistencyOdbc::update(int id) {
  guarded<true>(scalarFunction, [&] {
    // The client's clock, as seconds since 1970: the same on every database.
    const double now =
        std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    pending().touched.emplace_back(id, now);
  });
}

namespace {

// The full tags of the variables of a registry: their parent's made once
// for those that share it (as a node's variables do), not once a variable.
class FullTags {
public:
  odbcPending::FullTag of(const Item &variable) {
    if (!variable.hasParent())
      return {nullptr, variable.tag()};
    if (variable.parent() != parent_) {
      parent_ = variable.parent();
      parentTag_ = std::make_shared<const std::string>(parent_->fullTag());
    }
    return {parentTag_, variable.tag()};
  }

private:
  const Item *parent_ = nullptr;
  std::shared_ptr<const std::string> parentTag_;
};

template <class T, class Registry>
void keepScalarUpdates(std::vector<odbcPending::ScalarUpdate<T>> &kept, int nodeId,
                       const Registry &registry) {
  FullTags fullTags;
  for (const auto &[key, variable] : registry) {
    odbcPending::ScalarUpdate<T> update{nodeId, variable->tag(), fullTags.of(*variable), {}};
    using Variable = std::remove_pointer_t<typename Registry::mapped_type>;
    if constexpr (std::is_base_of_v<Value, Variable>)
      update.value = storedValue(static_cast<const Value &>(*variable));
    else
      update.value = storedValue(variable->value());
    kept.push_back(std::move(update));
  }
}

template <class T, class Registry>
void keepVectorUpdates(std::vector<odbcPending::VectorUpdate<T>> &kept, int nodeId,
                       const Registry &registry) {
  FullTags fullTags;
  for (const auto &[key, variable] : registry) {
    odbcPending::VectorUpdate<T> update{nodeId, key, fullTags.of(*variable), {}};
    const auto &values = variable->value();
    update.values.reserve(values.size());
    for (const auto &value : values)
      update.values.push_back(storedValue(value));
    kept.push_back(std::move(update));
  }
}

} // namespace

void PersistencyOdbc::update(int nodeId, const IntegerRegistry &registry) {
  guarded<true>(scalarFunction,
                [&] { keepScalarUpdates(pending().integerUpdates, nodeId, registry); });
}

void PersistencyOdbc::update(int nodeId, const QuantityRegistry &registry) {
  guarded<true>(scalarFunction, [&] {
    odbcElements::noteReplaced(replaced_, registry);
    keepScalarUpdates(pending().quantityUpdates, nodeId, registry);
  });
}

void PersistencyOdbc::update(int nodeId, const StringRegistry &registry) {
  guarded<true>(scalarFunction,
                [&] { keepScalarUpdates(pending().stringUpdates, nodeId, registry); });
}

void PersistencyOdbc::updateVector(int nodeId, const IntegerVectorRegistry &registry) {
  guarded<true>(vectorFunction,
                [&] { keepVectorUpdates(pending().integerVectorUpdates, nodeId, registry); });
}

void PersistencyOdbc::updateVector(int nodeId, const StringVectorRegistry &registry) {
  guarded<true>(vectorFunction,
                [&] { keepVectorUpdates(pending().stringVectorUpdates, nodeId, registry); });
}

void PersistencyOdbc::updateVector(int nodeId, const QuantityVectorRegistry &registry) {
  guarded<true>(vectorFunction, [&] {
    odbcElements::noteReplaced(replaced_, registry);
    keepVectorUpdates(pending().quantityVectorUpdates, nodeId, registry);
  });
}

void PersistencyOdbc::updateVector(int nodeId, const QuantityMatrixRegistry &registry) {
  guarded<true>(vectorFunction, [&] {
    odbcElements::noteReplaced(replaced_, registry);
    keepVectorUpdates(pending().quantityMatrixUpdates, nodeId, registry);
  });
}

template <class Writer>
void PersistencyOdbc::sendTouches(Writer &writer,
                                  const std::vector<std::pair<int, double>> &touched) {
  if (touched.empty())
    return;
  const char *const function = scalarFunction;
  std::map<int, double> times(touched.begin(), touched.end());
  // A later touch of the same node wins.
  for (const auto &[id, time] : touched)
    times[id] = time;
  const std::vector<std::pair<int, double>> rows(times.begin(), times.end());
  // Before this write changes any row.
  if (dialect_ == Dialect::postgresql)
    memo_->setUnchanged(lockNodesAsRead(rows));
  else if (dialect_ == Dialect::sqlite)
    memo_->setUnchanged(sqliteNodesAsRead(rows));
  const long changed = writer.touchNodes(rows);
  if (changed == static_cast<long>(rows.size()))
    return;
  // An id without a row: the node was removed under the case.
  for (const auto &[id, time] : rows) {
    if (countRows("N", id) == 0)
      throw ErrorOdbc(function, "Update matched no stored node with id " + std::to_string(id));
  }
  throw ErrorOdbc(function, "Update of the time stamps of " + std::to_string(rows.size()) +
                                " nodes changed " + std::to_string(changed) + " rows");
}

template <class Writer, class T>
void PersistencyOdbc::sendScalarUpdates(Writer &writer,
                                        std::vector<odbcPending::ScalarUpdate<T>> &updates,
                                        const std::string &table) {
  if (updates.empty())
    return;
  keepLastOfEach(updates);
  // A value stored as it was read needs no row written, nor the check that
  // its row is there: nobody has written its node since the read saw the
  // row (see sendTouches).
  const auto seenOf = [&](const odbcPending::ScalarUpdate<T> &update) {
    if constexpr (std::is_same_v<T, int>)
      return memo_->integerAsRead(update.nid, update.tag);
    else if constexpr (std::is_same_v<T, double>)
      return memo_->quantityAsRead(update.nid, update.tag);
    else
      return memo_->textAsRead(update.nid, update.tag);
  };
  // Each update's row looked up once: whether the read saw it, and its
  // rowid where the read gave one.
  bool allSeen = true;
  std::size_t kept = 0;
  for (auto &update : updates) {
    const auto *seen = seenOf(update);
    if constexpr (std::is_arithmetic_v<T>) {
      if (seen && seen->bits == odbcElements::bitsOf(update.value))
        continue;
      update.row = seen ? seen->row : 0;
    } else if (seen && *seen == UtfConverter::wideToUtf8(update.value)) {
      continue;
    }
    allSeen = allSeen && seen;
    if (&updates[kept] != &update)
      updates[kept] = std::move(update);
    ++kept;
  }
  updates.resize(kept);
  if (updates.empty())
    return;
  // allSeen: each row left was seen by the read, of a node nobody has
  // written since, so it still holds the value read, which differs from
  // the one sent.
  if (writer.updateScalars(table, updates, allSeen) != static_cast<long>(updates.size()))
    refuseUpdates(statement_, updates, table, scalarFunction);
}

template <class Writer, class T>
void PersistencyOdbc::sendVectorUpdates(Writer &writer,
                                        std::vector<odbcPending::VectorUpdate<T>> &updates,
                                        const std::string &table, const std::string &key) {
  if (updates.empty())
    return;
  const char *const function = vectorFunction;
  const std::string elements = table + "V";
  keepLastOfEach(updates);
  // Integer and text vectors stored as they were read are left as they are
  // (see sendScalarUpdates): no header to look up, no element to write.
  std::erase_if(updates, [&](const odbcPending::VectorUpdate<T> &update) {
    if constexpr (std::is_same_v<T, int>) {
      const auto *seen = memo_->integersAsRead(update.nid, update.tag);
      return seen && *seen == update.values;
    } else if constexpr (std::is_same_v<T, std::u16string>) {
      const auto *seen = memo_->textsAsRead(update.nid, update.tag);
      return seen && std::equal(seen->begin(), seen->end(), update.values.begin(),
                                update.values.end(), [](const std::string &read, const T &sent) {
                                  return read == UtfConverter::wideToUtf8(sent);
                                });
    } else {
      return false;
    }
  });
  if (updates.empty())
    return;
  std::map<int, std::vector<StoredHeader>> headers =
      storedHeaders(statements(), updates, table, key, verbosity());
  // Every updated vector has exactly one header among those of its node.
  std::map<std::pair<int, std::string>, const odbcPending::VectorUpdate<T> *> updateOf;
  for (const auto &update : updates)
    updateOf[{update.nid, update.tag}] = &update;
  std::map<std::pair<int, std::string>, int> headersOfTag;
  for (const auto &[nid, stored] : headers)
    for (const StoredHeader &header : stored)
      ++headersOfTag[{nid, header.tag}];
  for (const auto &update : updates)
    if (headersOfTag[{update.nid, update.tag}] != 1)
      refuseUpdates(statement_, updates, table, function);

  // Each vector decided once. In place: the element ids of one vector are
  // consecutive from MIN(ID). Replacement: all element rows of the header
  // deleted, the current elements inserted in element order (consecutive
  // ids again).
  std::vector<Keyed<T>> inPlace;
  std::vector<int> removed;
  std::vector<Keyed<T>> added;
  for (const auto &[nid, stored] : headers)
    for (const StoredHeader &header : stored) {
      const auto found = updateOf.find({nid, header.tag});
      if (found == updateOf.end()) {
        VELTA_LOG(verbosity() + 1, 2, function, "skipping " << header.tag);
        continue;
      }
      const std::vector<T> &values = found->second->values;
      VELTA_LOG(verbosity() + 1, 2, function,
                "reading " << header.tag << " count_id = " << header.count
                           << " vector size = " << values.size());
      const bool consecutive =
          header.count == 0 || header.maxId - header.minId + 1 == header.count;
      if (consecutive && static_cast<std::size_t>(header.count) == values.size()) {
        for (std::size_t i = 0; i < values.size(); ++i)
          inPlace.push_back({header.minId + static_cast<int>(i), &values[i]});
      } else {
        removed.push_back(header.id);
        for (const T &value : values)
          added.push_back({header.id, &value});
      }
    }
  if (!inPlace.empty())
    writer.updateElements(elements, inPlace);
  if (!removed.empty())
    writer.deleteElements(elements, key, removed);
  if (!added.empty())
    writer.insertElements(elements, key, added);
}

std::set<int>
PersistencyOdbc::lockNodesAsRead(const std::vector<std::pair<int, double>> &touched) {
  // Writers run side by side: the node rows are locked first, in id
  // order, so that a second writer of the same nodes waits here for the
  // first to end, and then writes all of its rows after all of the first's.
  // The versions that reads saw go along: a node whose row is still the
  // version that the read of its values saw was written by nobody since
  // (every write of a node's values rewrites its row's time stamp under
  // this lock), so its stored values are those read. The statement
  // answers the nodes of which that is not known: no version read (-1),
  // another version now, or no row.
  const char *const function = scalarFunction;
  std::vector<odbcElements::ArrayLiteral> locked(2);
  std::set<int> unchanged;
  for (const auto &[id, time] : touched) {
    const std::optional<long long> version = memo_->versionWithValues(id);
    locked[0].add(id);
    locked[1].add(version.value_or(-1LL));
    if (version)
      unchanged.insert(id);
  }
  odbcElements::queryUnnested(
      statements(), "WITH v AS (SELECT * FROM ", {"INTEGER", "BIGINT"}, locked,
      " AS v(id, version)), l AS MATERIALIZED (SELECT ID, CAST(CAST(xmin AS TEXT) AS BIGINT) AS "
      "version FROM N WHERE " +
          odbcElements::within("ID") +
          " AND ID IN (SELECT id FROM v) ORDER BY ID FOR UPDATE) SELECT v.id FROM v LEFT JOIN l "
          "ON l.ID = v.id WHERE l.version IS DISTINCT FROM v.version",
      function, verbosity(), [&](OdbcStatement &row) {
        if (const std::optional<int> id = row.getInteger(
                1, function, "Error in SQLGetData(hStatement_, 1, SQL_C_LONG, &id, 0, &ValueLen) "))
          unchanged.erase(*id);
      });
  return unchanged;
}

std::set<int>
PersistencyOdbc::sqliteNodesAsRead(const std::vector<std::pair<int, double>> &touched) {
  // Only a transaction holds the store's write lock (see lockStore) from
  // this state to its commit.
  std::set<int> unchanged;
  if (depth_ == 0 || !readState_)
    return unchanged;
  const std::optional<StoreState> now = sqliteState(scalarFunction);
  if (!now || *now != *readState_)
    return unchanged;
  for (const auto &[id, time] : touched)
    if (memo_->notedValues(id))
      unchanged.insert(id);
  return unchanged;
}

void PersistencyOdbc::sendUpdates(PersistencyOdbcPending &pending) {
  memo_->setUnchanged({});
  // The database's writer, picked once (see PersistencyOdbcUpdateWriters.h).
  const auto send = [&](auto writer) {
    sendTouches(writer, pending.touched);
    sendScalarUpdates(writer, pending.integerUpdates, "I");
    sendScalarUpdates(writer, pending.quantityUpdates, "Q");
    sendScalarUpdates(writer, pending.stringUpdates, "S");
    sendVectorUpdates(writer, pending.integerVectorUpdates, "IV", "VID");
    sendVectorUpdates(writer, pending.quantityVectorUpdates, "QV", "VID");
    sendVectorUpdates(writer, pending.quantityMatrixUpdates, "QM", "MID");
    sendVectorUpdates(writer, pending.stringVectorUpdates, "SV", "VID");
  };
  if (dialect_ == Dialect::postgresql)
    send(odbcWriters::PostgresqlWriter(statements(), verbosity()));
  else if (dialect_ == Dialect::sqlite)
    send(odbcWriters::SqliteWriter(statements(), connection_.get(), verbosity()));
  else
    send(odbcWriters::BatchedWriter(statements(), connection_.get(), dialect_, verbosity()));
}
