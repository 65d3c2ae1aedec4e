#pragma once
// What the sensitivity and homotopy runs share.

#include "velta/core/Model.h"
#include "velta/utility/Diagnostic.h"
#include "velta/utility/Error.h"

#include <cmath>
#include <iomanip>
#include <locale>
#include <sstream>
#include <string>

namespace StudyRun {

// The calculation of one round or point runs with the process-wide
// verbosity lowered by 2, restored on every way out.
class QuietCalculation : public VerbosityScope {
public:
  QuietCalculation() : VerbosityScope(verbosityGlobal - 2) {}
};

// Collects "path = value " items (SI values, six significant digits) into
// "[...]" and a line end.
class SetValues {
public:
  SetValues() {
    text_.imbue(std::locale::classic());
    text_ << "[";
  }
  void add(const std::string &path, double value) { text_ << path << " = " << value << " "; }
  std::string text() const { return text_.str() + "]\n"; }

private:
  std::ostringstream text_;
};

// Fails from function, naming the path, when path leads to no quantity of
// the model; run for every variable before the first point, so that a
// misspelt path stops the study before anything is calculated.
inline void requireQuantity(Model &model, const std::string &path, const char *kind,
                            const char *function) {
  try {
    model.Q(path);
  } catch (Error &) {
    throw ErrorRunTime(function, (std::string("no quantity at the ") + kind + " path " + path +
                                  " of " + model.type() + " " + model.tag())
                                     .c_str());
  }
}

// Fails from function, naming the unit and the path, when a unit given for
// the variable at path is not one of its quantity's dimension: its values
// would be set or read in another dimension's unit. Empty unit: the
// quantity's own.
inline void requireUnitOf(Model &model, const std::string &path, const std::string &unit,
                          const char *kind, const char *function) {
  if (unit.empty())
    return;
  const Value &quantity = model.Q(path);
  try {
    quantity.checkuom(unit);
  } catch (Error &) {
    const std::string own = quantity.uom();
    throw ErrorRunTime(function, ("unit \"" + unit + "\" of the " + kind + " variable " + path +
                                  " is not of its quantity's dimension (" +
                                  (own.empty() ? "dimensionless" : own) + ")")
                                     .c_str());
  }
}

// Files an error on the model where its calculation replaced the value set
// at path: the model computes that quantity (a flowsheet's set-up may
// overwrite an input), so the round or point did not run at the value asked
// for and must not read as a result there.
inline void requireKept(Model &model, const std::string &path, double set) {
  const double now = model.Q(path).value();
  if (!std::isfinite(now) || std::fabs(now - set) <= 1e-12 * std::fabs(set))
    return;
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << std::setprecision(10) << "the calculation replaced the controlled value of " << path
       << " (" << set << " set, " << now << " after it): " << model.type() << " " << model.tag()
       << " computes it, so a study cannot vary it";
  model.setError(text.str());
}

} // namespace StudyRun
