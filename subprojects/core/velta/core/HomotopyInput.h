#pragma once
// The description of a homotopy: quantities of a stored case moved along
// straight lines from start to end values (in SI units) in a number of
// equal steps, the start and the end included.

#include <string>
#include <utility>
#include <vector>

struct HomotopyVariable {
  HomotopyVariable() = default;
  HomotopyVariable(std::string path, double start, double end, std::string unit = {})
      : path(std::move(path)), start(start), end(end), unit(std::move(unit)) {}

  // Value of point i of n (0 <= i < n): start at 0, end at n - 1.
  double value(int point, int points) const;

  std::string path;
  double start = 0.0;
  double end = 0.0;
  // Unit in which start and end were given (they are held in SI); empty:
  // given in SI.
  std::string unit;
};

class HomotopyInput {
public:
  std::string type;
  int id = -1;
  int points = 10;
  std::vector<HomotopyVariable> controlled;
};

// HomotopyInput read from an XML file ("Homotopy.xml" for the program). A
// missing or unreadable file, or one without the "homotopy" element or a
// required element inside it, raises ErrorRunTime from
// "HomotopyInputXml::HomotopyInputXml" whose message ends with ": " + the
// file name: a run over unchanged defaults would only repeat one
// calculation. A points element, or a start or end attribute present, that
// is not one number (points: an integer) is refused likewise, the message
// naming the file, the variable, the attribute and the text: a typo would
// walk the case towards 0 and store it there. An absent attribute reads 0.
// Fewer than 1 point is refused likewise (the run would do nothing and
// store the case as if it had walked), and so are more than 999 (the run
// would last for days), a unit attribute that the units engine does not
// know, and a start and end whose values or step in SI are beyond the range
// of doubles; start and end given in a known unit are converted to SI.
class HomotopyInputXml : public HomotopyInput {
public:
  explicit HomotopyInputXml(const std::string &fileName);
};
