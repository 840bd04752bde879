/*
 * Reads numbers through the scanner and compares texts byte by byte with ASCII letters folded, so
 * the host's locale affects neither.
 */
#include "corvath/support/text/convert.hpp"

#include <algorithm>
#include <cerrno>

#include "corvath/support/text/characters.hpp"
#include "corvath/support/text/scan.hpp"

namespace corvath {
namespace {

int FoldedByte(std::string_view text, std::size_t index) {
  // The 0 past the end makes a shorter text the smaller one.
  return index < text.size() ? tolowerC(static_cast<unsigned char>(text[index])) : 0;
}

}  // namespace

double atofC(std::string_view text) {
  double value = 0;
  sscanfDoubleC(text, value);
  return value;
}

std::int32_t atoiC(std::string_view text) {
  std::int64_t value = 0;
  sscanfC1(text, "%d", &value);
  // 3000000000 gives 2147483647 with ERANGE; a text without a number leaves the 0 set above.
  const auto nearest = static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
  if (nearest != value) errno = ERANGE;
  return nearest;
}

int stricmpC(std::string_view first, std::string_view second) {
  for (std::size_t i = 0;; ++i) {
    const int byte = FoldedByte(first, i);
    const int difference = byte - FoldedByte(second, i);
    if (difference != 0 || byte == 0) return difference;
  }
}

}  // namespace corvath
