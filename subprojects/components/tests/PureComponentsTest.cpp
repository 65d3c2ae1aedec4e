#include "TestComponents.h"

#include "velta/components/ListComponents.h"
#include "velta/components/PureComponents.h"
#include "velta/utility/Error.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

namespace {

using testdata::kelvin;
using testdata::P0;

// The example kernel's component set, in its order.
class BuiltInSubstances : public testing::Test {
protected:
  void SetUp() override {
    components.clear();
    components.add(new purecomps::water("H2O"));
    components.add(new purecomps::H2("H2", true));
    components.add(new purecomps::silica("Inert"));
    components.add(new purecomps::silicon("Metal1"));
    components.add(new purecomps::Fe("Metal2"));
    components.add(new purecomps::FeF2("Salt2"));
  }
  void TearDown() override { components.clear(); }

  static double relative(double value, double reference) {
    return std::fabs(value / reference - 1.0);
  }
};

TEST_F(BuiltInSubstances, ListAnswersByNameAndIndex) {
  const char *names[] = {"H2O", "H2", "Inert", "Metal1", "Metal2", "Salt2"};
  ASSERT_EQ(NCOMPONENTS, 6);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(components.lookup(names[i]), i);
    EXPECT_EQ(components[names[i]], components[i]);
    EXPECT_EQ(components[i]->name(), names[i]);
    EXPECT_EQ(components[i]->index(), i);
  }
  EXPECT_THROW(components.lookup("Argon"), ErrorNoComponent);
  EXPECT_THROW(components["h2o"], ErrorNoComponent);

  // The same class twice under two names is two components.
  components.add(new purecomps::Fe("Metal3"));
  EXPECT_EQ(NCOMPONENTS, 7);
  EXPECT_NE(components["Metal3"], components["Metal2"]);
  EXPECT_EQ(components["Metal3"]->hs(kelvin(1000), P0).value(),
            components["Metal2"]->hs(kelvin(1000), P0).value());
}

TEST_F(BuiltInSubstances, KindsOfComponent) {
  struct Case {
    const char *name;
    bool solid, henry;
  };
  for (const Case &c : {Case{"H2O", false, false}, Case{"H2", false, true},
                        Case{"Inert", true, false}, Case{"Metal1", true, false},
                        Case{"Metal2", true, false}, Case{"Salt2", true, false}}) {
    EXPECT_EQ(components[c.name]->isSolid(), c.solid) << c.name;
    EXPECT_EQ(components[c.name]->isHenry(), c.henry) << c.name;
  }
  purecomps::H2 plainHydrogen("H2plain", false);
  EXPECT_FALSE(plainHydrogen.isHenry());
  EXPECT_DOUBLE_EQ(plainHydrogen.kvli(kelvin(25), P0).value(),
                   plainHydrogen.psat(kelvin(25)).value() / 101325.0);
}

TEST_F(BuiltInSubstances, PropertiesPerComponent) {
  // At 298.15 K and 101325 Pa. Expected values: the Henry example (kvli of
  // H2), the fluids' placeholder solid route hs = 75362.4 J/(kmol*K) *
  // 298.15 K = 22469299.56 J/kmol, the placeholder solid density 1000/18
  // kmol/m3, silica's Barin formation references, water's published values
  // (psat 3169 Pa and liquid density 55.35 kmol/m3, IAPWS-IF97) and, for the
  // elements, formation enthalpy and Gibbs energy 0 by definition (the
  // records give up to 0.05 kJ/mol). notChecked: hydrogen's vapour pressure
  // and liquid density far above its critical point.
  const double notChecked = std::nan("");
  struct Case {
    const char *name;
    double kvli, dh0, dg0, rhol, hs, psat;
    double tolerance; // relative; absolute 1e5 J/kmol for the zero references
  };
  const double solidDensity = 1000.0 / 18.0;
  const Case cases[] = {
      {"H2O", 3169.0 / 101325, -2.41814e8, -2.2859e8, 55.35, 22469299.56, 3169.0, 0.01},
      {"H2", 70233.98, 0, 0, notChecked, 22469299.56, notChecked, 1e-6},
      {"Inert", 1e-20, -9.10857e8, -8.56443e8, solidDensity, -9.10857e8, 0, 1e-6},
      {"Metal1", 1e-20, 0, 0, solidDensity, 0, 0, 1e-6},
      {"Metal2", 1e-20, 0, 0, solidDensity, 0, 0, 1e-6},
      {"Salt2", 1e-20, -7.05841e8, -6.63179e8, solidDensity, -7.05841e8, 0, 1e-5},
  };
  const Value T0 = kelvin(298.15);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const ComponentGeneric *component = components[c.name];
    const double values[] = {component->kvli(T0, P0).value(), component->dh0().value(),
                             component->dg0().value(), component->rhol(T0, P0).value(),
                             component->hs(T0, P0).value(), component->psat(T0).value()};
    const double expected[] = {c.kvli, c.dh0, c.dg0, c.rhol, c.hs, c.psat};
    const char *what[] = {"kvli", "dh0", "dg0", "rhol", "hs", "psat"};
    for (int i = 0; i < 6; ++i) {
      if (std::isnan(expected[i]))
        continue;
      if (i == 5 && expected[i] == 0.0)
        EXPECT_EQ(values[i], 0.0) << what[i]; // no vapour pressure at all
      else if (expected[i] == 0.0)
        EXPECT_NEAR(values[i], 0.0, 1e5) << what[i];
      else
        EXPECT_LT(relative(values[i], expected[i]), c.tolerance) << what[i] << " " << values[i];
    }
  }
}

TEST_F(BuiltInSubstances, WaterAgainstSteamTables) {
  const ComponentGeneric *water = components["H2O"];
  // IAPWS-IF97: saturation pressure at 373.15 K 0.101418 MPa; liquid density
  // at 298.15 K and 0.1 MPa 997.05 kg/m3 = 55.35 kmol/m3.
  EXPECT_LT(relative(water->psat(kelvin(373.15)).value(), 101418.0), 0.005);
  EXPECT_LT(relative(water->rhol(kelvin(298.15), P0).value(), 55.35), 0.005);
  // Density from the water correlation, not from a DIPPR record.
  EXPECT_NEAR(water->rhol(kelvin(300), Value(1e5, "Pa")).value(), 55.34, 0.01);
  EXPECT_DOUBLE_EQ(water->MW().value(), 18.015324);
  EXPECT_DOUBLE_EQ(components["H2"]->MW().value(), 2.015894);
}

TEST_F(BuiltInSubstances, HeatOfFusionInBarinRoutes) {
  // Enthalpy and entropy jumps from solid to liquid at the melting point;
  // NIST-JANAF Thermochemical Tables (4th ed., 1998): Fe 13.807 kJ/mol at
  // 1809 K, Si 50.208 kJ/mol at 1685 K; the entropy of fusion is dH/Tm (the
  // solid and liquid records are fitted separately: agreement to 1 %).
  struct Case {
    const char *name;
    double Tm, dH;
  };
  for (const Case &c : {Case{"Metal2", 1809, 1.3807e7}, Case{"Metal1", 1685, 5.0208e7}}) {
    SCOPED_TRACE(c.name);
    const ComponentGeneric *m = components[c.name];
    const Value T = kelvin(c.Tm);
    const double jump = (m->hl(T, P0) - m->hs(T, P0)).value();
    EXPECT_LT(relative(jump, c.dH), 0.002) << jump;
    EXPECT_LT(relative((m->sl(T, P0) - m->ss(T, P0)).value(), c.dH / c.Tm), 0.01);
    // Away from the melting point each phase is continuous.
    for (const double step : {-1e-6, 1e-6})
      EXPECT_NEAR(m->hs(kelvin(c.Tm + step), P0).value(), m->hs(T, P0).value(), 1.0);
  }
  // Iron at 1030 K belongs to the 900 K to 1030 K record (the lower record
  // wins at a shared bound); that record's enthalpy written out:
  // h = c0 - c2 T - c3 T^2 - 2 c4 T^3 + 2 c6 / T.
  const double T = 1030;
  const double h = -9.82766e9 + 1.58017e7 * T - 11275.5 * T * T + 2 * 1.51621 * T * T * T +
                   2 * 1.14672e12 / T;
  EXPECT_NEAR(components["Metal2"]->hs(kelvin(T), P0).value(), h, 1e-9 * std::fabs(h) + 1e-3);
}

TEST_F(BuiltInSubstances, DataAgainstPublishedReferences) {
  // Each line: a property from the transcribed data, the published value and
  // its source, and a tolerance that covers the correlation's fit (well below
  // what a mistyped coefficient would cause).
  //   JANAF: NIST-JANAF Thermochemical Tables, 4th ed. (Chase 1998)
  //   CODATA: CODATA Key Values for Thermodynamics (Cox, Wagman, Medvedev 1989)
  //   IAPWS: IAPWS-95 / IF97 and the IAPWS releases on viscosity (2008),
  //          thermal conductivity (2011) and surface tension (2014)
  //   NIST: NIST Chemistry WebBook, thermophysical properties of fluids
  struct Reference {
    const char *what;
    double value, reference, tolerance;
  };
  const Value T0 = kelvin(298.15);
  const ComponentGeneric *w = components["H2O"];
  const ComponentGeneric *h2 = components["H2"];
  const ComponentGeneric *sio2 = components["Inert"];
  const ComponentGeneric *si = components["Metal1"];
  const ComponentGeneric *fe = components["Metal2"];
  const ComponentGeneric *fef2 = components["Salt2"];
  const Value T100C = kelvin(373.15);
  const Reference references[] = {
      // water
      {"H2O Tc, IAPWS 647.096 K", w->Tc().value(), 647.096, 1e-4},
      {"H2O Pc, IAPWS 22.064 MPa", w->Pc().value(), 2.2064e7, 1e-3},
      {"H2O(g) dfH, CODATA -241.826 kJ/mol", w->dh0().value(), -2.41826e8, 1e-4},
      {"H2O(g) dfG, JANAF -228.582 kJ/mol", w->dg0().value(), -2.28582e8, 1e-4},
      {"H2O(g) cp 298.15 K, JANAF 33.590 J/(mol K)", w->cpv(T0, P0).value(), 33590, 0.01},
      {"H2O(l) cp 298.15 K, IAPWS 4.1813 kJ/(kg K)", w->cpl(T0, P0).value(), 4181.3 * 18.015, 0.01},
      {"H2O dhvl 298.15 K, IAPWS 2441.7 kJ/kg", w->dhvl(T0).value(), 2441.7e3 * 18.015, 0.005},
      {"H2O dhvl 373.15 K, IAPWS 2256.5 kJ/kg", w->dhvl(T100C).value(), 2256.5e3 * 18.015, 0.02},
      {"H2O(l) viscosity 298.15 K, IAPWS 890.0 uPa s", w->mul(T0).value(), 890.0e-6, 0.03},
      {"H2O(l) conductivity 298.15 K, IAPWS 0.6065 W/(m K)", w->kl(T0).value(), 0.6065, 0.01},
      {"H2O surface tension 298.15 K, IAPWS 71.97 mN/m", w->sigma(T0).value(), 0.07197, 0.02},
      {"H2O(g) viscosity 373.15 K, IAPWS 12.27 uPa s", w->muv(T100C).value(), 12.27e-6, 0.03},
      // hydrogen (normal)
      {"H2 Tc, NIST 33.145 K", h2->Tc().value(), 33.145, 0.002},
      {"H2 psat at Tb 20.369 K, NIST 101325 Pa", h2->psat(kelvin(20.369)).value(), 101325, 0.01},
      {"H2(l) density at Tb, NIST 70.85 kg/m3", h2->rhol(kelvin(20.369), P0).value(),
       70.85 / 2.01588, 0.01},
      {"H2(g) cp 298.15 K, JANAF 28.836 J/(mol K)", h2->cpv(T0, P0).value(), 28836, 0.005},
      {"H2(g) cp 1000 K, JANAF 30.205 J/(mol K)", h2->cpv(kelvin(1000), P0).value(), 30205, 0.005},
      {"H2(g) viscosity 300 K, NIST 8.96 uPa s", h2->muv(kelvin(300)).value(), 8.96e-6, 0.01},
      // Transport of hydrogen at its normal boiling point and of steam, known
      // to a few per cent (Incropera, Fundamentals of Heat and Mass Transfer,
      // Tables A.4 and A.6; NIST WebBook): the tolerance catches a slipped
      // coefficient, not the fit.
      {"H2(l) viscosity at Tb, NIST about 13.3 uPa s", h2->mul(kelvin(20.369)).value(), 13.3e-6,
       0.05},
      {"H2(l) conductivity at Tb, NIST about 0.100 W/(m K)", h2->kl(kelvin(20.369)).value(),
       0.100, 0.05},
      {"H2 surface tension at Tb, NIST about 1.93 mN/m", h2->sigma(kelvin(20.369)).value(), 1.93e-3,
       0.05},
      {"H2(g) conductivity 300 K, Incropera 0.183 W/(m K)", h2->kv(kelvin(300)).value(), 0.183,
       0.05},
      {"H2O(g) conductivity 373.15 K, Incropera 0.0248 W/(m K)", w->kv(T100C).value(), 0.0248,
       0.05},
      // silica (quartz, cristobalite)
      {"SiO2 dfH, JANAF -910.857 kJ/mol", sio2->dh0().value(), -9.10857e8, 1e-4},
      {"SiO2 dfG, JANAF -856.288 kJ/mol", sio2->dg0().value(), -8.56288e8, 5e-4},
      {"SiO2 cp 298.15 K, JANAF 44.602 J/(mol K)", sio2->cps(T0, P0).value(), 44602, 0.005},
      {"SiO2 quartz a-b 847 K, JANAF 0.728 kJ/mol",
       (sio2->hs(kelvin(847.001), P0) - sio2->hs(kelvin(847), P0)).value(), 0.728e6, 0.02},
      {"SiO2 fusion 1996 K, JANAF 9.58 kJ/mol",
       (sio2->hl(kelvin(1996), P0) - sio2->hs(kelvin(1996), P0)).value(), 9.58e6, 0.01},
      // silicon
      {"Si cp 298.15 K, JANAF 19.789 J/(mol K)", si->cps(T0, P0).value(), 19789, 0.015},
      // iron
      {"Fe cp 298.15 K, JANAF 25.094 J/(mol K)", fe->cps(T0, P0).value(), 25094, 0.01},
      {"Fe a-g 1184 K, JANAF 0.900 kJ/mol",
       (fe->hs(kelvin(1184.001), P0) - fe->hs(kelvin(1184), P0)).value(), 0.9e6, 0.02},
      {"Fe g-d 1665 K, JANAF 0.837 kJ/mol",
       (fe->hs(kelvin(1665.001), P0) - fe->hs(kelvin(1665), P0)).value(), 0.837e6, 0.02},
      // iron(II) fluoride
      {"FeF2 dfH, JANAF -705.85 kJ/mol", fef2->dh0().value(), -7.0585e8, 0.01},
      {"FeF2 cp 298.15 K, JANAF 68.12 J/(mol K)", fef2->cps(T0, P0).value(), 68120, 0.005},
  };
  for (const Reference &r : references)
    EXPECT_LT(relative(r.value, r.reference), r.tolerance) << r.what << ": " << r.value;
  // Elements in their reference state: formation enthalpy 0 by definition
  // (the records give a few J/kmol).
  for (const ComponentGeneric *element : {si, fe})
    EXPECT_NEAR(element->dh0().value(), 0.0, 1e4) << element->name();
}

} // namespace
