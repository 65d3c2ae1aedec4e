#pragma once
// The reference page of the units a user places in a flowsheet
// (docs/units.md), written from what the unit types register, so that it
// cannot fall behind them: a type's description and options as the type
// factory lists them, and its ports and variables as a unit of the type
// built with its listed defaults holds them. What no registration knows
// (the letters an option takes, what a quantity means in the calculation)
// is written by hand in the page's input (docs/units.md.in), which this
// copies around the generated parts.

#include <iosfwd>

namespace Velta::User {

// Writes a line that marks the page as generated, then copies handText to
// page, line by line, except three kinds of line:
//   "@unit TYPE"  the generated section of the registered type TYPE: its
//                 description, ports, options and variables with their
//                 roles (unitRoles::roleOf), leaving out the variables
//                 that every unit of the page has and the connectivity's
//                 records that the ports line tells;
//   "@common"     the table of those shared variables;
//   "@#..."       a note of the input alone, left out.
// Variables that differ only in their indices ("mdotcomps[0]" to
// "mdotcomps[10]") make one row. Numbers are written in the "C" locale with
// six significant digits; the order is that of the input and of the tags,
// so the same registrations give the same page. The kernel must be
// initialised (the units are built over its components). An unknown type
// throws ErrorObjectFactory; a variable without a role (unitRoles::roleOf)
// throws ErrorRunTime.
void writeUnitReference(std::istream &handText, std::ostream &page);

} // namespace Velta::User
