// Chemical formulas as component data give them: the reader keeps what it
// could read, with counts that a molar mass can be made of.

#include "FuzzCheck.h"

#include "velta/components/Formula.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  const ParsedFormula formula = parseFormula(text);
  for (const auto &[symbol, count] : formula) {
    fuzzCheck(!symbol.empty() && symbol.size() <= 2, "a symbol of one or two letters", text);
    fuzzCheck(text.find(symbol) != std::string::npos, "a symbol of the text", text);
    fuzzCheck(count >= 0 && std::isfinite(count), "a finite count of 0 or more", text);
  }
  const double mass = formulaMolarMass(formula);
  fuzzCheck(std::isfinite(mass) && mass >= 0, "a finite molar mass of 0 or more", text);
  return 0;
}
