/*
 * Checks text conversion, string variables, printing, transport through a tube, blending and small
 * array helpers by comparing results with values worked out by hand. The fixture supplies the
 * evaluation whose storage the returned texts live in, the block that carries variables and
 * homotopy settings, and lines, which collects what is printed. Some functions report misuse by an
 * error, which ErrorOf or EXPECT_THROW catches, while the string variable setters print a message
 * and carry on.
 */
#include <climits>
#include <cmath>
#include <cstring>

#include "corvath/support/functions/blend.hpp"
#include "corvath/support/functions/model_utilities.hpp"
#include "corvath/support/functions/printing.hpp"
#include "corvath/support/functions/real_time.hpp"
#include "corvath/support/functions/spatial_distribution.hpp"
#include "corvath/support/functions/string_variables.hpp"
#include "corvath/support/functions/strings.hpp"
#include "tests/corvath/support/array_values.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"
#include "tests/support/comma_locale.hpp"

namespace corvath {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::StartsWith;
using ModelFunctions = InEvaluation;

TEST_F(ModelFunctions, StringConversions) {
  // The expected texts keep the decimal point, as in 0.333, whatever locale this object installs.
  const test::CommaLocale host;
  const StringArray literals = VectorFromScalars<const char*>({"off", "running"});
  // The width is a minimum, so "running" is not cut to 4. A negative width pads on the right even
  // when right justification is asked for, and a format is passed without its percent sign.
  const std::pair<const char*, const char*> cases[] = {
      {RealToStringDefault(1.5, Justify::left, 5), "1.5  "},
      {RealToStringRight(1.0 / 3, 6, 3), " 0.333"},
      {RealToStringFormat(3.14159, "+06.2f"), "+03.14"},
      {IntegerToString(-42, Justify::right, 5), "  -42"},
      {IntegerToString(42, Justify::right, -4), "42  "},
      {IntegerToStringDigits(7, 4, 3), " 007"},
      {concatSimpleStrings(BooleanToString(true, Justify::left, 6), "!"), "true  !"},
      {enumerationToString(2, Justify::right, 4, literals), "running"},
  };
  for (const auto& [text, expected] : cases) EXPECT_STREQ(text, expected);

  EXPECT_THAT(ErrorOf([] { IntegerToString(1, Justify::left, 40); }), StartsWith("minwidth<40|"));
  // INT_MIN is below 40 and has no positive counterpart, yet it must end in an error too.
  EXPECT_THAT(ErrorOf([] { IntegerToString(1, Justify::left, INT_MIN); }), EndsWith("Room to allocate string"));
  EXPECT_THROW(enumerationToString(3, Justify::left, 0, literals), RuntimeError);
  // Literals are numbered from 1, so of two literals 2 is the last valid number and 0 is refused
  // with the caller's message.
  EXPECT_EQ(integerToEnumeration(2, 2, ""), 2);
  EXPECT_THAT(ErrorOf([] { integerToEnumeration(0, 2, "no such literal"); }), EndsWith("no such literal"));
}

TEST_F(ModelFunctions, AFormatIsOneRealConversionOfAtMost99Characters) {
  // Each breaks the rule in its own way: no conversion, one that is not for a double, a second
  // one, or a width taken from an argument that is not passed.
  for (const char* format : {"", "s", "n", "d", "f%n", "*f", "1$f", "Lf", "6.2", "2000000000f"}) {
    EXPECT_THAT(ErrorOf([&] { RealToStringFormat(1, format); }), EndsWith("one conversion of a Real")) << format;
  }
  EXPECT_EQ(std::strlen(RealToStringFormat(1, "99f")), 99);
  // The length depends on the value here: 1e300 has 301 digits before the point, so the format
  // alone cannot reveal the overflow.
  EXPECT_THAT(ErrorOf([] { RealToStringFormat(1e300, "f"); }), StartsWith("buf[99]=='\\0'|"));
}

TEST_F(ModelFunctions, TextsOfALastingArrayOutliveTheEvaluation) {
  const StringArray texts = NewArrayNon<const char*>({2});
  const char* const literal = texts.data[0] = "literal";
  texts.data[1] = concatSimpleStrings("bu", "ilt");
  // Must come before the reset, which frees the storage of "built"; the next concatenation may
  // then overwrite it.
  copyStringArrayToNon(texts);
  resetFunctionStack();
  concatSimpleStrings("over", "written");
  // Compares pointers: a literal is kept as it is and not copied.
  EXPECT_EQ(texts.data[0], literal);
  StringArrayPrint(texts);
  EXPECT_THAT(lines, ElementsAre("Dims:  1", "  2", "literal", "built"));
}

TEST_F(ModelFunctions, StringVariablesBelongToTheirBlock) {
  setStringArrayVariables(block, VectorFromScalars<const char*>({"first"}), 0);
  // The copy must hold its own text, because the store that follows may not show through it.
  const InstanceDataBlock snapshot = block;
  setStringVariable(block, std::string(499, 'x'), 0);
  EXPECT_STREQ(getStringVariable(snapshot, 0), "first");
  EXPECT_STREQ(getStringVariable(block, 1), "");

  setStringVariable(block, std::string(500, 'y'), 0);
  // This store and the next print a message and change nothing, so variable 0 keeps the 499
  // characters left of the 500.
  setStringVariable(block, "z", -1);
  setStringArrayVariables(block, VectorFromScalars<const char*>({"z", "z"}), 0);
  EXPECT_EQ(getStringVariable(block, 0), std::string(499, 'y'));
  EXPECT_THAT(lines, ElementsAre("Truncated string variable to", std::string(499, 'y'),
                                 "Internal error in String handling.", "Internal error in String array handling."));
}

TEST_F(ModelFunctions, Printing) {
  IntegerArrayPrint(Integers({1, 2}, {1, 1234567}));
  printNamedVector("v", std::array{1.0, 2.5});
  // Values lie column by column with 3 places per column, so -1 is padding that must not be
  // printed, and the last column can do without it.
  printRealMatrix("A", std::array{1.0, 3.0, -1.0, 2.0, 4.0}, 2, 2, 3);
  EXPECT_THAT(lines, ElementsAre("Dims:  2", "  1", "  2", "  [0, 1] = 1", "  [1, 1] = 1.23457E+06", "v = {1, 2.5}",
                                 "A = {", "", "{1, 2}, ", "{3, 4}", "", "};"));
  lines.clear();
  printRealMatrix("B", std::vector(41, 0.5), 1, 41, 1);
  // A long row is broken after 40 numbers: the brace and 40 times "0.5, " make 201 characters.
  EXPECT_THAT(lines, ElementsAre("B = {", "", testing::SizeIs(201), "0.5}", "", "};"));
}

TEST_F(ModelFunctions, ATubeDeliversItsInitialProfileThenItsInflowAndGivesItBackInReverse) {
  const int tube = spatialDistributionInit(100, 0, Reals({3}, {0, 0.5, 1}), Reals({3}, {10, 20, 30}));
  for (int k = 0; k <= 16; ++k) {
    const double x = k / 8.0;
    const auto [out0, out1] = spatialDistributionStep(tube, x, -1, x, true);
    EXPECT_EQ(out0, x);
    // Until x reaches 1 the initial profile 10 + 20 s leaves at the far end: at x = 0.25 the part
    // from s = 0.75 arrives, with 25. After that comes the inflow from one length earlier, x - 1.
    EXPECT_NEAR(out1, x < 1 ? 30 - 20 * x : x - 1, 1e-9) << x;
  }
  // Moving back from 2 to 1.75 brings out at the near end what entered there at 1.75; the 7 enters
  // at the far end.
  EXPECT_NEAR(spatialDistributionStep(tube, -1, 7, 1.75, false).out0, 1.75, 1e-12);
  EXPECT_THROW(spatialDistributionInit(100, 0, Reals({1}, {0}), Reals({0}, {})), RuntimeError);
}

TEST_F(ModelFunctions, TheBlendsDerivativeIsItsDifferenceQuotient) {
  for (const double x : {-3.0, -1.2, 0.0, 0.7, 3.0}) {
    for (const double w : {2.0, -2.0}) {
      const auto blended = [&](double t) {
        const double y = blendWeight(x + 0.5 * t, w + 0.3 * t);
        return (5 + t) * y + (1 - 2 * t) * (1 - y);
      };
      // The last four arguments are the rates at which the first four change, the same ones
      // blended uses. The quotient is taken symmetrically around t = 0.
      EXPECT_NEAR(blendDerivative(5, 1, x, w, 1, -2, 0.5, 0.3), (blended(1e-6) - blended(-1e-6)) / 2e-6, 1e-8);
    }
  }
  EXPECT_NEAR(blendWeight(1, 2), (1 + std::tanh(1)) / 2, 1e-15);
  // Here the first value has the full weight, so the rate is its 4; multiplying the NAN or
  // INFINITY by zero would spoil the result.
  EXPECT_EQ(blendDerivative(1, NAN, 1, 0, 4, INFINITY, 1, 1), 4);

  block.homotopyLambda = 0.25;
  // 0.25 * 5 + 0.75 * 1 = 2.
  EXPECT_EQ(homotopyValue(5, 1, block), 2);
  EXPECT_TRUE(block.homotopyEnabled);
}

TEST_F(ModelFunctions, Utilities) {
  // An unlisted name gives 200 plus its leading integer, or plus 0 without one, hence 197 for
  // "-3".
  for (const auto& [name, code] : {std::pair{"tyre", 112}, {"pipe", 105}, {"Box", 200}, {"-3", 197}, {"12abc", 212}}) {
    EXPECT_EQ(shapeCode(name), code);
  }
  // Three fields of two digits and one of a single digit, rounded down: 49.5, 24.75, 99 and 2.7
  // give 49 24 99 2.
  EXPECT_EQ(packFractions(0.5, 0.25, 1.0, 0.3), 4924992);
  EXPECT_EQ(packFractions(-1, NAN, 1e300, 2), 9);

  std::array<double, 4> matrix{9, 9, 9, 9};
  int rows = 1;
  // The one value goes to the second row, whose missing column is set to zero. That makes rows 2,
  // so the next append finds the matrix full.
  appendMatrixRow(matrix, 2, 2, rows, std::array{1.0});
  EXPECT_THROW(appendMatrixRow(matrix, 2, 2, rows, {}), RuntimeError);
  putMemory(true, matrix, 1, 4, 5);
  // With false nothing is stored, so the 5 stays and no 6 appears.
  putMemory(false, matrix, 1, 4, 6);
  EXPECT_THAT(matrix, ElementsAre(5, 1, 9, 0));
  EXPECT_EQ(getMemory(matrix, 4, 1), 5);
  EXPECT_THROW(getMemory(matrix, 1, 1), RuntimeError);

  std::optional<double> start;
  const double reading = realTimeClock(start);
  ASSERT_EQ(start, reading);
  *start -= 1e6;
  // A start moved back by 1e6 shows as a reading of 1000; the tolerance covers the time the test
  // itself takes.
  EXPECT_NEAR(realTimeClock(start), 1000, 100);
}

}  // namespace
}  // namespace corvath
