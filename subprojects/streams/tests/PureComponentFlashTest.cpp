// Flashes of a feed of one component at its saturation temperature, where
// every wet state has K = 1: water (Tc 647.096 K, Pc 22.064 MPa, omega
// 0.3443) at 1 MPa in the Peng-Robinson and Soave-Redlich-Kwong
// vapour-liquid streams (the ideal stream's residuals are the same). Its
// bubble and dew points (PA at vapour fractions 0 and 1) were taken for the
// trivial split of identical sides, as K = 1, and failed ("the flash found
// no state of the feed that meets its specification").
//
// Reference: the Peng-Robinson saturation temperature at 1 MPa of these
// constants, 453.1322470027197 K (mpmath at 30 digits: equal fugacities of
// the liquid and vapour roots of the cubic, Omega_a = 0.4572355289, Omega_b
// = 0.0777960739, kappa = 0.37464 + 1.54226 omega - 0.26992 omega^2); the
// others by identities: every vapour fraction has the same temperature, and
// the enthalpy is linear in it.

#include "StreamTestSupport.h"

#include "velta/phases/MassMolarProperties.h"
#include "velta/persistency/StringVector.h"

#include <gtest/gtest.h>

#include <string>

using namespace streamtest;

namespace {

class PureComponentFlash : public ComponentsFixture {
protected:
  void SetUp() override {
    useCriticalWater();
  }
  // A stream of water at 1 MPa solved PA at vapour fraction alfa from T0.
  static std::unique_ptr<Stream> saturated(const std::string &type, double alfa, double T0) {
    auto s = makeStream(type);
    setFeed(*s, {1.0}, T0, 1e6);
    s->flashoption = "PA";
    s->phases()[0]->fraction = Value(alfa);
    s->go(SolutionMode::sequential);
    return s;
  }
  static double enthalpy(Stream &s) {
    return dynamic_cast<Phase::MassMolarProperties &>(*s.Tphase).H.value();
  }
};

TEST_F(PureComponentFlash, BubbleAndDewPointsAndWetStatesAreOneTemperature) {
  for (const char *type : {"StreamPengRobinsonLiquidVapor", "StreamKwongRedlichSoaveLiquidVapor"}) {
    double Tsat = 0.0, H[3] = {};
    int k = 0;
    for (double alfa : {0.0, 0.5, 1.0}) {
      for (double T0 : {300.0, 500.0}) {
        auto s = saturated(type, alfa, T0);
        for (const std::string &e : s->errors.value())
          ADD_FAILURE() << type << " alfa " << alfa << " from " << T0 << ": " << e;
        if (Tsat == 0.0)
          Tsat = s->T.value();
        EXPECT_NEAR(s->T.value(), Tsat, 1e-7) << type << " alfa " << alfa << " from " << T0;
        EXPECT_EQ(s->phases()[0]->fraction.value(), alfa) << type;
        H[k] = enthalpy(*s);
      }
      ++k;
    }
    EXPECT_NEAR(H[1], 0.5 * (H[0] + H[2]), 1e-6 * std::fabs(H[1])) << type;
    EXPECT_GT(H[2] - H[0], 3e7) << type; // the heat of vaporisation, about 36 MJ/kmol
    if (std::string(type) == "StreamPengRobinsonLiquidVapor") {
      EXPECT_NEAR(Tsat, 453.1322470027197, 1e-7);
    }
  }
}

} // namespace
