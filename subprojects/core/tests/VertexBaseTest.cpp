/*
 * Checks the base class of flowsheet units through a minimal unit whose flows are plain numbers
 * set by each test. checkBalance calls the unit's calculateBalance, compares the result with the
 * unit's own sources and files errors or warnings on it. Other tests cover the registered
 * quantities, the bookkeeping of ports and edges, and the icon drawing. All of them depend on the
 * process-wide component list that the fixture fills before a unit is built.
 */
#include "velta/core/VertexBase.h"

#include "velta/components/ListComponents.h"
#include "velta/components/PureComponents.h"
#include "velta/core/EdgeBase.h"
#include "velta/persistency/Icon.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>

namespace {

const double NaN = std::numeric_limits<double>::quiet_NaN();

// A unit whose streams are given directly: inlet and outlet mass flows and
// the enthalpy flow in minus out.
class TestUnit : public VertexBase {
public:
  // Object and Model are virtual bases, so the most derived class has to construct them itself;
  // the arguments VertexBase would pass on to them are ignored.
  explicit TestUnit(const Defaults &defaults)
      : Object(defaults, 0, nullptr, nullptr, nullptr),
        Model(defaults, 0, nullptr, nullptr, nullptr),
        VertexBase(defaults, 0, nullptr, nullptr, nullptr) {}

  void go(SolutionMode, int) override {}
  void check() override {}
  void calculate(int) override {}
  void setup() override {}
  void initializeNonPersistents() override {}
  ObjectiveNleAd *objectiveFunction() override { return nullptr; }

  // Turns the plain numbers into balance quantities, resetting the old ones first. The failure is
  // thrown before anything is written.
  void calculateBalance() override {
    if (failing)
      throw ErrorRunTime("TestUnit::calculateBalance", "no streams");
    resetBalances();
    mdotin = Value(in, "kg/s");
    mdotout = Value(out, "kg/s");
    cmdot = mdotin - mdotout;
    cduty = Value(duty, "W");
  }
  // The unit's own energy source, against which the balance check holds cduty.
  Value energyBalance() override { return Value(power, "W"); }

  double in = 0, out = 0, duty = 0, power = 0;
  bool failing = false;
};

class VertexStream : public EdgeBase {
public:
  explicit VertexStream(const std::string &tag)
      : Object(Defaults(tag), 0, nullptr, nullptr, nullptr),
        Model(Defaults(tag), 0, nullptr, nullptr, nullptr),
        EdgeBase(Defaults(tag), 0, nullptr, nullptr, nullptr) {}
  void go(SolutionMode, int) override {}
  void calculate(int) override {}
  void setup() override {}
  void initializeNonPersistents() override {}
  ObjectiveNleAd *objectiveFunction() override { return nullptr; }
};

// The order of the additions fixes the indices: water is component 0 and H2 is component 1, which
// is why mdotcomps[1] is described as the flow of H2. Clearing at both ends keeps components from
// leaking between tests.
class Vertex : public testing::Test {
protected:
  void SetUp() override {
    components.clear();
    components.add(new purecomps::water("H2O"));
    components.add(new purecomps::H2("H2", false));
  }
  void TearDown() override { components.clear(); }
};

TEST_F(Vertex, BalanceQuantitiesAreRegistered) {
  TestUnit unit(Defaults("U1"));
  for (const char *tag : {"cmdot", "mdotin", "mdotout", "cduty", "mdotcomps[0]", "mdotcomps[1]"})
    EXPECT_EQ(unit.quantities().count(tag), 1u) << tag;
  EXPECT_EQ(unit.mdotcomps[1].description(), "mass flow of H2");
  EXPECT_EQ(unit.mdotcomps[1].uom(), unit.cmdot.uom());
  EXPECT_EQ(unit.cmdot.value(), 1.0);
  EXPECT_TRUE(unit.cmdot.output());
  EXPECT_TRUE(unit.cduty.output());
  EXPECT_FALSE(unit.mdotin.output());
  EXPECT_EQ(unit.category(), 3);
  EXPECT_EQ(unit.cost(), 1.0);

  // cmdot starts at 1, so the zero below can only come from the reset.
  unit.resetBalances();
  EXPECT_EQ(unit.cmdot.value(), 0.0);
  EXPECT_EQ(unit.cduty.uom(), Value(1.0, "W").uom());

  // The list must be empty before the constructor runs, since that is where the missing components
  // are detected.
  components.clear();
  try {
    TestUnit empty(Defaults("U2"));
    FAIL() << "built without components";
  } catch (const Error &error) {
    EXPECT_EQ(error.message(), "Error was thrown by function: VertexBase::VertexBase\n"
                               "Generic Run-Time error: no components defined\n");
  }
}

TEST_F(Vertex, CheckBalanceFilesByTolerance) {
  // Inlets of 1 + 1 kg/s.
  struct Case {
    double out, dutyDifference;
    std::vector<std::string> errors, warnings;
  };
  // The mass tolerances follow the sum of both flows. For 2.0 in and 1.998 out they are about 4e-3
  // kg/s for an error and 4e-5 for a warning, so the gap of 2e-3 warns, while 1.99 leaves a gap of
  // 1e-2 and is an error. The energy limits are strict: exactly 1000 W is still a warning. NaN
  // files both errors.
  const Case cases[] = {
      {2.0, 5, {}, {}},
      {1.998, 0, {}, {"mass flow unbalance"}},
      {1.99, 0, {"mass flow unbalance"}, {}},
      {2.0, 500, {}, {"energy flow unbalance"}},
      {2.0, 1000, {}, {"energy flow unbalance"}},
      {2.0, 2000, {"energy flow unbalance"}, {}},
      {1.99, 2000, {"mass flow unbalance", "energy flow unbalance"}, {}},
      {NaN, NaN, {"mass flow unbalance", "energy flow unbalance"}, {}},
  };
  for (const Case &c : cases) {
    TestUnit unit(Defaults("U1"));
    unit.in = 2.0;
    unit.out = c.out;
    unit.power = 3e5;
    // Source and duty share the 300 kW, so only the difference counts; the energy limits do not
    // grow with the duty.
    unit.duty = 3e5 + c.dutyDifference;
    unit.checkBalance();
    EXPECT_EQ(unit.errors.value(), c.errors) << c.out << " " << c.dutyDifference;
    EXPECT_EQ(unit.warnings.value(), c.warnings) << c.out << " " << c.dutyDifference;
  }
}

// An error from the unit's own calculation is passed on, with checkBalance adding its name to the
// trace.
TEST_F(Vertex, CheckBalanceTracesErrors) {
  TestUnit unit(Defaults("U1"));
  unit.failing = true;
  try {
    unit.checkBalance();
    FAIL() << "no error";
  } catch (const Error &error) {
    EXPECT_EQ(error.message(), "Error was thrown by function: TestUnit::calculateBalance\n"
                               "Generic Run-Time error: no streams\n"
                               "Called from function: VertexBase::checkBalance\n");
  }
}

TEST_F(Vertex, PortsSynonymsAndSides) {
  TestUnit unit(Defaults("U1"));
  VertexStream feed("S01"), product("S02");
  unit.registerSynonym("vapor", "out1");
  // translate replaces the synonym in place, so the product is attached at "out1".
  std::string port = "vapor";
  unit.translate(port);
  unit.attach(&feed, "in1");
  unit.attach(&product, port);
  EXPECT_EQ(unit.edgeFromPort("out1"), "S02");
  EXPECT_EQ(unit.portFromEdge("S01"), "in1");
  // The side follows from the port: 3 for the edge at an "in" port, 2 for the one at an "out"
  // port.
  EXPECT_EQ(unit.locationFromEdge("S01"), 3);
  EXPECT_EQ(unit.locationFromEdge("S02"), 2);

  // Returns the message of the error an action throws. An action that throws nothing yields "no
  // error", which fails the comparison.
  const auto messageOf = [](auto action) -> std::string {
    try {
      action();
    } catch (const Error &error) {
      return error.message();
    }
    return "no error";
  };
  // Port in2 is free, but the same edge may not be attached twice.
  EXPECT_EQ(messageOf([&] { unit.attach(&feed, "in2"); }),
            "Error was thrown by function: VertexBase::attach\n"
            "Flowsheet connectivity error: U1 Duplicate connected edge\n");
  EXPECT_EQ(messageOf([&] { unit.locationFromEdge("S09"); }),
            "Error was thrown by function: VertexBase::locationFromEdge\n"
            "Flowsheet connectivity error: U1 Edge not connected\n");
  EXPECT_EQ(messageOf([&] { unit.registerSynonym("inlet", "in1"); }),
            "Error was thrown by function: VertexBase::registerSynonym\n"
            "Flowsheet connectivity error: U1 synonyms are not allowed to start with 'in'\n");

  // After the first detach the port is empty, so repeating it is an error. Only the product is
  // left, which also shows that the refused attach added nothing.
  unit.detach("in1");
  EXPECT_EQ(messageOf([&] { unit.detach("in1"); }),
            "Error was thrown by function: VertexBase::detach\n"
            "Flowsheet connectivity error: U1 Port not connected\n");
  EXPECT_EQ(unit.connections().size(), 1u);
}

TEST_F(Vertex, IconDrawingEmbedsTheIconArtwork) {
  TestUnit unit(Defaults("U1"));
  // The box size sets the coordinates expected below: 0.08 * 40 = 3.2 and 0.92 * 40 = 36.8 across,
  // 0.08 * 30 = 2.4 and 0.92 * 30 = 27.6 down, with the tip at half height, 15.
  unit.setIcon("Mixer", 40, 30);
  const std::string path = testing::TempDir() + "vertex-icon.svg";
  unit.printSvg(path.c_str(), true, false, 0);
  std::ifstream file(path);
  std::stringstream text;
  text << file.rdbuf();
  std::ostringstream expected;
  Model::printSvgIcon(expected, Icon("Mixer", 40, 30), true);
  EXPECT_EQ(text.str(), expected.str());
  // The mixer's triangle, drawn in the 40 x 30 box; no image file.
  EXPECT_NE(text.str().find("<polygon points=\"3.2,2.4 36.8,15 3.2,27.6\" />"), std::string::npos)
      << text.str();
  EXPECT_EQ(text.str().find("<image"), std::string::npos);
  std::remove(path.c_str());

  // An icon that cannot be written is an error naming the file.
  const std::string missing = testing::TempDir() + "no-such-directory/vertex-icon.svg";
  // The directory does not exist, so the file cannot be opened. Catching ErrorRunTime instead of
  // Error also checks the type: another error would escape and fail the test.
  try {
    unit.printSvg(missing.c_str(), true, false, 0);
    FAIL() << "no error";
  } catch (const ErrorRunTime &error) {
    EXPECT_EQ(error.message(), "Error was thrown by function: VertexBase::printSvg\n"
                               "Generic Run-Time error: can not write to " +
                                   missing + "\n");
  }
}

} // namespace
