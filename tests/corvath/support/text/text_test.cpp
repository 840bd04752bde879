/*
 * Checks the library's own printing, character, conversion and scanning functions, whose results
 * must not follow the process locale. Many tests run under a locale with a decimal comma, where
 * plain library calls could print or accept a comma. Scans are judged by three things together:
 * the count returned, the values stored and, for streams, the position left for the next call.
 */
#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cerrno>
#include <cmath>
#include <limits>
#include <tuple>

#include "corvath/support/text/characters.hpp"
#include "corvath/support/text/convert.hpp"
#include "corvath/support/text/print.hpp"
#include "corvath/support/text/scan.hpp"
#include "platform/file.hpp"
#include "tests/support/comma_locale.hpp"

namespace corvath {
namespace {

constexpr double infinity = std::numeric_limits<double>::infinity();

class TextUnderCommaLocale : public testing::Test {
  test::CommaLocale locale_;
};

TEST_F(TextUnderCommaLocale, ExponentsHaveThreeDigits) {
  // The third exponent digit counts towards the width: 1.00e+005 has nine characters and gets
  // three blanks to reach 12. Rounding comes before the exponent is chosen, so 9.999e99 prints as
  // 1.00e+100. The last case is a quiet NaN with its sign bit set, which has a name of its own.
  const std::tuple<const char*, double, const char*> cases[] = {
      {"%e", 0.25, "2.500000e-001"},
      {" %14.7E", 1234.5, " 1.2345000E+003"},
      {" %23.16E", -1.5, " -1.5000000000000000E+000"},
      {"%12.2e|", 1e5, "   1.00e+005|"},
      {"%12.2e|", 1e100, "   1.00e+100|"},
      {"%-12.2e|", 1e5, "1.00e+005   |"},
      {"%+012.2e", 9.999e99, "+001.00e+100"},
      {"%e", infinity, "1.#INF00e+000"},
      {"%E", -infinity, "-1.#INF00E+000"},
      {"%e", std::numeric_limits<double>::quiet_NaN(), "1.#QNAN0e+000"},
      {"%e", std::numeric_limits<double>::signaling_NaN(), "1.#SNAN0e+000"},
      {"%e", std::bit_cast<double>(0xFFF8'0000'0000'0000), "-1.#IND00e+000"},
  };
  for (const auto& [format, value, text] : cases) EXPECT_EQ(sprintfC(format, value), text);
}

TEST_F(TextUnderCommaLocale, OtherConversionsAreThoseOfPrintf) {
  // The negative width -3 means left-justified in three places. The closing 1e+05 is literal text
  // in the format, so its exponent must stay at two digits.
  EXPECT_EQ(sprintfC("%.3s %c %%%dd %*d %05d %.2f %zu 1e+05", "abcdef", 'x', 5, -3, 7, 42, 0.5, std::size_t{1} << 40),
            "abc x %5d 7   00042 0.50 1099511627776 1e+05");
}

std::pair<int, std::string> PrintInto8(const char* format, ...) {
  std::array<char, 8> buffer;
  va_list arguments;
  va_start(arguments, format);
  const int result = vsnprintfC(buffer, format, arguments);
  va_end(arguments);
  return {result, buffer.data()};
}

TEST(Print, ReportsACutAndAFullDevice) {
  EXPECT_EQ(PrintInto8("%d", 1234567), std::pair(7, std::string("1234567")));
  // Eight digits leave no room for the terminator in 8 places, so the text is cut to seven and the
  // result is -1, not the length needed.
  EXPECT_EQ(PrintInto8("%d", 12345678), std::pair(-1, std::string("1234567")));

  const platform::File full(std::fopen("/dev/full", "w"));
  // Two characters wait in the stream's buffer and count as written; the 100000 wide field
  // overflows it and meets the full device.
  EXPECT_EQ(fprintfC(full.get(), "%d", 12), 2);
  EXPECT_EQ(fprintfC(full.get(), "%*d", 100000, 1), -1);
}

TEST(Characters, OnlyAsciiHasClassesAndCase) {
  EXPECT_EQ(std::tuple(isalphaC('A'), isalphaC('z'), isalnumC('5'), isspaceC('\v')), std::tuple(1, 2, 4, 8));
  // The codes -96 and -60 are the bytes 160 and 196 seen through a signed char, so both readings
  // must fall outside every class.
  for (const int code : {int{'_'}, EOF, 160, -96, 196, -60}) EXPECT_EQ(isalnumC(code) | isspaceC(code), 0) << code;
  EXPECT_EQ(std::tuple(toupperC('q'), tolowerC('Q'), toupperC(0xE4)), std::tuple('Q', 'q', 0xE4));

  // The result is the difference of the first unequal characters in lower case: z is 122 and [ is
  // 91, giving 31. Bytes beyond ASCII are compared unfolded.
  const std::tuple<const char*, const char*, int> comparisons[] = {
      {"Abc", "aBC", 0}, {"abc", "ab", 99}, {"ab", "abc", -99}, {"Z", "[", 31}, {"\xC4", "\xE4", -32}};
  for (const auto& [first, second, difference] : comparisons) EXPECT_EQ(stricmpC(first, second), difference) << first;
}

TEST_F(TextUnderCommaLocale, ConversionsTakeTheLeadingNumber) {
  const std::tuple<const char*, std::int32_t, int> integers[] = {{"  -42abc", -42, 0},
                                                                 {"abc", 0, 0},
                                                                 {"-2147483648", INT32_MIN, 0},
                                                                 {"2147483648", INT32_MAX, ERANGE},
                                                                 {"+7", 7, 0},
                                                                 {"-99999999999999999999999", INT32_MIN, ERANGE}};
  for (const auto& [text, value, error] : integers) {
    // A successful conversion leaves errno alone, so an ERANGE from the previous case would
    // otherwise remain.
    errno = 0;
    EXPECT_EQ(atoiC(text), value) << text;
    EXPECT_EQ(errno, error) << text;
  }

  const std::pair<const char*, double> reals[] = {
      {"1.5", 1.5}, {"1,5", 1}, {"\t-2.5e3x", -2500}, {"abc", 0}, {"1e400", infinity}};
  errno = 0;
  for (const auto& [text, value] : reals) EXPECT_EQ(atofC(text), value) << text;
  // Unlike the integer conversion, the overflow of 1e400 to infinity is not reported through
  // errno.
  EXPECT_EQ(errno, 0);
}

// Preset before a scan to tell a target left alone from one set to 0.
constexpr int untouched = 77;

TEST_F(TextUnderCommaLocale, RealsAreDecimalOnly) {
  // An unfinished exponent is accepted, so 3E+ yields 3, and 0x10 stops at the x. The result is 0
  // when a character cannot belong to a number and EOF when the text ends before any digit.
  const std::tuple<const char*, int, double> cases[] = {
      {" 2.5e3", 1, 2500},  {".5", 1, 0.5},        {"5.", 1, 5},          {"3E+", 1, 3},         {"0x10", 1, 0},
      {"e5", 0, untouched}, {"inf", 0, untouched}, {"nan", 0, untouched}, {".", EOF, untouched}, {" ", EOF, untouched}};
  for (const auto& [text, result, expected] : cases) {
    double value = untouched;
    EXPECT_EQ(sscanfDoubleC(text, value), result) << text;
    EXPECT_EQ(value, expected) << text;
  }

  // Just above the midpoint of two floats, but rounded onto it as a double.
  float single = 0;
  sscanfFloatC("1.00000005960464477539062500001", single);
  // Going through a double would land on the tie, which rounds to the even neighbour 1.0;
  // converting directly to float gives the next value up.
  EXPECT_EQ(single, std::nextafter(1.0F, 2.0F));
}

TEST(Scan, IntegersTakeTheirBaseAndWrap) {
  // Values beyond 32 bits wrap here: 4294967297 is 2^32 + 1 and yields 1. Leading blanks do not
  // count towards a field width, and a suppressed conversion consumes input without being counted.
  const std::tuple<const char*, const char*, int, std::int32_t> cases[] = {
      {"%d", "010", 1, 10},          {"%d", "2147483648", 1, INT32_MIN},
      {"%u", "4294967297", 1, 1},    {"%i", "010", 1, 8},
      {"%i", "-0X1a", 1, -26},       {"%i", "09", 1, 0},
      {"%2d", " 1234", 1, 12},       {"%i", "0xg", 0, untouched},
      {"%d", "-", EOF, untouched},   {"%%%d", "%3", 1, 3},
      {"%*d %d", "1", 0, untouched}, {"%s", "word", 0, untouched}};
  for (const auto& [format, text, result, expected] : cases) {
    std::int32_t value = untouched;
    EXPECT_EQ(sscanfC1(text, format, &value), result) << text;
    EXPECT_EQ(value, expected) << text;
  }
}

TEST(Scan, LiteralsMustFollowDirectly) {
  std::int32_t a, b, c, d, e;
  // The minus signs belong to the numbers, not to the format, so b is -2.
  EXPECT_EQ(sscanfFiveIntsC("1-2\n-3-4-5", a, b, c, d, e), 5);
  EXPECT_EQ(std::tuple(a, b, e), std::tuple(1, -2, -5));
  // The blank after the 3 stands where a comma must follow directly, so the fourth number is not
  // reached.
  EXPECT_EQ(sscanfFourIntsC("010, 0x1A,3 ,4,", a, b, c, d), 3);
  EXPECT_EQ(sscanfSlashTripleC("3/4/5", a, b, c), 3);
  EXPECT_EQ(sscanfSlashPairC("3//5", a, b), 1);
  EXPECT_EQ(sscanfDoubleSlashPairC("3//5", a, b), 2);

  std::string text;
  EXPECT_EQ(sscanfIncludeC("#incl", text), EOF);
  EXPECT_EQ(sscanfIncludeC("#include \"\"", text), 0);
  EXPECT_EQ(sscanfIncludeC("#include\"a b.h", text), 1);
  EXPECT_EQ(text, "a b.h");
  EXPECT_EQ(sscanfVersionC(" (version=\"2.1\")", text), 0);
  EXPECT_EQ(sscanfVersionC("(version=\"2.1\")", text), 1);
  EXPECT_EQ(text, "2.1");
}

TEST(Scan, WordsEndAtWhiteSpaceOrTheirWidth) {
  std::string word, comparison;
  std::int32_t consumed = 0;
  EXPECT_EQ(sscanfWordCountC("  " + std::string(300, 'w'), word, consumed), 1);
  // 255 characters are stored at most; the count of 257 includes the two leading blanks.
  EXPECT_EQ(std::pair(word, consumed), std::pair(std::string(255, 'w'), 257));
  EXPECT_EQ(sscanfConditionC(" =< 10)", comparison, word), 2);
  EXPECT_EQ(comparison + '|' + word, "=<|10)");

  double value = 0;
  char next = 0;
  // The number takes the E of its unfinished exponent with it, so the next character is x.
  EXPECT_EQ(sscanfDoubleCharC("3Ex", value, next), 2);
  EXPECT_EQ(next, 'x');
}

TEST(Scan, AStreamStopsAtTheCharacterThatEndedTheScan) {
  std::string bytes = "1 2,5 x.y[>= \"a\nb\" c) 7";
  const platform::File stream(fmemopen(bytes.data(), bytes.size(), "r"));

  double a, b, c = untouched;
  EXPECT_EQ(fscanfThreeDoublesC(stream.get(), a, b, c), 2);
  EXPECT_EQ(std::tuple(a, b, c), std::tuple(1, 2, untouched));

  std::string first, second, third;
  // The name starts with the comma that stopped the third number, which shows that it stayed in
  // the stream. Only one conversion is counted although the delimiter is stored too.
  EXPECT_EQ(fscanfNameAndDelimiterC(stream.get(), first, second), 1);
  EXPECT_EQ(first + '|' + second, ",5 x.y|[");
  EXPECT_EQ(fscanfQuotedConditionC(stream.get(), first, second, third), 3);
  EXPECT_EQ(first + '|' + second + '|' + third, ">=|a\nb|c)");

  EXPECT_EQ(fscanfDoubleC(stream.get(), a), 1);
  EXPECT_EQ(fscanfDoubleC(stream.get(), a), EOF);
  EXPECT_TRUE(std::feof(stream.get()));
}

}  // namespace
}  // namespace corvath
