// The binary form: MATLAB version 4 matrices one after another, each a header, a terminated name and the elements.
#pragma once

#include <bit>
#include <concepts>
#include <cstdint>

namespace corvath::mat4 {

static_assert(std::endian::native == std::endian::little, "headers and elements go to the file as they lie in memory");

struct BinaryHeader {
  std::int32_t type;  // the decimal digits are: machine format, reserved, precision flag, type flag
  std::int32_t mrows;
  std::int32_t ncols;
  std::int32_t imagf;   // 1: a block of imaginary parts follows the elements
  std::int32_t namlen;  // with the terminator
};
static_assert(sizeof(BinaryHeader) == 20);

// Precision flags.
inline constexpr int doublePrecision = 0;
inline constexpr int singlePrecision = 1;
inline constexpr int integerPrecision = 2;
inline constexpr int bytePrecision = 5;

// Type flags.
inline constexpr int numericFlag = 0;
inline constexpr int textFlag = 1;

template <class Element>
inline constexpr std::int32_t typeCode = std::same_as<Element, char>     ? 10 * bytePrecision + textFlag
                                         : std::same_as<Element, double> ? 10 * doublePrecision + numericFlag
                                         : std::same_as<Element, float>  ? 10 * singlePrecision + numericFlag
                                                                         : 10 * integerPrecision + numericFlag;

}  // namespace corvath::mat4
