// Converting numbers from the unit in which a table states them to that in which a component computes.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "runtime/core/global_system.hpp"
#include "runtime/data/units/units_database.hpp"

namespace qel {

// Two listed units must share a domain or have a bridge between theirs, so that a torque is never taken for an energy.
// Anything else needs only equal dimensions. Nothing, after a message, if the units do not convert.
std::optional<Conversion> ConvertUnit(GlobalSystem& system, const std::string& from, const std::string& to);

enum class ValueConversion { failed, unchanged, converted };

// An empty unit or "null" on either side means no conversion. After a requested unit, " is_difference" drops the
// offset. The label, which may be empty, says in messages what the values are.
ValueConversion ConvertTableValues(GlobalSystem& system, std::string_view tableUnit, std::string_view requestedUnit,
                                   std::span<double> values, std::string_view label, bool report = true);

}  // namespace qel
