#pragma once
// Test support for units that embed reactions: the reaction tests'
// components, the unit and reaction types registered, and (in the fixture)
// a quiet log.

#include "ReactionTestSupport.h"
#include "UnitTestSupport.h"

#include "velta/units/ReactionTypes.h"

namespace unittest {

inline void useReactionUnits() {
  reactiontest::fillComponents();
  registerUnitTypes();
  Velta::Units::registerReactionTypes();
}

class ReactionUnitsFixture : public ComponentsFixture {
protected:
  void SetUp() override { useReactionUnits(); }

private:
  const VerbosityScope quiet_{0};
};

} // namespace unittest
