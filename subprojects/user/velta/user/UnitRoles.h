#pragma once
// The role of each variable of the units that docs/units.md lists: what a
// case gives, what the calculation computes, and what an option decides.
// The units' input and output flags do not tell it (the separator flags
// its given temperature as an output, the divider its given fractions, and
// most given parameters carry no flag at all), so the roles are kept here,
// read from each unit's calculation; a test holds those of the units it
// calculates (UnitRolesTest) to what their calculations write.

#include <optional>
#include <string>

class Node;
class Object;

namespace Velta::User::unitRoles {

struct Role {
  enum class Kind { given, computed, byOption, other };
  enum class Test { beginsWith, endsWith, is };
  std::string text; // as the page shows it
  Kind kind;
  // byOption: the string variable of the unit that decides, and how its
  // value is tested against value.
  std::string optionTag;
  Test test;
  std::string value;
};

// The role of the variable tag (indices as letters: "outSplit[i][j]") of
// unit, by the first of the unit's families that lists it. A variable that
// no family lists throws ErrorRunTime naming the unit's type and the tag:
// a new variable needs its role here before the page can be written.
const Role &roleOf(const Node &unit, const std::string &tag);

// For the unit as its options stand: true when the role makes the
// variable given, false when computed; nothing when the role is neither
// (an option, a role with its own rule, an option per element).
std::optional<bool> givenNow(Object &unit, const Role &role);

// The tag with its indices as letters: "outSplit[1][3]" becomes
// "outSplit[i][j]".
std::string indexPattern(const std::string &tag);

} // namespace Velta::User::unitRoles
