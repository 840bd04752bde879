/*
 * Tests polynomial response surfaces that callers reach through a registry index. A surface is
 * built from coefficients or read from a fitted text file, and its values and derivatives are
 * compared with polynomials worked out by hand. Responses and axes count from 1, while surface
 * indices count from 0 and are given out again once freed.
 */
#include "runtime/core/at_end.hpp"
#include "runtime/data/characteristics/response_surface_registry.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using Numbers = std::vector<double>;

class ResponseSurfaces : public RuntimeTest {
 protected:
  // 1 + 2 x^2 + 3 x y + 5 y, and the constant 7.
  int AddQuadraticForms() {
    // Read as a 3 by 3 table over (1, x, y) times (1, x, y), the first list gives 1 + 4y + 2x^2 +
    // 3xy + y, so the 5 of y is split over two entries.
    return rsminit(system, {2, 2, {{1, 0, 4, 0, 2, 3, 1, 0, 0}, {7, 0, 0, 0, 0, 0, 0, 0, 0}}});
  }

  Numbers Results(auto routine, std::size_t count, const Numbers& point, auto... arguments) {
    // The -99 marks elements the call did not write: asking for response 2 alone fills one element
    // and leaves the other at -99.
    Numbers results(count, -99);
    EXPECT_TRUE(routine(system, arguments..., point, results));
    return results;
  }
};

TEST_F(ResponseSurfaces, QuadraticFormsGiveTheirDerivatives) {
  const int index = AddQuadraticForms();
  const Numbers point = {2, -3};
  EXPECT_THAT(Results(rsmeval, 2, point, index, allResponses), ElementsAre(-24, 7));
  EXPECT_THAT(Results(rsmeval, 2, point, index, 2), ElementsAre(7, -99));
  EXPECT_THAT(Results(rsmevald, 2, point, index, allResponses, 2), ElementsAre(11, 0));
  EXPECT_THAT(Results(rsmevald2, 1, point, index, 1, 2, 1), ElementsAre(3));
  // Gradients are stored response by response: 4x + 3y = -1 and 3x + 5 = 11, then two zeros for
  // the constant.
  EXPECT_THAT(Results(rsmevalalld, 4, point, index, allResponses), ElementsAre(-1, 11, 0, 0));
  // The order within a response is xx, xy, yy, with the mixed derivative stored once.
  EXPECT_THAT(Results(rsmevalalld2, 6, point, index, allResponses), ElementsAre(4, 3, 0, 0, 0, 0));
}

TEST_F(ResponseSurfaces, CubicFromAFileWithCarriageReturnsMatchesItsPolynomial) {
  std::string text = "Type of RSM: order : 3\r\n2 factor(s):\r\nx\r\ny\r\n1 response variable(s):\r\np\r\nSTART\r\n";
  for (int coefficient = 1; coefficient <= 10; ++coefficient) text += std::to_string(coefficient) + " ;\r\n";
  const test::ScratchDirectory scratch;
  const int index = rsminit(system, rsmread(scratch.Write("cubic", text)).value());

  // These coordinates are exact in binary, so the polynomials can be compared without a tolerance.
  for (const auto& [x, y] : {std::pair{1.5, -2.0}, {0.0, 0.25}}) {
    const double value = 1 + 2 * x + 3 * y + 4 * x * x + 5 * x * y + 6 * y * y + 7 * x * x * x + 8 * x * x * y +
                         9 * x * y * y + 10 * y * y * y;
    EXPECT_THAT(Results(rsmevalalld2, 3, {x, y}, index, 1),
                ElementsAre(8 + 42 * x + 16 * y, 5 + 16 * x + 18 * y, 12 + 18 * x + 60 * y));
    EXPECT_THAT(Results(rsmevalalld, 2, {x, y}, index, 1),
                ElementsAre(2 + 8 * x + 5 * y + 21 * x * x + 16 * x * y + 9 * y * y,
                            3 + 5 * x + 12 * y + 8 * x * x + 18 * x * y + 30 * y * y));
    EXPECT_THAT(Results(rsmeval, 1, {x, y}, index, 1), ElementsAre(value));
  }
}

TEST_F(ResponseSurfaces, DegreeMayBeVeryHigh) {
  constexpr int degree = 300000;
  // The second derivative of the series tends to 2 / (1 - x)^3, which is 16 at 0.5.
  const int series = rsminit(system, {degree, 1, {Numbers(degree + 1, 1)}});  // 1 / (1 - x)
  EXPECT_DOUBLE_EQ(Results(rsmevald2, 1, {0.5}, series, 1, 1, 1)[0], 16);
  // Without factors a single coefficient suffices, so storage must not grow with the degree.
  const int constant = rsminit(system, {2000000000, 0, {{3}}});
  EXPECT_THAT(Results(rsmeval, 1, {}, constant, 1), ElementsAre(3));
}

TEST_F(ResponseSurfaces, RefusedCallsLeaveTheOutputAlone) {
  const int index = AddQuadraticForms();
  const Numbers point = {1, 1};
  // The same output passes through all the refusals, so the check at the end catches a write by
  // any of them.
  Numbers output = {-99};
  const auto expectRefusal = [&](bool result, const char* message) {
    EXPECT_FALSE(result);
    EXPECT_THAT(printed.TakeErrors(), testing::HasSubstr(message));
  };
  expectRefusal(rsmeval(system, 1, 1, point, output), "\n\nCall to rsmeval with invalid index 1\n");
  expectRefusal(rsmevalalld(system, index, 3, point, output), "rsmevalalld with invalid response index 3\n");
  expectRefusal(rsmevald(system, index, 1, 0, point, output), "rsmevald with invalid axis direction 0\n");
  expectRefusal(rsmevald2(system, index, 1, 2, 3, point, output), "invalid second axis direction 3\n");
  expectRefusal(rsmeval(system, index, 1, Numbers{1}, output), "1 inputs where 2");
  expectRefusal(rsmeval(system, index, allResponses, point, output), "1 outputs where 2");
  EXPECT_THAT(output, ElementsAre(-99));
}

TEST_F(ResponseSurfaces, FreedIndexIsGivenOutAgain) {
  AddQuadraticForms();
  AddQuadraticForms();
  rsmfree(system, 0);
  // Freeing an empty slot again is silent; index 2 was never given out and is reported.
  rsmfree(system, 0);
  rsmfree(system, 2);
  EXPECT_EQ(printed.errors, "\n\nCall to rsmfree with invalid index 2\n");
  EXPECT_EQ(AddQuadraticForms(), 0);
  // Index 1 is still in use, so after the gap at 0 is filled the next index is 2.
  EXPECT_EQ(AddQuadraticForms(), 2);
  QelcallAtEnd(system, 0);
  EXPECT_EQ(AddQuadraticForms(), 0);
}

}  // namespace
}  // namespace qel
