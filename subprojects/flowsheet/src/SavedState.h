#pragma once
// A snapshot of a model and of every object below it, to go back to.

#include "velta/persistency/Integer.h"
#include "velta/persistency/Object.h"
#include "velta/persistency/String.h"
#include "velta/core/ObjectiveNleAuto.h"
#include "velta/value/Active.h"
#include "velta/value/DerivativeContext.h"
#include "velta/value/Value.h"

#include <string>
#include <utility>
#include <vector>

// The state of a model and of every object below it, the objects it owns
// outside the tree included: its quantities, the unknowns of its equation
// systems, and its integers and strings (calculation counts, options),
// which a start or a trial of Newton's method changes as well (a unit that
// failed in it is made pristine, to start afresh; a stream flashed from
// its enthalpy). Restored, the quantities and unknowns carry no
// derivatives: in the dense slots of a context of few directions and in
// the list of a larger one alike. Outside every context an assignment
// clears both; inside one it clears only that context's store, and a
// later context would read the other's derivatives as its own (a failed
// start's lists gave a stage's flash in the next start a Jacobian that no
// longer matched its residuals), so both are cleared here wherever the
// snapshot is put back.
class SavedState {
public:
  explicit SavedState(Object &root) {
    root.forEachQuantityValue([this](Value &value) { values_.push_back(value); });
    root.forEachObject([this](Object &o) {
      for (const auto &[tag, i] : o.integers())
        integers_.push_back(i->value());
      for (const auto &[tag, s] : o.strings())
        strings_.push_back(s->value());
      if (auto *system = dynamic_cast<ObjectiveNleAuto *>(&o)) {
        HeldUnknowns &held = unknowns_.emplace_back();
        held.system = system;
        for (unsigned i = 0; i < system->size(); ++i) {
          Value *unknown = system->unknown(i);
          held.unknowns.push_back({unknown, unknown ? unknown->value() : 0.0});
        }
      }
    });
  }
  void restore(Object &root) const {
    auto value = values_.begin();
    root.forEachQuantityValue([&value](Value &v) { v = *value++; });
    auto integer = integers_.begin();
    auto string = strings_.begin();
    auto held = unknowns_.begin();
    std::vector<Value *> restored;
    root.forEachObject([&](Object &o) {
      for (const auto &[tag, i] : o.integers())
        *i = *integer++;
      for (const auto &[tag, s] : o.strings())
        *s = *string++;
      auto *system = dynamic_cast<ObjectiveNleAuto *>(&o);
      if (system == nullptr || held == unknowns_.end())
        return;
      // Only a system met in its place, and each of its unknowns that it
      // still holds in its place; the number alone, since an unknown not
      // yet calculated had no units then.
      if (held->system == system)
        for (unsigned i = 0; i < system->size() && i < held->unknowns.size(); ++i)
          if (Value *unknown = system->unknown(i); unknown && unknown == held->unknowns[i].first) {
            unknown->activeValue() = held->unknowns[i].second;
            restored.push_back(unknown);
          }
      ++held;
    });
    for (const int directions : {denseDirections, denseDirections + 1}) {
      const DerivativeContextScope context(directions);
      root.forEachQuantityValue([](Value &v) { v.activeValue() = v.value(); });
      for (Value *unknown : restored)
        unknown->activeValue() = unknown->value();
    }
  }

private:
  // The unknowns of an equation system, some kept outside the registries
  // (a flash's vapour fraction, its K-values): the next solve starts from
  // them.
  struct HeldUnknowns {
    const ObjectiveNleAuto *system = nullptr;
    std::vector<std::pair<const Value *, double>> unknowns;
  };
  std::vector<Value> values_;
  std::vector<HeldUnknowns> unknowns_;
  std::vector<int> integers_;
  std::vector<std::string> strings_;
};
