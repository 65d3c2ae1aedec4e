/*
 * An int item whose += and -= stop at the ends of the int range instead of overflowing.
 */
#include "velta/persistency/Integer.h"

#include <limits>

Integer::Integer(std::string tag, std::string description, int value, Item *parent)
    : Type<int>(std::move(tag), std::move(description), value, parent) {}

std::ostream &Integer::print(std::ostream &stream) const { return stream << value_; }

namespace {

// The sum is formed in long long, where two ints cannot overflow, and then clamped: highest + 1
// becomes highest.
int saturated(long long value) {
  constexpr long long lowest = std::numeric_limits<int>::min();
  constexpr long long highest = std::numeric_limits<int>::max();
  return static_cast<int>(value < lowest ? lowest : value > highest ? highest : value);
}

} // namespace

Integer &Integer::operator+=(int value) {
  value_ = saturated(static_cast<long long>(value_) + value);
  return *this;
}

Integer &Integer::operator-=(int value) {
  value_ = saturated(static_cast<long long>(value_) - value);
  return *this;
}

// True also for a value that was set to a limit directly, not only for a clamped one.
bool Integer::isAtLimit() const {
  return value_ == std::numeric_limits<int>::max() || value_ == std::numeric_limits<int>::min();
}
