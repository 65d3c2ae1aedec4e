// Reading the case descriptor of the verb "new".
#include "velta/user/CaseDescriptor.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace {

// The descriptor starts with known names, so a test can tell a name that the text replaced from
// one that was kept.
struct Read {
  CaseDescriptor descriptor{"Type", "tag", "description"};
  bool parsed = false;
  std::string errors;
};

// Only for texts that the parser does not throw on: an exception would skip the call that ends the
// capture of standard error.
Read read(const std::string &text) {
  Read result;
  testing::internal::CaptureStderr();
  result.parsed = parseCaseDescriptor(result.descriptor, text);
  result.errors = testing::internal::GetCapturedStderr();
  return result;
}

TEST(CaseDescriptor, UsageExampleGivesOptionsAndKeepsNames) {
  const Read r = read(
      R"({"stringOptions":{"a":"b","c":"d","e":"f"},"integerOptions":{"g":1,"h":2}})");
  EXPECT_TRUE(r.parsed);
  // Comparing whole maps also catches an option too many.
  EXPECT_EQ(r.descriptor.strings(),
            (std::map<std::string, std::string>{{"a", "b"}, {"c", "d"}, {"e", "f"}}));
  EXPECT_EQ(r.descriptor.integers(), (std::map<std::string, int>{{"g", 1}, {"h", 2}}));
  EXPECT_EQ(r.descriptor.type(), "Type");
  EXPECT_EQ(r.descriptor.tag(), "tag");
  EXPECT_EQ(r.descriptor.description(), "description");
}

// A member of the text replaces its own name and leaves the others alone.
TEST(CaseDescriptor, NamesAreReplacedOneByOne) {
  const Read tagOnly = read(R"({"tag":"T1"})");
  EXPECT_EQ(tagOnly.descriptor.tag(), "T1");
  EXPECT_EQ(tagOnly.descriptor.type(), "Type");
  EXPECT_EQ(tagOnly.descriptor.description(), "description");

  // The options survive a later replacement of the description.
  const Read all = read(R"({"type":"X","tag":"Y","description":"Z","integerOptions":{"n":3}})");
  EXPECT_EQ(all.descriptor.type(), "X");
  EXPECT_EQ(all.descriptor.tag(), "Y");
  EXPECT_EQ(all.descriptor.description(), "Z");
  EXPECT_EQ(all.descriptor.getInteger("n"), 3);
}

TEST(CaseDescriptor, ValuesAreConverted) {
  const Read r = read(R"({"integerOptions":{"real":2.9,"negative":-2.9,"yes":true,"no":false},)"
                      R"("stringOptions":{"number":5,"flag":true,"nothing":null},)"
                      R"("quantities":{"S01:Tphase.T":350,"P":true}})");
  // Reals are cut towards zero, neither rounded nor floored: 2.9 gives 2 and -2.9 gives -2.
  EXPECT_EQ(r.descriptor.getInteger("real"), 2);
  EXPECT_EQ(r.descriptor.getInteger("negative"), -2);
  EXPECT_EQ(r.descriptor.getInteger("yes"), 1);
  EXPECT_EQ(r.descriptor.getInteger("no"), 0);
  EXPECT_EQ(r.descriptor.getString("number"), "5");
  EXPECT_EQ(r.descriptor.getString("flag"), "true");
  // A null still makes an entry, so the option counts as present.
  EXPECT_TRUE(r.descriptor.hasString("nothing"));
  EXPECT_EQ(r.descriptor.getString("nothing"), "");
  // The key keeps its colon and dot, and true becomes 1.0.
  EXPECT_EQ(r.descriptor.quantities(),
            (std::map<std::string, double>{{"P", 1.0}, {"S01:Tphase.T", 350.0}}));
}

// A group of the wrong kind or an unknown key is no failure: parsing still returns true.
TEST(CaseDescriptor, EmptyFormsChangeNothingAndOthersAreNamed) {
  const std::pair<const char *, std::string> forms[] = {
      {"", ""},
      {"null", ""},
      {"{}", ""},
      {R"({"stringOptions":"abc"})",
       "Warning: the case descriptor's \"stringOptions\" is not an object of names and values; "
       "it is ignored\n"},
      {R"({"stringOptions":[],"quantities":null,"other":[1]})",
       "Warning: the case descriptor's key \"other\" is unknown and ignored (known keys: type, "
       "tag, description, stringOptions, integerOptions, quantities)\n"}};
  // The whole text is compared, so a second warning would fail too. In the last form only "other"
  // is named, not the empty array or the null.
  for (const auto &[text, warning] : forms) {
    SCOPED_TRACE(text);
    const Read r = read(text);
    EXPECT_TRUE(r.parsed);
    EXPECT_EQ(r.errors, warning);
    EXPECT_TRUE(r.descriptor.strings().empty());
    EXPECT_TRUE(r.descriptor.integers().empty());
    EXPECT_TRUE(r.descriptor.quantities().empty());
    EXPECT_EQ(r.descriptor.tag(), "tag");
  }
}

// The object is complete and valid by itself; what follows it makes the parse fail.
TEST(CaseDescriptor, TextAfterTheValueIsASyntaxError) {
  const Read r = read(R"({"quantities":{"T":400}} xyz)");
  EXPECT_FALSE(r.parsed);
  // Only the beginning of the message is fixed here.
  EXPECT_EQ(r.errors.rfind("Failed to parse Case descriptor: ", 0), 0u) << r.errors;
}

// Members take effect as they are read. The tag is already "T2" when the missing colon after
// "description" stops the parse, so a false result does not mean an unchanged descriptor.
TEST(CaseDescriptor, SyntaxErrorIsReportedAfterReadingWhatCameFirst) {
  const Read r = read(R"({"tag":"T2", "description")");
  EXPECT_FALSE(r.parsed);
  EXPECT_EQ(r.errors.rfind("Failed to parse Case descriptor: ", 0), 0u) << r.errors;
  EXPECT_EQ(r.descriptor.tag(), "T2");
}

// These texts are well-formed JSON with values that do not fit, and they raise an exception where
// a syntax error returns false. The number 3000000000, for example, is above 2147483647, the
// largest 32-bit int.
TEST(CaseDescriptor, UnconvertibleValuesThrowNamingWhatIsWrong) {
  // What the message must hold: the member and its group, or that the
  // root is no object (the library's own texts name neither).
  const struct {
    // The second member is a part that the exception's message must contain, not the whole
    // message.
    const char *text, *named;
  } cases[] = {
      {"[1]", "must be one JSON object"},
      {"[]", "must be one JSON object"},
      {"5", "must be one JSON object"},
      {R"("x")", "must be one JSON object"},
      {R"({"tag":[1]})", ""},
      {R"({"integerOptions":{"n":"x"}})", "integerOptions \"n\""},
      {R"({"integerOptions":{"n":3000000000}})", "integerOptions \"n\""},
      {R"({"quantities":{"T":{"v":1}}})", "quantities \"T\""},
      {R"({"quantities":{"T":"abc"}})", "quantities \"T\""},
      {R"({"stringOptions":[1]})", "must be an object"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.text);
    // Made anew for each text, so nothing read from one case reaches the next.
    CaseDescriptor descriptor("Type", "tag", "");
    try {
      parseCaseDescriptor(descriptor, c.text);
      // Reached only when the parser returns. The failure is recorded without ending the loop, and
      // the remaining texts are still tried.
      ADD_FAILURE() << "no exception";
    } catch (const std::exception &e) {
      EXPECT_NE(std::string(e.what()).find(c.named), std::string::npos) << e.what();
    }
  }
}

} // namespace
