#pragma once
// The tangent-plane stability test on plain numbers, for a feed between a
// vapour and a liquid side, both equation-of-state models: the fugacity
// coefficients of a side at (T, P, w), with the packing fraction bracketed
// and solved on the side's bounds against the model's (corrected)
// pressure, as the flash's pressure residual does, and the stationary
// points ln Y = d - ln phi(Y / sum Y) of trial phases. The two-phase
// flash's equilibrium start builds on it; liquidStabilityTrial (public)
// tests a liquid alone.

#include "velta/phases/Generic.h"

#include <limits>
#include <optional>
#include <vector>

namespace Phase {
class EosInterface;
class Pcsaft;
namespace EosCubic {
class Interface;
}
} // namespace Phase

namespace tangentplane {

constexpr double notANumber = std::numeric_limits<double>::quiet_NaN();

// Whether the engine's last pressure is the equation's own at P, not one
// of the corrections that continue a phase where it has no root.
bool realRoot(Phase::EosInterface &eos, double P);

// One side of the split: its model, its engine, its phase type and the
// bounds of its packing fraction.
struct Side {
  Side(Phase::Generic::Interface *model, Phase::EosInterface *eos, int type, double lo,
       double hi);

  Phase::Generic::Interface *model;
  Phase::EosInterface *eos;
  int type;
  double lo, hi;
  // The model as PC-SAFT and the engine as a cubic's, or null: looked up
  // once, not at each of the millions of fugacity evaluations of a
  // column's flashes.
  Phase::Pcsaft *pcsaft;
  Phase::EosCubic::Interface *cubic;
  // The cubic engine's search on plain numbers was readied (its pure
  // parameters taken) when the side was made.
  bool searchReady;
};

// ln phi of every component and the packing fraction of a side at one
// composition.
struct Fugacities {
  std::vector<double> lnphi;
  double beta = notANumber;
  // A root of the equation itself, not of the branch by which the vapour
  // model continues beyond its spinodal: a vapour, not a second liquid.
  bool vaporLike = false;
};

// A feed z (normalised, no negative fraction) between a vapour and a liquid
// side, at the (T, P) of the last test.
class TangentPlane {
public:
  TangentPlane(Side vapor, Side liquid, std::vector<double> z)
      : vapor_(vapor), liquid_(liquid), z_(std::move(z)), n_(z_.size()) {}

  // ln phi of side at normalised composition w; nullopt when no packing
  // fraction in the side's bounds gives the pressure.
  std::optional<Fugacities> fugacities(const Side &side, double T, double P,
                                       const std::vector<double> &w);
  // Whether the vapour side's root at normalised composition y is only
  // metastable at (T, P): the equation also has a liquid root there whose
  // Gibbs energy is lower, so that a phase of that composition is a liquid.
  bool liquidRootBelowVapor(double T, double P, const std::vector<double> &y);

private:
  // fugacities through the model's operations on values, and through a
  // cubic engine's search on plain numbers (the same numbers, without the
  // values' units, derivatives and kept states).
  std::optional<Fugacities> fugacitiesOnValues(const Side &side, double T, double P,
                                               const std::vector<double> &w);
  std::optional<Fugacities> fugacitiesOnPlainNumbers(const Side &side, double T, double P,
                                                     const std::vector<double> &w);
  // result, or none where ln phi of a component of the feed is not finite.
  std::optional<Fugacities> finite(Fugacities result) const;

  std::vector<Value> searchComposition_; // w as values, for the plain search

protected:
  struct Trial {
    bool ok = false;
    bool trivial = false;
    double sumY = 0.0;
    std::vector<double> Y, W;
    Fugacities phi;
    // Whether the trial lowers the Gibbs energy of the phase it tests,
    // beyond the tolerance of the stationary point.
    bool splits() const { return ok && !trivial && sumY > 1.0 + 1e-6; }
  };

  // G / RT per mole of the feed, or of the composition w, with the
  // fugacity coefficients f of its phase.
  double gibbs(const Fugacities &f) const { return gibbs(z_, f); }
  double gibbs(const std::vector<double> &w, const Fugacities &f) const;
  std::vector<double> wilson() const;
  static std::vector<double> normalised(const std::vector<double> &v);
  // Successive substitution to a stationary point of the tangent-plane
  // distance of a trial phase on side; trivial when it ends at from (the
  // feed when null), or comes within ln-distance trivialWithin of it (the
  // slow tail of a trial bound for the trivial point is then skipped).
  Trial stationary(const Side &side, const std::vector<double> &d, std::vector<double> Y,
                   const std::vector<double> *from = nullptr, double trivialWithin = 0.0);
  // Of the stationary points reached on side from trials near each pure
  // component of w (a composition of the feed's components), the one of
  // largest sum Y that lies away from w and is a real root of its side;
  // sum Y 0 when none. d_i = ln w_i + ln phi_i(w) of w's own phase.
  Trial largestTrial(const Side &side, const std::vector<double> &d,
                     const std::vector<double> &w, double trivialWithin = 0.0);

  Side vapor_, liquid_;
  std::vector<double> z_;
  std::size_t n_;
  double T_ = notANumber, P_ = notANumber;
};

} // namespace tangentplane
