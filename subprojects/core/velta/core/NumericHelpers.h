#pragma once
// Free numeric helpers shared by the models and the solvers.

#include <functional>
#include <optional>

// True when (|a + b| + c) * c > |a - b|: with c the tolerance, a relative
// test for large numbers and an absolute one (c squared) near zero. False
// whenever a NaN takes part.
bool nearlyEqual(double a, double b, double c);

// A root of f between a and b (either order), where fa = f(a) and fb = f(b) differ in
// sign, to bits of relative precision (TOMS 748); f is evaluated last at the
// root returned. Nothing where the signs do not differ or where f gives
// NaN on the way.
std::optional<double> rootBetween(const std::function<double(double)> &f, double a, double b,
                                  double fa, double fb, int bits);

// rootBetween on [a, b] for an f that may give NaN near an end (a state
// the model has none for): such an end moves halfway towards the other, up
// to 40 times, before the signs are compared.
std::optional<double> rootWithin(const std::function<double(double)> &f, double a, double b,
                                 int bits);
