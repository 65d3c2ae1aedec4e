#pragma once
// The phases of IAPWS-95 give every component the properties of water, and
// the water-steam stream's equilibrium gives every component but water
// K = 1: a stream that holds others has the numbers of water alone.

class Stream;

// Files once on the stream the warning that names the components other
// than water that it holds; nothing for water alone.
void warnOfComponentsBesidesWater(Stream &stream);
