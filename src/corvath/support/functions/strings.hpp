// Texts that model code builds while it runs: concatenation and the String() conversions.
//
// Results lie in the thread's simple-string area until the evaluation ends. A text shorter than `minwidth` is padded
// with blanks; width and precision must be below 40.
#pragma once

#include <string_view>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

enum class Justify { right, left };

char* concatSimpleStrings(std::string_view a, std::string_view b);

// `precision` significant digits.
char* RealToString(double x, Justify justify, int minwidth, int precision);
inline char* RealToStringDefault(double x, Justify justify, int minwidth) {
  return RealToString(x, justify, minwidth, 6);
}
inline char* RealToStringRight(double x, int minwidth, int precision) {
  return RealToString(x, Justify::right, minwidth, precision);
}

// The format is one printf conversion for a double, without its '%', such as "6.2f". At most 99 characters may result.
char* RealToStringFormat(double x, std::string_view format);

char* IntegerToString(int x, Justify justify, int minwidth);

// At least `precision` digits.
char* IntegerToStringDigits(int x, int minwidth, int precision);

char* BooleanToString(bool x, Justify justify, int minwidth);

// The name of literal x, counted from 1.
char* enumerationToString(int x, Justify justify, int minwidth, StringArray names);

// Checks that the value is one of the literals 1 to maxEnumValue.
int integerToEnumeration(int toConvert, int maxEnumValue, std::string_view message);

// Makes the array's texts outlive the evaluation. The array itself stays where it is.
StringArray copyStringArrayToNon(StringArray a);

}  // namespace corvath
