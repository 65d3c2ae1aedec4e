// Flashes of a feed of one component at its saturation temperature, where
// every wet state has K = 1: water (Tc 647.096 K, Pc 22.064 MPa, omega
// 0.3443) at 1 MPa in the Peng-Robinson and Soave-Redlich-Kwong
// vapour-liquid streams (the ideal stream's residuals are the same).
//
// - Its bubble and dew points (PA at vapour fractions 0 and 1) were taken
//   for the trivial split of identical sides, as K = 1, and failed ("the
//   flash found no state of the feed that meets its specification").
// - PH of a wet stream solved again from its last wet state stopped up to
//   8e-4 K off the saturation temperature, 100 J/kmol off its enthalpy,
//   without an error: the corrected Rachford-Rice residual of one component
//   is (1 - alfa) (K - 1)^2 / (K (1 + alfa (K - 1))) above K = 1, a double
//   root, where Newton's method creeps and stops on its step size.
//
// Reference: the Peng-Robinson saturation temperature at 1 MPa of these
// constants, 453.1322470027197 K (mpmath at 30 digits: equal fugacities of
// the liquid and vapour roots of the cubic, Omega_a = 0.4572355289, Omega_b
// = 0.0777960739, kappa = 0.37464 + 1.54226 omega - 0.26992 omega^2); the
// others by identities:
// every vapour fraction has the same temperature, and the enthalpy is
// linear in it.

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
    s->go(1);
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
    if (std::string(type) == "StreamPengRobinsonLiquidVapor")
      EXPECT_NEAR(Tsat, 453.1322470027197, 1e-7);
  }
}

TEST_F(PureComponentFlash, WetStreamSolvedAgainLandsOnItsSaturation) {
  const struct {
    double from, to;
  } moves[] = {{0.5, 0.6}, {0.9, 0.2}, {0.01, 0.99}};
  for (const char *type : {"StreamPengRobinsonLiquidVapor", "StreamKwongRedlichSoaveLiquidVapor"}) {
    for (const auto &move : moves) {
      auto target = saturated(type, move.to, 400.0);
      auto s = saturated(type, move.from, 400.0);
      s->flashoption = "PH";
      dynamic_cast<Phase::MassMolarProperties &>(*s->Tphase).H = Value(enthalpy(*target), "J/kmol");
      s->go(1);
      const std::string what = std::string(type) + " " + std::to_string(move.from) + " to " +
                               std::to_string(move.to);
      for (const std::string &e : s->errors.value())
        ADD_FAILURE() << what << ": " << e;
      EXPECT_NEAR(s->T.value(), target->T.value(), 1e-8) << what;
      EXPECT_NEAR(s->phases()[0]->fraction.value(), move.to, 1e-9) << what;
      EXPECT_NEAR(enthalpy(*s), enthalpy(*target), 1e-3) << what;
    }
  }
}

} // namespace
