/*
 * Reads a homotopy definition from an XML file and supplies the value each controlled variable
 * takes at each point. The constructor reads type, id and point count, then the list of variables,
 * and throws at the first entry it cannot accept. Homotopy::execute later asks value() for every
 * point in turn.
 */
#include "velta/core/HomotopyInput.h"

#include "StudyInputXml.h"
#include "velta/utility/Error.h"
#include "velta/value/Value.h"

#include <algorithm>

using namespace StudyInputXml;

// Equal steps from start to end: 300 to 400 over 5 points steps by 25, so point 2 gives 350. A
// single point yields start, and the max avoids dividing by zero there.
double HomotopyVariable::value(int point, int points) const {
  return (end - start) / static_cast<double>(std::max(points - 1, 1)) * point + start;
}

namespace {

constexpr const char *readerName = "HomotopyInputXml::HomotopyInputXml";

} // namespace

HomotopyInputXml::HomotopyInputXml(const std::string &fileName) {
  const auto fail = [&fileName](const std::string &message) {
    throw ErrorRunTime(readerName, (message + ": " + fileName).c_str());
  };
  Document document;
  mxml_node_t *homotopy =
      loadRoot(fileName, "homotopy", readerName, "error opening homotopy", document);

  std::string text;
  if (getElementText(homotopy, "type", type) != 0)
    fail("invalid XML input file, could not read type field");
  if (getElementText(homotopy, "id", text) != 0)
    fail("invalid XML input file, could not read id field");
  id = toInt(text);
  if (getElementWords(homotopy, "points", text) != 0)
    fail("invalid XML input file, could not read points field");
  const std::optional<int> count = wholeInt(text);
  // refuseNumber must not return, since count is dereferenced right after.
  if (!count)
    refuseNumber(readerName, fileName, text, "points", true);
  // Without a point the run would calculate nothing and store the case
  // unchanged, as if it had walked; with more it would outlast any use.
  if (*count < 1 || *count > largestPoints)
    throw ErrorRunTime(readerName, ("invalid XML input file " + fileName + ": " + text +
                                    " points, a homotopy needs 1 to " +
                                    std::to_string(largestPoints))
                                       .c_str());
  points = *count;

  mxml_node_t *list = child(homotopy, "controlled");
  if (!list)
    fail("invalid XML input file, could not open controlled variables tree");
  for (mxml_node_t *variable = firstVariable(list); variable;
       variable = nextVariable(variable, list)) {
    std::string path;
    if (!firstWord(variable, path))
      fail("invalid XML input file, controlled variable without a tag path");
    const double start = numberAttribute(variable, "start", path, readerName, fileName);
    const double end = numberAttribute(variable, "end", path, readerName, fileName);
    std::string unit = unitAttribute(variable, "controlled", path, readerName, fileName);
    requireWalkableRange(start, end, unit, path, readerName, fileName);
    // Start and end are kept in SI; the unit stays for the run to check
    // against the quantity's own.
    const auto toSI = [&unit](double value) {
      // A number without a unit is taken to be in SI already.
      return unit.empty() ? value : Value(value, unit).value();
    };
    // Braced initialisers are evaluated left to right, so both toSI calls have used unit, which
    // the lambda holds by reference, before it is moved away. Keep unit last.
    controlled.push_back({std::move(path), toSI(start), toSI(end), std::move(unit)});
  }
}
