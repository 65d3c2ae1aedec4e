/*
 * Holds the description of a type, with its options and quantities, and writes it as JSON text.
 * Each toJson builds its own string by appending to it through the helpers at the top;
 * TypeDescriptor::toJson nests the records' results through appendArray. The helpers write no
 * separators around themselves, so the callers place the commas.
 */
#include "velta/persistency/TypeDescriptor.h"

#include "velta/utility/Json.h"
#include "velta/utility/StringEdits.h"

#include <cmath>
#include <utility>

using Velta::Utility::appendJsonEscaped;

namespace {

// Appends "key":"text" with the text escaped.
void appendString(std::string &out, const char *key, const std::string &text) {
  out += '"';
  // The key goes in unescaped, so it must hold no quote, backslash or control character.
  out += key;
  out += "\":\"";
  appendJsonEscaped(out, text);
  out += '"';
}

void appendInteger(std::string &out, const char *key, int value) {
  out += '"';
  out += key;
  out += "\":";
  out += std::to_string(value);
}

// General format, six significant digits, as 1e-05; JSON has no infinity
// or NaN, so a non-finite value is written as null.
std::string formatNumber(double value) {
  // A reader of the JSON must therefore accept null where it expects a number.
  if (!std::isfinite(value))
    return "null";
  return sixDigits(value);
}

// Record needs a toJson() that returns a complete JSON value. An empty vector gives "key":[].
template <class Record>
void appendArray(std::string &out, const char *key, const std::vector<Record> &records) {
  out += '"';
  out += key;
  out += "\":[";
  for (std::size_t i = 0; i < records.size(); ++i) {
    if (i > 0)
      out += ',';
    out += records[i].toJson();
  }
  out += ']';
}

} // namespace

// Inside the initializers a bare name means the parameter, which is moved from; the constructors
// here need no body, and one added later would see the emptied strings under these names. The
// range is stored as given, without comparing value to min and max.
IntegerOption::IntegerOption(std::string name, std::string description, int value, int min,
                             int max)
    : name(std::move(name)), description(std::move(description)), value(value), min(min),
      max(max) {}

std::string IntegerOption::toJson() const {
  std::string out = "{";
  appendString(out, "name", name);
  out += ',';
  appendString(out, "description", description);
  out += ',';
  appendInteger(out, "value", value);
  out += ',';
  appendInteger(out, "min", min);
  out += ',';
  appendInteger(out, "max", max);
  out += '}';
  return out;
}

StringOption::StringOption(std::string name, std::string description, std::string value,
                           std::string enumerator)
    : name(std::move(name)), description(std::move(description)), value(std::move(value)),
      enumerator(std::move(enumerator)) {}

std::string StringOption::toJson() const {
  std::string out = "{";
  appendString(out, "name", name);
  out += ',';
  appendString(out, "description", description);
  out += ',';
  appendString(out, "value", value);
  out += ',';
  appendString(out, "enumerator", enumerator);
  out += '}';
  return out;
}

QuantityDescriptor::QuantityDescriptor(std::string fulltag, std::string description, double value,
                                       std::string unit)
    : fulltag(std::move(fulltag)), description(std::move(description)), value(value),
      unit(std::move(unit)) {}

std::string QuantityDescriptor::toJson() const {
  std::string out = "{";
  appendString(out, "fulltag", fulltag);
  out += ',';
  appendString(out, "description", description);
  // The key is written by hand because formatNumber returns a bare number or null, which
  // appendString would put in quotes.
  out += ",\"value\":";
  out += formatNumber(value);
  out += ',';
  appendString(out, "unit", unit);
  out += '}';
  return out;
}

TypeDescriptor::TypeDescriptor(std::string name, std::string description, std::string category,
                               bool instantiable, std::vector<IntegerOption> integerOptions,
                               std::vector<StringOption> stringOptions,
                               std::vector<QuantityDescriptor> quantities, std::string icon)
    : name(std::move(name)), description(std::move(description)), category(std::move(category)),
      instantiable(instantiable), integerOptions(std::move(integerOptions)),
      stringOptions(std::move(stringOptions)), quantities(std::move(quantities)),
      icon(std::move(icon)) {}

std::string TypeDescriptor::toJson() const {
  std::string out = "{";
  appendString(out, "name", name);
  // The outer object separates its members with a comma and a space and closes with " }", unlike
  // the nested records. JSON parsers ignore the difference, but a comparison of the text does not.
  out += ", ";
  appendString(out, "description", description);
  out += ", ";
  appendString(out, "category", category);
  out += ", ";
  // Without an icon the category names the picture: category "flash" gives "flash.svg", while icon
  // "drum" gives "drum.svg".
  appendString(out, "icon", (icon.empty() ? category : icon) + ".svg");
  out += ", \"instantiable\":";
  out += instantiable ? "true" : "false";
  out += ", ";
  appendArray(out, "integerOptions", integerOptions);
  out += ", ";
  appendArray(out, "stringOptions", stringOptions);
  out += ", ";
  appendArray(out, "quantities", quantities);
  out += " }";
  return out;
}
