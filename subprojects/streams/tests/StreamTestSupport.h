#pragma once
// Test support of the streams: the stream and phase types that the tests
// create by name, a fixture with hand-computable components, and the checks
// of a one-phase stream's vapour-liquid split test.

#include "TestPhases.h"

#include "velta/persistency/NodeFactory.h"
#include "velta/phases/MassMolar.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/phases/PhaseTypes.h"
#include "velta/streams/StreamOne.h"
#include "velta/streams/StreamTypes.h"
#include "velta/utility/SharedEnumerations.h"

#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace streamtest {

using namespace phasetest;

constexpr double waterMolarMass = 18.015268; // kg/kmol, as IAPWS-95

// A flash mode as the stream's integer option takes it.
inline int fm(Velta::Utility::FlashMode m) { return static_cast<int>(m); }

// go(SolutionMode::sequential), which must leave no error behind.
inline void calculate(Stream &s) {
  s.go(SolutionMode::sequential);
  ASSERT_TRUE(s.errors.value().empty()) << s.errors.value().front();
}

inline Phase::MassMolarProperties &total(Stream &s) {
  return dynamic_cast<Phase::MassMolarProperties &>(*s.Tphase);
}

// The library's stream types and the phase types they embed (once).
inline void registerStreamTypes() {
  Velta::Streams::registerStreamTypes();
  Velta::Phases::registerPhaseTypes();
}

// A LinearComponent with critical constants of its own, for the equations
// of state.
class CriticalComponent : public LinearComponent {
public:
  CriticalComponent(const std::string &name, const PureData &data, double Tc, double Pc,
                    double omega)
      : LinearComponent(name, data), Tc_(Tc, "K"), Pc_(Pc, "Pa"), omega_(omega) {}
  const Value &Tc() const override { return Tc_; }
  const Value &Pc() const override { return Pc_; }
  const Value &omega() const override { return omega_; }

private:
  Value Tc_, Pc_, omega_;
};

// Methane-like (Tc 190.6 K, Pc 45.99 bar, omega 0.011) and propane-like
// (369.8 K, 42.48 bar, 0.152) components with the routes of LinearComponent.
inline void useMethanePropane() {
  components.clear();
  PureData methane;
  methane.mw = 16.04;
  PureData propane;
  propane.mw = 44.1;
  propane.cpv = 75000.0;
  components.add(new CriticalComponent("Methane", methane, 190.6, 45.99e5, 0.011));
  components.add(new CriticalComponent("Propane", propane, 369.8, 42.48e5, 0.152));
}

// Water (Tc 647.096 K, Pc 22.064 MPa, omega 0.3443) with the routes of
// LinearComponent: the one component of the water and steam tests.
inline void useCriticalWater() {
  components.clear();
  PureData water;
  water.mw = 18.015268;
  components.add(new CriticalComponent("H2O", water, 647.096, 22.064e6, 0.3443));
}

// A solid component (for the routing of the simple streams).
class SolidComponent : public CriticalComponent {
public:
  using CriticalComponent::CriticalComponent;
  bool isSolid() const override { return true; }
};

// A stream of a registered type, by name.
template <class S = Stream>
std::unique_ptr<S> makeStream(const std::string &type, const std::string &tag = "S01") {
  registerStreamTypes();
  std::unique_ptr<Node> node =
      NodeFactory().create(type, Defaults(tag, "test stream"), 0, nullptr, nullptr, nullptr);
  return std::unique_ptr<S>(dynamic_cast<S *>(node.release()));
}

inline std::unique_ptr<StreamOne> makeStreamOne(const std::string &phaseType,
                                                const std::string &tag = "S01") {
  registerStreamTypes();
  Defaults options(tag, "test stream");
  options.setString("embeddedTypePhase", phaseType);
  std::unique_ptr<Node> node = NodeFactory().create("StreamOne", options, 0, nullptr, nullptr,
                                                    nullptr);
  return std::unique_ptr<StreamOne>(dynamic_cast<StreamOne *>(node.release()));
}

// Sets the stream's total flow (kmol/s) and mole fractions, and T and P.
inline void setFeed(Stream &stream, const std::vector<double> &x, double T, double P,
                    double ndot = 1.0) {
  auto &total = dynamic_cast<Phase::MassMolar &>(*stream.Tphase);
  setComposition(total, x, ndot);
  stream.T = Value(T, "K");
  stream.P = Value(P, "Pa");
}

// A one-phase stream of phase type phase after its calculation, against the
// reference sum Y of its split test: not above 1, the state is clean; above
// it, the one error names the metastable state and that sum Y (the
// message's 6 digits).
inline void expectSplitTestOf(StreamOne &s, const std::string &phase, double sumY) {
  const std::vector<std::string> &errors = s.errors.value();
  if (!(sumY > 1.0)) {
    EXPECT_TRUE(errors.empty()) << errors.front();
    EXPECT_EQ(s.checkHeldState(), 0);
    return;
  }
  ASSERT_EQ(errors.size(), 1u);
  const bool vapor = phase.find("<vapor>") != std::string::npos;
  const std::string &text = errors.front();
  EXPECT_EQ(text.rfind(std::string("the stream's ") + (vapor ? "vapor" : "liquid") + " phase (" +
                           phase + ") holds a metastable state at T = ",
                       0),
            0u)
      << text;
  EXPECT_NE(text.find(vapor ? "below its dew point: a liquid of " : "above its bubble point"),
            std::string::npos)
      << text;
  const std::size_t at = text.find("(sum Y ");
  ASSERT_NE(at, std::string::npos) << text;
  std::istringstream number(text.substr(at + 7));
  number.imbue(std::locale::classic());
  double held = 0.0;
  number >> held;
  EXPECT_NEAR(held, sumY, 2e-5 * sumY) << text;
  EXPECT_EQ(s.checkHeldState(), Flash::metastablePhase);
}

// The vapour and the liquid of a converged split of z at (T, P) by the
// equation of state model (its stream "Stream" + model + "LiquidVapor") keep
// their states in one-phase streams of their kinds, as a drum's or a
// column's outlets do.
inline void expectPhasesOfASplitClean(const std::string &model, const std::vector<double> &z,
                                      double T, double P) {
  auto two = makeStream<Stream>("Stream" + model + "LiquidVapor", "TWO");
  setFeed(*two, z, T, P);
  two->go(SolutionMode::sequential);
  ASSERT_TRUE(two->errors.value().empty()) << two->errors.value().front();
  for (const auto &[index, kind] : {std::pair{Velta::Utility::PhaseIndex::vapor, "vapor"},
                                    std::pair{Velta::Utility::PhaseIndex::liquid1, "liquid"}}) {
    SCOPED_TRACE(kind);
    const auto *phase =
        dynamic_cast<const Phase::MassMolar *>(two->findPhase(static_cast<int>(index)));
    ASSERT_NE(phase, nullptr);
    ASSERT_GT(phase->fraction.value(), 0.01);
    ASSERT_LT(phase->fraction.value(), 0.99);
    std::vector<double> x;
    for (const auto &xi : phase->x)
      x.push_back(xi.value());
    auto one = makeStreamOne("Phase" + model + "<" + kind + ">");
    setFeed(*one, x, two->T.value(), two->P.value());
    one->go(SolutionMode::sequential);
    EXPECT_TRUE(one->errors.value().empty()) << one->errors.value().front();
    EXPECT_EQ(one->checkHeldState(), 0);
  }
}

} // namespace streamtest
