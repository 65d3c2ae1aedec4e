/*
 * Small text helpers: some edit the caller's string in place, others return a new one, and two
 * turn numbers into text.
 */
#include "velta/utility/StringEdits.h"

#include "velta/utility/Assert.h"

#include <charconv>

std::string replaceAngleBrackets(const std::string &text) {
  std::string result(text);
  for (char &c : result) {
    if (c == '<') {
      c = '(';
    } else if (c == '>') {
      c = ')';
    }
  }
  return result;
}

// An empty pattern matches at position 0, so the replacement is then inserted in front and the
// result is true.
bool replaceFirst(std::string &text, const std::string &pattern, const std::string &replacement) {
  const auto position = text.find(pattern);
  if (position == std::string::npos)
    return false;
  text.replace(position, pattern.size(), replacement);
  return true;
}

void trimSpaces(std::string &text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string::npos) {
    text.clear();
    return;
  }
  // A non-space character exists here, so the search cannot fail. For " ab  " the cut starts at 3,
  // then one leading space goes.
  text.erase(text.find_last_not_of(' ') + 1);
  text.erase(0, first);
}

std::string indexToLetter(int value) {
  VELTA_ASSERT_AS(value >= 0 && value < ('S' - 'A' - 1), "value < ('S' - 'A' - 1)",
                  "subprojects/utility/src/utility", 74);
  return std::string(1, "ABCDEFGHIJKLMNOPQRS"[value]);
}

// Works like %g but ignores the locale: 1234567 gives 1.23457e+06. to_chars writes no terminating
// zero, hence the end pointer.
std::string sixDigits(double value) {
  char buffer[32];
  const auto result =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
  return std::string(buffer, result.ptr);
}
