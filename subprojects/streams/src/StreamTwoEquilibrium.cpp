// The phase-equilibrium residuals of the two-phase streams and their
// estimate: the Rachford-Rice residual of the split and, when the K-values
// are unknowns, one residual per component
//   solid:      K_i - 1e-100              (K_i at its estimate)
//   ideal:      ln K_i - ln K_i(T, P)     (the component's own ratio)
//   otherwise:  ln K_i + ln phiV_i - ln phiL_i   (y phiV = x phiL)
// In the liquid-liquid flash a vanished side (sum z/K < 1 or sum K z < 1)
// shifts the K-value residuals by ln of its pseudo vapour pressure, so
// that the Newton iteration finds the single-phase state.

#include "velta/streams/StreamTwo.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/phases/CarriesDerivatives.h"
#include "velta/phases/Generic.h"
#include "velta/phases/MassMolarProperties.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"
#include "velta/value/Constants.h"

using Velta::Utility::FlashMode;
using Velta::Utility::flashModeName;

namespace {

constexpr double epsilon = 2.220446049250313e-16;

// ln K with the derivatives of ln K and the value 0.
Value derivativesOnly(const Value &lnK) {
  return Value(lnK.activeValue().derivativePart(), dimensionless);
}

} // namespace

template <class F> Vector StreamTwo<F>::feed() { return Vector(&TphaseProperties_->x); }

template <class F> bool StreamTwo<F>::feedMayHold(int i) {
  return TphaseProperties_->x[static_cast<std::size_t>(i)].value() > 0.0;
}

template <class F>
int StreamTwo<F>::calculateResidualsEquilibrium(std::vector<Value> &residuals, unsigned first) {
  static const std::string name = qualified("calculateResidualsEquilibrium");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(),
            "Entered with isIdeal = " << (isIdeal ? "true" : "false"));
  residuals[first] = this->calculateResidualsRrg();
  if constexpr (!compositionDependent) {
    return 1;
  } else {
    const int v = this->vaporIndex_, l = this->liquidIndex_;
    VphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, this->X(v),
                                            this->sumx(v));
    LphaseGeneric_->model().preparefugacity(FlashBase::P, FlashBase::T, this->X(l),
                                            this->sumx(l));
    std::vector<Value> &K = this->kVL_;
    for (int i = 0; i < NCOMPONENTS; ++i) {
      const std::size_t k = static_cast<std::size_t>(i);
      Value &r = residuals[first + 1 + k];
      if (components[i]->isSolid()) {
        r = this->solidKResidual(K[k]);
        VELTA_LOG(streamVerbosity(), 2, name.c_str(), "kvl_solid(" << i << ") = " << K[k]);
      } else if (isIdeal) {
        const Value ideal = components[i]->kvli(FlashBase::T, FlashBase::P);
        r = log(K[k]) - log(ideal);
        VELTA_LOG(streamVerbosity(), 2, name.c_str(),
                  "kvl(" << i << ") = " << K[k] << " kvl ideal (" << i << ") = " << ideal);
      } else {
        const Value &lnphiV = VphaseGeneric_->model().fugacity(i);
        const Value &lnphiL = LphaseGeneric_->model().fugacity(i);
        r = log(K[k]) + lnphiV - lnphiL;
        VELTA_LOG(streamVerbosity(), 2, name.c_str(),
                  "kvl(" << i << ") = " << K[k] << " log(kvl(" << i << ")) = " << log(K[k])
                         << " log(phiv) = " << lnphiV << " log(phil) = " << lnphiL
                         << " residual = " << r);
      }
    }
    if constexpr (liquidLiquid) {
      // The side whose sum falls below 1 has vanished; c_i takes the
      // derivatives of ln K_i when that side is pure component i, so that
      // its residual keeps a slope in K_i.
      auto correct = [&](const Value &sum, const std::vector<Value> &side, double sign,
                         const char *what) {
        const Value pseudoVaporPressure = dimensionlessOne / sum;
        VELTA_LOG(streamVerbosity(), 2, name.c_str(),
                  what << pseudoVaporPressure.activeValue().toString());
        const Value lnPseudo = log(pseudoVaporPressure);
        for (int i = 0; i < NCOMPONENTS; ++i) {
          const std::size_t k = static_cast<std::size_t>(i);
          Value c = sign * lnPseudo * side[k];
          if (1.0 - side[k].value() < epsilon)
            c += derivativesOnly(log(K[k]));
          residuals[first + 1 + k] += c;
          VELTA_LOG(streamVerbosity(), 2, name.c_str(),
                    "correction for " << i + 1 << "-th residual: " << c.activeValue().toString());
        }
      };
      if (this->singlePhaseCorrections_ && this->zk_.value() < 1.0)
        correct(this->zk_, this->y, -1.0, "Liquid phase has disappeared, pseudoVaporPressure = ");
      if (this->singlePhaseCorrections_ && this->kz_.value() < 1.0)
        correct(this->kz_, this->x, 1.0, "Vapor phase has disappeared, pseudoVaporPressure = ");
    }
    return NCOMPONENTS + 1;
  }
  VELTA_TRACE_END(name.c_str())
}

template <class F> void StreamTwo<F>::estimateEquilibrium(const Value &Pe, const Value &Te) {
  static const std::string name = qualified("estimateEquilibrium");
  VELTA_TRACE_BEGIN
  VELTA_LOG(streamVerbosity(), 1, name.c_str(), "Entered with fm = " << flashModeName(mode));
  if (mode == static_cast<int>(FlashMode::PA) || mode == static_cast<int>(FlashMode::SA)) {
    this->alfa = Vphase->fraction;
  } else {
    this->fillkvl(Pe, Te, true);
    this->computealfaminmax(feed());
    this->centeralfa();
  }
  this->calculateSplit(feed());
  VELTA_LOG(streamVerbosity(), 2, name.c_str(), "Done estimating alfa = " << this->alfa);
  VELTA_TRACE_END(name.c_str())
}

template <class F> bool StreamTwo<F>::continueBeyondBound_(Value &total, bool entropy) {
  if constexpr (liquidLiquid) {
    return false;
  } else {
    const double a = this->alfa.value();
    // At the bound itself too, where alfa carries a slope (an unknown of a
    // Newton system): the vanished side adds nothing to the value there,
    // but the slope is the lever's on both sides. The phases' totals alone
    // dropped the vanished side and gave -hL (or hV), which depends on the
    // enthalpy reference: a compressor recycle of H2 and water at 95 % then
    // stepped away from its dew point and ended on the iteration limit. A
    // flash whose K-values are unknowns keeps the phases' totals: with the
    // slope its stages' solves led a 24-stage SRK water/Chemical1 column to
    // another solution, whose top liquid splits.
    const bool beyond = a < 0.0 || a > 1.0;
    const bool atBound =
        (a == 0.0 || a == 1.0) && Phase::carriesDerivatives(this->alfa.activeValue());
    if (!(beyond || atBound) || !this->holdsTheBoundSplitBeyond())
      return false;
    const int v = this->vaporIndex_, l = this->liquidIndex_;
    const Value &P = FlashBase::P, &T = FlashBase::T;
    auto side = [&](Phase::Generic &phase, int index) {
      auto &model = phase.model();
      return entropy ? Value(model.calculate_S_(P, T, this->X(index)))
                     : Value(model.calculate_H_(P, T, this->X(index)));
    };
    const Value vapor = side(*VphaseGeneric_, v), liquid = side(*LphaseGeneric_, l);
    const Value latent = vapor / this->sumx(v) - liquid / this->sumx(l);
    if (this->rootInsideAtBound_) {
      // The split's root lies inside: the slope is that of the two phases
      // just inside, as the sides' slopes are; the clipped fraction has
      // alfa's slope, and the lever goes on in value only. The lever's
      // slope normalises the sides, the phases' total just inside does not:
      // with sum x above 1 they differ by hL (1 - 1 / sum x), and hL holds
      // the enthalpies of formation. With the lever's slope 3 of 175 washed
      // gas recycles at their dew point still failed.
      const Value &f = this->alfaClipped_;
      total = f * vapor + (1.0 - f) * liquid + (this->alfa - f) * latent;
    } else {
      total = a >= 1.0 ? vapor + (this->alfa - 1.0) * latent : liquid + this->alfa * latent;
    }
    const std::string name = qualified(entropy ? "calculateTotalS" : "calculateTotalH");
    VELTA_LOG(streamVerbosity(), 2, name.c_str(),
              "alfa = " << this->alfa << " beyond [0, 1]: lever rule past the bound, total = "
                        << total);
    return true;
  }
}

template <class F> const Value &StreamTwo<F>::calculateTotalH() {
  return continueBeyondBound_(H_, false) ? H_ : Stream::calculateTotalH();
}

template <class F> const Value &StreamTwo<F>::calculateTotalS() {
  return continueBeyondBound_(S_, true) ? S_ : Stream::calculateTotalS();
}

#define VELTA_STREAMTWO_EQUILIBRIUM(F)                                                             \
  template Vector StreamTwo<F>::feed();                                                            \
  template bool StreamTwo<F>::feedMayHold(int);                                                    \
  template int StreamTwo<F>::calculateResidualsEquilibrium(std::vector<Value> &, unsigned);        \
  template void StreamTwo<F>::estimateEquilibrium(const Value &, const Value &);                  \
  template bool StreamTwo<F>::continueBeyondBound_(Value &, bool);                                 \
  template const Value &StreamTwo<F>::calculateTotalH();                                           \
  template const Value &StreamTwo<F>::calculateTotalS();

VELTA_STREAMTWO_EQUILIBRIUM(FlashVl)
VELTA_STREAMTWO_EQUILIBRIUM(FlashVlT)
VELTA_STREAMTWO_EQUILIBRIUM(FlashVlTx)
VELTA_STREAMTWO_EQUILIBRIUM(FlashLlTx)
