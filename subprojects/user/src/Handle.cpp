/*
 * Holds what the store knows of one object: its identity, type, tag, description and times.
 * Construction from an id reads the object's row once, and the accessors answer from that record
 * without going back to the store. A failed read does not throw; it leaves a handle whose uuid
 * fails isValid, so callers have to ask before they use it.
 */
#include "velta/user/Handle.h"

#include "velta/persistency/ErrorOdbc.h"
#include "velta/persistency/PersistencyOdbc.h"
#include "velta/user/DataSource.h"
#include "velta/user/StoreConnection.h"
#include "velta/utility/Error.h"

#include <iostream>

namespace Velta::User {

struct Handle::Record {
  int id = -1;
  std::string uuid;
  std::string type;
  std::string tag;
  std::string description;
  double created = 0.0;
  double updated = 0.0;
  // The store answered that no object has the id.
  bool missing = false;
  int caseId = -1;
};

Handle::Handle(int id) : record_(std::make_unique<Record>()) {
  record_->id = id;
  try {
    StoreConnection persistency;
    int parentId = 0;
    int rootId = 0;
    // The row alone: what the handle is used for reads the case (or, to
    // remove it, its row again) and checks the case's rows on what it reads.
    persistency->retrieveObjectRow(id, record_->uuid, record_->tag, record_->description,
                                  record_->type, parentId, rootId, record_->created,
                                  record_->updated);
    // An object that is its own parent is a case itself; any other belongs to the case at its
    // root.
    record_->caseId = parentId == id ? id : rootId;
  } catch (ErrorOdbcNotFound &error) {
    // This handler must stand before the one for Error, its base class, or the missing mark would
    // never be set.
    record_->missing = true;
    invalidate(error);
  } catch (Error &error) {
    invalidate(error);
  }
}

void Handle::invalidate(Error &error) {
  error.append("Velta::User::Handle::Handle");
  std::cerr << error.message() << std::endl;
  // Seven characters cannot pass the 36 of isValidUuid, so this word alone makes the handle
  // invalid. The id that was asked for stays readable.
  record_->uuid = "invalid";
}

// The last two values say that the object is not missing and is its own case, so this form suits
// only the root of a case.
Handle::Handle(int id, std::string uuid, std::string type, std::string tag,
               std::string description, double created, double updated)
    : record_(std::make_unique<Record>(Record{id, std::move(uuid), std::move(type),
                                              std::move(tag), std::move(description), created,
                                              updated, false, id})) {}

Handle::Handle(const Handle &other) : record_(std::make_unique<Record>(*other.record_)) {}

// Copies the contents, so two handles never share a record.
Handle &Handle::operator=(const Handle &other) {
  if (this != &other)
    *record_ = *other.record_;
  return *this;
}

// Defaulted here because unique_ptr needs the complete Record to delete it.
Handle::~Handle() = default;

Handle Handle::invalid() { return Handle(-1, "invalid", "", "", "", 0.0, 0.0); }

int Handle::id() const { return record_->id; }
std::string Handle::uuid() const { return record_->uuid; }
std::string Handle::type() const { return record_->type; }
std::string Handle::tag() const { return record_->tag; }
std::string Handle::description() const { return record_->description; }
bool Handle::isValid() const { return isValidUuid(record_->uuid); }
bool Handle::namesNoObject() const { return record_->missing; }
int Handle::caseId() const { return record_->caseId; }

bool Handle::isValidUuid(const std::string &uuid) {
  if (uuid.size() != 36)
    return false;
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    const char c = uuid[i];
    // The dashes split the 36 characters into groups of 8, 4, 4, 4 and 12.
    const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
    // Only lower-case hexadecimal digits pass; the same uuid in capitals is invalid.
    if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

} // namespace Velta::User
