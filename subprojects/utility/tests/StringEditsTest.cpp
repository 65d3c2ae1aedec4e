/*
 * Covers small text helpers, the six-digit number format and the water saturation temperature. The
 * helpers that edit in place are run on copies of table rows, while the number format is measured
 * against a standard stream instead of fixed strings.
 */
#include "velta/utility/StringEdits.h"
#include "velta/utility/WaterSaturation.h"

#include <gtest/gtest.h>

#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

namespace {

TEST(StringEdits, ReplaceAngleBrackets) {
  EXPECT_EQ(replaceAngleBrackets("a<b>c<<"), "a(b)c((");
  EXPECT_EQ(replaceAngleBrackets(""), "");
}

struct ReplaceCase {
  std::string text, pattern, replacement;
  bool found;
  std::string result;
};

TEST(StringEdits, ReplaceFirst) {
  // An empty pattern counts as found at the start, so "ab" becomes "xab". The pattern is literal
  // text, not a regular expression, as "[" shows.
  const std::vector<ReplaceCase> cases = {
      {"out3out", "out", "in", true, "in3out"}, {"port", "out", "in", false, "port"},
      {"ab", "abc", "x", false, "ab"},          {"ab", "", "x", true, "xab"},
      {"S[0]", "[", "(", true, "S(0]"},
  };
  // Copied by value because replaceFirst edits its first argument and the table is const.
  for (auto c : cases) {
    EXPECT_EQ(replaceFirst(c.text, c.pattern, c.replacement), c.found);
    EXPECT_EQ(c.text, c.result);
  }
}

TEST(StringEdits, TrimSpacesRemovesOnlyBlanks) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"  amount flow ", "amount flow"}, {"   ", ""}, {"", ""}, {"\tx ", "\tx"}, {"x", "x"},
  };
  for (auto [text, expected] : cases) {
    trimSpaces(text);
    EXPECT_EQ(text, expected);
  }
}

TEST(StringEdits, SixDigitsWritesWhatADefaultStreamWrites) {
  // Rounding at the sixth digit, the switch to exponents below 1e-4 and from
  // 1e6, signed zero, subnormals, the largest double and the non-numbers.
  const double values[] = {0.0,     -0.0,        1.0,          0.1,     123456.0, 1234567.0,
                           999999.5, 0.0001,     0.00009999995, 1e-5,    -2.5e-300, 4.9e-324,
                           1.7976931348623157e308, 273.15, 101325.0, -1e6,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::numeric_limits<double>::quiet_NaN()};
  for (double value : values) {
    std::ostringstream stream;
    // The classic locale keeps a global locale with a decimal comma or digit grouping from
    // changing the expected text.
    stream.imbue(std::locale::classic());
    stream << value;
    EXPECT_EQ(sixDigits(value), stream.str()) << stream.str();
  }
}

TEST(StringEdits, IndexToLetter) {
  EXPECT_EQ(indexToLetter(0), "A");
  EXPECT_EQ(indexToLetter(16), "Q");
}

// The limit is 'S' - 'A' - 1 = 18 - 1 = 17, so 16 ("Q") is the last index accepted. The expected
// text is a regular expression, hence the escaped parentheses, and it includes a file name and
// line that must stay fixed when the code moves.
TEST(StringEditsDeathTest, IndexToLetterBeyondSixteenIsFatal) {
  EXPECT_DEATH(indexToLetter(17), "Assertion failed: value < \\('S' - 'A' - 1\\), file "
                                  "subprojects/utility/src/utility, line 74");
}

TEST(WaterSaturation, Temperature) {
  // 1 / (c0 + c1 L + c2 L^2 + c3 L^3) by hand with L = ln(101325) = 11.526080
  // gives 1 / 0.0026789 = 373.29 K (the correlation's value, 0.17 K above the
  // true boiling point).
  EXPECT_NEAR(waterSaturationTemperature(101325.0), 373.29, 0.01);
  // 2.2055e7 itself still uses the correlation; just above it the result drops from 648.68 to the
  // constant 647.096, which is why the next check can be exact.
  EXPECT_NEAR(waterSaturationTemperature(2.2055e7), 648.68, 0.01);
  EXPECT_EQ(waterSaturationTemperature(2.2055e7 * (1 + 1e-12)), 647.096);
}

} // namespace
