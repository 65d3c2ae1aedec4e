#pragma once
// The tangent-plane stability test of a liquid of an equation-of-state
// model at (T, P): whether a second phase of another composition would
// lower its Gibbs energy. With d_i = ln z_i + ln phi_i(z) (the liquid root),
// trial phases started near each pure component of the liquid run by
// successive substitution to a stationary point ln Y_i = d_i - ln phi_i(Y /
// sum Y) on the trial's side; a stationary point away from z whose sum Y
// exceeds 1 shows that the liquid splits: on the liquid side into two
// liquids, on the vapour side by boiling (every vapour trial sums to less
// than 1 below the liquid's bubble point, to 1 at it).

#include <optional>
#include <string>
#include <vector>

namespace Phase {
class Generic;
}

struct LiquidStabilityTrial {
  // Sum Y of the stationary point, and its composition (mole fractions of
  // every component).
  double sumY = 0.0;
  std::vector<double> W;
  // Whether the trial lowers the liquid's Gibbs energy, beyond the
  // tolerance of the stationary point.
  bool splits() const { return sumY > 1.0 + 1e-6; }
};

// Of the stationary points reached from trials near each pure component of
// the liquid z (mole fractions of every component, at least one positive),
// the one of largest sum Y that lies away from z and is a real root of its
// side: a liquid with vaporTrials false, a vapour with it true. vapor and
// liquid are the two phases of an equation-of-state vapour-liquid stream,
// whose models the test moves and then returns to their packing fractions.
// nullopt when either phase has no equation-of-state model, or the liquid
// model no root of its own at z (only the branch by which it continues
// where it has none); a liquid with no such stationary point gives sum Y 0.
std::optional<LiquidStabilityTrial> liquidStabilityTrial(Phase::Generic &vapor,
                                                         Phase::Generic &liquid,
                                                         const std::vector<double> &z, double T,
                                                         double P, bool vaporTrials);

// Whether a vapour-liquid split of the same model would lower the Gibbs
// energy of a phase z held alone, a vapour (heldVapor) or a liquid: the
// largest of the trials on the other side (as above) and of the other
// side's own root at z, whose sum Y is exp(G_held - G_other) / RT and
// exceeds 1 where that root is the lower (a pure component beyond its
// saturation). nullopt as above, of the held side's root.
std::optional<LiquidStabilityTrial> vaporLiquidSplitTrial(Phase::Generic &vapor,
                                                          Phase::Generic &liquid,
                                                          const std::vector<double> &z, double T,
                                                          double P, bool heldVapor);

// The same test of a liquid of an activity model (NRTL, UNIFAC) at (T,
// P): trials near each pure component of z against the activity
// coefficients, whose reference fugacities cancel. nullopt when the
// liquid's model is no activity model or a trial leaves the model's range.
std::optional<LiquidStabilityTrial> activityLiquidStabilityTrial(Phase::Generic &liquid,
                                                                 const std::vector<double> &z,
                                                                 double T, double P);

// The test of a vapour y (mole fractions of every component) against the
// liquid of an activity model at (T, P): trials near each pure component
// of y on the liquid's fugacities against the vapour's. A sum Y above 1
// is a liquid that would condense from it (the vapour is below its dew
// point); its W is that liquid. nullopt when the liquid's model is no
// activity model or a trial leaves the model's range.
std::optional<LiquidStabilityTrial> activityVaporStabilityTrial(Phase::Generic &vapor,
                                                                Phase::Generic &liquid,
                                                                const std::vector<double> &y,
                                                                double T, double P);

// A liquid-liquid split of z (mole fractions) in an activity model at (T,
// P) by successive substitution from the K-values K (the second liquid's
// mole fractions over the first's): K and the second liquid's fraction
// beta where it settles inside (0, 1); false otherwise, or for a model
// that is no activity model.
bool activityLiquidSplit(Phase::Generic &liquid, const std::vector<double> &z, double T, double P,
                         std::vector<double> &K, double &beta);

// A vapour-liquid split of z (mole fractions) at (T, P) whose liquid is of
// an activity model, by successive substitution from the K-values K: K_i
// = phiL_i(x) / phiV_i(y), the Rachford-Rice root between them, or a
// bound with the incipient phase where the root lies beyond it. K and
// the vapour fraction beta where it settles; false otherwise, or for a
// liquid of no activity model.
bool activityVaporLiquidSplit(Phase::Generic &vapor, Phase::Generic &liquid,
                              const std::vector<double> &z, double T, double P,
                              std::vector<double> &K, double &beta);

// "H2O 0.5012, Chemical1 0.4988": the components present in x (mole
// fractions of every component), to four digits, for messages.
std::string moleFractionsText(const std::vector<double> &x);
