/*
 * Feeds tables of texts to the scanners for integers, reals, quoted strings and identifiers, then
 * checks digit runs and hashes. A scanner starts at an index counted from 1, skips blanks and
 * returns the value with the index just after it. If it recognises nothing, the index stays at the
 * start and the value is zero or empty.
 */
#include "corvath/support/functions/string_scanning.hpp"

#include <tuple>

#include "tests/corvath/support/evaluation_fixture.hpp"
#include "tests/support/comma_locale.hpp"

namespace corvath {
namespace {

class Scanning : public InEvaluation {
  // Stays in force during each test of the fixture; the reals table shows that a point is read as
  // decimal mark and a comma is not.
  test::CommaLocale locale_;
};

// In the tables, the next index 1 is a scan that failed.
TEST_F(Scanning, Integers) {
  // The second column governs the sign: 0 allows it, 1 forbids it and 2 demands it, so a bare "7"
  // fails with 2. A number that goes on like a real, as 12.5 or 12e, fails as a whole instead of
  // yielding 12. The value must fit 32 bits and the text 99 characters, sign included.
  const std::tuple<std::string, int, int, int> cases[] = {{"  -42;", 0, 6, -42},
                                                          {"0012abc", 1, 5, 12},
                                                          {"+7", 1, 1, 0},
                                                          {"7", 2, 1, 0},
                                                          {" 12.5", 0, 1, 0},
                                                          {"12east", 0, 1, 0},
                                                          {"- 5", 0, 1, 0},
                                                          {"-2147483648", 0, 12, INT32_MIN},
                                                          {"2147483648", 0, 1, 0},
                                                          {std::string(99, '0'), 0, 100, 0},
                                                          {'+' + std::string(99, '0'), 0, 1, 0}};
  for (const auto& [text, unsignedNumber, nextIndex, value] : cases) {
    // Preset to values no case expects, so a scan that leaves a result unset is noticed, even when
    // it fails.
    IntegerScanRecord found = {-1, -1};
    scanInteger(text, 1, unsignedNumber, found.nextIndex, found.value);
    EXPECT_EQ(std::pair(found.nextIndex, found.value), std::pair(nextIndex, value)) << text;
  }
  // An index outside the text comes back unchanged, which reads as a failed scan.
  for (const int outside : {0, 4, INT32_MAX}) EXPECT_EQ(scanIntegerRecord("12", outside, 0).nextIndex, outside);
}

TEST_F(Scanning, Reals) {
  // An e after the number needs digits of its own, otherwise the scan fails and does not fall back
  // to the 2 of "2e+". A second point merely ends the number.
  const std::tuple<std::string, int, int, double> cases[] = {
      {".5", 0, 3, 0.5},    {"5.e3", 1, 5, 5000}, {"\t1.5e+3x", 0, 8, 1500},
      {"1.2.3", 0, 4, 1.2}, {"1,5", 0, 2, 1},     {"-1.5", 2, 5, -1.5},
      {"-1.5", 1, 1, 0},    {"2e+", 0, 1, 0},     {"3em", 0, 1, 0},
      {"-.e5", 0, 1, 0},    {"", 0, 1, 0},        {std::string(100, '1'), 0, 1, 0}};
  for (const auto& [text, unsignedNumber, nextIndex, value] : cases) {
    RealScanRecord found = {-1, -1};
    scanReal(text, 1, unsignedNumber, found.nextIndex, found.value);
    EXPECT_EQ(std::pair(found.nextIndex, found.value), std::pair(nextIndex, value)) << text;
  }
}

TEST_F(Scanning, StringsAndIdentifiers) {
  // Both scanners have the same signature, so one table serves them. Escapes are passed over but
  // left in the value, and an identifier must begin with a letter.
  const std::tuple<decltype(&scanString), const char*, int, const char*> cases[] = {
      {scanString, R"(  "ab"x)", 7, "ab"}, {scanString, R"("a\"b")", 7, R"(a\"b)"},
      {scanString, R"("")", 1, ""},        {scanString, R"("a\\")", 1, ""},
      {scanString, "ab", 1, ""},           {scanIdentifier, " x_1+y", 5, "x_1"},
      {scanIdentifier, "_x", 1, ""},       {scanIdentifier, "\xA0x", 1, ""}};
  for (const auto& [scan, text, nextIndex, value] : cases) {
    StringScanRecord found = {-1, nullptr};
    scan(text, 1, found.nextIndex, found.value);
    EXPECT_EQ(found.nextIndex, nextIndex) << text;
    EXPECT_STREQ(found.value, value) << text;
  }
}

TEST(Strings, DigitRunsAndHashes) {
  // Position 3 is the minus sign and 7 lies just past the end; both count zero digits.
  for (const auto& [position, count] : {std::pair(1, 2), {3, 0}, {4, 3}, {7, 0}}) {
    EXPECT_EQ(countDigitRun("12-345", position), count);
  }
  // The byte 0xE9 enters as 233 and not as -23, so the hash does not depend on whether char is
  // signed.
  const std::pair<const char*, std::uint32_t> hashes[] = {{"", 0xAAAAAAAA},     {"a", 0xEAAAAA9F},
                                                          {"ab", 0x49FF1856},   {"abc", 0x25C7FF88},
                                                          {"\xE9", 0x955555F7}, {"a\xE9", 0x49FF18DD}};
  for (const auto& [text, hash] : hashes) EXPECT_EQ(hashString(text), hash) << text;
}

}  // namespace
}  // namespace corvath
