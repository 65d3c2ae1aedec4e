/*
 * Tests the naming and parent rules of Item, then the identity that Persistent adds to them: id,
 * UUID and creation time. Two minimal concrete classes make the abstract bases constructible
 * without a real object tree or store. The tag rules run from a table through both the constructor
 * and setTag, since the two differ in what they admit. The copy and move tests follow the parent
 * pointer, above all for a root, which is its own parent. One test forks, to compare the UUIDs of
 * two processes.
 */
#include "velta/persistency/Item.h"
#include "velta/persistency/Persistent.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

namespace {

// Items are abstract only through type(); a minimal concrete one.
class PlainItem : public Item {
public:
  using Item::Item;
  std::string type() const override { return "PlainItem"; }
};

// Persistent leaves the tree operations to Node; stubs suffice here.
class PlainPersistent : public Persistent {
public:
  using Persistent::Persistent;
  std::string type() const override { return "PlainPersistent"; }
  void shiftIds(int) override {}
  // Answers for a lone node: it is its own root and spans one id.
  int rootId() const override { return id(); }
  int range() const override { return 1; }
  int newId() override { return id() + 1; }
  int insert(Persistency &) override { return 0; }
  int update(Persistency &) override { return 0; }
  void restore(Persistency &) override {}
  void remove(Persistency &) override {}
};

struct TagCase {
  const char *tag;
  bool strict;  // admitted at construction (no "." or ":")
  bool relaxed; // admitted by setTag
};

// The character rules as the object model applies them: the constructor
// uses the strict rule, setTag the relaxed one.
const TagCase tagCases[] = {
    {"S01", true, true},           {"1S", false, false},
    {"A.B", false, true},          {"A:B", false, true},
    {"\xC3\x84-x", true, true},    // "Ä-x": U+00C4 is a letter
    {"A\xC2\xB0", false, false},   // "A°": a non-letter beyond ASCII
    {"a{b}", true, true},          {"a/b", false, false},
    {"a(b)", false, false},        {"", true, true},
    {" A", false, false},          {"_A", false, false},
    {"x[1], y<2> z_3-4", true, true},
};

TEST(Item, TagRules) {
  for (const TagCase &c : tagCases) {
    SCOPED_TRACE(c.tag);
    if (c.strict) {
      EXPECT_NO_THROW(PlainItem(c.tag, "", nullptr));
    } else {
      // The error is caught by hand rather than with EXPECT_THROW because its full text is
      // compared too, including the function name and the offending tag.
      try {
        PlainItem item(c.tag, "", nullptr);
        ADD_FAILURE() << "constructor admitted the tag";
      } catch (const ErrorInvalidCharacter &error) {
        EXPECT_EQ(error.message(),
                  std::string("Error was thrown by function: Item::Item\n"
                              "Invalid characters error: Field tag contains invalid characters "
                              "or does not begin with an alphabetic element: \"") +
                      c.tag + "\"\n");
      }
    }

    // Starts from a valid tag, so that a refused setTag can be shown to leave the old one in
    // place.
    PlainItem item("old", "", nullptr);
    if (c.relaxed) {
      item.setTag(c.tag);
      EXPECT_EQ(item.tag(), c.tag);
    } else {
      try {
        item.setTag(c.tag);
        ADD_FAILURE() << "setTag admitted the tag";
      } catch (const ErrorInvalidCharacter &error) {
        EXPECT_NE(error.message().find("function: Item::setTag\n"), std::string::npos);
        EXPECT_EQ(item.tag(), "old");
      }
    }
  }
}

// The order shows in which field the message names, as one error reports one field.
TEST(Item, DescriptionIsCheckedAfterTag) {
  // Both bad: the tag is reported.
  try {
    PlainItem item("1x", "a/b", nullptr);
    FAIL();
  } catch (const ErrorInvalidCharacter &error) {
    EXPECT_NE(error.message().find("Field tag "), std::string::npos);
  }
  try {
    PlainItem item("x", "a/b", nullptr);
    FAIL();
  } catch (const ErrorInvalidCharacter &error) {
    EXPECT_NE(error.message().find("function: Item::Item\n"), std::string::npos);
    EXPECT_NE(error.message().find("Field description "), std::string::npos);
  }
  PlainItem item("x", "old", nullptr);
  EXPECT_THROW(item.setDescription("a(b)"), ErrorInvalidCharacter);
  EXPECT_EQ(item.description(), "old");
  item.setDescription("Outlet temperature: T.out");
  EXPECT_EQ(item.description(), "Outlet temperature: T.out");
}

TEST(Item, FullTagAndCopies) {
  PlainItem root("CASE", "", nullptr);
  // A plain Item built without a parent keeps a null one; the root's self-reference has to be set
  // by hand here, where Persistent sets it in its constructor.
  root.setParent(&root); // a root is its own parent
  PlainItem child("S01", "", &root);
  PlainItem variable("T", "", &child);
  EXPECT_EQ(root.fullTag(), "CASE");
  EXPECT_EQ(child.fullTag(), "CASE:S01");
  EXPECT_EQ(variable.fullTag(), "CASE:S01:T");

  PlainItem copy(variable);
  // A copy belongs to no parent until it is given one, so its full tag is its bare tag.
  EXPECT_EQ(copy.parent(), nullptr);
  EXPECT_EQ(copy.fullTag(), "T");

  // Moving a root's self-reference would dangle: the new item has no parent.
  PlainItem movedRoot(std::move(root));
  EXPECT_EQ(movedRoot.parent(), nullptr);
  EXPECT_EQ(movedRoot.tag(), "CASE");
  // The move empties the source's tag, and child still points to root, so full tags are no longer
  // compared from here on.
  EXPECT_EQ(root.tag(), "");

  PlainItem movedVariable(std::move(variable));
  // An ordinary parent moves along with the item, and the source lets go of it.
  EXPECT_EQ(movedVariable.parent(), &child);
  EXPECT_EQ(variable.parent(), nullptr);

  // Full assignment takes the parent, unless the source is its own parent;
  // the name assignment keeps it.
  PlainItem target("U", "", nullptr);
  target = movedVariable;
  EXPECT_EQ(target.parent(), &child);
  EXPECT_EQ(target.tag(), "T");
  PlainItem selfParent("R", "", nullptr);
  selfParent.setParent(&selfParent);
  target = selfParent;
  // The source is its own parent, so target keeps child as parent and takes over just the name, R.
  EXPECT_EQ(target.parent(), &child);
  EXPECT_EQ(target.tag(), "R");
  PlainItem renamed("V", "d", &root);
  renamed.assignName(child);
  EXPECT_EQ(renamed.tag(), "S01");
  EXPECT_EQ(renamed.parent(), &root);
}

// Accepts the 36-character lower-case form with hyphens at positions 8, 13, 18 and 23. Upper-case
// hex digits fail.
bool isUuid4(const std::string &uuid) {
  if (uuid.size() != 36)
    return false;
  for (std::size_t i = 0; i < uuid.size(); ++i) {
    const char c = uuid[i];
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-')
        return false;
    } else if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) {
      return false;
    }
  }
  // Position 14 holds the version digit. Position 19 holds the variant, whose top two bits are 10,
  // which leaves the digits 8, 9, a and b.
  return uuid[14] == '4' && std::string("89ab").find(uuid[19]) != std::string::npos;
}

TEST(Persistent, UuidsAreVersion4AndUnique) {
  std::set<std::string> seen;
  for (int i = 0; i < 500; ++i) {
    const std::string uuid = Persistent::generateUuid();
    ASSERT_TRUE(isUuid4(uuid)) << uuid;
    seen.insert(uuid);
  }
  // A version 4 UUID has 122 random bits, so a repeat among 500 would point to a repeated
  // generator state, not to chance.
  EXPECT_EQ(seen.size(), 500u);
}

// A forked process makes UUIDs of its own, not the ones its parent makes
// next, also when the parent had made some before the fork.
TEST(Persistent, AForkedProcessMakesOtherUuidsThanItsParent) {
  // Seeds this thread's generator before the fork, so that the child inherits its state. Without
  // this call the child would seed afresh in any case and the test would prove nothing.
  Persistent::generateUuid();
  int pipe[2];
  ASSERT_EQ(::pipe(pipe), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    const std::string uuid = Persistent::generateUuid();
    const bool written = ::write(pipe[1], uuid.data(), uuid.size()) == 36;
    // Ends the child at once, without running the remaining tests or flushing output buffers
    // copied from the parent.
    _exit(written ? 0 : 1);
  }
  ::close(pipe[1]);
  // The parent's next UUID after the fork, the one a child with the inherited state would make as
  // well.
  const std::string parent = Persistent::generateUuid();
  char buffer[36];
  // The parent's write end is closed by now, so a child that dies before writing gives end of file
  // here instead of a read that never returns.
  const bool read = ::read(pipe[0], buffer, sizeof(buffer)) == 36;
  ::close(pipe[0]);
  int status = 1;
  // The child is reaped before its result is judged, so a failed check leaves no zombie behind.
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(read && WIFEXITED(status) && WEXITSTATUS(status) == 0);
  const std::string fromChild(buffer, sizeof(buffer));
  EXPECT_TRUE(isUuid4(fromChild)) << fromChild;
  EXPECT_NE(fromChild, parent);
}

TEST(Persistent, IdentityParentAndCopy) {
  PlainPersistent root("CASE", "A case", nullptr, 0);
  PlainPersistent child("S01", "", &root, 1);
  // Built with a null parent, a Persistent becomes its own parent, and parentId() then returns its
  // own id.
  EXPECT_EQ(root.parent(), &root);
  EXPECT_EQ(child.parent(), &root);
  EXPECT_EQ(root.fullTag(), "CASE");
  EXPECT_EQ(child.fullTag(), "CASE:S01");
  EXPECT_EQ(root.parentId(), 0);
  EXPECT_EQ(child.parentId(), 0);
  EXPECT_TRUE(isUuid4(root.uuid()));
  EXPECT_NE(root.uuid(), child.uuid());
  EXPECT_GT(root.createdAt(), 1.6e9); // after 2020
  EXPECT_EQ(root.updatedAt(), 0.0);

  PlainPersistent rootCopy(root);
  // The copy of a root must refer to itself and not to the original, which may be gone before it.
  EXPECT_EQ(rootCopy.parent(), &rootCopy);
  // Copying makes no new UUID and does not take over the old one either; the id is copied.
  EXPECT_EQ(rootCopy.uuid(), "");
  EXPECT_EQ(rootCopy.id(), 0);
  EXPECT_EQ(rootCopy.tag(), "CASE");
  EXPECT_GE(rootCopy.createdAt(), root.createdAt());
  PlainPersistent childCopy(child);
  EXPECT_EQ(childCopy.parent(), nullptr);
  EXPECT_EQ(childCopy.id(), 1);
  // Without a parent parentId() falls back to the copy's own id, so it gives 1 here and not the
  // root's 0.
  EXPECT_EQ(childCopy.parentId(), 1);

  // The tag goes through the strict constructor rule of Item, which refuses the colon that
  // fullTag() uses as separator.
  EXPECT_THROW(PlainPersistent("a:b", "", nullptr, 0), ErrorInvalidCharacter);
}

} // namespace
