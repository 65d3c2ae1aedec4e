// The flowsheet module's registered types: the listing in registration
// order with descriptions, categories, icons and sizes, the once-only
// registration, the column's stream enumerators, and the composites
// created by name reporting their registered type.

#include "FlowsheetTestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace flowsheettest;

namespace {

// One expected row. The texts are compared by content with the descriptor's strings, the width and
// height with the size of the type's icon.
struct Listed {
  const char *name, *description, *category, *icon;
  double width, height;
};

// The module's block of the types listing.
const Listed listing[] = {
    {"Terminator", "Source or sink of all streams entering a flowsheet", "unit", "unit", 100, 100},
    {"ReboilerCrossFlow", "Vertical shell and tube water steam heated reboiler", "unit", "unit",
     100, 100},
    {"Decanter", "Vapor-Liquid-Liquid decanter", "flowsheet", "Decanter", 99.986, 59.999771},
    {"LiquidRingVacuumPump", "Liquid ring vacuum pump", "flowsheet", "LiquidRingVacuumPump", 200,
     232.5},
    {"PressureSwingAbsorption", "Pressure Swing Absorbtion", "flowsheet", "Column", 60, 199.875},
    {"Column", "Distillation column", "flowsheet", "Column", 60, 199.875},
    {"ColumnSection", "Section of a distillation column", "flowsheet", "MultiStage", 80, 20},
    {"RatingColumnTraySieve", "Rating model for sieve trays", "option", "option", 100, 100},
    {"Zone", "Zone of a vertical shell and tube water steam fed thermosiphon", "unit", "unit", 100,
     100},
    {"MultiStage", "Generic multi-stage countercurrent unit", "unit", "MultiStage", 80, 20},
    {"CompressionStage", "Single compression stage", "flowsheet", "flowsheet", 100, 100},
    {"MultiCompressorIntercooled1", "Single stage compressor with cooler", "unit", "MultiStage", 80,
     20},
    {"MultiCompressorIntercooled2", "2-stage intercooled compressor", "unit", "MultiStage", 80, 20},
    {"MultiCompressorIntercooled3", "3-stage intercooled compressor", "unit", "MultiStage", 80, 20},
};

// Finds where the module's block begins in the factory's descriptors, then compares it row by row
// with the listing, so a type inserted, dropped or moved within the block fails the test.
TEST(FlowsheetTypeListing, ListsTheModuleTypesInRegistrationOrder) {
  registerFlowsheetTypes();
  NodeFactory factory;
  const std::vector<TypeDescriptor> &all = factory.descriptors();
  // The unit and stream types are registered before this module's, so the block is searched for by
  // its first name instead of being expected at index 0.
  std::size_t first = 0;
  while (first < all.size() && all[first].name != "Terminator")
    ++first;
  // Guards the indexing below. Without a Terminator, first equals all.size(), and adding the 14
  // rows exceeds the size, so the test stops here. The comparison is not for equality because the
  // tests' own flowsheets are registered after the block.
  ASSERT_LE(first + std::size(listing), all.size());
  for (std::size_t k = 0; k < std::size(listing); ++k) {
    const Listed &row = listing[k];
    const TypeDescriptor &d = all[first + k];
    EXPECT_EQ(d.name, row.name);
    EXPECT_EQ(d.description, row.description) << row.name;
    EXPECT_EQ(d.category, row.category) << row.name;
    EXPECT_EQ(d.icon, row.icon) << row.name;
    // Stands ahead of the branches that continue, so it holds for Column and ReboilerCrossFlow
    // too.
    EXPECT_FALSE(d.instantiable) << row.name;
    if (d.name == "Column") {
      // The stage counts and the two stream types, from the column's
      // stream enumerators.
      ASSERT_EQ(d.integerOptions.size(), 2u);
      // The options are compared as whole JSON texts, so the order of the fields counts as well.
      // The maximum 2147483647 is the largest 32-bit signed integer, which leaves the stage count
      // without a practical upper limit.
      EXPECT_EQ(d.integerOptions[0].toJson(),
                R"({"name":"stages","description":"total number of stages","value":2,"min":2,)"
                R"("max":2147483647})");
      EXPECT_EQ(d.integerOptions[1].toJson(),
                R"({"name":"feedStage","description":"position of the feed stage","value":1,)"
                R"("min":1,"max":2147483647})");
      ASSERT_EQ(d.stringOptions.size(), 2u);
      // The enumerator is given by name only; its options are checked in ColumnStreamEnumerators.
      // Both defaults, StreamIdealLiquidVapor here and StreamLiquid below, are the first option of
      // their enumerator.
      EXPECT_EQ(d.stringOptions[0].toJson(),
                R"({"name":"typeU","description":"the type of the vapor+condensate stream",)"
                R"("value":"StreamIdealLiquidVapor","enumerator":"streamVCEnum"})");
      EXPECT_EQ(d.stringOptions[1].toJson(),
                R"({"name":"typeW","description":"the type of the condensate stream",)"
                R"("value":"StreamLiquid","enumerator":"streamCEnum"})");
      // A column has options, so it must not reach the checks for empty lists below.
      continue;
    }
    if (d.name == "ReboilerCrossFlow") {
      // Its zone count, which has no usable default: creation without it
      // is refused with the bound error that names it.
      ASSERT_EQ(d.integerOptions.size(), 1u);
      EXPECT_EQ(d.integerOptions[0].toJson(),
                R"({"name":"zones","description":"Number of zones","value":-1,"min":1,)"
                R"("max":2147483647})");
      EXPECT_TRUE(d.stringOptions.empty());
      continue;
    }
    // The remaining types take no options. A type that gains one needs a branch of its own above.
    EXPECT_TRUE(d.integerOptions.empty()) << row.name;
    EXPECT_TRUE(d.stringOptions.empty()) << row.name;
    EXPECT_TRUE(d.quantities.empty()) << row.name;
    // The sizes are compared exactly, without a tolerance, so a value such as 59.999771 must be
    // the same double in the listing and in the icon.
    EXPECT_EQ(factory.icon(row.name).width(), row.width) << row.name;
    EXPECT_EQ(factory.icon(row.name).height(), row.height) << row.name;
  }
  // The series cascade under the trains is no type of its own.
  EXPECT_FALSE(factory.isRegistered("MultiStageOneTwo"));
  // The size is copied before the second registration, since the reference may show the grown list
  // afterwards. The module's function is called directly because the tests' wrapper would skip it
  // on a second call.
  const std::size_t before = all.size();
  Velta::Flowsheet::registerFlowsheetTypes();
  EXPECT_EQ(factory.descriptors().size(), before);
}

// Checks the two enumerators behind the column's typeU and typeW as whole texts, so names,
// descriptions and order all count.
TEST(FlowsheetTypeListing, ColumnStreamEnumerators) {
  const Velta::Core::Enumerator vc = Velta::Flowsheet::streamVCEnumerator();
  EXPECT_EQ(
      vc.toJson(),
      R"({"name":"streamVCEnum","description":"Vapor+condensate stream type enumerator",)"
      R"("options":[{"name":"StreamIdealLiquidVapor","description":"Ideal Liquid Vapor stream"},)"
      R"({"name":"StreamIdealLiquidSolidVapor","description":"Ideal Liquid Solid Vapor stream"},)"
      R"({"name":"StreamKwongRedlichSoaveLiquidVapor","description":"Equation of state liquid and vapor stream"},)"
      R"({"name":"StreamPengRobinsonLiquidVapor","description":"Peng-Robinson liquid and vapor stream"}]})");
  const Velta::Core::Enumerator c = Velta::Flowsheet::streamCEnumerator();
  EXPECT_EQ(
      c.toJson(),
      R"({"name":"streamCEnum","description":"Condensate stream type enumerator",)"
      R"("options":[{"name":"StreamLiquid","description":"Ideal Liquid stream"},)"
      R"({"name":"StreamIdealLiquidSolid","description":"Ideal Liquid Solid stream"},)"
      R"({"name":"StreamKwongRedlichSoaveLiquid","description":"Equation of state liquid stream"},)"
      R"({"name":"StreamPengRobinsonLiquid","description":"Peng-Robinson liquid stream"}]})");
  // The vapour+condensate streams are the flash units' stream types less
  // the vapour-solid one and those a column cannot be built with (NRTL,
  // SRK with a solid).
  const Velta::Core::Enumerator units = Velta::Units::streamEnumerator();
  // The expected names are derived from the flash units' enumerator, not written out again. A
  // stream type added there must therefore be offered for the column too, or be excluded in the
  // condition below.
  std::vector<std::string> expected;
  for (const EnumeratorOption &option : units)
    if (option.name != "StreamIdealSolidVapor" && option.name.find("Nrtl") == std::string::npos &&
        option.name != "StreamKwongRedlichSoaveLiquidSolidVapor")
      expected.push_back(option.name);
  std::vector<std::string> listed;
  for (const EnumeratorOption &option : vc)
    listed.push_back(option.name);
  // Comparing vectors also compares the order, so the column's list has to keep the sequence of
  // the flash units' list.
  EXPECT_EQ(listed, expected);
}

// The components are set before each test. The scope object is a member, so it is in force before
// SetUp and lasts until the fixture is destroyed.
class FlowsheetTypes : public ComponentsFixture {
protected:
  void SetUp() override { use(lightAndHeavy()); }
  const VerbosityScope quiet_{0};
};

// Creates eight of the listed types with nothing but a tag and a description. ReboilerCrossFlow
// could not be among them, as it is refused without a zone count.
TEST_F(FlowsheetTypes, CompositesCreatedByNameReportTheirType) {
  registerFlowsheetTypes();
  NodeFactory factory;
  for (const char *type :
       {"Decanter", "LiquidRingVacuumPump", "PressureSwingAbsorption", "MultiStage",
        "CompressionStage", "MultiCompressorIntercooled1", "MultiCompressorIntercooled2",
        "MultiCompressorIntercooled3"}) {
    auto node = factory.create(type, Defaults("X", "composite"), 0, nullptr, nullptr, nullptr);
    // A composite built on another flowsheet class must report its own registered name, not the
    // one set by its base.
    EXPECT_EQ(node->type(), type);
    // The icon is looked up by the type the node reports and must be the one in the descriptor.
    // For MultiCompressorIntercooled1 that is "MultiStage", not the type's own name.
    EXPECT_EQ(factory.icon(node->type()).stem(), factory.typeDescriptor(type).icon) << type;
  }
}

} // namespace
