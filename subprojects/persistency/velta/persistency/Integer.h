#pragma once
// A named integer variable (table I).

#include "velta/persistency/Type.h"

class Integer : public Type<int> {
public:
  Integer(std::string tag, std::string description, int value, Item *parent);

  Integer &operator=(int value) {
    value_ = value;
    return *this;
  }
  // Saturate at the ends of the int range instead of overflowing: a stored
  // count may already stand at its limit.
  Integer &operator+=(int value);
  Integer &operator-=(int value);
  // Whether the value stands at either end of the int range.
  bool isAtLimit() const;

  std::string type() const override { return "Integer"; }
  // The decimal integer.
  std::ostream &print(std::ostream &stream) const override;
};
