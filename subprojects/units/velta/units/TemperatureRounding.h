#pragma once
// How far apart, in K, two temperatures of a unit's outlets may lie and
// still count as one: an outlet's own flash lands about 2e-8 K off the
// temperature it is aimed at. The exchangers take an approach within it of
// zero as closed, and an outlet within it of an inlet as at that inlet.

#include <cmath>

inline constexpr double temperatureRounding = 1e-6;

// Whether a temperature approach (K) is zero give or take the rounding.
inline bool closedApproach(double approach) { return std::fabs(approach) <= temperatureRounding; }
