/*
 * Builds output as a string by walking a format and its arguments together. Printer copies plain
 * text, reads each conversion, takes the argument that its letter and size call for, and has
 * platform::Format print that one value; the exponent letters take a path of their own. Arguments
 * are taken strictly in format order, so one read with the wrong type upsets those after it. The
 * public functions finish the whole text before they return, copy or write it.
 */
#include "corvath/support/text/print.hpp"

#include <bit>
#include <cmath>
#include <cstdint>
#include <string_view>

#include "corvath/support/text/characters.hpp"
#include "platform/c_locale.hpp"

namespace corvath {
namespace {

// What stands behind the "1." of a value that is not finite.
std::string_view NonFiniteDigits(double value) {
  // The top fraction bit marks a quiet NaN. The test for the indefinite value compares all 64
  // bits, so the same pattern with a clear sign bit reads #QNAN.
  constexpr std::uint64_t quietBit = std::uint64_t{1} << 51;
  constexpr std::uint64_t indefinite = 0xFFF8'0000'0000'0000;  // the result of an invalid operation
  const auto bits = std::bit_cast<std::uint64_t>(value);
  if (std::isinf(value)) return "#INF";
  if (bits == indefinite) return "#IND";
  return (bits & quietBit) != 0 ? "#QNAN" : "#SNAN";
}

// One conversion of a format.
struct Conversion {
  std::string flags;
  int width = 0;       // negative: justified left
  int precision = -1;  // negative: none
  std::string_view size;
  char letter = '\0';

  template <class Value>
  std::string Print(Value value, std::string_view valueSize = "") const {
    // Width and precision go in as arguments, so "%-8.3f" becomes "%-*.*f" with 8 and 3. A
    // negative precision counts as none, as in printf.
    const std::string format = '%' + flags + "*.*" + std::string(valueSize) + letter;
    return platform::Format(format.c_str(), width, precision, value);
  }
};

std::string PrintExponentForm(const Conversion& conversion, double value) {
  // A signed 1 stands in for an infinity or NaN, so that flags, width and precision lay it out
  // like a number.
  const double shown = std::isfinite(value) ? value : std::copysign(1.0, value);

  // Leave room in the field for the zero that a two-digit exponent needs.
  Conversion narrower = conversion;
  // One column less on either side: 14 becomes 13 and -14 becomes -13, while 0 stays. With "%14e",
  // 2.5 prints in 13 columns and the inserted zero makes 14.
  narrower.width -= (conversion.width > 0) - (conversion.width < 0);
  std::string text = narrower.Print(shown);
  const std::size_t letter = text.find(conversion.letter);
  const std::size_t exponent = letter + 2;
  // The exponent already has three digits, as in 1e-100, so no zero is due and the full width
  // applies.
  if (exponent + 2 < text.size() && isdigitC(text[exponent + 2])) return conversion.Print(shown);
  text.insert(exponent, 1, '0');

  if (const std::size_t point = text.find('.'); !std::isfinite(value) && point != std::string::npos) {
    // Overwrites only the digits between point and letter: six give #INF00, two give #I. The zero
    // went in behind the letter, so both positions still hold.
    NonFiniteDigits(value).copy(&text[point + 1], letter - point - 1);
  }
  return text;
}

// Walks a format and its arguments in step.
class Printer {
 public:
  Printer(std::string_view format, va_list arguments) : format_(format) { va_copy(arguments_, arguments); }
  ~Printer() { va_end(arguments_); }
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  std::string Text() {
    std::string text;
    while (!format_.empty()) {
      text += Take(format_.find('%'));
      if (Accept('%')) text += Print(ReadConversion());
    }
    return text;
  }

 private:
  std::string_view Take(std::size_t count) {
    const std::string_view taken = format_.substr(0, count);
    // The size of what was taken, not the count, since npos stands for the whole rest.
    format_.remove_prefix(taken.size());
    return taken;
  }

  std::string_view TakeAnyOf(std::string_view characters) { return Take(format_.find_first_not_of(characters)); }

  bool Accept(char c) { return format_.starts_with(c) && !Take(1).empty(); }

  int ReadCount() {
    if (Accept('*')) return va_arg(arguments_, int);
    const auto count = platform::ScanInt(TakeAnyOf("0123456789"));
    return count ? count->value : 0;
  }

  Conversion ReadConversion() {
    Conversion conversion;
    conversion.flags = TakeAnyOf("-+ #0");
    // Width comes before precision, and both before the value, because each '*' takes its int from
    // the arguments in that order.
    conversion.width = ReadCount();
    if (Accept('.')) conversion.precision = ReadCount();
    conversion.size = TakeAnyOf("hljzt");
    if (!format_.empty()) conversion.letter = Take(1).front();
    return conversion;
  }

  std::string Print(const Conversion& conversion) {
    const auto isAnyOf = [&](std::string_view letters) { return letters.find(conversion.letter) != letters.npos; };
    if (isAnyOf("eE")) return PrintExponentForm(conversion, va_arg(arguments_, double));
    if (isAnyOf("fFgGaA")) return conversion.Print(va_arg(arguments_, double));
    if (isAnyOf("sp")) return conversion.Print(va_arg(arguments_, const char*));
    // An unknown letter, or a format that ends inside a conversion, prints nothing and takes no
    // argument.
    if (!isAnyOf("cdiouxX")) return isAnyOf("%") ? "%" : "";
    // Smaller types arrive promoted to int; keeping the 'h' makes the platform narrow the value
    // again.
    if (conversion.size.empty() || conversion.size.starts_with('h')) {
      return conversion.Print(va_arg(arguments_, int), conversion.size);
    }
    // The other sizes are all read as long long, which relies on their types being 64 bits wide.
    return conversion.Print(va_arg(arguments_, long long), "ll");
  }

  std::string_view format_;
  va_list arguments_;
};

}  // namespace

std::string sprintfC(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  std::string text = Printer(format, arguments).Text();
  va_end(arguments);
  return text;
}

int vsnprintfC(std::span<char> buffer, const char* format, va_list arguments) {
  if (buffer.empty()) return -1;
  const std::string text = Printer(format, arguments).Text();
  // One byte is kept for the terminator: "hello" in four bytes leaves "hel" and gives -1.
  const std::size_t length = text.copy(buffer.data(), buffer.size() - 1);
  buffer[length] = '\0';
  return length == text.size() ? static_cast<int>(length) : -1;
}

int fprintfC(std::FILE* stream, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = vfprintfC(stream, format, arguments);
  va_end(arguments);
  return length;
}

int vfprintfC(std::FILE* stream, const char* format, va_list arguments) {
  const std::string text = Printer(format, arguments).Text();
  return std::fwrite(text.data(), 1, text.size(), stream) == text.size() ? static_cast<int>(text.size()) : -1;
}

}  // namespace corvath
