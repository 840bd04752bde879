// Reading and writing numbers in the C locale, whatever locale the host has set and without changing the host's.
#pragma once

#include <locale.h>

#include <cstdarg>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The C locale, for the C library's "_l" functions.
locale_t CLocale();

// Puts the calling thread, and no other, into the C locale for its own lifetime.
class ScopedCLocale {
 public:
  ScopedCLocale() : previous_(uselocale(CLocale())) {}
  ~ScopedCLocale() { uselocale(previous_); }
  ScopedCLocale(const ScopedCLocale&) = delete;
  ScopedCLocale& operator=(const ScopedCLocale&) = delete;

 private:
  locale_t previous_;
};

// What printf would print in the C locale.
[[gnu::format(printf, 1, 2)]] std::string Format(const char* format, ...);
[[gnu::format(printf, 1, 0)]] std::string FormatV(const char* format, va_list arguments);

template <class Number>
struct Scanned {
  Number value;
  std::size_t length;  // characters consumed, leading white space included
};

// The number that the text starts with, as strtod and decimal strtol read it; nothing if it starts with none.
// An integer beyond 32 bits gives the nearest one within them.
std::optional<Scanned<double>> ScanDouble(std::string_view text);
std::optional<Scanned<int>> ScanInt(std::string_view text);

}  // namespace platform
