// Tokens out of a string, for model code. Positions count from 1.
//
// A scan skips white space and gives the token's value and the position behind it. Where it finds no such token it
// reports nothing, and gives the start position with 0 or an empty text. Texts lie in the simple-string area.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace corvath {

int skipWhiteSpace(std::string_view string, int startIndex);

// How many decimal digits stand from the position on.
int countDigitRun(std::string_view string, int position);

// A letter, and then letters, digits and underscores.
void scanIdentifier(std::string_view string, int startIndex, int& nextIndex, const char*& identifier);

// With `unsignedNumber` 1 a sign is refused. The start of a real ("12.", "12e") and a value beyond 32 bits are no
// integers.
void scanInteger(std::string_view string, int startIndex, int unsignedNumber, int& nextIndex, int& value);
void scanReal(std::string_view string, int startIndex, int unsignedNumber, int& nextIndex, double& value);

// What stands between double quotes, at least one character. A backslash protects a quote, and stays in the text.
void scanString(std::string_view string, int startIndex, int& nextIndex, const char*& contents);

// The forms for generated code.

template <class Value>
struct ScanRecord {
  int nextIndex;
  Value value;
};
using IntegerScanRecord = ScanRecord<int>;
using RealScanRecord = ScanRecord<double>;
using StringScanRecord = ScanRecord<const char*>;

StringScanRecord scanIdentifierRecord(std::string_view string, int startIndex);
IntegerScanRecord scanIntegerRecord(std::string_view string, int startIndex, int unsignedNumber);
RealScanRecord scanRealRecord(std::string_view string, int startIndex, int unsignedNumber);
StringScanRecord scanStringRecord(std::string_view string, int startIndex);

// The AP hash of the bytes, taken unsigned.
std::uint32_t hashString(std::string_view string);

// Has no effect; for generated code that needs a routine of this shape.
inline void emptyArrayRoutine(int, std::span<const double>, std::span<const double>) {}

}  // namespace corvath
