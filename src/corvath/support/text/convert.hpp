// Conversions to numbers, and comparison without regard to case, as in the C locale.
#pragma once

#include <cstdint>
#include <string_view>

namespace corvath {

constexpr const char* stringOrEmpty(const char* text) { return text != nullptr ? text : ""; }

// The decimal real that the text starts with, or 0.
double atofC(std::string_view text);

// The decimal integer that the text starts with, or 0. One beyond 32 bits saturates and sets errno to ERANGE.
std::int32_t atoiC(std::string_view text);
inline std::int32_t atolC(std::string_view text) { return atoiC(text); }

// Truncates toward zero. NaN and values beyond 32 bits give the smallest integer.
constexpr std::int32_t TruncateToInteger(double value) {
  return value > INT32_MIN && value < INT32_MAX + 1.0 ? static_cast<std::int32_t>(value) : INT32_MIN;
}

// The difference of the first two bytes that differ once letters are folded to lower case, or 0.
int stricmpC(std::string_view first, std::string_view second);

}  // namespace corvath
