#pragma once
// The reference page of the kernel's components (docs/components.md),
// written from the process-wide component list as initializeKernel fills
// it, so that it cannot fall behind the list: each component's constants as
// the component answers them, its normal boiling point from its own vapour
// pressure, and which property models hold parameters for it. What the
// code does not know (the substance a component stands for, what its
// constants mean for a flowsheet) is written by hand in the page's input
// (docs/components.md.in), which this copies around the generated parts.

#include <iosfwd>

namespace Velta::User {

// Writes a line that marks the page as generated, then copies handText to
// page, line by line, except these kinds of line:
//   "@formula NAME FORMULA"  the chemical formula of the component NAME,
//                            left out of the page and shown in the table;
//   "@constants"             the table of the components, in list order:
//                            name, formula, kind, molar mass, critical
//                            temperature, pressure and volume, acentric
//                            factor and normal boiling point;
//   "@models"                the table of the property models that hold
//                            parameters for each component, and what each
//                            model says of the whole list;
//   "@#..."                  a note of the input alone, left out.
// Every component of the list needs one formula, whose molar mass (from
// the periodic table) must be the component's within 0.1 %; a formula for
// no component, a missing one or one of another molar mass throws
// ErrorRunTime, so a page that names a wrong substance is never written.
// Numbers are written in the "C" locale with six significant digits. The
// kernel must be initialised.
void writeComponentReference(std::istream &handText, std::ostream &page);

// The normal boiling point of component i in K: where its vapour pressure
// is 101325 Pa, found by bisection below its critical temperature; NaN for
// a component that exists only as a solid, or whose vapour pressure does
// not pass 101325 Pa below the critical point.
double normalBoilingPoint(int i);

} // namespace Velta::User
