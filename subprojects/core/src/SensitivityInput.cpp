/*
 * Turns a study's XML file into its input data and gives the value a controlled variable takes at
 * a grid digit. The reader goes through the scalar fields, then the controlled list, then the
 * monitored list, and throws at the first thing it cannot accept, naming the file.
 */
#include "velta/core/SensitivityInput.h"

#include "StudyInputXml.h"
#include "velta/utility/Error.h"

#include <algorithm>

using namespace StudyInputXml;

double ControlledVariable::value(int digit) const {
  // Equal steps with both ends included: 5 points from 10 to 20 put digit 3 at 10 / 4 * 3 + 10 =
  // 17.5. The lower bound of 1 on the divisor makes a single point give start instead of dividing
  // by zero.
  return (end - start) / static_cast<double>(std::max(points - 1, 1)) * digit + start;
}

// An empty monitored list is accepted, as are any order and timeout; a study without controlled
// variables has no grid and is not defined.
bool SensitivityInput::isDefined() const {
  return !type.empty() && id >= 0 && startinground >= 0 && !controlled.empty();
}

namespace {

constexpr const char *readerName = "SensitivityInputXml::SensitivityInputXml";

} // namespace

SensitivityInputXml::SensitivityInputXml(const std::string &fileName) {
  // Always throws, so the code after a call to it can rely on the tested value.
  const auto fail = [&fileName](const std::string &message) {
    throw ErrorRunTime(readerName, (message + ": " + fileName).c_str());
  };
  Document document;
  mxml_node_t *study = loadRoot(fileName, "sensitivity", readerName,
                                "invalid XML input file, could not opening sensitivity tree",
                                document);

  // The name is the one scalar field that may be absent; it then becomes empty.
  if (getElementText(study, "name", name) != 0)
    name.clear();
  std::string text;
  if (getElementText(study, "type", type) != 0)
    fail("invalid XML input file, could not read type field");
  if (getElementText(study, "id", text) != 0)
    fail("invalid XML input file, could not read id field");
  id = toInt(text);
  if (getElementText(study, "order", order) != 0)
    fail("invalid XML input file, could not read order field");
  if (getElementText(study, "timeout", text) != 0)
    fail("invalid XML input file, could not read timeout field");
  timeout = toDouble(text);
  if (getElementText(study, "startinground", text) != 0)
    fail("invalid XML input file, could not read startinground field");
  startinground = toInt(text);

  mxml_node_t *list = child(study, "controlled");
  if (!list)
    fail("invalid XML input file, could not open controlled variables tree");
  for (mxml_node_t *variable = firstVariable(list); variable;
       variable = nextVariable(variable, list)) {
    std::string points, label, path;
    // Read first, because the attribute readers below take the path for their error messages.
    if (!firstWord(variable, path))
      fail("invalid XML input file, controlled variable without a tag path");
    const double start = numberAttribute(variable, "start", path, readerName, fileName);
    const double end = numberAttribute(variable, "end", path, readerName, fileName);
    const int count = integerAttribute(variable, "points", path, readerName, fileName);
    // The text is fetched again beside the parsed count so that the message can quote what the
    // file says.
    getAttribute(variable, "points", points);
    std::string unit = unitAttribute(variable, "controlled", path, readerName, fileName);
    // The result is ignored: a label is optional.
    getAttribute(variable, "label", label);
    // Zero points are accepted while reading, but gridProblem asks for at least 1, so such a study
    // can be loaded and not executed.
    if (count < 0 || count > largestPoints)
      fail("invalid XML input file, controlled variable " + path + " has " + points +
           " points, outside 0 to " + std::to_string(largestPoints));
    requireWalkableRange(start, end, unit, path, readerName, fileName);
    controlled.emplace_back(path, unit, label, start, end, count);
  }

  list = child(study, "monitored");
  if (!list)
    fail("invalid XML input file, could not open monitored variables tree");
  for (mxml_node_t *variable = firstVariable(list); variable;
       variable = nextVariable(variable, list)) {
    MonitoredVariable monitoredVariable;
    getAttribute(variable, "label", monitoredVariable.label);
    if (!firstWord(variable, monitoredVariable.path))
      fail("invalid XML input file, monitored variable without a tag path");
    monitoredVariable.unit =
        unitAttribute(variable, "monitored", monitoredVariable.path, readerName, fileName);
    // The entry is added once its path and unit have been read, so the list holds complete entries
    // in file order.
    monitored.push_back(std::move(monitoredVariable));
  }
}
