/*
 * Adds a set vapour fraction to the vapour-liquid flash and fills its K-values from the
 * components' own correlations. setFlash_ stores the set points of the PA and SA modes, and
 * calculateResidualsFlashMode later compares the fraction with the current one. K-values are
 * refreshed through prepare_Flash_residuals, which picks the components to evaluate by flash mode.
 */
#include "velta/streams/FlashVlT.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/utility/Error.h"
#include "velta/utility/SharedEnumerations.h"

using Velta::Utility::FlashMode;
using Velta::Utility::flashModeName;
using Velta::Utility::PhaseIndex;

FlashVlT::FlashVlT() : alfaset(0.5) { setName("FlashVlT"); }

FlashVlT::~FlashVlT() = default;

void FlashVlT::setFlash_(int fm, const Value &s1, const Value &s2, bool) {
  static const char *const name = "FlashVlT::setFlash_";
  VELTA_TRACE_BEGIN
  VELTA_LOG(flashVerbosity(), 1, name,
            "Entered with fm = " << flashModeName(fm) << " " << s1 << " " << s2);
  // The base class takes the set points first; modes other than PA and SA leave the members below
  // as they were.
  Flash::setFlash_(fm, s1, s2, false);
  // The subtractions check the units of the set points.
  if (fm == static_cast<int>(FlashMode::PA)) {
    Pset_ = s1 - Value(0.0, "Pa");
    alfaset = s2 - 0.0;
  } else if (fm == static_cast<int>(FlashMode::SA)) {
    Sset_ = s1 - Value(0.0, "J/(kmol*K)");
    alfaset = s2 - 0.0;
  }
  VELTA_LOG(flashVerbosity(), 2, name, "Done");
  VELTA_TRACE_END(name)
}

Value FlashVlT::calculateResidualsFlashMode() {
  static const char *const name = "FlashVlT::calculateResidualsFlashMode";
  VELTA_LOG(flashVerbosity(), 1, name, "Entered with alfaset = " << alfaset);
  if (mode == static_cast<int>(FlashMode::PA) || mode == static_cast<int>(FlashMode::SA)) {
    // Positive while there is too little vapour: alfaset 0.3 against a current fraction of 0.25
    // gives y = 0.05.
    Value y = alfaset - Fraction(static_cast<int>(PhaseIndex::vapor), false);
    VELTA_LOG(flashVerbosity(), 2, name, "y = " << y);
    return y;
  }
  return Flash::calculateResidualsFlashMode();
}

// For callers outside the residual loop: all = false limits the work to components already found
// in x or y.
void FlashVlT::fillkvl(const Value &P, const Value &T, bool all) {
  fillkvlOf_(P, T, all ? Among::every : Among::present);
}

void FlashVlT::fillkvlOf_(const Value &P, const Value &T, Among among) {
  static const char *const name = "FlashVlT::fillkvl";
  VELTA_LOG(flashVerbosity(), 1, name, "Entered with P = " << P << " T = " << T);
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const std::size_t k = static_cast<std::size_t>(i);
    // A component with a positive x or y is evaluated whatever the choice, so feedMayHold can only
    // add to the set.
    const bool wanted = among == Among::every || (among == Among::feed && feedMayHold(i)) ||
                        x[k].value() > 0.0 || y[k].value() > 0.0;
    // The neutral K of 1 overwrites the old entry, so no value from an earlier P and T stays
    // behind. The correlation takes T before P, the reverse of this method.
    if (wanted)
      kVL_[k] = components[i]->kvli(T, P);
    else
      kVL_[k] = Value(1.0);
    VELTA_LOG(flashVerbosity(), 2, name,
              "x[" << i << "] = " << x[k] << " y[" << i << "] = " << y[k] << " kVL[" << i
                   << "] = " << kVL_[k]);
  }
}

void FlashVlT::prepare_Flash_residuals() {
  VELTA_LOG(flashVerbosity(), 1, "FlashVlT::prepare_Flash_residuals", "Entered");
  // Outside PT x and y may not hold the feed's components yet. A stream of
  // a few of the case's many components asks only for theirs: each K-value
  // is a vapour-pressure correlation with its derivatives.
  fillkvlOf_(P, T, mode == static_cast<int>(FlashMode::PT) ? Among::present : Among::feed);
}
