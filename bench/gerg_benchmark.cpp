// Cost of one GERG-2004 evaluation of N alpha = N (alpha0 + alphar) with its
// 20-entry gradient over (V, T, n_0 ... n_17), for a mixture of all 18
// components: on plain doubles, and on automatic-differentiation numbers
// with no directions (values only) and with 3 dense directions (the
// temperature, pressure and packing fraction of a one-phase flash): the
// process-wide number and the fixed-slot number the model uses. Then the
// model's whole pass (EosGerg2004::Qinit: reducing functions, seeding and
// both records) without directions and with the 3 directions.

#include "velta/phases/DenseDual.h"
#include "velta/phases/Gerg2004.h"
#include "velta/phases/Gerg2004Helmholtz.h"
#include "velta/value/DerivativeContext.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using namespace Phase;
using namespace Phase::Gerg2004Helmholtz;

const double fractions[gerg2004Components] = {0.67, 0.04, 0.03, 0.05, 0.03, 0.02, 0.02, 0.01, 0.01,
                                              0.01, 0.01, 0.01, 0.03, 0.01, 0.02, 0.01, 0.01, 0.01};

template <class N> void evaluate(benchmark::State &state) {
  GenericDeriv<N> V{N(1 / 9.0)}, T{N(300.0)};
  V.seed(0);
  T.seed(1);
  // With directions, the state carries derivatives in each of them.
  for (int k = 0; k < numdir; ++k) {
    if constexpr (std::is_same_v<N, Active>) {
      V.value().setDerivative(k, 0.1 * (k + 1));
      T.value().setDerivative(k, 1.0 - 0.2 * k);
    }
  }
  if constexpr (!std::is_same_v<N, double> && !std::is_same_v<N, Active>) {
    Active v(1 / 9.0), t(300.0);
    for (int k = 0; k < numdir; ++k) {
      v.setDerivative(k, 0.1 * (k + 1));
      t.setDerivative(k, 1.0 - 0.2 * k);
    }
    V.value() = N(v);
    T.value() = N(t);
  }
  Fractions<N> n;
  for (int i = 0; i < gerg2004Components; ++i) {
    n[i].value() = fractions[i];
    n[i].seed(i + 2);
  }
  for (auto _ : state) {
    GenericDeriv<N> alpha = helmholtzIdealTotal(V, T, n);
    alpha += helmholtzResidualTotal(V, T, n);
    benchmark::DoNotOptimize(alpha);
  }
}

void GergPlainDouble(benchmark::State &state) { evaluate<double>(state); }
BENCHMARK(GergPlainDouble)->Unit(benchmark::kMicrosecond);

void GergActiveValueOnly(benchmark::State &state) { evaluate<Active>(state); }
BENCHMARK(GergActiveValueOnly)->Unit(benchmark::kMicrosecond);

void GergActiveDense3(benchmark::State &state) {
  pushDerivativeContext(3);
  evaluate<Active>(state);
  popDerivativeContext();
}
BENCHMARK(GergActiveDense3)->Unit(benchmark::kMicrosecond);

void GergDenseDual3(benchmark::State &state) {
  pushDerivativeContext(3);
  evaluate<DenseDual<4>>(state);
  popDerivativeContext();
}
BENCHMARK(GergDenseDual3)->Unit(benchmark::kMicrosecond);

// The model's pass at 10 kmol/m3 and 300 K; directions 0 or 3.
void modelPass(benchmark::State &state, int directions) {
  pushDerivativeContext(directions);
  {
    std::vector<Value> x;
    for (double f : fractions)
      x.emplace_back(f);
    Active rho(10.0), T(300.0);
    for (int k = 0; k < directions; ++k) {
      rho.setDerivative(k, 0.1 * (k + 1));
      T.setDerivative(k, 1.0 - 0.2 * k);
    }
    EosGerg2004 model;
    for (auto _ : state) {
      model.Qinit(rho, T, Vector(&x));
      benchmark::DoNotOptimize(model.P);
    }
  }
  popDerivativeContext();
}
void GergModelWithoutDirections(benchmark::State &state) { modelPass(state, 0); }
BENCHMARK(GergModelWithoutDirections)->Unit(benchmark::kMicrosecond);
void GergModelDense3(benchmark::State &state) { modelPass(state, 3); }
BENCHMARK(GergModelDense3)->Unit(benchmark::kMicrosecond);

} // namespace
