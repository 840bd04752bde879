// Formatted output in the C locale, with the number forms of Corvath's messages and text matrix files.
// It differs from printf in "%e" and "%E" alone: the exponent has three digits (2.500000e-001), and values that are
// not finite read 1.#INF00e+000, 1.#QNAN0e+000, 1.#SNAN0e+000 and -1.#IND00e+000. "%n" and wide texts are not served.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <span>
#include <string>

namespace corvath {

[[gnu::format(printf, 1, 2)]] std::string sprintfC(const char* format, ...);

// Always terminates the buffer. Gives the length of the text, or -1 if it had to be cut.
[[gnu::format(printf, 2, 0)]] int vsnprintfC(std::span<char> buffer, const char* format, va_list arguments);

// Give the number of characters written, or -1. The text of one call reaches the stream in one piece.
[[gnu::format(printf, 2, 3)]] int fprintfC(std::FILE* stream, const char* format, ...);
[[gnu::format(printf, 2, 0)]] int vfprintfC(std::FILE* stream, const char* format, va_list arguments);

}  // namespace corvath
