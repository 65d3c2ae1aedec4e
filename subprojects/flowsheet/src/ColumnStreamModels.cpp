/*
 * Answers a column profile's questions about phase equilibrium and enthalpy with the phases of one
 * stream built for that purpose. The constructor makes the stream and borrows its vapour and
 * liquid phases; each query spreads the caller's short composition over the whole component list
 * and evaluates a phase there. Queries need available() to be true, as they dereference the phase
 * pointers.
 */
#include "ColumnStreamModels.h"

#include "velta/components/ListComponents.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/Generic.h"
#include "velta/streams/PhaseStates.h"

ColumnStreamModels::ColumnStreamModels(const std::string &streamType, std::vector<int> active)
    : active_(std::move(active)), count_(static_cast<std::size_t>(components.count())) {
  stream_ = NodeFactory().create(streamType, Defaults("profile", "column profile models"), 0,
                                 nullptr, nullptr, nullptr);
  if (stream_->hasChild("Vphase"))
    vapor_ = dynamic_cast<Phase::Generic *>(&stream_->child("Vphase"));
  if (stream_->hasChild("Lphase"))
    liquid_ = dynamic_cast<Phase::Generic *>(&stream_->child("Lphase"));
}

ColumnStreamModels::~ColumnStreamModels() = default;

// With count_ 4 and active_ {0, 2}, part {0.3, 0.7} becomes {0.3, 0, 0.7, 0}. part needs an entry
// for each active index.
std::vector<double> ColumnStreamModels::full(const std::vector<double> &part) const {
  std::vector<double> w(count_, 0.0);
  for (std::size_t k = 0; k < active_.size(); ++k)
    w[static_cast<std::size_t>(active_[k])] = part[k];
  return w;
}

bool ColumnStreamModels::equilibrium(double T, double P, const std::vector<double> &x,
                                     const std::vector<double> &y, std::vector<double> &lnK,
                                     double &hL, double &hV) {
  const std::optional<PhaseState> liquid = phaseStateAt(*liquid_, T, P, full(x));
  const std::optional<PhaseState> vapor = phaseStateAt(*vapor_, T, P, full(y));
  if (!liquid || !vapor)
    return false;
  lnK.resize(active_.size());
  for (std::size_t k = 0; k < active_.size(); ++k) {
    const auto i = static_cast<std::size_t>(active_[k]);
    // Equal fugacities give K = y/x = phiL/phiV, so lnphi of 0.5 in the liquid and -0.1 in the
    // vapour give lnK = 0.6.
    lnK[k] = liquid->lnphi[i] - vapor->lnphi[i];
  }
  hL = liquid->h;
  hV = vapor->h;
  return true;
}

bool ColumnStreamModels::enthalpy(bool vapor, double T, double P, const std::vector<double> &w,
                                  double &h) {
  const std::optional<PhaseState> state = phaseStateAt(vapor ? *vapor_ : *liquid_, T, P, full(w));
  if (!state)
    return false;
  h = state->h;
  return true;
}
