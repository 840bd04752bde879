// The fixed formats that Corvath reads, and scanning by a caller's format. All give what the scanner gives.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "corvath/support/text/scanner.hpp"

namespace corvath {

// From a stream.

inline int fscanfIntC(std::FILE* stream, std::int32_t& value) { return ScanStream(stream, " %d", {&value}); }
// The result counts the leading values found, 0 to 3, or is EOF if the input ends before the
// first. Targets beyond the count keep their old values.
inline int fscanfThreeIntsC(std::FILE* stream, std::int32_t& a, std::int32_t& b, std::int32_t& c) {
  return ScanStream(stream, " %d %d %d", {&a, &b, &c});
}
// A minus sign is accepted and wraps, so -1 reads as 4294967295.
inline int fscanfThreeUnsignedC(std::FILE* stream, std::uint32_t& a, std::uint32_t& b, std::uint32_t& c) {
  return ScanStream(stream, " %u %u %u", {&a, &b, &c});
}
// The digits are rounded straight to float, not by way of a double.
inline int fscanfFloatC(std::FILE* stream, float& value) { return ScanStream(stream, " %g", {&value}); }
inline int fscanfDoubleC(std::FILE* stream, double& value) { return ScanStream(stream, " %lg", {&value}); }
inline int fscanfThreeDoublesC(std::FILE* stream, double& a, double& b, double& c) {
  return ScanStream(stream, " %lg %lg %lg", {&a, &b, &c});
}
// A longer word is split: the characters after the first 255 stay in the stream for the next read.
inline int fscanfWordC(std::FILE* stream, std::string& word) { return ScanStream(stream, "%255s", {&word}); }
// The quoted part needs at least one character, so an empty pair of quotes ends the scan with 1.
// The last word runs to white space and takes in a parenthesis that touches it; the result is 3
// either way.
inline int fscanfQuotedConditionC(std::FILE* stream, std::string& comparison, std::string& quoted, std::string& word) {
  return ScanStream(stream, " %[<>=] \"%[^\"]\" %s)", {&comparison, &quoted, &word});
}

// The name may be empty, so the result tells of the delimiter alone.
inline int fscanfNameAndDelimiterC(std::FILE* stream, std::string& name, std::string& delimiter) {
  // Two scans, because an empty name would end a single one before the delimiter. The name runs up
  // to a backslash or an opening bracket, white space included, and an empty one leaves the string
  // as it was.
  ScanStream(stream, "%255[^\\[]", {&name});
  return ScanStream(stream, "%1s", {&delimiter});
}

// From a text.

inline int sscanfIntC(std::string_view text, std::int32_t& value) { return ScanText(text, " %d", {&value}); }
// The prefix picks the base: 0x1F gives 31, 017 gives 15 and 12 gives 12.
inline int sscanfIntAnyBaseC(std::string_view text, std::int32_t& value) { return ScanText(text, "%i", {&value}); }
inline int sscanfUnsignedC(std::string_view text, std::uint32_t& value) { return ScanText(text, " %u", {&value}); }
inline int sscanfUnsignedLongC(std::string_view text, std::uint32_t& value) { return ScanText(text, "%lu", {&value}); }
inline int sscanfFiveIntsC(std::string_view text, std::int32_t& a, std::int32_t& b, std::int32_t& c, std::int32_t& d,
                           std::int32_t& e) {
  return ScanText(text, " %d %d %d %d %d", {&a, &b, &c, &d, &e});
}
// Each comma must touch the number before it, but white space may follow it: "1, 2" goes on, "1
// ,2" stops at 1. The last comma does not affect the result.
inline int sscanfFourIntsC(std::string_view text, std::int32_t& a, std::int32_t& b, std::int32_t& c, std::int32_t& d) {
  return ScanText(text, "%i,%i,%i,%i,", {&a, &b, &c, &d});
}
// For "7/8/9" this gives 3, but the pair form also gives 2, so only the triple tells them apart.
// For "7//9" both stop at 1, and the double slash form gives 2.
inline int sscanfSlashTripleC(std::string_view text, std::int32_t& a, std::int32_t& b, std::int32_t& c) {
  return ScanText(text, "%i/%i/%i", {&a, &b, &c});
}
inline int sscanfSlashPairC(std::string_view text, std::int32_t& a, std::int32_t& b) {
  return ScanText(text, "%i/%i", {&a, &b});
}
inline int sscanfDoubleSlashPairC(std::string_view text, std::int32_t& a, std::int32_t& b) {
  return ScanText(text, "%i//%i", {&a, &b});
}
inline int sscanfFloatC(std::string_view text, float& value) { return ScanText(text, " %g", {&value}); }
// The comma may be missing, as nothing is stored after it: "1.5" and "1.5," both give 1.
inline int sscanfFloatCommaC(std::string_view text, float& value) { return ScanText(text, " %g,", {&value}); }
inline int sscanfFourFloatsC(std::string_view text, float& a, float& b, float& c, float& d) {
  return ScanText(text, "%g,%g,%g,%g,", {&a, &b, &c, &d});
}
inline int sscanfDoubleC(std::string_view text, double& value) { return ScanText(text, " %lg", {&value}); }
// White space between the two is optional, so "2.5mm" gives 2.5 and "mm". The word is cut at 49
// characters.
inline int sscanfDoubleWordC(std::string_view text, double& value, std::string& word) {
  return ScanText(text, "%lg %49s", {&value, &word});
}
// The space in the format is needed, because "%c" does not skip white space itself.
inline int sscanfDoubleCharC(std::string_view text, double& value, char& character) {
  return ScanText(text, "%lg %c", {&value, &character});
}
inline int sscanfWordC(std::string_view text, std::string& word) { return ScanText(text, "%255s", {&word}); }
// The count includes leading white space, so " abc d" gives 4. It does not add to the result,
// which is 1, and is not set when there is no word.
inline int sscanfWordCountC(std::string_view text, std::string& word, std::int32_t& consumed) {
  return ScanText(text, "%255s%n", {&word, &consumed});
}
inline int sscanfConditionC(std::string_view text, std::string& comparison, std::string& word) {
  return ScanText(text, " %[<>=] %s)", {&comparison, &word});
}
// The result is 1 even without the closing quote, as the name is stored by then.
inline int sscanfIncludeC(std::string_view text, std::string& fileName) {
  return ScanText(text, "#include \"%[^\"]\"", {&fileName});
}
// Spaces in the format match none as well, so (version="3") is read too. The parenthesis must be
// the very first character.
inline int sscanfVersionC(std::string_view text, std::string& version) {
  return ScanText(text, "( version = \"%[^\"]\" )", {&version});
}

// From a text, by the caller's format.

inline int sscanfC1(std::string_view text, std::string_view format, ScanTarget a) {
  // The target's type, not a size letter in the format, decides how a number is stored. A type
  // that does not suit the conversion ends the scan, as does a conversion without a target.
  return ScanText(text, format, {a});
}
inline int sscanfC2(std::string_view text, std::string_view format, ScanTarget a, ScanTarget b) {
  return ScanText(text, format, {a, b});
}
inline int sscanfC3(std::string_view text, std::string_view format, ScanTarget a, ScanTarget b, ScanTarget c) {
  return ScanText(text, format, {a, b, c});
}
inline int sscanfC4(std::string_view text, std::string_view format, ScanTarget a, ScanTarget b, ScanTarget c,
                    ScanTarget d) {
  return ScanText(text, format, {a, b, c, d});
}
inline int sscanfC5(std::string_view text, std::string_view format, ScanTarget a, ScanTarget b, ScanTarget c,
                    ScanTarget d, ScanTarget e) {
  return ScanText(text, format, {a, b, c, d, e});
}

}  // namespace corvath
