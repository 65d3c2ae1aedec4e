#pragma once
// The phase models of a column's stream type for its profile
// (ColumnProfile.h): the vapour and liquid phases of a private stream of
// that type, asked at the states the profile chooses, over the components
// of the feed.

#include "velta/flowsheet/ColumnProfile.h"

#include <memory>
#include <string>
#include <vector>

class Node;
namespace Phase {
class Generic;
}

class ColumnStreamModels : public ColumnPhaseModels {
public:
  // active: the indices in the component list of the components taking part.
  ColumnStreamModels(const std::string &streamType, std::vector<int> active);
  ~ColumnStreamModels() override;
  // Whether the stream type has a vapour and a liquid phase of such models.
  bool available() const { return vapor_ != nullptr && liquid_ != nullptr; }

  bool equilibrium(double T, double P, const std::vector<double> &x, const std::vector<double> &y,
                   std::vector<double> &lnK, double &hL, double &hV) override;
  bool enthalpy(bool vapor, double T, double P, const std::vector<double> &w, double &h) override;

private:
  std::vector<double> full(const std::vector<double> &part) const;
  std::unique_ptr<Node> stream_;
  Phase::Generic *vapor_ = nullptr, *liquid_ = nullptr;
  std::vector<int> active_;
  std::size_t count_ = 0;
};
