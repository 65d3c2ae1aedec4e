#pragma once
// The description of a sensitivity study: a stored case (type and id), the
// controlled quantities varied over a rectangular grid, the monitored ones
// recorded at every grid point, the order in which the points are visited
// ("boustrophedon", "quasi-spiral", anything else lexicographical) and the
// first round to calculate.

#include <string>
#include <vector>

struct MonitoredVariable {
  // Tag path of a quantity of the case's model.
  std::string path;
  // Unit of the values set and reported; empty: the quantity's own unit.
  std::string unit;
  std::string label;
};

struct ControlledVariable : MonitoredVariable {
  ControlledVariable() = default;
  ControlledVariable(std::string path, std::string unit, std::string label, double start,
                     double end, int points)
      : MonitoredVariable{std::move(path), std::move(unit), std::move(label)}, start(start),
        end(end), points(points) {}

  // Grid value of digit d (0 <= d < points): start at 0, end at the last.
  double value(int digit) const;

  double start = 0.0;
  double end = 0.0;
  int points = 0;
};

class SensitivityInput {
public:
  // A type, an id and a start round of 0 or more, and a controlled variable.
  bool isDefined() const;

  std::string name;
  std::string type;
  int id = -1;
  std::string order;
  double timeout = 0.0;
  int startinground = -1;
  std::vector<ControlledVariable> controlled;
  std::vector<MonitoredVariable> monitored;
};

// SensitivityInput read from an XML file ("SensitivityInput.xml" for the
// program). Any fault of the file raises ErrorRunTime from
// "SensitivityInputXml::SensitivityInputXml" whose message ends with
// ": " + the file name; a start, end or points attribute that is present
// but not one number (points: an integer) is refused with a message that
// names the file, the variable, the attribute and the text. An absent one
// reads 0; id, timeout and startinground are read as atoi and atof read.
// A unit attribute that the units engine does not know is refused likewise,
// naming the unit and the variable, and so are points outside 0 to 999 and
// a start and end whose step, or whose values in SI, are beyond the range of
// doubles.
class SensitivityInputXml : public SensitivityInput {
public:
  explicit SensitivityInputXml(const std::string &fileName);
};
