// Formatted input in the C locale, from a stream or a text.
//
// It serves "%d", "%i", "%u", "%e", "%f", "%g", "%s", "%c", "%n" and scan sets, with widths and "*", and differs from
// the C library's in what a number is. A real is decimal only, so "inf" and "nan" are none and "0x10" is 0; its
// exponent may lack digits ("3E" is 3). An integer keeps its low 32 bits. The target's type decides what is stored,
// whatever size the format names. A NUL ends a text.
#pragma once

#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <string>
#include <string_view>
#include <variant>

namespace corvath {

// Where a conversion stores: a char for "%c", a string for a word or a scan set. A 64-bit integer saturates instead of
// wrapping, for callers who must notice a number beyond 32 bits.
using ScanTarget = std::variant<std::int32_t*, std::uint32_t*, std::int64_t*, float*, double*, char*, std::string*>;

// Give the number of targets filled, or EOF if the input ended before the first conversion. A conversion without a
// target of its kind ends the scan. A stream is left at the character that ended the scan.
int ScanStream(std::FILE* stream, std::string_view format, std::initializer_list<ScanTarget> targets);
int ScanText(std::string_view text, std::string_view format, std::initializer_list<ScanTarget> targets);

}  // namespace corvath
