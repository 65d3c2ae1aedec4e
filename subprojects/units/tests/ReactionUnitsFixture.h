#pragma once
// Test support for units that embed reactions: the reaction tests'
// components, the unit and reaction types registered, and a quiet log.

#include "ReactionTestSupport.h"
#include "UnitTestSupport.h"

#include "velta/units/ReactionTypes.h"

namespace unittest {

inline void useReactionUnits() {
  verbosityGlobal = 0;
  reactiontest::fillComponents();
  registerUnitTypes();
  Velta::Units::registerReactionTypes();
}

class ReactionUnitsFixture : public ComponentsFixture {
protected:
  void SetUp() override { useReactionUnits(); }
  void TearDown() override {
    verbosityGlobal = 2;
    ComponentsFixture::TearDown();
  }
};

} // namespace unittest
