#pragma once

class Integer;
class Item;

// A unit's reaction counts are read back from the store after its reactions
// are built, so a stored case can bring a count below zero: that case is
// damaged. Throws ErrorRunTime (function) naming the unit and the count.
void requireReactionCounts(const Item &unit, const Integer &reactions,
                           const Integer &equilibria, const char *function);
