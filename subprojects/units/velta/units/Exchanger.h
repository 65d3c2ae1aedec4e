#pragma once
// The two-stream heat exchanger (type "Exchanger"): the hot stream runs from
// in1 to out1, the cold one from in2 to out2 (synonyms hotin, hotout,
// coldin, coldout). It moves the duty dutyhot out of the hot side and
// dutyhot * eta into the cold side, applies a pressure option on each side
// and may carry fixed-conversion and equilibrium reactions on either side.
//
// The calculation mode fixes one more quantity: "UA" (U and A given, the
// duty follows), "Thot" or "Tcold" (that outlet temperature given, A
// follows). The unit is its own square system: the duty, the unknowns of
// the two outlet flashes (PH at the enthalpy of the energy balance) and one
// extent per equilibrium reaction. Outside the simultaneous solution it
// solves that system with its own Newton solver; in it
// (inSimultaneousSolution) it only writes the residuals, which a flowsheet
// stacks into its simultaneous system.

#include "velta/core/ObjectiveNleAd.h"
#include "velta/core/SolverNleRecipes.h"
#include "velta/persistency/Integer.h"
#include "velta/persistency/Quantity.h"
#include "velta/persistency/String.h"
#include "velta/units/Connectivity.h"

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class Reaction;
class ReactionEquilibrium;
class Stream;
struct UnitSolve;
namespace Phase {
class Mass;
class MassMolarProperties;
} // namespace Phase

class Exchanger : public Connectivity, public ObjectiveNleAdVertex {
public:
  Exchanger(Defaults defaults, int id, Persistency *persistency, Node *parent, Node *root);
  ~Exchanger() override;

  // --- equation system: the duty, the hot and the cold outlet flashes,
  // then the extent of each equilibrium reaction.
  void calculateResidualsLocal() override;
  void setup_of() override;

  // --- Model
  void calculate(int level) override { go(SolutionMode::sequential, level); }
  void setup() override {}
  void initializeNonPersistents() override {}
  ObjectiveNleAd *objectiveFunction() override { return this; }

  // --- VertexBase
  void go(SolutionMode mode, int level) override;
  // What the unit itself takes out of the streams' enthalpy: the heat lost
  // to the surroundings (inlet minus outlet enthalpy flow).
  Value energyBalance() override { return heat_losses; }
  // in1 north, out1 south, in2 west, everything else east.
  int locationFromPort(std::string port) override;

  // The two approaches from the outlet temperatures handed in, by the flow
  // options of the two sides; with warn, a non-positive approach is filed
  // as a warning, made positive and remembered for the next calculation.
  void calculateApproaches(bool warn, const Value &Tco, const Value &Tho);

  SolverNleRecipesAutomatic &solver() { return solver_; }
  // The settings of the unit's Newton solves, for a caller that sets its
  // limits.
  NewtonOptions &newtonOptions() { return newtonOptions_; }

  static const char *const typeName;

  Quantity coldT;
  Quantity coldP;
  Quantity hotT;
  Quantity hotP;
  Quantity dutyhot;
  Quantity dutycold;
  Quantity heat_losses;
  Quantity eta;
  Quantity U;
  Quantity Ft;
  Quantity A;
  Quantity deltaTcold;
  Quantity deltaThot;
  Quantity deltaPhot;
  Quantity deltaPcold;
  Quantity MTD;
  Quantity deltaTcoldApproach;
  Quantity deltaThotApproach;
  Quantity coldhfluxin;
  Quantity hothfluxin;
  Quantity coldflowcoefficient;
  Quantity hotflowcoefficient;
  Quantity deltaPcoldMax;
  Quantity deltaPhotMax;
  Quantity beta;
  Quantity maxduty;
  Integer NITER_Exchanger;
  String option;
  String hotoption;
  String coldoption;
  String hotflowoption;
  String coldflowoption;
  String MTDoption;
  Integer nReactions;
  Integer nreactionEquilibriums;
  std::vector<Integer> reactionSides;
  std::vector<String> embeddedTypeReactions;

  std::vector<Reaction *> reactions;
  std::vector<ReactionEquilibrium *> reactionEquilibria;

private:
  // A specified outlet temperature moved inside the inlets for one
  // calculation; the user's value is given back after the solve.
  struct MovedSpecification {
    Quantity *quantity = nullptr;
    Value specified;
  };

  // --- construction
  void registerVariables_();
  // The sides and types of the reactions (given, or as stored) and the
  // reactions themselves.
  void addReactions_(Defaults defaults, int id, Persistency *persistency);

  // --- the steps of go; its log lines are written as if the unit's
  // verbosity were 10 higher.
  int goVerbosity_() const { return verbosity() + 10; }
  // Each reaction attached to the outlet of its side.
  void attachReactions_();
  // Why the exchanger leaves its outlets as copies of the inlets, or null.
  const char *bypassReason_() const;
  // The first calculation starts the equilibrium extents (sequential mode
  // only); a later one starts an outlet whose approach was not positive
  // at its inlet temperature.
  void startReactions_(SolutionMode mode);
  void resetOutletsAfterNegativeApproaches_(const Value &Thi, const Value &Tci);
  void applyPressureDrops_();
  // Outside the simultaneous solution: maximum duties, outlet start and
  // solve.
  void calculateSequentially_(bool pristine, const Value &Thi, const Value &Tci);
  // The most each side can exchange, cooled (heated) to the other side's
  // inlet temperature, and maxduty, the lesser of the two.
  void maximumDuties_(const Value &Thi, const Value &Tci);
  // The outlets' starting temperatures by the calculation mode; a given
  // outlet temperature that crosses the other inlet is moved inside it.
  MovedSpecification startOutlets_(bool pristine, const Value &Thi, const Value &Tci);
  // The duty and the outlets: taken directly where the duty is known
  // beforehand, else by Newton's method on the unit's own system.
  void solve_(bool specificationMoved);
  void prepareNewtonSolve_();
  void solveByNewton_();
  // After a failed or crossing solve in the mode "UA": the duty where the
  // area's residual changes sign.
  void settleRatingBySearch_(UnitSolve &solve);
  // After a failed or crossing solve without reactions in the other modes:
  // the outlets flashed on their own at a duty both sides can deliver.
  void holdFailedSolve_();
  // Whether an outlet temperature lies beyond the two inlets' by more than
  // margin.
  bool beyondTheInlets_(const Value &T, const Value &margin) const;
  // Approaches, area, outlet temperatures and differences of the solution,
  // with the errors of a specification that no finite area meets.
  void storeResults_(SolutionMode mode, const Value &Thi, const Value &Tci);

  // Resolves the four streams and their total phases from the ports.
  void bind_(const char *caller);
  // The outlets restart from the inlets and every reaction is applied.
  void computeReactionConversions_();
  // Each equilibrium reaction takes the state of its side's outlet.
  void computeReactionEquilibria_();
  // The side of reaction i: the hot outlet for 0, else the cold one.
  Stream *sideOutlet_(std::size_t i) const;
  // The unit is left as it is and, in the simultaneous solution, its
  // unknowns are held by identity residuals.
  void bypass_(SolutionMode mode, const std::string &warning);
  // Where Newton's method from the estimates fails (a side that condenses
  // or boils): the duty where the calculation mode's residual changes sign,
  // bisected on [0, maxduty] with each outlet flashed on its own, a start
  // the unknowns are left at. False where an outlet's flash fails or no
  // sign change is found. A duty found stands for the rest of the
  // calculation: a later call flashes the outlets at it again.
  bool startFromDutySearch_();
  // The search's root in the mode "UA" where an approach closes short of
  // the largest duty: residual(duty), approach() of the last duty residual
  // took (the smaller of the two, positive while open), and the residual f
  // and approach a at no duty and at the largest duty.
  std::optional<double> rootBesideTheClosing_(const std::function<double(double)> &residual,
                                              const std::function<double()> &approach,
                                              std::pair<double, double> f,
                                              std::pair<double, double> a);
  // Where Newton's method from the first extents (z = 0.01) fails with
  // equilibrium reactions: the unknowns back at their estimates, each
  // equilibrium extent placed by its own constant at its side's outlet
  // state, as drums start theirs. Always a start.
  bool startEquilibriaFromTheirConstants_(const std::vector<double> &estimates);
  // The calculation mode's residual at a duty (W) with both outlets flashed
  // on their own, made to rise with the duty: +infinity where an approach
  // closes, NaN where an outlet's flash fails.
  double dutyResidual_(double duty);
  // The mean temperature difference of the outlets, an approach within the
  // flashes' rounding of zero taken as closed.
  Value meanWithClosedApproaches_();
  std::string unboundedArea_() const;
  // The error of a "Thot" or "Tcold" outlet temperature that only a
  // temperature cross reaches.
  std::string unreachableOutletTemperature_() const;
  std::string outletTemperatureAgainstTheFlow_() const;
  // Sets againstTheFlow_ and metWithoutDuty_ in the modes "Thot" and
  // "Tcold".
  void checkAgainstTheFlow_();
  // In the modes "Thot" and "Tcold" without equilibrium reactions, whether
  // the given outlet temperature needs more duty than the most both sides
  // deliver (its residual below zero at no duty and at the most). The
  // outlets keep their temperatures.
  bool beyondTheMost_();
  // In the modes "Thot" and "Tcold" without reactions, a given outlet
  // temperature at which that side boils or condenses is met by every duty
  // across its phase change: an error that gives their range, and the least
  // of them, which the unit takes.
  std::optional<double> leastDutyOfAPlateau_();
  // In the mode "UA" without reactions, where the area transfers more than
  // the most both sides deliver, or its duty lies within 1e-9 of that most,
  // or (with many transfer units) within the flashes' rounding of a duty
  // short of it where an approach closes: the duty, at which Newton's
  // method cannot settle. The outlets' temperatures are kept.
  std::optional<double> dutyClosingAnApproach_();
  // U Ft A over the mean heat capacity flow of the side that limits the
  // duty, maxduty over the inlets' temperature difference.
  double transferUnits_() const;
  // After a converged solve without reactions, both outlets flashed on
  // their own at its duty: false where a flash fails or lands beyond the
  // flashes' rounding of the solve's outlet temperature.
  bool outletsOnTheirOwnFlashes_();

  Stream *hoti_ = nullptr;
  Stream *hoto_ = nullptr;
  Stream *coldi_ = nullptr;
  Stream *coldo_ = nullptr;
  Phase::MassMolarProperties *hotiTotal_ = nullptr;
  Phase::MassMolarProperties *hotoTotal_ = nullptr;
  Phase::MassMolarProperties *coldiTotal_ = nullptr;
  Phase::MassMolarProperties *coldoTotal_ = nullptr;
  SolverNleRecipesAutomatic solver_;
  NewtonOptions newtonOptions_{
      .alf = 1e-8, .tolx = 1e-10, .tolf = 1e-11, .maxIterations = 500, .stepMax = 0.1};
  bool negativeColdApproach_ = false;
  bool negativeHotApproach_ = false;
  bool hasEquilibria_ = false;
  // Whether the last sequential calculation found the "Thot" or "Tcold"
  // temperature reachable only by a temperature cross.
  bool unreachable_ = false;
  // Whether it found it on the other side of no duty, where heat would
  // flow from the colder side to the hotter (reactions that take or give
  // more than the temperature needs), and that outlet's temperature with
  // no duty.
  bool againstTheFlow_ = false;
  double noDutyOutletTemperature_ = 0.0;
  // Whether it found the temperature met with no duty.
  bool metWithoutDuty_ = false;
  // The duty the search of this calculation found.
  std::optional<double> searchedDuty_;
};

// Helpers shared by the exchangers.

// The flash temperature of a stream: an unknown of its flash system, which
// carries the derivatives while a unit evaluates its residuals.
Value &flashTemperature(Stream &stream);

// Prepares an equilibrium reaction whose extent becomes an unknown of the
// unit: option "conv" and silent bounding (it must be a ReactionYield).
void prepareEquilibriumUnknown(Reaction &reaction);

// The starting extent of an equilibrium reaction from its fractional
// conversion z (zStart when z is 0) of the key component in its phase.
void startEquilibriumExtent(Reaction &reaction, double zStart);

// Files "text" as an error when the inlet and outlet mass flows differ by
// more than a thousandth of their sum (plus 0.1 kg/h), as a warning above a
// hundred-thousandth.
void checkReactionMassBalance(Model &unit, const Value &in, const Value &out,
                              const std::string &text);

// The outlet's own PH flash at (P, H), started afresh as for a new stream
// (Newton's method from a far-off last state can run to its iteration
// limit), for a start of a unit's solution: whether it found a state. It
// files no message: the trial's outcome is not kept.
bool flashOnItsOwn(Stream &outlet, const Value &P, const Value &H);
// The same at (P, T), a PT flash, with the outlet's properties (its
// enthalpy) brought up to date.
bool flashOnItsOwnAt(Stream &outlet, const Value &P, const Value &T);

// The outcome of a unit's own Newton solution.
struct UnitSolve {
  int status = 0; // the solver's status of the solve that stands
  bool converged = false;
  int iterations = 0; // of every solve
};

// Solves the unit's own system from its unknowns' present values. Where
// Newton's method fails, stops with residuals above the flash's landing
// tolerance, or ends at a root of an outlet's flash equations that is no
// state of its contents, start() may put the unknowns at a better start
// (returning true), and the system is solved again from there. A failure
// is reported, with its state, as the first solve left it.
UnitSolve solveOrStartAgain(SolverNleRecipesAutomatic &solver, const NewtonOptions &options,
                            ObjectiveNleAdVertex &unit, const std::vector<Stream *> &outlets,
                            const std::function<bool()> &start);

// Files the outcome of solveOrStartAgain on the unit: the solver's text as
// a warning (status below 0) or an error (above 0), and failure as an error
// when it did not converge.
void recordUnitSolve(Model &unit, const SolverNleInterface &solver, const UnitSolve &solve,
                     const std::string &failure);
