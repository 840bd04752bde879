// A master that calls a unit's exports at random: in wrong orders, with bad references, null pointers, NaN, infinities
// and extreme parameters and settings. It keeps two rules only, since no unit could survive their breach: a pointer
// that is not null is good for its count, and a step that may be taken is short.
#pragma once

#include "host/unit.hpp"

namespace test {

// The same seed gives the same calls. Every FMI instance is freed at the end, terminated or not; whatever the QEL
// functions have set up is left as it is. An older unit may write files into the current directory.
void AbuseThroughFmi(const host::Unit& unit, unsigned seed);
void AbuseThroughFmiAndQel(const host::Unit& unit, unsigned seed);

}  // namespace test
