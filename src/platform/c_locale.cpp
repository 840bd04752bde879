#include "platform/c_locale.hpp"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/ascii.hpp"

namespace platform {
namespace {

// A terminated copy of the text up to the end of its first word, which is as far as any number reaches.
std::string FirstWord(std::string_view text) {
  return std::string(text.substr(0, text.find_first_of(whiteSpace, text.find_first_not_of(whiteSpace))));
}

}  // namespace

locale_t CLocale() {
  // glibc answers with its built-in object, so there is nothing to free at unload.
  static const locale_t locale = newlocale(LC_ALL_MASK, "C", nullptr);
  return locale;
}

std::string Format(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = FormatV(format, arguments);
  va_end(arguments);
  return text;
}

std::string FormatV(const char* format, va_list arguments) {
  const ScopedCLocale locale;
  va_list measured;
  va_copy(measured, arguments);
  const int length = std::vsnprintf(nullptr, 0, format, measured);
  va_end(measured);
  if (length <= 0) return {};

  std::string text(length, '\0');
  std::vsnprintf(text.data(), text.size() + 1, format, arguments);
  return text;
}

std::optional<Scanned<double>> ScanDouble(std::string_view text) {
  const std::string word = FirstWord(text);
  char* end = nullptr;
  const double value = strtod_l(word.c_str(), &end, CLocale());
  if (end == word.c_str()) return std::nullopt;
  return Scanned<double>{value, static_cast<std::size_t>(end - word.c_str())};
}

std::optional<Scanned<int>> ScanInt(std::string_view text) {
  const std::string word = FirstWord(text);
  char* end = nullptr;
  const long value = strtol_l(word.c_str(), &end, 10, CLocale());
  if (end == word.c_str()) return std::nullopt;
  return Scanned<int>{static_cast<int>(std::clamp<long>(value, INT_MIN, INT_MAX)),
                      static_cast<std::size_t>(end - word.c_str())};
}

}  // namespace platform
