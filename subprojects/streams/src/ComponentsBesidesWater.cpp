/*
 * Collects the positive fractions of the stream's total phase whose component is not named "H2O"
 * and, if there are some, words them into one warning handed to the stream.
 */
#include "ComponentsBesidesWater.h"

#include "velta/components/ComponentGeneric.h"
#include "velta/components/ListComponents.h"
#include "velta/phases/Mass.h"
#include "velta/streams/LiquidStability.h"
#include "velta/streams/Stream.h"

#include <string>
#include <vector>

void warnOfComponentsBesidesWater(Stream &stream) {
  std::vector<Quantity> &fractions = stream.Tphase->fracs();
  // Keeps the component positions, with water left at 0: fractions 0.98 H2O and 0.02 of a second
  // component give {0, 0.02}.
  std::vector<double> others(fractions.size(), 0.0);
  bool any = false;
  for (int i = 0; i < NCOMPONENTS; ++i) {
    const auto k = static_cast<std::size_t>(i);
    // The size test comes first, since the component list may be longer than the fraction vector.
    if (k < fractions.size() && components[i]->name() != "H2O" && fractions[k].value() > 0.0) {
      others[k] = fractions[k].value();
      any = true;
    }
  }
  if (!any)
    return;
  const std::string warning =
      "the water-steam stream holds components other than water (" + moleFractionsText(others) +
      "): IAPWS-95 gives them the properties of water, and K = 1 between its phases";
  stream.setWarningOnce(warning);
}
