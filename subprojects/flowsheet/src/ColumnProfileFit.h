#pragma once
// The phase models of one stage of a column's profile near a temperature
// T0, as the inside-out method of ColumnProfile.cpp uses them between two
// refits: ln K_i = a_i + b_i (1/T - 1/T0) at the compositions of the fit,
// and each phase's enthalpy the sum of its components' flows times their
// partial molar enthalpies at T0 plus a heat capacity times (T - T0). At T0
// the fit gives the models' own values.

#include "velta/flowsheet/ColumnProfile.h"

#include <cmath>
#include <numeric>
#include <optional>
#include <vector>

namespace columnprofile {

// The temperature step of the fits' slopes (K), and the relative change of
// a phase's amount of one component by which its partial molar enthalpies
// are taken.
constexpr double slopeStep = 0.01;
constexpr double partialStep = 1e-6;
// A bubble point's Newton step moves the temperature by at most this (K),
// and stays within these bounds.
constexpr double largestTemperatureStep = 25.0;
constexpr double lowestTemperature = 20.0, highestTemperature = 2000.0;

inline double total(const std::vector<double> &v) {
  return std::accumulate(v.begin(), v.end(), 0.0);
}

// Mole fractions of the flows.
std::vector<double> fractions(const std::vector<double> &flows);

struct StageFit {
  double T0 = 0.0;
  std::vector<double> a, b;
  std::vector<double> hL, hV; // partial molar enthalpies at T0, J/kmol
  double cL = 0.0, cV = 0.0;  // J/(kmol K)
  double K(std::size_t i, double T) const { return std::exp(a[i] + b[i] * (1.0 / T - 1.0 / T0)); }
  // d ln K_i / dT
  double lnKslope(std::size_t i, double T) const { return -b[i] / (T * T); }
  double liquidH(std::size_t i, double T) const { return hL[i] + cL * (T - T0); }
  double vaporH(std::size_t i, double T) const { return hV[i] + cV * (T - T0); }
};

// The fit at (T, P) of the liquid x and the vapour y; nullopt where a model
// has no state there.
std::optional<StageFit> fitStage(ColumnPhaseModels &models, double T, double P,
                                 const std::vector<double> &x, const std::vector<double> &y);

// The bubble point of the liquid x at P from the temperature T, the
// incipient vapour following; nullopt where it is not found.
std::optional<double> bubblePoint(ColumnPhaseModels &models, double P, const std::vector<double> &x,
                                  double T);
// The same with the fit alone.
std::optional<double> bubblePoint(const StageFit &fit, const std::vector<double> &x, double T);

} // namespace columnprofile
