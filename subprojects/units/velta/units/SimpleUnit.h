#pragma once
// What the simple units (mixer, divider, multiplier, selector, splitter,
// degasser) share beyond their ports: the model operations that do nothing
// or only run go, and the unit's registered type name. The unit's
// constructor builds Object, Model and VertexBase itself (virtual bases)
// and then this class.

#include "velta/units/Connectivity.h"

class SimpleUnit : public Connectivity {
public:
  SimpleUnit(Defaults defaults, int id, Persistency *persistency, const char *typeName);

  void calculate(int level) override { go(SolutionMode::sequential, level); }
  void setup() override {}
  void initializeNonPersistents() override {}
  ObjectiveNleAd *objectiveFunction() override { return nullptr; }

  // Tells the unit, for its next go only, that its inlet was just solved in
  // a sequential calculation and its phases hold their properties at the
  // inlet's own P and T. A unit that copies such a phase whole into a
  // one-phase outlet hands the outlet that solved state
  // (Stream::holdSolvedState) instead of leaving it to flash it again.
  void inletSolved() { inletSolved_ = true; }

protected:
  bool inletSolved_ = false;
};
