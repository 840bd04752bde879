/*
 * Checks arithmetic, reductions, logic, matrix products, ranges and conversions on real and
 * integer arrays against small results written out by hand. The tests run inside the evaluation
 * fixture, which collects the lines logged; ErrorOf joins them, so a refused call is recognised by
 * how its message ends.
 */
#include <cfloat>
#include <climits>
#include <cmath>

#include "corvath/support/arrays/families.hpp"
#include "tests/corvath/support/array_values.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"

namespace corvath {
namespace {

using testing::EndsWith;
using ArrayArithmetic = InEvaluation;

TEST_F(ArrayArithmetic, ElementByElement) {
  const RealArray a = Reals({2}, {1, -2});
  EXPECT_TRUE(Holds(RealSubtract(RealScale(a, 3), RealNegate(a)), {2}, {4, -8}));
  // The result is also both operands, so a itself holds {2, -4} from here on.
  EXPECT_TRUE(Holds(RealAddInto(a, a, a), {2}, {2, -4}));
  // The expected value is 0.9999999999999999, not 1: scaling multiplies by the rounded reciprocal,
  // and a true division would fail here.
  EXPECT_TRUE(Holds(RealScaleDiv(Reals({}, {49}), 49), {}, {49 * (1.0 / 49)}));
  EXPECT_THROW(RealScaleDiv(a, -0.0), RuntimeError);
  // Two elements against a 2 x 1 matrix: equal element counts are not enough, the dimensions must
  // agree.
  EXPECT_THAT(ErrorOf([&] { RealAdd(a, RealAsMatrix(a)); }), EndsWith("require arguments of matching size"));
  EXPECT_THAT(ErrorOf([&] { RealAddInto(RealAsMatrix(a), a, a); }), EndsWith("require result of matching size"));
}

TEST_F(ArrayArithmetic, IntegersWrap) {
  const IntegerArray ends = Integers({2}, {INT_MAX, INT_MIN});
  EXPECT_TRUE(Holds(IntegerAdd(ends, IntegerFill(1, {2})), {2}, {INT_MIN, INT_MIN + 1}));
  EXPECT_TRUE(Holds(IntegerNegate(ends), {2}, {-INT_MAX, INT_MIN}));
  // INT_MAX * -2 is 2 - 2^32, which wraps to 2; INT_MIN * -2 is 2^32, which wraps to 0.
  EXPECT_TRUE(Holds(IntegerScale(ends, -2), {2}, {2, 0}));
  // The absolute value of INT_MIN wraps back to INT_MIN, and INT_MAX + INT_MIN is -1.
  EXPECT_EQ(IntegerAbsSum(ends), -1);
  const IntegerArray big = IntegerFill(65536, {2});
  EXPECT_EQ(IntegerProduct(big), 0);
  EXPECT_EQ(IntegerScalarProduct(big, big), 0);
}

TEST_F(ArrayArithmetic, ReductionsRunInOrderFromFiniteStarts) {
  // 1e16 + 1 rounds back to 1e16, so adding from left to right gives 0; a reordered or compensated
  // sum could give 1.
  const RealArray cancelling = Reals({3}, {1e16, 1, -1e16});
  EXPECT_EQ(RealSum(cancelling), 0);
  EXPECT_EQ(RealScalarProduct(cancelling, RealFill(1, {3})), 0);
  // No element compares greater than the start value -DBL_MAX, so that value comes back unchanged.
  EXPECT_EQ(RealMax(Reals({2}, {NAN, -INFINITY})), -DBL_MAX);
  EXPECT_EQ(RealMin(Reals({3}, {2, NAN, 1})), 1);
  EXPECT_EQ(RealDiff(Reals({2}, {0, 1}), Reals({1, 2}, {1, 0})), 1.5);
}

TEST_F(ArrayArithmetic, Logic) {
  const IntegerArray a = Integers({3}, {5, 0, 0});
  const IntegerArray b = Integers({3}, {-3, 7, 0});
  EXPECT_TRUE(Holds(IntegerAnd(a, b), {3}, {1, 0, 0}));
  EXPECT_TRUE(Holds(IntegerNot(IntegerOr(a, b)), {3}, {0, 0, 1}));

  // Nine is neither 0 nor 1, so it shows which elements of armed get written. The pair (-3, 5)
  // ends at 0, (7, 0) stays at 9, and (0, 0) ends at 1.
  const IntegerArray armed = IntegerFill(9, {3});
  bool fired = false;
  EXPECT_FALSE(IntegerArrayWhen(b, a, armed, false, fired) || fired);
  EXPECT_TRUE(IntegerArrayWhen(b, a, armed, true, fired) && fired);
  EXPECT_TRUE(Holds(armed, {3}, {0, 9, 1}));
}

TEST_F(ArrayArithmetic, ProductsAndPowers) {
  const RealArray a = Reals({2, 3}, {1, 2, 3, 4, 5, 6});
  EXPECT_TRUE(Holds(RealMatrixMultiply(a, RealTranspose(a)), {2, 2}, {14, 32, 32, 77}));
  EXPECT_TRUE(Holds(RealMatrixTimesVector(a, Reals({3}, {1, 10, 100})), {2}, {321, 654}));
  EXPECT_TRUE(Holds(RealVectorTimesMatrix(Reals({2}, {1, 10}), a), {3}, {41, 52, 63}));
  // With an inner dimension of 0 each element is an empty sum, so the result is zeros rather than
  // an error.
  EXPECT_TRUE(Holds(RealMatrixMultiply(RealMatrixAlloc(1, 0), RealMatrixAlloc(0, 2)), {1, 2}, {0, 0}));
  EXPECT_THAT(ErrorOf([&] { RealMatrixMultiply(a, a); }), EndsWith("inner dimensions of operands match"));
  EXPECT_THAT(ErrorOf([&] { RealMatrixMultiply(a, RealFill(1, {3})); }), EndsWith("second operand is a matrix"));

  const IntegerArray fibonacci = Integers({2, 2}, {1, 1, 1, 0});
  EXPECT_TRUE(Holds(IntegerMatrixPower(fibonacci, 11), {2, 2}, {144, 89, 89, 55}));
  EXPECT_TRUE(Holds(IntegerMatrixPower(fibonacci, 0), {2, 2}, {1, 0, 0, 1}));
  // The first power is the operand's own storage, not a copy, so writing to one changes the other.
  EXPECT_EQ(IntegerMatrixPower(fibonacci, 1).data.data(), fibonacci.data.data());
}

TEST_F(ArrayArithmetic, SpecialMatrices) {
  const IntegerArray x = Integers({3}, {1, 2, 3});
  const IntegerArray y = Integers({3}, {4, -5, 6});
  EXPECT_TRUE(Holds(IntegerCross(x, y), {3}, {27, 6, -13}));
  EXPECT_TRUE(Holds(IntegerMatrixTimesVector(IntegerSkew(x), y), {3}, {27, 6, -13}));
  EXPECT_TRUE(Holds(IntegerOuterProduct(Integers({2}, {1, 2}), y), {2, 3}, {4, -5, 6, 8, -10, 12}));
  // The upper triangle is mirrored: the 2 above the diagonal replaces the 3 below it.
  EXPECT_TRUE(Holds(RealSymmetric(Reals({2, 2}, {1, 2, 3, 4})), {2, 2}, {1, 2, 2, 4}));
  EXPECT_TRUE(Holds(RealDiagonal(Reals({2}, {1.5, 2})), {2, 2}, {1.5, 0, 0, 2}));
}

TEST_F(ArrayArithmetic, RangesAndConversions) {
  // 0.3 / 0.1 is slightly below 3 in doubles, so truncating it would lose the last element. That
  // element is 3 * 0.1, a little beyond the stated end.
  EXPECT_TRUE(Holds(RealRange(0, 0.3, 0.1), {4}, {0, 0.1, 0.2, 0.30000000000000004}));
  EXPECT_TRUE(Holds(RealRange(5, 1, -2), {3}, {5, 3, 1}));
  EXPECT_TRUE(Holds(RealRange(1, 0, 0.1), {0}, {}));
  EXPECT_TRUE(Holds(IntegerRange(10, 1, -4), {3}, {10, 6, 2}));
  // The distance from INT_MIN to INT_MAX does not fit in an int, so the element count needs wider
  // arithmetic.
  EXPECT_TRUE(Holds(IntegerRange(INT_MIN, INT_MAX, INT_MAX), {3}, {INT_MIN, -1, INT_MAX - 1}));
  for (const double stride : {0.0, 1e-300, double{NAN}}) EXPECT_THROW(RealRange(0, 1, stride), RuntimeError);
  EXPECT_TRUE(Holds(RealLinspace(0, 1, 5), {5}, {0, 0.25, 0.5, 0.75, 1}));

  const RealArray reals = Reals({4}, {2.7, -2.5, NAN, 1e10});
  // This conversion rounds down, -2.5 to -3, while the buffer conversion below drops the fraction
  // and gives -2. In both NaN becomes INT_MIN.
  EXPECT_TRUE(Holds(IntegerFromRealArray(reals), {4}, {2, -3, INT_MIN, INT_MIN}));
  EXPECT_TRUE(Holds(IntegerArrayFromRealBuffer(reals.data, {1, 3}), {1, 3}, {2, -2, INT_MIN}));
  EXPECT_THROW(IntegerArrayFromRealBuffer(reals.data, {5}), RuntimeError);
  // Three values go into a buffer of four, so the last element keeps its 1e10.
  RealArrayToBuffer(reals.data, RealFromIntegerArray(Integers({3}, {7, INT_MIN, 9})));
  EXPECT_TRUE(Holds(reals, {4}, {7, INT_MIN, 9, 1e10}));
}

}  // namespace
}  // namespace corvath
