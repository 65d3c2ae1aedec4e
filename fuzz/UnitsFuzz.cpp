// Unit texts as a user writes them (a study file's unit attribute, a stored
// UNIT column): the engine either knows the text or throws ErrorUnit, and a
// known unit converts to SI and back and names its dimension by a text the
// engine knows too.

#include "FuzzCheck.h"

#include "velta/value/ErrorUnit.h"
#include "velta/value/UnitEngine.h"
#include "velta/value/Value.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string unit(reinterpret_cast<const char *>(data), size);
  const Dimension *dimension = unitEngine.dimensionOfUnit(unit);
  UnitArray units(0);
  try {
    const double si = unitEngine.toSI(2.5, unit, units);
    fuzzCheck(dimension != nullptr || unit == "[invalid unit]", "toSI of an unknown unit", unit);
    if (units.isInvalid())
      return 0;
    fuzzCheck(std::isfinite(si), "a finite value in SI", unit);
    const double back = unitEngine.fromSI(si, unit);
    fuzzCheck(std::fabs(back - 2.5) <= 1e-9 * 2.5, "to SI and back", unit);
    const Value value(2.5, unit);
    fuzzCheck(value.units() == units, "a value's units those of its unit", unit);
    fuzzCheck(unitEngine.dimensionOfUnit(value.uom()) != nullptr, "a known exponent text", unit);
    fuzzCheck(std::fabs(value.toDouble(unit) - 2.5) <= 1e-9 * 2.5, "a value read back", unit);
  } catch (const ErrorUnit &) {
    fuzzCheck(dimension == nullptr, "ErrorUnit for a known unit", unit);
  }
  return 0;
}
