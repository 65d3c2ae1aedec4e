/*
 * Stops with an error that names the unit and the count when a number of reactions or equilibria
 * is negative; zero passes.
 */
#include "velta/units/ReactionCounts.h"

#include "velta/persistency/Integer.h"
#include "velta/persistency/Item.h"
#include "velta/utility/Error.h"

#include <string>

void requireReactionCounts(const Item &unit, const Integer &reactions,
                           const Integer &equilibria, const char *function) {
  // Reactions are tested first, so if both are negative the error names that one.
  for (const Integer *count : {&reactions, &equilibria})
    if (count->value() < 0)
      throw ErrorRunTime(function, (unit.fullTag() + " holds " + count->tag() + " = " +
                                    std::to_string(count->value()) +
                                    ", below zero: the stored case is damaged")
                                       .c_str());
}
