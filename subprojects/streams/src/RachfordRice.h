#pragma once
// The Rachford-Rice root of a two-phase split, shared by the flash starts.

#include <vector>

// The root of sum z (K - 1) / (1 + alfa (K - 1)) between the poles of the
// largest and smallest K (over the z_i > 0), where every denominator is
// positive; 0 or 1 beyond them when all K lie on one side of 1. A root
// outside [0, 1] is a one-phase state whose feed lies beyond that bound.
double rachfordRiceRoot(const std::vector<double> &z, const std::vector<double> &K);
