/*
 * Divides unit exponents by an integer and writes units as text; toString and the stream operator
 * both take their text from print.
 */
#include "velta/value/UnitArray.h"

#include <charconv>
#include <ostream>

UnitArray &UnitArray::operator/=(int n) {
  VELTA_ASSERT(n != 0);
  if (isInvalid())
    return *this;
  // Widened to 64 bits because dividing the most negative 32-bit exponent by -1 would overflow.
  for (int i = 0; i < ndimensions; ++i)
    exponents_[i] = static_cast<std::int32_t>(static_cast<std::int64_t>(exponents_[i]) / n);
  return *this;
}

void UnitArray::print(std::string &text) const {
  text.clear();
  if (isInvalid()) {
    text = "[invalid unit]";
    return;
  }
  for (int i = 0; i < ndimensions; ++i) {
    const std::int32_t exponent = exponents_[i];
    if (exponent == 0)
      continue;
    if (!text.empty())
      text += ' ';
    text += baseUnitSymbols[i];
    if (exponent != 1) {
      // to_chars writes plain decimal independent of any locale.
      char digits[16];
      // The longest exponent, -2147483648, takes 11 characters, so the conversion cannot run out
      // of room.
      const auto result = std::to_chars(digits, digits + sizeof digits, exponent);
      text += '^';
      text.append(digits, result.ptr);
    }
  }
}

// The next call overwrites the returned string; copy it, or use print, to keep two texts.
const std::string &UnitArray::toString() const {
  static std::string shared;
  print(shared);
  return shared;
}

std::ostream &operator<<(std::ostream &stream, const UnitArray &units) {
  std::string text;
  units.print(text);
  return stream << text;
}
