// The JSON case descriptor of the verb "new": a text is read, reported as a
// syntax error, or refused with the exception the reader documents; what it
// reads is a value the case can be made of.

#include "FuzzCheck.h"

#include "velta/user/CaseDescriptor.h"
#include "velta/utility/Error.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size) {
  const std::string text(reinterpret_cast<const char *>(data), size);
  CaseDescriptor descriptor("Stadio", "st", "stage");
  try {
    parseCaseDescriptor(descriptor, text);
  } catch (const std::exception &) {
    return 0;
  } catch (const Error &) {
    return 0;
  }
  for (const auto &[path, value] : descriptor.quantities())
    fuzzCheck(std::isfinite(value), "a finite quantity", text);
  return 0;
}
