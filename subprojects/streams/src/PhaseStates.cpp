/*
 * Evaluates one phase at a given T, P and composition and returns its lnphi values and enthalpy,
 * or nothing if the model fails or gives unusable numbers. Equation-of-state models go through the
 * tangent-plane helper, other models through their own fugacity calls; density and enthalpy then
 * follow in the same way for both.
 */
#include "velta/streams/PhaseStates.h"

#include "TangentPlane.h"

#include "velta/components/ListComponents.h"
#include "velta/core/Vector.h"
#include "velta/phases/EosInterface.h"
#include "velta/phases/Generic.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

#include <cmath>

using Velta::Utility::PhaseType;

std::optional<PhaseState> phaseStateAt(Phase::Generic &phase, double T, double P,
                                       const std::vector<double> &w) {
  Phase::Generic::Interface &model = phase.model();
  const std::size_t n = w.size();
  std::vector<Value> values(n);
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    values[i] = Value(w[i]);
    sum += w[i];
  }
  // The view is built on the address of values, which therefore has to outlive each model call
  // below.
  const Vector view(&values);
  const Value Tv(T, "K"), Pv(P, "Pa"), amount(sum);
  PhaseState state;
  state.lnphi.resize(n);
  try {
    if (auto *eos = dynamic_cast<Phase::EosInterface *>(&model)) {
      const bool vapor = phase.phaseType() == static_cast<int>(PhaseType::vapor);
      // The density variable is confined to the phase's own branch: 0 to betamax for vapour,
      // betamin to 1 otherwise.
      const tangentplane::Side side{&model, eos, phase.phaseType(),
                                    vapor ? 0.0 : eos->betamin(), vapor ? eos->betamax() : 1.0};
      tangentplane::TangentPlane plane(side, side, w);
      const std::optional<tangentplane::Fugacities> f = plane.fugacities(side, T, P, w);
      if (!f)
        return std::nullopt;
      state.lnphi = f->lnphi;
    } else {
      model.prepare(Tv, view);
      model.preparefugacity(Pv, Tv, view, amount);
      for (std::size_t i = 0; i < n; ++i)
        state.lnphi[i] = model.fugacity(static_cast<int>(i)).value();
    }
    model.calculate_rho_(Pv, Tv, view);
    state.h = model.calculate_H_(Pv, Tv, view).value();
  } catch (const Error &) {
    return std::nullopt;
  }
  // An absent component may have a non-finite entry: w = {1, 0} passes with lnphi[1] infinite, but
  // not with lnphi[0] infinite.
  for (std::size_t i = 0; i < n; ++i)
    if (w[i] > 0.0 && !std::isfinite(state.lnphi[i]))
      return std::nullopt;
  if (!std::isfinite(state.h))
    return std::nullopt;
  return state;
}
