/*
 * Interprets a scanf-like format against a text or a stream. Scan reads both through Input, one
 * character ahead, and for each conversion ReadConversion parses the format while ReadField takes
 * the matching characters. A field is first kept in a form that knows nothing of its destination,
 * and Store then fits it to the target's type. The scan ends at the first mismatch, and the
 * characters taken by then stay consumed.
 */
#include "corvath/support/text/scanner.hpp"

#include <algorithm>
#include <bitset>
#include <cerrno>
#include <concepts>
#include <cstdlib>
#include <limits>
#include <optional>
#include <span>

#include "corvath/support/text/characters.hpp"
#include "platform/c_locale.hpp"

namespace corvath {
namespace {

constexpr std::size_t unbounded = std::numeric_limits<std::size_t>::max();

// The characters of a text or of a stream, with one character of look-ahead. A stream stays locked meanwhile.
class Input {
 public:
  explicit Input(std::string_view text) : text_(text) {}
  explicit Input(std::FILE* stream) : stream_(stream) { flockfile(stream_); }
  ~Input() {
    if (stream_ == nullptr) return;
    // Hands the look-ahead back while the lock is still held, so that the next read starts with it
    // and no other thread gets in between. If the look-ahead is EOF, ungetc leaves the stream
    // alone.
    if (next_) std::ungetc(*next_, stream_);
    funlockfile(stream_);
  }
  Input(const Input&) = delete;
  Input& operator=(const Input&) = delete;

  // The next character; EOF at the end of the input or of the field.
  int Peek() {
    // The look-ahead is kept when a field ends, so the character is there for what follows.
    if (consumed_ == fieldEnd_) return EOF;
    if (!next_) next_ = Fetch();
    return *next_;
  }

  char Take() {
    // Test Peek for EOF first: at the end this still counts a character and returns EOF cast to
    // char. A format that ends in '%' thus yields a letter that no conversion matches.
    const auto c = static_cast<char>(Peek());
    next_.reset();
    ++consumed_;
    return c;
  }

  // Takes the next character if it is one of these.
  std::string TakeOneOf(std::string_view characters) {
    const bool found = Peek() != EOF && characters.find(static_cast<char>(Peek())) != std::string_view::npos;
    return found ? std::string(1, Take()) : std::string();
  }

  // The predicate sees only codes from 0 to 255, which lets a scan set be indexed with them.
  std::string TakeWhile(std::predicate<int> auto belongs) {
    std::string run;
    while (Peek() != EOF && belongs(Peek())) run += Take();
    return run;
  }

  void SkipWhiteSpace() {
    while (isspaceC(Peek())) Take();
  }

  // The width counts from the current position, so white space must be skipped before.
  void LimitField(std::size_t width) { fieldEnd_ = width == unbounded ? unbounded : consumed_ + width; }
  std::size_t consumed() const { return consumed_; }

 private:
  int Fetch() {
    if (stream_ != nullptr) return getc_unlocked(stream_);
    // A zero byte ends a text early. The unsigned cast keeps byte 0xFF apart from EOF.
    return consumed_ < text_.size() && text_[consumed_] != '\0' ? static_cast<unsigned char>(text_[consumed_]) : EOF;
  }

  std::string_view text_;
  std::FILE* stream_ = nullptr;
  std::optional<int> next_;
  std::size_t consumed_ = 0;
  std::size_t fieldEnd_ = unbounded;
};

struct Conversion {
  bool stores = true;
  std::size_t width = unbounded;
  char letter = '\0';
  std::bitset<256> set;  // of "%["
};

// The format stands behind the opening bracket. A closing bracket in the first place is a member.
std::bitset<256> ReadScanSet(Input& format) {
  const bool inverted = !format.TakeOneOf("^").empty();
  std::string members = format.TakeOneOf("]");
  members += format.TakeWhile([](int c) { return c != ']'; });
  format.TakeOneOf("]");

  std::bitset<256> set;
  for (std::size_t i = 0; i < members.size(); ++i) {
    const unsigned char first = members[i];
    // In "a-f" this jumps to the 'f', and the loop below sets all six letters. A hyphen in the
    // first or last place is an ordinary member, and a descending range adds nothing.
    if (i + 2 < members.size() && members[i + 1] == '-') i += 2;
    for (int c = first; c <= static_cast<unsigned char>(members[i]); ++c) set.set(c);
  }
  return inverted ? ~set : set;
}

// The format stands behind the percent sign.
Conversion ReadConversion(Input& format) {
  Conversion conversion;
  conversion.stores = format.TakeOneOf("*").empty();
  if (const auto width = platform::ScanInt(format.TakeWhile(isdigitC))) conversion.width = width->value;
  // Size letters are dropped, since Store goes by the target's type.
  format.TakeWhile([](int c) { return c == 'l' || c == 'h'; });
  conversion.letter = format.Take();
  if (conversion.letter == '[') conversion.set = ReadScanSet(format);
  return conversion;
}

// What the conversions find.
struct Integer {
  // Modulo 2^32, for 32-bit targets, while the other form stops at the 64-bit limits: 5000000000
  // is 705032704 here and unchanged there.
  std::uint32_t wrapped;
  std::int64_t saturated;
};
struct Real {
  // Kept as text until the target's type is known, so that the value is rounded only once.
  std::string digits;
};
using Field = std::variant<Integer, Real, char, std::string>;

int DigitValue(int c) {
  // What is neither digit nor letter gets the largest int, which is below no base and so ends the
  // number.
  if (isdigitC(c)) return c - '0';
  return isalphaC(c) ? tolowerC(c) - 'a' + 10 : std::numeric_limits<int>::max();
}

std::optional<Field> ReadInteger(Input& input, bool anyBase) {
  const bool negative = input.TakeOneOf("+-") == "-";
  int base = 10;
  if (anyBase && !input.TakeOneOf("0").empty()) base = input.TakeOneOf("xX").empty() ? 8 : 16;
  const std::string digits = input.TakeWhile([base](int c) { return DigitValue(c) < base; });
  // With base 8 the leading zero has been taken already and is a number by itself, so "0" gives 0.
  // "0x" without digits is a mismatch.
  if (digits.empty() && base != 8) return std::nullopt;

  constexpr std::int64_t largest = std::numeric_limits<std::int64_t>::max();
  Integer magnitude{};
  for (const char c : digits) {
    const int digit = DigitValue(c);
    magnitude.wrapped = magnitude.wrapped * base + digit;
    // Tests before multiplying, so nothing overflows, and once at the limit the value stays there.
    // Its negation fits too, as the limit is the positive one.
    magnitude.saturated = magnitude.saturated > (largest - digit) / base ? largest : magnitude.saturated * base + digit;
  }
  return negative ? Integer{-magnitude.wrapped, -magnitude.saturated} : magnitude;
}

std::optional<Field> ReadReal(Input& input) {
  std::string text = input.TakeOneOf("+-");
  text += input.TakeWhile(isdigitC);
  text += input.TakeOneOf(".");
  text += input.TakeWhile(isdigitC);
  // A sign or point alone is no number. Neither are "inf" and "nan", since only digits are
  // gathered.
  if (std::ranges::none_of(text, isdigitC)) return std::nullopt;
  // With one character of look-ahead the 'e' cannot be given back once taken: "5em" reads as 5 and
  // leaves "m".
  if (!input.TakeOneOf("eE").empty()) {
    text += 'e' + input.TakeOneOf("+-");
    text += input.TakeWhile(isdigitC);
  }
  return Real{std::move(text)};
}

std::optional<Field> ReadRun(Input& input, std::predicate<int> auto belongs) {
  std::string run = input.TakeWhile(belongs);
  if (run.empty()) return std::nullopt;
  return run;
}

std::optional<Field> ReadWithinField(Input& input, const Conversion& conversion) {
  switch (tolowerC(conversion.letter)) {
    case 'd':
    case 'u':
    case 'i':
      return ReadInteger(input, conversion.letter == 'i');
    case 'e':
    case 'f':
    case 'g':
      return ReadReal(input);
    case 's':
      return ReadRun(input, [](int c) { return !isspaceC(c); });
    case '[':
      return ReadRun(input, [&](int c) { return conversion.set[c]; });
    case 'c':
      return input.Peek() != EOF ? std::optional<Field>(input.Take()) : std::nullopt;
    case 'n':
      // Succeeds even at the end of the input, and counts everything taken so far, white space
      // included.
      return Integer{static_cast<std::uint32_t>(input.consumed()), static_cast<std::int64_t>(input.consumed())};
    default:
      return std::nullopt;
  }
}

std::optional<Field> ReadField(Input& input, const Conversion& conversion) {
  // These three see white space as it stands; the others skip it, and it does not count towards
  // their width.
  if (conversion.letter != '[' && conversion.letter != 'c' && conversion.letter != 'n') input.SkipWhiteSpace();
  input.LimitField(conversion.width);
  std::optional<Field> field = ReadWithinField(input, conversion);
  input.LimitField(unbounded);
  return field;
}

// Rounds once, from the decimal digits. A magnitude out of range gives an infinity or zero, and is no error.
template <std::floating_point Number>
Number Round(const Real& real) {
  // strtod reports a value such as 1e999 through errno, which must not reach the caller.
  const int previousError = errno;
  const char* digits = real.digits.c_str();
  const Number value = std::same_as<Number, float> ? strtof_l(digits, nullptr, platform::CLocale())
                                                   : strtod_l(digits, nullptr, platform::CLocale());
  errno = previousError;
  return value;
}

template <class Found, class Target>
bool Store(const Found& found, Target* target) {
  // std::visit needs every pairing of field and target to compile, so the unsuitable ones, such as
  // an integer for a double, fail at run time instead.
  if constexpr (std::same_as<Found, Target>) {
    *target = found;
  } else if constexpr (std::same_as<Found, Real> && std::floating_point<Target>) {
    *target = Round<Target>(found);
  } else if constexpr (std::same_as<Found, Integer> && std::same_as<Target, std::int64_t>) {
    *target = found.saturated;
  } else if constexpr (std::same_as<Found, Integer> && std::integral<Target> && sizeof(Target) == 4) {
    *target = static_cast<Target>(found.wrapped);
  } else {
    return false;
  }
  return true;
}

int Scan(Input input, Input format, std::span<const ScanTarget> targets) {
  int filled = 0;
  bool converted = false;
  // EOF means that the input ended before any conversion succeeded: for "%d" an empty text gives
  // EOF, and "x" gives 0.
  const auto mismatch = [&] { return !converted && input.Peek() == EOF ? EOF : filled; };

  while (format.Peek() != EOF) {
    const char c = format.Take();
    if (isspaceC(c)) {
      // Matches any amount of white space, even none, and so cannot fail.
      input.SkipWhiteSpace();
    } else if (c != '%' || !format.TakeOneOf("%").empty()) {
      // Covers "%%" too, as c is then the percent sign.
      if (input.TakeOneOf({&c, 1}).empty()) return mismatch();
    } else {
      const Conversion conversion = ReadConversion(format);
      const std::optional<Field> field = ReadField(input, conversion);
      if (!field) return mismatch();
      const bool counts = conversion.letter != 'n';
      // A conversion with '*' counts here though it fills nothing, so "%*d %d" on "5" gives 0, not
      // EOF.
      converted |= counts;
      if (!conversion.stores) continue;

      const auto store = [](const auto& found, auto* target) { return Store(found, target); };
      // With no target left, or one of the wrong type, the scan ends with the count so far, though
      // the field has been consumed.
      if (targets.empty() || !std::visit(store, *field, targets.front())) break;
      targets = targets.subspan(1);
      if (counts) ++filled;
    }
  }
  return filled;
}

}  // namespace

int ScanStream(std::FILE* stream, std::string_view format, std::initializer_list<ScanTarget> targets) {
  // The Input is built in place as the parameter, so the stream is locked for the whole scan and
  // released when Scan is done.
  return stream != nullptr ? Scan(Input(stream), Input(format), targets) : EOF;
}

int ScanText(std::string_view text, std::string_view format, std::initializer_list<ScanTarget> targets) {
  return Scan(Input(text), Input(format), targets);
}

}  // namespace corvath
