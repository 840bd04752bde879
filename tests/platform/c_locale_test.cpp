/*
 * Formats and scans numbers while the host's locale writes a decimal comma, and expects a point
 * both ways. Scans report a value with the length they used, or nothing when no number is found.
 */
#include "platform/c_locale.hpp"

#include <gtest/gtest.h>

#include <climits>

#include "tests/support/comma_locale.hpp"

namespace platform {
namespace {

TEST(CLocale, NumbersKeepTheirPointUnderACommaLocale) {
  const test::CommaLocale host;
  EXPECT_EQ(Format("%g %s", 2.5, "m"), "2.5 m");
  EXPECT_EQ(ScanDouble("2.5")->value, 2.5);
  EXPECT_STREQ(localeconv()->decimal_point, ",") << "the host's locale is left as it was";
}

TEST(CLocale, ScanningStopsAtTheEndOfTheNumberOrOfTheView) {
  EXPECT_EQ(ScanDouble("  -1.5e+002x 7")->value, -150);
  // Two blanks and the nine characters of the number make 11; the x ends it.
  EXPECT_EQ(ScanDouble("  -1.5e+002x 7")->length, 11U);
  EXPECT_EQ(ScanInt(std::string_view("12345", 2))->value, 12);
  EXPECT_EQ(ScanInt("99999999999")->value, INT_MAX);
  EXPECT_FALSE(ScanDouble("  "));
  EXPECT_FALSE(ScanInt("x1"));
}

}  // namespace
}  // namespace platform
