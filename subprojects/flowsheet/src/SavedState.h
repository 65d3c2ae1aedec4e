#pragma once
// A snapshot of a model and of every object below it, to go back to.

#include "velta/persistency/Integer.h"
#include "velta/persistency/Object.h"
#include "velta/persistency/String.h"
#include "velta/core/ObjectiveNleAuto.h"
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
//
// With unknowns, it keeps as well the unknowns of every unit's equation
// system that are no quantities: a flash's temperature guess, its vapour
// fraction, K-values and the packing fractions of its phases. A profile
// that Newton's method starts from needs them as the profile left them:
// restored without them, the stages of a cubic column kept the packing
// fractions of twenty passes later, and Newton's method started at a
// density residual of 1888 from passes that had come within 1e-6.
class SavedState {
public:
  enum What { quantitiesAndOptions, withUnknowns };
  explicit SavedState(Object &root, What what = quantitiesAndOptions) {
    root.forEachQuantityValue([this](Value &value) { values_.push_back(value); });
    visit(root, [this, what](Object &o) {
      for (const auto &[tag, i] : o.integers())
        integers_.push_back(i->value());
      for (const auto &[tag, s] : o.strings())
        strings_.push_back(s->value());
      if (auto *system = dynamic_cast<ObjectiveNleAuto *>(&o); system && what == withUnknowns)
        unknowns_.push_back(Unknowns{system, unknownValues(*system)});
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
    // A system set up since the snapshot has other unknowns: left alone.
    for (const Unknowns &u : unknowns_)
      if (u.system->size() == u.values.size())
        for (unsigned i = 0; i < u.values.size(); ++i)
          if (Value *p = u.system->unknown(i))
            *p = u.values[i];
    for (const int directions : {denseDirections, denseDirections + 1}) {
      pushDerivativeContext(directions);
      const ScopeExit pop([] { popDerivativeContext(); });
      root.forEachQuantityValue([](Value &v) { v.activeValue() = v.value(); });
      for (const Unknowns &u : unknowns_)
        if (u.system->size() == u.values.size())
          for (unsigned i = 0; i < u.values.size(); ++i)
            if (Value *p = u.system->unknown(i))
              p->activeValue() = p->value();
    }
  }

private:
  template <class F> static void visit(Object &o, const F &f) {
    f(o);
    for (const auto &[tag, child] : o.children())
      if (auto *inner = dynamic_cast<Object *>(child.get()))
        visit(*inner, f);
  }
  struct Unknowns {
    ObjectiveNleAuto *system;
    std::vector<Value> values; // an unknown not yet bound: a zero
  };
  static std::vector<Value> unknownValues(const ObjectiveNleAuto &system) {
    std::vector<Value> values;
    for (unsigned i = 0; i < system.size(); ++i)
      values.push_back(system.unknown(i) ? *system.unknown(i) : Value());
    return values;
  }
  std::vector<Value> values_;
  std::vector<int> integers_;
  std::vector<std::string> strings_;
  std::vector<Unknowns> unknowns_;
};
