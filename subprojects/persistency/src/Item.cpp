/*
 * Gives an object its tag, description and link to a parent, and checks these texts. Constructor
 * and setters check characters; the require functions check separately what the store can hold and
 * throw with the reason.
 */
#include "velta/persistency/Item.h"

#include "velta/utility/CharacterRules.h"
#include "velta/utility/Error.h"

Item::Item(std::string tag, std::string description, Item *parent)
    : tag_(std::move(tag)), description_(std::move(description)), parent_(parent) {
  // Tests the member, since the parameter has been moved from by now.
  if (!checkTagStrict(tag_))
    throw ErrorInvalidCharacter("Item::Item", "tag", tag_.c_str());
  if (!checkDescription(description_))
    throw ErrorInvalidCharacter("Item::Item", "description", description_.c_str());
}

// A copy gets the texts but not the parent: it belongs to no tree until it is given one.
Item::Item(const Item &other) : tag_(other.tag_), description_(other.description_) {}

// An item may be its own parent. That link must not move along, or the new item would point to the
// emptied source.
Item::Item(Item &&other) noexcept
    : tag_(std::move(other.tag_)), description_(std::move(other.description_)),
      parent_(other.parent_ == &other ? nullptr : other.parent_) {
  other.tag_.clear();
  other.description_.clear();
  other.parent_ = nullptr;
}

Item &Item::operator=(const Item &other) {
  if (this == &other)
    return *this;
  // If other is its own parent, this item keeps the parent it has.
  if (other.parent_ != &other)
    parent_ = other.parent_;
  tag_ = other.tag_;
  description_ = other.description_;
  return *this;
}

void Item::assignName(const Item &other) {
  if (this == &other)
    return;
  tag_ = other.tag_;
  description_ = other.description_;
}

void Item::setTag(const std::string &tag) {
  // Checked before the assignment, so a refused tag leaves the old one in place.
  if (!checkTag(tag))
    throw ErrorInvalidCharacter("Item::setTag", "tag", tag.c_str());
  tag_ = tag;
}

void Item::setDescription(const std::string &description) {
  if (!checkDescription(description))
    throw ErrorInvalidCharacter("Item::setDescription", "description", description.c_str());
  description_ = description;
}

// Recurses up the parents and ends at an item without one, whose full tag is its own tag.
std::string Item::fullTag() const {
  return hasParent() ? fullTagUnder(parent_->fullTag(), tag_) : tag_;
}

bool Item::isNodeTag(const std::string &tag, bool root) {
  return !tag.empty() && (root ? checkTag(tag) : checkTagStrict(tag));
}

void Item::requireStorableTag(const std::string &tag, const char *function) {
  if (tag.find('\0') != std::string::npos)
    refuseTag(tag, function, "it holds a NUL character");
  if (!tag.empty() && (tag.front() == ' ' || tag.back() == ' '))
    refuseTag(tag, function, "it begins or ends with a blank");
  requireTagFitsStore(tag, function);
}

namespace {

// UTF-16 units of valid UTF-8: one per lead byte, two for a four-byte
// sequence.
std::size_t utf16Units(const std::string &text) {
  // Continuation bytes (10xxxxxx) add nothing: a two-byte letter counts 1, a four-byte character 1
  // + 1 = 2, a surrogate pair.
  std::size_t units = 0;
  for (const unsigned char byte : text)
    units += ((byte & 0xC0) != 0x80 ? 1 : 0) + (byte >= 0xF0 ? 1 : 0);
  return units;
}

} // namespace

void Item::requireTagFitsStore(const std::string &tag, const char *function) {
  // Text has at most as many UTF-16 units as bytes, so a tag whose byte count fits needs no
  // counting.
  if (tag.size() > storedTagLength && utf16Units(tag) > storedTagLength)
    refuseTag(tag, function,
              "it is longer than the " + std::to_string(storedTagLength) +
                  " characters that the store holds");
}

void Item::requireDescriptionFitsStore(const std::string &description, const char *function) {
  if (description.size() <= storedDescriptionLength)
    return;
  const std::size_t units = utf16Units(description);
  if (units > storedDescriptionLength)
    throw ErrorRunTime(function, ("a description of " + std::to_string(units) +
                                  " characters cannot be stored: it is longer than the " +
                                  std::to_string(storedDescriptionLength) +
                                  " characters that the store holds")
                                     .c_str());
}

// The tag is quoted only up to a NUL, because the message is passed as a C string and would end
// there, losing the reason.
void Item::refuseTag(const std::string &tag, const char *function, const std::string &fault) {
  throw ErrorRunTime(
      function,
      ("tag \"" + tag.substr(0, tag.find('\0')) + "\" cannot be stored: " + fault).c_str());
}
