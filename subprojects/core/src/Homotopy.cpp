#include "velta/core/Homotopy.h"

#include "velta/core/ScopeExit.h"
#include "StudyRun.h"
#include "velta/core/Model.h"
#include "velta/utility/Error.h"
#include "velta/utility/Timer.h"

#include "velta/core/MyCast.h"

#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

constexpr const char *executeName = "Homotopy::execute";

// The errors, warnings and integers (iteration and calculation counts among
// them) of every model of a tree. The snapshots of Object::push hold
// quantities only: without these, a case stored at its last good point
// would carry the messages and counts of the point that failed.
class TreeRecord {
public:
  explicit TreeRecord(Model &root) { take(root); }
  void restore() const {
    for (const Kept &kept : kept_) {
      kept.model->errors.value() = kept.errors;
      kept.model->warnings.value() = kept.warnings;
      for (const auto &[tag, value] : kept.integers)
        kept.model->integers().at(tag)->value() = value;
    }
  }

private:
  struct Kept {
    Model *model;
    std::vector<std::string> errors, warnings;
    std::map<std::string, int> integers;
  };
  void take(Model &model) {
    Kept &kept = kept_.emplace_back(Kept{&model, model.errors.value(), model.warnings.value(), {}});
    for (const auto &[tag, integer] : model.integers())
      kept.integers.emplace(tag, integer->value());
    for (const auto &[tag, child] : model.children())
      take(*my_cast<Model *>(child.get(), executeName));
  }
  std::vector<Kept> kept_;
};

} // namespace

Homotopy::Homotopy(HomotopyInput input) : HomotopyInput(std::move(input)) {}

Homotopy::~Homotopy() = default;

void Homotopy::execute() {
  VELTA_TRACE_BEGIN
  // The run's lines are written when verbosityGlobal + verbosity + 10 >= 0.
  const int v = verbosity() + 11;
  VELTA_LOG(v, -1, executeName, "Entered");
  failedPoint_ = -1;
  Model &model = *model_;
  for (const HomotopyVariable &variable : controlled) {
    StudyRun::requireQuantity(model, variable.path, "controlled", executeName);
    StudyRun::requireUnitOf(model, variable.path, variable.unit, "controlled", executeName);
  }
  model.push();
  TreeRecord lastGood(model);
  const ScopeExit dropSnapshots([&model] { model.clear(); });
  Timer timer;
  for (int i = 0; i < points; ++i) {
    StudyRun::SetValues values;
    for (const HomotopyVariable &variable : controlled) {
      Value &quantity = model.Q(variable.path);
      // An SI value, its unit checked above; the flags stay.
      quantity.activeValue() = variable.value(i, points);
      values.add(variable.path, quantity.value());
    }
    VELTA_LOG(v, -1, executeName, "Performing point " << i << ": " << values.text());

    timer.reset();
    // Messages stored with the case, or left by the previous point, must
    // not make this point look failed.
    model.resetErrors();
    // A point whose calculation throws fails like one that ends with
    // errors: the good points before it are not lost.
    bool thrown = false;
    try {
      const StudyRun::QuietCalculation quiet;
      model.calculate(0);
    } catch (Error &error) {
      error.append(executeName);
      std::cerr << error.message() << std::flush;
      thrown = true;
    }
    if (!thrown) {
      for (const HomotopyVariable &variable : controlled)
        StudyRun::requireKept(model, variable.path, variable.value(i, points));
      model.reportMessages();
    }
    const double t = timer.elapsed();

    if (thrown || model.errors.size() > 0) {
      VELTA_LOG(v, -1, executeName, "Failed point " << i << " in " << t << " s");
      model.pop();
      lastGood.restore();
      failedPoint_ = i;
      break;
    }
    VELTA_LOG(v, -1, executeName, "Performed point " << i << " in " << t << " s");
    model.clear();
    model.push();
    lastGood = TreeRecord(model);
  }
  VELTA_LOG(v, -1, executeName, "Exit");
  VELTA_TRACE_END(executeName)
}
