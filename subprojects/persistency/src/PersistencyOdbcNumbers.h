#pragma once
// Stored doubles read exactly. The SQLite driver hands doubles over as text
// of 15 digits, and SQLite's own printf is not exact either (nor are its
// conversions of huge or tiny numbers). There a VALUE column is read as the
// text "m k" of two integers, x = m * 2^-k exactly, which SQL builds (see
// doubleColumn) and exactNumber reads back. PostgreSQL writes a number as
// its shortest exact text (the driver asks for all its digits), which
// decimal reads.

#include <charconv>
#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace odbcNumbers {

// The SQL expression that gives column exactly on SQLite (exactText), as
// the text "m k"; column itself elsewhere. m is x scaled by a power of two
// to an integer below 2^63, which multiplications by powers of two and the
// conversion to an integer do without rounding; a positive m alone stands
// for "m 60" (see CommonMagnitudes::bareBin). -0.0, which SQLite keeps as
// the bytes of its pattern (see odbcElements::setNegativeZero), reads "-0";
// text or other bytes where a number belongs read "text" or "blob", an
// infinity "inf" or "-inf".
std::string doubleColumn(bool exactText, const std::string &column);

// The positive numbers of common magnitudes as "m k" by comparisons with
// constants, where the general way costs two log2, a pow and their casts,
// each twice. Bin b holds [2^(lowest + 9b), 2^(lowest + 9b + 9)) and scales
// by 2^k, k = 53 - lowest - 9b: a number of exponent e from lowest + 9b - 1
// to lowest + 9b + 9 becomes an integer below 2^63, exactly. That one
// exponent more at either end covers a bound that SQLite reads a little off.
class CommonMagnitudes {
public:
  static constexpr int lowest = -70;
  static constexpr int bins = 16;
  // The bin of [2^-7, 4), where fractions and most numbers of order one
  // lie, gives m alone, an integer: joining " k" to it would cost SQLite a
  // new text for each of the most common numbers. Its k is bareScale.
  static constexpr int bareBin = 7;
  static constexpr int bareScale = 53 - lowest - 9 * bareBin;

  // The lower bound of a bin, as an SQL number.
  static std::string bound(int bin);
  // The bins first to last, as a search by halves (see the .cpp).
  static std::string text(const std::string &x, int first = 0, int last = bins);
};

// The number of a text "m k" (m * 2^-k), "m" (m * 2^-bareScale, m > 0)
// or "-0"; none for any other text.
inline std::optional<double> exactNumber(std::string_view text) {
  if (text == "-0")
    return -0.0;
  if (text == "inf" || text == "-inf")
    return text == "inf" ? HUGE_VAL : -HUGE_VAL;
  long long mantissa = 0;
  int scale = 0;
  const char *const end = text.data() + text.size();
  const auto [middle, error] = std::from_chars(text.data(), end, mantissa);
  if (error == std::errc() && middle == end && mantissa > 0)
    return std::ldexp(static_cast<double>(mantissa), -CommonMagnitudes::bareScale);
  const bool valid = error == std::errc() && middle != end && *middle == ' ' &&
                     std::from_chars(middle + 1, end, scale).ptr == end;
  if (!valid)
    return std::nullopt;
  return std::ldexp(static_cast<double>(mantissa), -scale);
}

// A number as PostgreSQL writes one.
inline std::optional<double> decimal(std::string_view text) {
  if (text == "Infinity" || text == "-Infinity")
    return text[0] == '-' ? -HUGE_VAL : HUGE_VAL;
  if (text == "NaN")
    return std::numeric_limits<double>::quiet_NaN();
  double value = 0;
  const auto [rest, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || rest != text.data() + text.size())
    return std::nullopt;
  return value;
}

} // namespace odbcNumbers
