// Character classes and case rules of the C locale, whatever locale the host has set.
// A code may be a signed or an unsigned byte, or EOF. A test gives the code's class bits under its mask, or 0.
#pragma once

#include <array>
#include <cstdint>

#include "platform/ascii.hpp"

namespace corvath {
namespace characters {

inline constexpr int upper = 0x1;
inline constexpr int lower = 0x2;
inline constexpr int digit = 0x4;
inline constexpr int space = 0x8;

inline constexpr auto asciiClasses = [] {
  std::array<std::uint8_t, 128> classes{};
  for (char c = 'A'; c <= 'Z'; ++c) classes[c] = upper;
  for (char c = 'a'; c <= 'z'; ++c) classes[c] = lower;
  for (char c = '0'; c <= '9'; ++c) classes[c] = digit;
  for (char c : platform::whiteSpace) classes[c] = space;
  return classes;
}();

constexpr int ClassOf(int code) { return code >= 0 && code < std::ssize(asciiClasses) ? asciiClasses[code] : 0; }

}  // namespace characters

constexpr int isupperC(int code) { return characters::ClassOf(code) & characters::upper; }
constexpr int islowerC(int code) { return characters::ClassOf(code) & characters::lower; }
constexpr int isdigitC(int code) { return characters::ClassOf(code) & characters::digit; }
constexpr int isspaceC(int code) { return characters::ClassOf(code) & characters::space; }
constexpr int isalphaC(int code) { return isupperC(code) | islowerC(code); }
constexpr int isalnumC(int code) { return isalphaC(code) | isdigitC(code); }

constexpr int toupperC(int code) { return islowerC(code) ? code - 'a' + 'A' : code; }
constexpr int tolowerC(int code) { return isupperC(code) ? code - 'A' + 'a' : code; }

}  // namespace corvath
