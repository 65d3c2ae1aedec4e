#pragma once
// What a route's function last gave on this thread at a temperature, for
// each of a few routes: in a flash the vapour's enthalpy and the liquid's
// enthalpy, entropy, heat capacity and density ask for the same vapour
// pressure, heat of vaporisation, ideal-gas enthalpy and entropy and liquid
// density at one temperature in turn, each with its derivatives. A
// temperature counts as the same where its value and its derivatives in the
// current context are the same bit for bit: the function then gives the
// same number. A route never changes once made, and the owner number it
// takes when made (newOwner) is its own.

#include "velta/value/DerivativeContext.h"
#include "velta/value/Value.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

namespace routeMemory {

inline bool sameBits(double a, double b) {
  return std::bit_cast<std::uint64_t>(a) == std::bit_cast<std::uint64_t>(b);
}

inline bool sameNumber(const GenericActive<double> &a, const GenericActive<double> &b) {
  if (!sameBits(a.value(), b.value()))
    return false;
  if (GenericActive<double>::sparseMode()) {
    const auto &x = a.sparseDerivatives(), &y = b.sparseDerivatives();
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](const auto &e, const auto &f) {
      return e.direction == f.direction && sameBits(e.derivative, f.derivative);
    });
  }
  for (int i = 0; i < numdir; ++i)
    if (!sameBits(a.denseDerivatives()[i], b.denseDerivatives()[i]))
      return false;
  return true;
}

template <class Result> struct LastAt {
  struct Entry {
    int directions;
    Value T;
    Result result;
  };
  std::uint64_t owner = 0;
  // Made anew at each keep: an assignment of values would check their
  // units against the ones they replace.
  std::optional<Entry> entry;

  bool at(const Value &t) const {
    return entry && entry->directions == numdir &&
           sameNumber(entry->T.activeValue(), t.activeValue());
  }
  const Result &result() const { return entry->result; }
  void keep(const Value &t, Result r) { entry.emplace(Entry{numdir, t, std::move(r)}); }
  // The result at t: the one kept, or else compute()'s, kept.
  template <class Compute> const Result &recall(const Value &t, Compute compute) {
    if (!at(t))
      keep(t, compute());
    return result();
  }
};

// What both ideal-gas enthalpy routes keep: hv - dh0 (J/kmol).
struct IdealGasEnthalpy {
  Value dh;
};

// What both ideal-gas entropy routes keep: the integral of cp / T from the
// reference temperature, before the pressure's term and the units.
struct IdealGasEntropy {
  Value ds;
};

// What a liquid density route keeps: the density (kmol/m3) and its slope in
// temperature (kmol/m3/K).
struct LiquidDensity {
  Value rho;
  double dRho;
};

// The slot of owner among the thread's few of this kind of result; a new
// owner takes the oldest slot over.
template <class Result> LastAt<Result> &lastOf(std::uint64_t owner) {
  constexpr std::size_t slots = 16;
  thread_local std::array<LastAt<Result>, slots> last;
  thread_local std::size_t next = 0;
  for (LastAt<Result> &slot : last)
    if (slot.owner == owner)
      return slot;
  LastAt<Result> &slot = last[next];
  next = (next + 1) % slots;
  slot.owner = owner;
  slot.entry.reset();
  return slot;
}

inline std::uint64_t newOwner() {
  static std::atomic<std::uint64_t> owners{0};
  return ++owners;
}

} // namespace routeMemory
