// Stored doubles read exactly: the SQL that gives a SQLite number as the
// text "m k" (see PersistencyOdbcNumbers.h).

#include "PersistencyOdbcNumbers.h"

#include "PersistencyOdbcElements.h"

#include <charconv>
#include <cmath>
#include <string>

namespace odbcNumbers {

namespace {

// x * 2^scale in SQL, exactly: products by integer literals of at most
// 2^62, which SQLite takes as they are written, or a division by one.
std::string timesPowerOfTwo(const std::string &x, int scale) {
  if (scale < 0)
    return x + " / " + std::to_string(1LL << -scale);
  std::string product = x;
  for (; scale > 62; scale -= 62)
    product += " * " + std::to_string(1LL << 62);
  return product + " * " + std::to_string(1LL << scale);
}

} // namespace

std::string CommonMagnitudes::bound(int bin) {
  const int exponent = lowest + 9 * bin;
  if (exponent >= 0 && exponent <= 62)
    return std::to_string(1LL << exponent);
  char text[32];
  return std::string(text, std::to_chars(text, text + sizeof(text), std::ldexp(1.0, exponent)).ptr);
}

// A column of REAL affinity gives every number as a real. Should a number
// be an integer all the same, the bins whose scale is a product (the
// smallest magnitudes) could only hold 0, which they never see, and those
// whose scale is a power of at most 2^62 multiply it exactly: the double of
// their "m k" is the double of the integer. A division would cut bits:
// those bins ask for the type.
std::string CommonMagnitudes::text(const std::string &x, int first, int last) {
  if (last - first == 1) {
    const int scale = 53 - lowest - 9 * first;
    if (first == bareBin)
      return "CAST(" + timesPowerOfTwo(x, scale) + " AS INTEGER)";
    const std::string exact =
        "CAST(" + timesPowerOfTwo(x, scale) + " AS INTEGER) || ' " + std::to_string(scale) + "'";
    if (scale >= 0)
      return exact;
    return "CASE WHEN typeof(" + x + ") = 'real' THEN " + exact + " ELSE printf('%lld 0', " + x +
           ") END";
  }
  const int middle = (first + last) / 2;
  return "CASE WHEN " + x + " < " + bound(middle) + " THEN " + text(x, first, middle) +
         " ELSE " + text(x, middle, last) + " END";
}

std::string doubleColumn(bool exactText, const std::string &column) {
  if (!exactText)
    return column;
  // Most numbers are positive, of common magnitudes, or 0 (a text or blob
  // compares above every number, NULL with none). The bins need not ask
  // for the type: see CommonMagnitudes.
  const std::string common = "CASE WHEN " + column + " >= " + CommonMagnitudes::bound(0) +
                             " AND " + column + " < " +
                             CommonMagnitudes::bound(CommonMagnitudes::bins) + " THEN " +
                             CommonMagnitudes::text(column) + " WHEN " + column +
                             " = 0 THEN '0 0' ELSE ";
  // Below 1e-280 the power of two would pass 2^1023: applied in two steps.
  const std::string scale = "(60 - CAST(floor(log2(abs(" + column + "))) AS INTEGER))";
  // Then what has an exponent to be found, in the fewest steps.
  const std::string scaled = "CAST(CAST(" + column + " * pow(2, " + scale +
                             ") AS INTEGER) AS TEXT) || ' ' || " + scale;
  return common + "CASE WHEN abs(" + column +
         ") BETWEEN 1e-280 AND 1.7976931348623157e308 AND typeof(" + column + ") = 'real' THEN " +
         scaled + " ELSE CASE typeof(" + column + ") WHEN 'null' THEN NULL WHEN 'integer' THEN printf('%lld 0', " +
         column + ") WHEN 'real' THEN CASE WHEN " + column + " = 0 THEN '0 0' WHEN abs(" + column +
         ") > 1.7976931348623157e308 THEN CASE WHEN " + column +
         " > 0 THEN 'inf' ELSE '-inf' END WHEN abs(" + column +
         ") > 1e-280 THEN printf('%lld %d', CAST(" + column + " * pow(2, " + scale +
         ") AS INTEGER), " + scale + ") ELSE printf('%lld %d', CAST(" + column + " * pow(2, " +
         scale + " / 2) * pow(2, " + scale + " - " + scale + " / 2) AS INTEGER), " + scale +
         ") END WHEN 'blob' THEN CASE WHEN " + column + " = " + odbcElements::negativeZeroBytes +
         " THEN '-0' ELSE 'blob' END ELSE 'text' END END END";
}

} // namespace odbcNumbers
