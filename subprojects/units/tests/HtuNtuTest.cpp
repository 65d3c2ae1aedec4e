// The packed column: construction, packing table, diffusivities against
// handbook examples, loading and flooding points against a hand solution of
// the correlations, a rated absorber, design and rating as inverses, and
// the faults of the connections and feeds.

#include "HtuNtuTestSupport.h"

#include "velta/core/PortTable.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace htuntutest;

namespace {

constexpr double pi = 3.141592653589793;

class HtuNtuColumn : public testing::Test {
protected:
  const VerbosityScope quiet_{0};
  void SetUp() override { useAbsorberComponents(); }
  void TearDown() override { components.clear(); }

  static double massFlow(Stream &s, const char *phase) {
    return dynamic_cast<Phase::Mass &>(s.at(phase)).mdot.value();
  }
  // The vapour split of the solute when the packing sends the fraction
  // absorbed of the gas's vapour into the liquid. The gas feed's flash
  // leaves some 1e-10 kmol/s of liquid, which bypasses the packing.
  static double soluteSplit(Stream &gas, double absorbed) {
    auto &liquid = dynamic_cast<Phase::MassMolar &>(gas.at("Lphase"));
    auto &vapor = dynamic_cast<Phase::MassMolar &>(gas.at("Vphase"));
    const double feed = props(gas).ndotcomps[2].value();
    return 1.0 - (liquid.ndotcomps[2].value() + absorbed * vapor.ndotcomps[2].value()) / feed;
  }
};

} // namespace

TEST_F(HtuNtuColumn, FreshUnitReadsItsDefaultsAndRefusesAStartIdPastTheComponents) {
  auto unit = makeUnit<HtuNtu>("HtuNtu", Defaults("C1", "column"));
  EXPECT_EQ(unit->type(), "HtuNtu");
  EXPECT_EQ(unit->D.value(), 1.0);
  EXPECT_EQ(unit->H.value(), 10.0);
  EXPECT_EQ(unit->ap.value(), 260.0);
  EXPECT_EQ(unit->epsilon.value(), 0.68);
  EXPECT_EQ(unit->CS.value(), 0.0);
  EXPECT_EQ(unit->startID.value(), 3);
  EXPECT_EQ(unit->packing.value(), "Ceramic BerlSaddle 25");
  EXPECT_EQ(unit->hydraulics_calc.value(), "Rating");
  EXPECT_EQ(unit->masstransfer_calc.value(), "Rating");
  EXPECT_EQ(unit->maxNIn.value(), 2);
  EXPECT_EQ(unit->maxNOut.value(), 2);
  ASSERT_EQ(unit->outSplit[1].size(), 4u);
  EXPECT_EQ(unit->outSplit[1][2].tag(), "outSplit[1][2]");
  EXPECT_EQ(unit->Hcomps[3].description(), "Packing height for component of Trace");
  EXPECT_EQ(unit->Q("outSplit[0]", 3).value(), 0.5);
  EXPECT_EQ(unit->locationFromPort("out1"), PortTable::north);
  EXPECT_EQ(unit->locationFromPort("out2"), PortTable::south);
  EXPECT_EQ(unit->locationFromPort("in2"), PortTable::west);
  // Its equation system is its own, lent to an enclosing simultaneous
  // solution; it has no unknowns before its ports are joined.
  EXPECT_EQ(unit->objectiveFunction(), static_cast<ObjectiveNleAd *>(unit.get()));
  unit->setup_of();
  EXPECT_EQ(unit->size(), 0u);

  // startID indexes the component list: 0 to 4 are accepted, 5 is not.
  EXPECT_EQ(makeUnit<HtuNtu>("HtuNtu", Defaults("C2").setInteger("startID", 4))->startID.value(),
            4);
  EXPECT_THROW(makeUnit<HtuNtu>("HtuNtu", Defaults("C3").setInteger("startID", 5)), ErrorRunTime);
  // With fewer than three components the default transfers none.
  components.clear();
  useClausiusPair();
  EXPECT_EQ(makeUnit<HtuNtu>("HtuNtu", Defaults("C4"))->startID.value(), 2);
  components.clear();
  try {
    makeUnit<HtuNtu>("HtuNtu", Defaults("C5"));
    ADD_FAILURE() << "no error without components";
  } catch (const ErrorRunTime &e) {
    EXPECT_NE(e.message().find("no components defined"), std::string::npos) << e.message();
    EXPECT_NE(e.message().find("HtuNtu::HtuNtu"), std::string::npos) << e.message();
  }
}

// A unit that cannot calculate says so, and counts nothing; the packing
// constants are set first in any case.
TEST_F(HtuNtuColumn, MissingConnectionsAreAnErrorAndThePackingIsSetFirst) {
  const struct {
    const char *label;
    std::vector<const char *> ports;
  } cases[] = {
      {"gas feed only", {"in1", "out1", "out2"}},
      {"vapour outlet only", {"in1", "in2", "out1"}},
      {"nothing", {}},
  };
  for (const auto &c : cases) {
    auto unit = makeUnit<HtuNtu>("HtuNtu", Defaults("C1"));
    std::vector<std::unique_ptr<Stream>> streams;
    for (const char *port : c.ports) {
      streams.push_back(vaporLiquid(std::string("S") + port));
      join(*unit, *streams.back(), port);
    }
    unit->packing = "Plastic PallRing 35";
    unit->go(SolutionMode::sequential, 0);
    EXPECT_TRUE(has(unit->errors, "gas and liquid feeds and vapor and liquid outlets must all be "
                                  "connected, nothing to do"))
        << c.label << "\n"
        << messages(*unit);
    EXPECT_EQ(unit->nCalculations.value(), 0) << c.label;
    const double row[] = {151.1, 0.906, 2.654, 1.742, 0.927, 0.856, 0.38};
    const Quantity *constants[] = {&unit->ap,  &unit->epsilon, &unit->CS, &unit->CFl,
                                   &unit->CP0, &unit->CL,      &unit->CG};
    for (int k = 0; k < 7; ++k)
      EXPECT_EQ(constants[k]->value(), row[k]) << c.label << " " << constants[k]->tag();
  }
  auto unit = makeUnit<HtuNtu>("HtuNtu", Defaults("C1"));
  unit->packing = "Ceramic BerlSaddle 50";
  try {
    unit->go(SolutionMode::sequential, 0);
    ADD_FAILURE() << "unknown packing accepted";
  } catch (const ErrorBrowsing &e) {
    EXPECT_NE(e.message().find("Object Ceramic BerlSaddle 50 not found in model C1 of type "
                               "Packing type"),
              std::string::npos)
        << e.message();
    EXPECT_NE(e.message().find("HtuNtu::go"), std::string::npos) << e.message();
  }
}

// Reference values:
// - Fuller: allyl chloride (C3H5Cl, 76.53 kg/kmol, diffusion volume
//   3 x 15.9 + 5 x 2.31 + 21.0 = 80.25) in air (28.97 kg/kmol, 19.7) at
//   298 K and 1 bar: 0.096 cm2/s in the worked example of Poling,
//   Prausnitz and O'Connell, The Properties of Gases and Liquids, 5th ed.,
//   Example 11-3 (measured 0.098 cm2/s).
// - Wilke-Chang: ethylbenzene (0.140 m3/kmol at its boiling point) in water
//   at 293 K with a water viscosity of 1.0 cP: 0.77e-5 cm2/s in the same
//   book's Example 11-5 (measured 0.81e-5 cm2/s); here the viscosity is
//   that of the correlation at 293 K, 1.0033 cP, so 0.760e-9 m2/s.
// - Water viscosity against IAPWS-95 (python3-iapws, IAPWS95(T, 0.101325
//   MPa).mu): 1.00160e-3 Pa*s at 293.15 K, 5.46516e-4 at 323.15 K,
//   3.54051e-4 at 353.15 K.
TEST_F(HtuNtuColumn, DiffusivitiesAgreeWithHandbookExamples) {
  components.clear();
  PureData allyl, benzene;
  allyl.mw = 76.53;
  benzene.mw = 106.17;
  components.add(new TransferComponent("AllylChloride", allyl, 80.25, 0.0841));
  components.add(new TransferComponent("Ethylbenzene", benzene, 151.0, 0.140));

  const Value DG =
      gasDiffusivity(0, Value(298.0, "K"), Value(1e5, "Pa"), Value(28.97, "kg/kmol"), Value(19.7));
  EXPECT_EQ(DG.units(), Value(1.0, "m2/s").units());
  EXPECT_NEAR(DG.value(), 0.096e-4, 0.001e-4);
  EXPECT_NEAR(DG.value() / 0.098e-4, 1.0, 0.03);
  // Doubling the pressure halves it, doubling T multiplies it by 2^1.75.
  EXPECT_NEAR(
      gasDiffusivity(0, Value(298.0, "K"), Value(2e5, "Pa"), Value(28.97, "kg/kmol"), Value(19.7))
              .value() /
          DG.value(),
      0.5, 1e-12);
  EXPECT_NEAR(
      gasDiffusivity(0, Value(596.0, "K"), Value(1e5, "Pa"), Value(28.97, "kg/kmol"), Value(19.7))
              .value() /
          DG.value(),
      std::pow(2.0, 1.75), 1e-12);

  const Value DL = liquidDiffusivity(1, Value(293.0, "K"));
  EXPECT_EQ(DL.units(), Value(1.0, "m2/s").units());
  EXPECT_NEAR(DL.value(), 0.760e-9, 0.002e-9);
  EXPECT_NEAR(DL.value() / 0.77e-9, 1.0, 0.02);
  EXPECT_NEAR(DL.value() / 0.81e-9, 1.0, 0.07);

  // The water viscosity follows the temperature, and the liquid
  // diffusivity with it: T / mu(T) grows threefold from 25 to 80 degC.
  const struct {
    double T, mu;
  } water[] = {{293.15, 1.00160e-3}, {323.15, 5.46516e-4}, {353.15, 3.54051e-4}};
  for (const auto &w : water)
    EXPECT_NEAR(waterViscosity(Value(w.T, "K")).value() / w.mu, 1.0, 0.01) << w.T;
  const double ratio = liquidDiffusivity(1, Value(353.15, "K")).value() /
                       liquidDiffusivity(1, Value(298.15, "K")).value();
  EXPECT_NEAR(ratio, 353.15 / 298.15 * 8.92380213e-4 / 3.51417636e-4, 1e-6);
}

// Reference: the loading and flooding correlations solved independently
// with scipy (brentq for uVS(v) = v, fsolve for the two flooding equations)
// for Berl saddles 25 mm (ap 260 1/m, epsilon 0.68, CS 2.454, CFl 1.899),
// rhov 1.2 and rhol 998 kg/m3, muv 1.8e-5 and mul 1e-3 Pa*s, a gas mass
// flow of 1 kg/s and liquid mass flows of 5 kg/s (flow parameter 0.173,
// low-load branch) and 15 kg/s (0.520, high-load branch). The molar flows
// V and L are set to values that would give other results: the
// correlations use the mass flows.
TEST_F(HtuNtuColumn, LoadingAndFloodingPointsSolveTheCorrelations) {
  const struct {
    double liquid, psiS, uVS, psiFl, uVFl, hLFl, uVzero;
  } cases[] = {
      {5.0, 1.4811282838656885, 0.7510318856773982, 1.8817547087287594, 1.012142243475344,
       0.23128698451015375, 5901.940978265073},
      {15.0, 3.7351041287073694, 0.5163196093153498, 3.775097268386612, 0.7106331886550336,
       0.23584512826797235, 1967.313659421691},
  };
  for (const auto &c : cases) {
    auto unit = makeUnit<HtuNtu>("HtuNtu", Defaults("C1"));
    unit->setPacking_();
    unit->rhov = Value(1.2, "kg/m3");
    unit->rhol = Value(998.0, "kg/m3");
    unit->muv = Value(1.8e-5, "Pa*s");
    unit->mul = Value(1e-3, "Pa*s");
    unit->V = Value(1.0, "kmol/s");
    unit->L = Value(1.0, "kmol/s");
    unit->setMassFlows(Value(1.0, "kg/s"), Value(c.liquid, "kg/s"));
    unit->uV = Value(0.5, "m/s");
    unit->calculateLoad_();
    EXPECT_NEAR(unit->psiS.value(), c.psiS, 1e-12 * c.psiS) << c.liquid;
    EXPECT_NEAR(unit->uVS.value(), c.uVS, 1e-5 * c.uVS) << c.liquid;
    EXPECT_GT(unit->NITER_load.value(), 0) << c.liquid;

    unit->uVzero = Value(c.uVzero, "m/s");
    unit->uVFl = 2.0 * unit->uVS;
    unit->hLFl = 2.0 / 3.0 * unit->epsilon;
    unit->calculateFlood_();
    EXPECT_NEAR(unit->psiFl.value(), c.psiFl, 1e-12 * c.psiFl) << c.liquid;
    EXPECT_NEAR(unit->uVFl.value(), c.uVFl, 1e-5 * c.uVFl) << c.liquid;
    EXPECT_NEAR(unit->hLFl.value(), c.hLFl, 1e-4 * c.hLFl) << c.liquid;
    EXPECT_TRUE(unit->errors.value().empty()) << messages(*unit);
  }
}

// The rated absorber at 2 bar: 5 % solute absorbed into water over 5 m of
// Berl saddles in a column of 1.2 m.
TEST_F(HtuNtuColumn, RatedAbsorberClosesItsBalancesAtTheColumnPressure) {
  Absorber a;
  HtuNtu &u = *a.unit;
  u.go(SolutionMode::sequential, 0);
  ASSERT_TRUE(u.errors.value().empty() && u.warnings.value().empty()) << messages(u);
  EXPECT_EQ(u.nCalculations.value(), 1);

  // Properties at the column pressure, the liquid feed's, not 1 atm:
  // K = psat / P of the ideal stream.
  EXPECT_EQ(u.P.value(), 2e5);
  EXPECT_NEAR(u.KVL[2].value(), 1.5, 1e-12);
  EXPECT_NEAR(u.KVL[3].value(), 0.25, 1e-12);
  EXPECT_EQ(u.KVL[1].value(), 0.0); // below startID: not transferred
  EXPECT_NEAR(u.V.value(), 0.03, 1e-9);
  EXPECT_NEAR(u.L.value(), 0.3, 1e-12);

  // Hydraulics.
  const double area = pi / 4.0 * 1.44;
  const double gasMass = massFlow(*a.gas, "Vphase"), liquidMass = massFlow(*a.water, "Lphase");
  EXPECT_NEAR(u.Ac.value(), area, 1e-12);
  EXPECT_NEAR(u.uV.value(), a.gas->Q("Vphase.vdot").value() / area, 1e-12);
  EXPECT_NEAR(u.uL.value(), a.water->Q("Lphase.vdot").value() / area, 1e-12);
  const double rhov = u.rhov.value(), rhol = u.rhol.value();
  EXPECT_NEAR(u.uVzero.value(),
              9.806 * rhol * rhol * gasMass /
                  (6.0 * 260.0 * 260.0 * u.mul.value() * liquidMass * rhov * 0.68),
              1e-9 * u.uVzero.value());
  EXPECT_NEAR(u.uLS.value() / u.uVS.value(), rhov * liquidMass / (rhol * gasMass), 1e-12);
  EXPECT_NEAR(u.uLFl.value() / u.uVFl.value(), rhov * liquidMass / (rhol * gasMass), 1e-12);
  EXPECT_LT(u.uV.value(), u.uVS.value());
  EXPECT_LT(u.uVS.value(), u.uVFl.value());
  EXPECT_NEAR(u.fractfloodV.value(), u.uV.value() / u.uVFl.value(), 1e-12);
  EXPECT_NEAR(u.fractloadL.value(), u.uL.value() / u.uLS.value(), 1e-12);
  EXPECT_GT(u.hL.value(), 0.0);
  EXPECT_LT(u.hL.value(), u.hLFl.value());
  EXPECT_LT(u.hLFl.value(), u.epsilon.value());
  EXPECT_GT(u.ae.value(), 0.0);
  EXPECT_LT(u.ae.value(), u.ap.value());
  EXPECT_GT(u.deltaP0.value(), 0.0);
  EXPECT_GT(u.deltaP.value(), u.deltaP0.value());
  EXPECT_NEAR(u.dh.value(), 4.0 * 0.68 / 260.0, 1e-15);
  EXPECT_NEAR(a.liquid->P.value(), 2e5 + u.deltaP.value(), 1e-6);
  EXPECT_EQ(a.vapor->P.value(), 2e5);

  // Splits, component and heat balances.
  auto &vapor = props(*a.vapor), &liquid = props(*a.liquid);
  auto &gas = props(*a.gas), &water = props(*a.water);
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(u.outSplit[0][i].value() + u.outSplit[1][i].value(), 1.0, 1e-15) << i;
    EXPECT_NEAR(vapor.ndotcomps[i].value() + liquid.ndotcomps[i].value(),
                gas.ndotcomps[i].value() + water.ndotcomps[i].value(), 1e-12)
        << i;
  }
  EXPECT_GT(u.outSplit[0][2].value(), 0.0);
  EXPECT_LT(u.outSplit[0][2].value(), 0.05);
  // In neither feed: a split of 0, not a division by zero.
  EXPECT_EQ(u.outSplit[0][3].value(), 0.0);
  EXPECT_EQ(u.outSplit[1][3].value(), 1.0);
  const double enthalpyFlow = water.mdot.value() * std::fabs(water.h.value());
  EXPECT_LT(std::fabs(u.duty.value()), 1e-9 * enthalpyFlow);
  EXPECT_NEAR(gas.mdot.value() * gas.h.value() + water.mdot.value() * water.h.value() -
                  vapor.mdot.value() * vapor.h.value() - liquid.mdot.value() * liquid.h.value(),
              u.duty.value(), 1e-6 * enthalpyFlow);
}

// The Kremser limits of the rating: no packing leaves the liquid at its
// feed fraction (no solute absorbed), a deep packing with S < 1 sends the
// gas out in equilibrium with the solute-free liquid (all absorbed; the
// gas feed's phases add up to its total within 1e-10 kmol/s, so the vapour
// left is 0 within some 1e-7 of the feed).
TEST_F(HtuNtuColumn, RatingReachesTheKremserLimits) {
  const struct { double H, absorbed, tolerance; } cases[] = {{0.0, 0.0, 1e-12}, {200.0, 1.0, 1e-7}};
  for (const auto &c : cases) {
    Absorber a;
    a.unit->H = Value(c.H, "m");
    a.unit->go(SolutionMode::sequential, 0);
    ASSERT_TRUE(a.unit->errors.value().empty()) << messages(*a.unit);
    EXPECT_NEAR(a.unit->outSplit[0][2].value(), soluteSplit(*a.gas, c.absorbed), c.tolerance)
        << c.H;
  }
}

// The design height of a required split rates back to that split; the
// design approach to flooding comes back too.
TEST_F(HtuNtuColumn, DesignAndRatingAreInverse) {
  Absorber a;
  HtuNtu &u = *a.unit;
  u.masstransfer_calc = "Design";
  u.hydraulics_calc = "Design";
  u.fractfloodV = Value(0.7);
  u.outSplit[0][2] = Value(1.5); // required 1.5 : 0.5, that is 0.75
  u.outSplit[1][2] = Value(0.5);
  u.go(SolutionMode::sequential, 0);
  ASSERT_TRUE(u.errors.value().empty()) << messages(u);
  // Both flooding solves end within the solver's tolerance of one point.
  EXPECT_NEAR(u.fractfloodV.value(), 0.7, 1e-5);
  EXPECT_NEAR(u.uV.value() / u.uVFl.value(), 0.7, 1e-5);
  const double design = u.Hcomps[2].value();
  EXPECT_GT(design, 0.0);
  EXPECT_EQ(u.H.value(), design);
  // "Trace" is in neither feed: no height (not 0/0).
  EXPECT_EQ(u.Hcomps[3].value(), 0.0);
  EXPECT_NEAR(u.outSplit[0][2].value(), soluteSplit(*a.gas, 0.25), 1e-12);

  const double diameter = u.D.value();
  const struct { double split; } required[] = {{0.75}, {0.3}, {0.02}};
  for (const auto &r : required) {
    u.hydraulics_calc = "Rating";
    u.masstransfer_calc = "Design";
    u.outSplit[0][2] = Value(r.split);
    u.go(SolutionMode::sequential, 0);
    const double height = u.H.value();
    u.masstransfer_calc = "design"; // not "Design": rates
    u.H = Value(0.0, "m");
    u.go(SolutionMode::sequential, 0);
    EXPECT_NEAR(u.outSplit[0][2].value(), soluteSplit(*a.gas, 0.0), 1e-12) << r.split; // H = 0
    u.H = Value(height, "m");
    u.go(SolutionMode::sequential, 0);
    ASSERT_TRUE(u.errors.value().empty()) << messages(u);
    EXPECT_NEAR(u.outSplit[0][2].value(), soluteSplit(*a.gas, 1.0 - r.split), 1e-12) << r.split;
    EXPECT_NEAR(u.outSplit[0][2].value(), r.split, 1e-6) << r.split;
    EXPECT_EQ(u.D.value(), diameter);
  }
}

// The bypassed outlets were left at 298.15 K and 101325 Pa, the stream
// defaults, and the unit failed its energy balance.
TEST_F(HtuNtuColumn, InconsistentFeedsTakeTheFallbackPathWithAWarning) {
  Absorber a;
  // Mostly water: the gas feed is more liquid than vapour.
  a.gas = feed("G2", {0.3, 0.7, 0.0, 0.0}, 300.0, 2.05e5, 0.03);
  a.water = feed("W2", {0.0, 1.0, 0.0, 0.0}, 330.0, 2e5, 0.3);
  for (const char *port : {"in1", "in2"})
    a.unit->detach(port);
  join(*a.unit, *a.gas, "in1");
  join(*a.unit, *a.water, "in2");
  ASSERT_LT(a.gas->phases()[0]->fraction.value(), 0.5);
  a.unit->go(SolutionMode::sequential, 0);
  EXPECT_TRUE(has(a.unit->warnings, "Be careful, vapin->alfa or liqin->alfa inconsistent"))
      << messages(*a.unit);
  const auto &warnings = a.unit->warnings.value();
  EXPECT_TRUE(std::any_of(warnings.begin(), warnings.end(), [](const std::string &w) {
    return w.starts_with("C1 bypassed: gas feed vapour fraction 0.304568 ");
  })) << messages(*a.unit);
  // By hand (Rachford-Rice on the constant vapour pressures, then the molar
  // mean of the liquids' temperatures, one cpl for all): the gas feed is
  // 0.3045683568 vapour; its vapour leaves at 300 K, its 0.0208629493
  // kmol/s of liquid with the water at 328.04935883 K, both at 2e5 Pa.
  EXPECT_NEAR(a.vapor->T.value(), 300.0, 1e-6);
  EXPECT_NEAR(a.liquid->T.value(), 328.04935882987223, 1e-6);
  for (Stream *out : {a.vapor.get(), a.liquid.get()})
    EXPECT_EQ(out->P.value(), 2e5);
  a.unit->checkBalance();
  EXPECT_FALSE(has(a.unit->errors, "energy flow unbalance")) << messages(*a.unit);
  EXPECT_FALSE(has(a.unit->warnings, "energy flow unbalance")) << messages(*a.unit);
  EXPECT_NEAR(props(*a.vapor).mdot.value() * props(*a.vapor).h.value() +
                  props(*a.liquid).mdot.value() * props(*a.liquid).h.value(),
              props(*a.gas).mdot.value() * props(*a.gas).h.value() +
                  props(*a.water).mdot.value() * props(*a.water).h.value(),
              1e-6 * props(*a.water).mdot.value() * std::fabs(props(*a.water).h.value()));
  EXPECT_EQ(a.unit->nCalculations.value(), 0);
  EXPECT_EQ(a.vapor->phases()[0]->fraction.value(), 1.0);
  EXPECT_EQ(a.liquid->findPhase(2)->fraction.value(), 1.0);
  // Nothing is lost: the feeds leave split by their phases.
  auto &gasVapor = dynamic_cast<Phase::MassMolar &>(a.gas->at("Vphase"));
  auto &waterVapor = dynamic_cast<Phase::MassMolar &>(a.water->at("Vphase"));
  for (int i = 0; i < 4; ++i) {
    EXPECT_NEAR(props(*a.vapor).ndotcomps[i].value(),
                gasVapor.ndotcomps[i].value() + waterVapor.ndotcomps[i].value(), 1e-15)
        << i;
    EXPECT_NEAR(props(*a.vapor).ndotcomps[i].value() + props(*a.liquid).ndotcomps[i].value(),
                props(*a.gas).ndotcomps[i].value() + props(*a.water).ndotcomps[i].value(), 1e-12)
        << i;
  }
}

// startID at the end of the list: no component goes through the packing
// model, every one leaves with the liquid of the equilibrium flash.
TEST_F(HtuNtuColumn, StartIdAtTheComponentCountTransfersNothing) {
  Absorber a(Defaults("C1", "absorber"));
  a.unit->startID = 4;
  a.unit->go(SolutionMode::sequential, 0);
  ASSERT_TRUE(a.unit->errors.value().empty()) << messages(*a.unit);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(a.unit->KVL[i].value(), 0.0) << i;
    EXPECT_NEAR(props(*a.vapor).ndotcomps[i].value() + props(*a.liquid).ndotcomps[i].value(),
                props(*a.gas).ndotcomps[i].value() + props(*a.water).ndotcomps[i].value(), 1e-12)
        << i;
  }
  // The solute dissolves as far as the flash of the mixed feeds takes it.
  EXPECT_GT(props(*a.liquid).ndotcomps[2].value(), 0.0);
  EXPECT_LT(props(*a.liquid).ndotcomps[2].value(), 0.0015);
  a.unit->startID = 5;
  EXPECT_THROW(a.unit->go(SolutionMode::sequential, 0), ErrorRunTime);
}
