#pragma once
// Feeds of the recycle tests given as a user gives them: temperature,
// pressure and component flows, and component flows read back.

#include "velta/components/ListComponents.h"
#include "velta/flowsheet/FlowSheet.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/MassMolar.h"
#include "velta/streams/Stream.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

namespace kerneltest {

// Component flows in kmol/h at T in K and P in pressureUnit.
template <class Flows = std::initializer_list<std::pair<const char *, double>>>
void specifyFlows(FlowSheet &fs, const std::string &stream, double T, double P,
                  const char *pressureUnit, const Flows &flows) {
  fs.Q(stream + ".T").set(T, "K");
  fs.Q(stream + ".P").set(P, pressureUnit);
  fs.S(stream + ".flowoption") = "N";
  dynamic_cast<Stream &>(fs.at(stream)).clearComposition();
  for (const auto &[component, flow] : flows)
    fs.Q(stream + ":Tphase.ndotcomps", component).set(flow, "kmol/h");
}

// 0.01 kmol/s of the mole fractions given (every other component 0) at T
// in K and P in Pa.
template <class Fractions = std::initializer_list<std::pair<const char *, double>>>
void specifyFractions(Stream &s, const Fractions &fractions, double T, double P) {
  auto &total = dynamic_cast<Phase::MassMolar &>(*s.Tphase);
  total.ndot = Value(0.01, "kmol/s");
  for (int i = 0; i < components.count(); ++i)
    total.x[i] = Value(0.0);
  for (const auto &[component, x] : fractions)
    total.x[components.lookup(component)] = Value(x);
  s.T = Value(T, "K");
  s.P = Value(P, "Pa");
}

// A stream "S" of the type given, alone, so specified.
inline std::unique_ptr<Node>
newStreamOf(const std::string &type,
            std::initializer_list<std::pair<const char *, double>> fractions, double T, double P) {
  std::unique_ptr<Node> node =
      NodeFactory().create(type, Defaults("S", "stream"), 0, nullptr, nullptr, nullptr);
  specifyFractions(dynamic_cast<Stream &>(*node), fractions, T, P);
  return node;
}

// A component's flow in kmol/s.
inline double componentFlow(FlowSheet &fs, const std::string &stream, const char *component) {
  return fs.Q(stream + ":Tphase.ndotcomps", component).value();
}

} // namespace kerneltest
