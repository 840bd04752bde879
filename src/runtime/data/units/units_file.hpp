// The units file: for each domain a header, a line for its SI unit, and a line for each further unit.
//
//   #pressure[-1,-2,1,0,0,0,0]        the exponents are optional
//   Pa -> PaA *1+1.013e5 => barA      an SI unit may have a bridge to another domain, and any unit a reference
//   <bar> -> Pa *1.0e5                the brackets mark the default unit
//   torr -> Pa *101325.0/760.0        "*factor", "/divisor", "+offset" or "-offset", or one of each kind
//
// Single blanks separate the fields. The file has no comments.
#pragma once

#include <span>
#include <string>

#include "runtime/core/global_system.hpp"
#include "runtime/data/units/units_database.hpp"

namespace qel {

// A faulty line is skipped, mostly with a message.
UnitsDatabase ParseUnitsFile(GlobalSystem& system, const std::string& path, std::span<const std::string> lines);

}  // namespace qel
