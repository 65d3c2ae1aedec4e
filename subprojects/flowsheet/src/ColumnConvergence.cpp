// The judgement of a column's simultaneous solution: what is left of its
// equations at the state it leaves, by its own residuals and by its
// balances as its exported numbers show them.

#include "ColumnStartRun.h"

#include "velta/components/ListComponents.h"
#include "velta/core/SolverNleRecipes.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/streams/Stream.h"
#include "velta/units/Connectivity.h"
#include "velta/units/FlashDrumBase.h"
#include "velta/utility/Diagnostic.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <string>

namespace {

// The largest residual of a converged column's system. Its residuals are
// relative or logarithmic in the flashes, per 1e5 J/kmol in the torn
// streams' enthalpies and in kmol/s in their flows. The solver aims at
// 1e-11, which rounding does not always allow: the torn streams'
// enthalpies stop at up to 4e-10, and a condenser at its bubble point, with
// its vapour's density and the reflux's enthalpy, at up to 5e-8 (4e-3
// J/kmol), where Newton's steps no longer lower them; such columns agree
// with an independent solution to 1e-7.
constexpr double solvedResidual = 1e-7;
// The largest component balance of a converged column, as a share of its
// feed, and its energy balance (the feed's enthalpy less the products' and
// the two duties) as a share of the largest of those terms.
constexpr double solvedBalance = 1e-9;
constexpr double solvedEnergyBalance = 1e-9;

} // namespace

bool Column::Convergence::withinReach() const {
  return residual <= solvedResidual && balance <= solvedBalance;
}

bool Column::Convergence::solved() const {
  return withinReach() && energyBalance <= solvedEnergyBalance;
}

Column::Convergence Column::convergenceLeft() {
  Convergence left;
  const LargestResidual largest = largestResidual();
  left.residual = largest.value;
  left.at = largest.at;
  const Parts &p = parts_;
  const double feed = p.F->Tphase->Q("ndot").value();
  for (int i = 0; i < components.count(); ++i) {
    const double out = p.D->Tphase->flow(i).value() + p.B->Tphase->flow(i).value() +
                       p.DV->Tphase->flow(i).value();
    const double balance = std::fabs(out - p.F->Tphase->flow(i).value()) / feed;
    if (!(balance <= left.balance))
      left.balance = balance;
  }
  const double terms[] = {enthalpyFlow(*p.F).value(),       -enthalpyFlow(*p.D).value(),
                          -enthalpyFlow(*p.DV).value(),     -enthalpyFlow(*p.B).value(),
                          -p.condenser->duty.value(), -p.reboiler->duty.value()};
  double sum = 0.0, biggest = 0.0;
  for (double term : terms) {
    sum += term;
    biggest = std::max(biggest, std::fabs(term));
  }
  left.energyBalance = biggest > 0.0 ? std::fabs(sum) / biggest : std::fabs(sum);
  if (!std::isfinite(left.energyBalance))
    left.energyBalance = std::numeric_limits<double>::infinity();
  return left;
}

// The solver judges its own iterations, and may end on a step too short to
// go on, or on a merit function that rounding keeps from falling further,
// with a code that reads as convergence or as a dubious one. What the user
// gets is the state it leaves, so that state is judged: a column whose
// residuals and balances are not solved goes on with Newton iterations from
// where the solver stopped (from an iteration limit only near a solution,
// ColumnTuning::goOnAfterIterationLimit), and if they do not solve it
// either, it ends with an error that says what is left. The iterations that
// go on also follow the residuals' curvature where a full step fails: a
// column whose composition front sits on its feed stages moves it far for a
// small change of its residuals, and straight steps then crawl along it. A
// state that is solved is a solution, whatever the solver's code said about
// how it got there: a dubious convergence, or its iteration limit reached at
// a largest residual of 1.6e-8 (filed as an error, that threw a solved
// column away and started it again from scratch).
void Column::recordSimultaneousSolve(SolverNleRecipesAutomatic &solver,
                                     const NewtonOptions &options, int status) {
  static const char *const name = "Column::recordSimultaneousSolve";
  Convergence left = convergenceLeft();
  if (run_ && run_->newtonTrial) {
    // An iteration of a trial from passes that have not converged: it
    // judges the state, and records nothing.
    run_->trialLeft = left;
    VELTA_LOG(verbosity(), 1, name,
              "Largest residual " << left.residual << ", component balance " << left.balance);
    return;
  }
  const bool nearAtItsLimit = status == SolverNleRecipes::exceededMaximumIterations &&
                              left.residual <= tuning_.goOnAfterIterationLimit;
  if (!left.solved() && (status <= 0 || nearAtItsLimit)) {
    VELTA_LOG(verbosity(), -1, name,
              "Largest residual " << left.residual << ", component balance " << left.balance
                                  << " after \"" << solver.statusText(status)
                                  << "\": going on from there");
    ++solvesGoneOn_;
    init(solver.x());
    NewtonOptions curved = options;
    curved.curvedSteps = true;
    status = countedSolve(solver, curved);
    calculateResidualsLocal();
    // Its iterations end near-pure stages under a single-phase correction
    // as the first ones do (a PR Chemical1/Chemical2 column stopped at
    // 1.2e-7 in the ln K of such a stage, and was started again).
    status = solveSplitsPlain(solver, curved, status);
    left = convergenceLeft();
  }
  VELTA_LOG(verbosity(), -1, name,
            "Largest residual " << left.residual
                                << (left.at >= 0 ? " in " + unknownTag(static_cast<unsigned>(left.at))
                                                 : std::string())
                                << ", component balance " << left.balance
                                << ", energy balance " << left.energyBalance);
  if (left.solved()) {
    if (status != SolverNleRecipes::convergedFine)
      VELTA_LOG(verbosity(), -1, name,
                "The column's state is solved; the solver's \"" << solver.statusText(status)
                                                                 << "\" is not filed");
    else
      recordSolve(solver, status, "simultaneous convergence failure;");
    return;
  }
  recordSolve(solver, status, "simultaneous convergence failure;");
  std::ostringstream text;
  text.imbue(std::locale::classic());
  text << "column " << tag() << " is not converged: its simultaneous solution left a residual of "
       << left.residual;
  if (left.at >= 0)
    text << " in " << unknownTag(static_cast<unsigned>(left.at));
  text << ", a component balance of " << left.balance << " of the feed and an energy balance of "
       << left.energyBalance << " of its largest term (at most " << solvedResidual << ", "
       << solvedBalance << " and " << solvedEnergyBalance << " in a converged column)";
  setError(text.str());
}
