// What the starts of the two-phase flash share (FlashStart.h).

#include "FlashStart.h"

#include "velta/streams/FlashVl.h"

void componentKAt(FlashVl &flash, double T, double P, std::vector<double> &K) {
  flash.FlashBase::T = Value(T, "K");
  flash.FlashBase::P = Value(P, "Pa");
  // Passing true asks for the K-values of absent components too, since x and y are still zero
  // before the first split.
  flash.fillkvl(flash.FlashBase::P, flash.FlashBase::T, true);
  for (std::size_t i = 0; i < K.size(); ++i)
    K[i] = flash.kVL_[i].value();
}

void takeSplit(FlashVl &flash, const std::vector<double> &K, double beta) {
  for (std::size_t i = 0; i < K.size(); ++i)
    flash.kVL_[i] = Value(K[i]);
  // A beta of 1.2 stays 1.2 in alfa, while its clipped copy becomes 1.
  flash.takeAlfa(Value(beta));
}
