// The letters, digits and white space of ASCII, whatever locale the host has set.
#pragma once

#include <string_view>

namespace platform {

inline constexpr std::string_view whiteSpace = " \t\n\v\f\r";

constexpr bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr bool IsUpperCase(char c) { return c >= 'A' && c <= 'Z'; }
constexpr bool IsLowerCase(char c) { return c >= 'a' && c <= 'z'; }
constexpr bool IsLetter(char c) { return IsUpperCase(c) || IsLowerCase(c); }

constexpr char ToLowerCase(char c) { return IsUpperCase(c) ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace platform
