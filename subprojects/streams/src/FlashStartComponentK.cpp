// The start of a flash whose K-values come from the components alone
// (FlashStartComponentK.h).

#include "FlashStartComponentK.h"

#include "RachfordRice.h"

#include "velta/streams/FlashVl.h"

#include <algorithm>
#include <utility>

ComponentKStart::ComponentKStart(FlashVl &flash, std::vector<double> z, double P)
    : flash_(flash), z_(std::move(z)), K_(flash.kVL_.size()), P_(P) {}

bool ComponentKStart::at(double T) {
  componentKAt(flash_, T, P_, K_);
  flash_.takeAlfa(Value(std::clamp(rachfordRiceRoot(z_, K_), 0.0, 1.0)));
  return true;
}
