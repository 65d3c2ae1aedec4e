#pragma once
// What the generated reference pages (docs/units.md, docs/components.md)
// share: the line that marks a page as written by its program, the note
// lines of their inputs, and how they write numbers.

#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace Velta::User::referencePage {

// Lines of an input that begin so are notes of the input alone.
inline const std::string noteLine = "@#";

// The first line of a page that program writes from input and source.
inline std::string notice(const std::string &program, const std::string &input,
                          const std::string &source, const std::string &target) {
  return "<!-- Written by the program " + program + " from " + input + " and " + source +
         ": edit that file, not this one, and write this page again with \"ninja -C "
         "BUILD_DIRECTORY " +
         target + "\". -->\n";
}

// Six significant digits in the "C" locale.
inline std::string number(double x) {
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(6) << x;
  return text.str();
}

} // namespace Velta::User::referencePage
