// The size and dimensions of a unit that the database need not list: products, quotients and integer powers of tokens,
// as in "kN*m/s**2". A token is a listed unit, a token after a decimal prefix ("GW"), or two tokens joined ("VAs").
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/global_system.hpp"
#include "runtime/data/units/units_database.hpp"

namespace qel {

struct Measure {
  Conversion toSi;  // only a listed unit that stands alone has an offset
  Dimensions dimensions{};
};

std::optional<Measure> GetTokenConvFact(GlobalSystem& system, std::string_view token);

// Nothing, after a message, for an expression that makes no sense.
std::optional<Measure> GetConvFact(GlobalSystem& system, const std::string& expression);
std::optional<Conversion> GetConvFactor(GlobalSystem& system, const std::string& expression);

}  // namespace qel
