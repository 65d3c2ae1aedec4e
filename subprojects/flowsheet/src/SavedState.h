#pragma once
// A snapshot of a model and of every object below it, to go back to.

#include "velta/persistency/Integer.h"
#include "velta/persistency/Object.h"
#include "velta/persistency/String.h"
#include "velta/core/ScopeExit.h"
#include "velta/value/Active.h"
#include "velta/value/DerivativeContext.h"
#include "velta/value/Value.h"

#include <string>
#include <vector>

// The state of a model and of every object below it: its quantities, and
// its integers and strings (calculation counts, options), which a start or
// a trial of Newton's method changes as well (a unit that failed in it is
// made pristine, to start afresh; a stream flashed from its enthalpy).
// Restored, the quantities carry no derivatives: in the dense slots of a
// context of few directions and in the list of a larger one alike, since a
// plain value assigned in a context clears only that context's store.
// Values copied back outside any context would keep both stores as the
// last context left them, and a later context would read those derivatives
// as its own (a failed start's lists gave a stage's flash in the next start
// a Jacobian that no longer matched its residuals).
class SavedState {
public:
  explicit SavedState(Object &root) {
    root.forEachQuantityValue([this](Value &value) { values_.push_back(value); });
    visit(root, [this](Object &o) {
      for (const auto &[tag, i] : o.integers())
        integers_.push_back(i->value());
      for (const auto &[tag, s] : o.strings())
        strings_.push_back(s->value());
    });
  }
  void restore(Object &root) const {
    auto value = values_.begin();
    root.forEachQuantityValue([&value](Value &v) { v = *value++; });
    auto integer = integers_.begin();
    auto string = strings_.begin();
    visit(root, [&](Object &o) {
      for (const auto &[tag, i] : o.integers())
        *i = *integer++;
      for (const auto &[tag, s] : o.strings())
        *s = *string++;
    });
    for (const int directions : {denseDirections, denseDirections + 1}) {
      pushDerivativeContext(directions);
      const ScopeExit pop([] { popDerivativeContext(); });
      root.forEachQuantityValue([](Value &v) { v.activeValue() = v.value(); });
    }
  }

private:
  template <class F> static void visit(Object &o, const F &f) {
    f(o);
    for (const auto &[tag, child] : o.children())
      if (auto *inner = dynamic_cast<Object *>(child.get()))
        visit(*inner, f);
  }
  std::vector<Value> values_;
  std::vector<int> integers_;
  std::vector<std::string> strings_;
};
