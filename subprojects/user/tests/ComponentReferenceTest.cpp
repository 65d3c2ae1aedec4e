// The reference page of the kernel's components: the committed page is the
// one its generator writes, the boiling points it reports are the
// substances' own, and a formula that does not weigh what its component
// weighs stops the page.
#include "QuietKernelComponents.h"
#include "ReferencePageCheck.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/user/ComponentReference.h"
#include "velta/utility/Error.h"

#include <cmath>
#include <sstream>
#include <string>

namespace {

class ComponentReference : public kerneltest::QuietKernel {};

TEST_F(ComponentReference, TheCommittedPageIsCurrent) {
  referencepage::expectCurrent("components.md", Velta::User::writeComponentReference,
                               "the kernel's component list", "component_reference_page");
}

// Normal boiling points from the components' own vapour pressures, against
// published ones (K): water 373.124 (IAPWS-95 at 101.325 kPa), normal
// hydrogen 20.39, hydrogen fluoride 292.67 and hydrogen chloride 188.15
// (CRC Handbook of Chemistry and Physics); the correlations are fits, so
// within a few tenths of a kelvin. Solids boil nowhere.
TEST_F(ComponentReference, BoilingPointsAreTheSubstances) {
  const struct {
    const char *name;
    double published, tolerance;
  } fluids[] = {{"H2O", 373.124, 0.2},
                {"H2", 20.39, 0.3},
                {"Chemical1", 292.67, 0.5},
                {"Chemical2", 188.15, 0.5}};
  for (const auto &fluid : fluids)
    EXPECT_NEAR(Velta::User::normalBoilingPoint(components.lookup(fluid.name)), fluid.published,
                fluid.tolerance)
        << fluid.name;
  for (const char *solid : {"Inert", "Metal1", "Metal2", "Salt2"})
    EXPECT_TRUE(std::isnan(Velta::User::normalBoilingPoint(components.lookup(solid)))) << solid;
}

// Critical constants, against published ones: water 647.096 K, 22.064 MPa
// (IAPWS-95), normal hydrogen 33.145 K, 1.2964 MPa (NIST), hydrogen
// fluoride 461 K, 6.48 MPa, hydrogen chloride 324.7 K, 8.31 MPa and silicon
// tetrafluoride 259 K, 3.72 MPa (CRC Handbook of Chemistry and Physics).
// The components carry correlation sets' own values, within 1.5 % of
// these.
TEST_F(ComponentReference, CriticalConstantsAreTheSubstances) {
  const struct {
    const char *name;
    double Tc, Pc;
  } fluids[] = {{"H2O", 647.096, 22.064e6},
                {"H2", 33.145, 1.2964e6},
                {"Chemical1", 461.0, 6.48e6},
                {"Chemical2", 324.7, 8.31e6},
                {"Salt1", 259.0, 3.72e6}};
  for (const auto &fluid : fluids) {
    const auto &c = *components[fluid.name];
    EXPECT_NEAR(c.Tc().value(), fluid.Tc, 0.015 * fluid.Tc) << fluid.name;
    EXPECT_NEAR(c.Pc().value(), fluid.Pc, 0.015 * fluid.Pc) << fluid.name;
  }
}

// The formulas of the input are checked against the list.
TEST_F(ComponentReference, FormulasMustWeighWhatTheirComponentsWeigh) {
  const std::string right = "@formula H2O H2O\n@formula H2 H2\n@formula Chemical1 HF\n"
                            "@formula Chemical2 HCl\n@formula Chemical3 H2SiF6\n"
                            "@formula Chemical4 H2O2\n@formula Inert SiO2\n@formula Metal1 Si\n"
                            "@formula Metal2 Fe\n@formula Salt1 SiF4\n@formula Salt2 FeF2\n";
  const auto write = [](const std::string &input) {
    std::istringstream text(input);
    std::ostringstream page;
    Velta::User::writeComponentReference(text, page);
    return page.str();
  };
  EXPECT_NO_THROW(write(right + "@constants\n"));
  const struct {
    const char *fault;
    std::string input;
  } faults[] = {
      {"a formula of another molar mass", "@formula H2O H2S\n" + right.substr(17)},
      {"a symbol of no element", "@formula H2O H2OXy\n" + right.substr(17)},
      {"a formula not read whole", "@formula H2O H2O(l)\n" + right.substr(17)},
      {"a component without formula", right.substr(17)},
      {"a formula for no component", right + "@formula Chemical5 HBr\n"},
      {"two formulas for one component", right + "@formula H2 H2\n"},
  };
  for (const auto &f : faults)
    EXPECT_THROW(write(f.input), ErrorRunTime) << f.fault;
}

} // namespace
