// A scan of Peng-Robinson vapour-liquid flashes ("StreamPengRobinsonLiquidVapor")
// of water, hydrogen and Chemical1 over 8 feeds, 1 to 50 bar and 260 to
// 560 K (8 x 8 x 28 = 1792 states), each from the start-up a user gets (a
// fresh stream). Every state is flashed PT, then a fresh stream is flashed
// PH to the PT result's enthalpy from a temperature estimate 25 K above.
//
// Counters: states whose flash files an error or returns a split that is
// not a state of the feed (a fraction outside [0, 1], phase compositions
// that do not sum to one or whose phase flows do not add up to the feed);
// PH flashes that also land more than 1e-6 K from the PT temperature or
// 1e-9 relative from the enthalpy asked for. VELTA_SCAN_VERBOSE set in the
// environment lists the failing states; VELTA_SCAN_ONLY="z0,z1,z2,bar,k"
// runs one state and prints its split.

#include "velta/components/ListComponents.h"
#include "velta/persistency/NodeFactory.h"
#include "velta/phases/MassMolar.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/phases/PhaseTypes.h"
#include "velta/streams/StreamTwo.h"
#include "velta/streams/StreamTypes.h"
#include "velta/user/KernelComponents.h"

#include <benchmark/benchmark.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

namespace {

std::unique_ptr<StreamVlTx> makeStream(const std::array<double, 3> &z, double T, double P) {
  Velta::Phases::registerPhaseTypes();
  Velta::Streams::registerStreamTypes();
  std::unique_ptr<Node> node = NodeFactory().create(
      "StreamPengRobinsonLiquidVapor", Defaults("S", "scan"), 0, nullptr, nullptr, nullptr);
  std::unique_ptr<StreamVlTx> s(dynamic_cast<StreamVlTx *>(node.release()));
  auto &total = dynamic_cast<Phase::MassMolar &>(*s->Tphase);
  total.ndot = Value(1.0, "kmol/s");
  for (std::size_t i = 0; i < total.x.size(); ++i)
    total.x[i] = Value(i < 3 ? z[i] : 0.0);
  total.calculateX(Phase::MassBalanceMode::Nx);
  s->P = Value(P, "Pa");
  s->T = Value(T, "K");
  return s;
}

// Empty when the stream holds a state of its feed, else what is wrong.
std::string fault(StreamVlTx &s, const std::array<double, 3> &z) {
  if (s.errors.size() > 0)
    return s.errors[0];
  const double a = s.alfa.value();
  if (!(a >= 0.0 && a <= 1.0))
    return "alfa " + std::to_string(a);
  double sx = 0.0, sy = 0.0, worst = 0.0;
  for (std::size_t i = 0; i < s.x.size(); ++i) {
    sx += s.x[i].value();
    sy += s.y[i].value();
    const double zi = i < 3 ? z[i] : 0.0;
    worst = std::max(worst, std::fabs(a * s.y[i].value() + (1 - a) * s.x[i].value() - zi));
  }
  if ((a < 1.0 && std::fabs(sx - 1.0) > 1e-8) || (a > 0.0 && std::fabs(sy - 1.0) > 1e-8))
    return "sums " + std::to_string(sx) + " " + std::to_string(sy);
  if (worst > 1e-8)
    return "balance " + std::to_string(worst);
  return {};
}

void BM_FlashScan(benchmark::State &state) {
  addKernelComponents();
  const std::array<std::array<double, 3>, 8> feeds{{{0.5, 0.3, 0.2},
                                                    {0.95, 0.0, 0.05},
                                                    {0.3, 0.1, 0.6},
                                                    {0.8, 0.05, 0.15},
                                                    {0.1, 0.0, 0.9},
                                                    {0.6, 0.0, 0.4},
                                                    {0.2, 0.6, 0.2},
                                                    {0.98, 0.01, 0.01}}};
  const std::array<double, 8> pressures{1, 2, 5, 10, 15, 20, 30, 50};
  const bool verbose = std::getenv("VELTA_SCAN_VERBOSE") != nullptr;
  int n = 0, failedPT = 0, failedPH = 0, oneSided = 0;
  for (auto _ : state) {
    for (const auto &z : feeds)
      for (double bar : pressures)
        for (int k = 0; k < 28; ++k) {
          const double T = 260.0 + 300.0 * k / 27.0, P = bar * 1e5;
          if (const char *only = std::getenv("VELTA_SCAN_ONLY")) {
            double f0, f1, f2, pb, kk;
            if (std::sscanf(only, "%lf,%lf,%lf,%lf,%lf", &f0, &f1, &f2, &pb, &kk) == 5 &&
                (f0 != z[0] || f1 != z[1] || f2 != z[2] || pb != bar || kk != k))
              continue;
          }
          ++n;
          auto pt = makeStream(z, T, P);
          pt->flashoption = "PT";
          pt->go(SolutionMode::sequential);
          std::string why = fault(*pt, z);
          if (!why.empty()) {
            ++failedPT;
            if (verbose)
              std::printf("PT z=(%g,%g,%g) P=%g bar T=%.4f: %s\n", z[0], z[1], z[2], bar, T,
                          why.c_str());
            continue;
          }
          const double a = pt->alfa.value();
          if (std::getenv("VELTA_SCAN_ONLY"))
            std::printf("PT alfa=%.10g x=(%.6g,%.6g,%.6g) y=(%.6g,%.6g,%.6g) H=%.10g betaV=%g betaL=%g\n", a,
                        pt->x[0].value(), pt->x[1].value(), pt->x[2].value(), pt->y[0].value(),
                        pt->y[1].value(), pt->y[2].value(),
                        dynamic_cast<Phase::MassMolarProperties &>(*pt->Tphase).H.value(),
                        pt->Vphase->fraction.value(), pt->Lphase->fraction.value());
          if (a <= 0.0 || a >= 1.0)
            ++oneSided;
          auto &props = dynamic_cast<Phase::MassMolarProperties &>(*pt->Tphase);
          const double H = props.H.value();
          auto ph = makeStream(z, T + 25.0, P);
          dynamic_cast<Phase::MassMolarProperties &>(*ph->Tphase).H = Value(H, "J/kmol");
          ph->flashoption = "PH";
          ph->go(SolutionMode::sequential);
          why = fault(*ph, z);
          const double Hph = dynamic_cast<Phase::MassMolarProperties &>(*ph->Tphase).H.value();
          if (why.empty() && std::fabs(ph->Stream::T.value() - T) > 1e-6)
            why = "T " + std::to_string(ph->Stream::T.value());
          if (why.empty() && std::fabs(Hph - H) > 1e-9 * std::fabs(H))
            why = "H off " + std::to_string((Hph - H) / H);
          if (std::getenv("VELTA_SCAN_ONLY"))
            std::printf("PH alfa=%.10g T=%.10g x=(%.6g,%.6g,%.6g) y=(%.6g,%.6g,%.6g)\n", ph->alfa.value(),
                        ph->Stream::T.value(), ph->x[0].value(), ph->x[1].value(), ph->x[2].value(),
                        ph->y[0].value(), ph->y[1].value(), ph->y[2].value());
          if (!why.empty()) {
            ++failedPH;
            if (verbose)
              std::printf("PH z=(%g,%g,%g) P=%g bar T=%.4f: %s\n", z[0], z[1], z[2], bar, T,
                          why.c_str());
          }
        }
  }
  state.counters["states"] = n;
  state.counters["failedPT"] = failedPT;
  state.counters["failedPH"] = failedPH;
  state.counters["oneSided"] = oneSided;
}
BENCHMARK(BM_FlashScan)->Iterations(1)->Unit(benchmark::kSecond);

} // namespace
