/*
 * Turns values into text in two steps: a conversion formats the value into a temporary, and Padded
 * copies that into a new simple string of the final width. Limits on width and precision are
 * asserted before the formatting. Concatenation and RealToStringFormat do without Padded, the
 * latter because its format carries the width itself.
 */
#include "corvath/support/functions/strings.hpp"

#include <string>

#include "platform/c_locale.hpp"

namespace corvath {
namespace {

constexpr int widthLimit = 40;
constexpr std::size_t maxFormattedLength = 99;
constexpr std::size_t maxFormatDigits = 3;  // of a width or a precision

void RequireWidth(int minwidth) { runtimeAssert(minwidth < widthLimit, "minwidth<40", ""); }

void RequireWidthAndPrecision(int minwidth, int precision) {
  runtimeAssert(precision < widthLimit && minwidth < widthLimit, "precision<40 && minwidth<40", "");
}

// As for printf, a negative width pads on the right.
char* Padded(std::string_view text, Justify justify, std::int64_t minwidth) {
  // The width has 64 bits here, so that the absolute value of even the smallest int can be
  // represented.
  const std::size_t length = std::max<std::size_t>(text.size(), std::abs(minwidth));
  char* const padded = allocSimpleString(length);
  *std::fill_n(padded, length, ' ') = '\0';
  // "42" with width 5 starts at offset 5 - 2 = 3, but at offset 0 for Justify::left or width -5.
  std::ranges::copy(text, justify == Justify::left || minwidth < 0 ? padded : padded + (length - text.size()));
  return padded;
}

// Drops at most `limit` leading characters that are in the set, and tells whether there were any.
bool Skip(std::string_view& text, std::string_view set, std::size_t limit) {
  // The search gives npos when the whole text is in the set, hence the bound by the text's size.
  const std::size_t count = std::min({text.find_first_not_of(set), text.size(), limit});
  text.remove_prefix(count);
  return count > 0;
}

// Consumes the format from the left and accepts it only if nothing remains after the letter.
// "-8.3f" loses "-", "8", ".", "3" and "f" in turn. A '*' or a second '%' is refused, so that the
// format takes exactly one double.
bool IsRealConversion(std::string_view format) {
  constexpr std::string_view digits = "0123456789";
  Skip(format, "-+ #0", format.size());
  Skip(format, digits, maxFormatDigits);
  if (Skip(format, ".", 1)) Skip(format, digits, maxFormatDigits);
  return Skip(format, "aAeEfFgG", 1) && format.empty();
}

}  // namespace

char* concatSimpleStrings(std::string_view a, std::string_view b) {
  char* const joined = allocSimpleString(a.size() + b.size());
  *std::ranges::copy(b, std::ranges::copy(a, joined).out).out = '\0';
  return joined;
}

char* RealToString(double x, Justify justify, int minwidth, int precision) {
  RequireWidthAndPrecision(minwidth, precision);
  return Padded(platform::Format("%.*g", precision, x), justify, minwidth);
}

char* RealToStringFormat(double x, std::string_view format) {
  runtimeAssert(IsRealConversion(format), "format is [flags][width][.precision][aAeEfFgG]",
                "The format must be one conversion of a Real");
  const std::string text = platform::Format(concatSimpleStrings("%", format), x);
  // The length is known only now, since a short format can give a long text: "%.200f" of 1.0 has
  // 202 characters.
  runtimeAssert(text.size() <= maxFormattedLength, "buf[99]=='\\0'", "");
  return NewSimpleString(text);
}

char* IntegerToString(int x, Justify justify, int minwidth) {
  RequireWidth(minwidth);
  return Padded(std::to_string(x), justify, minwidth);
}

char* IntegerToStringDigits(int x, int minwidth, int precision) {
  RequireWidthAndPrecision(minwidth, precision);
  // The precision adds zeros and the width adds blanks: 7 with precision 3 and width 5 gives "
  // 007".
  return Padded(platform::Format("%.*d", precision, x), Justify::right, minwidth);
}

char* BooleanToString(bool x, Justify justify, int minwidth) {
  RequireWidth(minwidth);
  return Padded(x ? "true" : "false", justify, minwidth);
}

char* enumerationToString(int x, Justify justify, int minwidth, StringArray names) {
  RequireWidth(minwidth);
  // The number of dimensions is tested first, because dims[0] needs at least one.
  runtimeAssert(names.ndims() == 1 && x >= 1 && x <= names.dims[0], "names.ndims==1 && x>=1 && x<=names.dims[0]", "");
  return Padded(names.data[x - 1], justify, minwidth);
}

int integerToEnumeration(int toConvert, int maxEnumValue, std::string_view message) {
  runtimeAssert(toConvert >= 1 && toConvert <= maxEnumValue, "toConvert >= 1 && toConvert <= maxEnumValue", message);
  return toConvert;
}

StringArray copyStringArrayToNon(StringArray a) {
  std::ranges::transform(a.data, a.data.begin(), copyStringToNon);
  return a;
}

}  // namespace corvath
