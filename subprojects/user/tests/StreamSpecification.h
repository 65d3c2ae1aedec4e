#pragma once
// Feeds of the recycle tests given as a user gives them: temperature,
// pressure and component flows, and component flows read back.

#include "velta/flowsheet/FlowSheet.h"
#include "velta/streams/Stream.h"

#include <initializer_list>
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

// A component's flow in kmol/s.
inline double componentFlow(FlowSheet &fs, const std::string &stream, const char *component) {
  return fs.Q(stream + ":Tphase.ndotcomps", component).value();
}

} // namespace kerneltest
