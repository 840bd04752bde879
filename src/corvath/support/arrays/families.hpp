// The array library as model code calls it: each operation under the name of its element type.
#pragma once

#include "corvath/support/arrays/array.hpp"
#include "corvath/support/arrays/construction.hpp"
#include "corvath/support/arrays/elementwise.hpp"
#include "corvath/support/arrays/matrices.hpp"
#include "corvath/support/arrays/numbers.hpp"
#include "corvath/support/arrays/records.hpp"
#include "corvath/support/arrays/shape.hpp"
#include "corvath/support/arrays/subscripts.hpp"

namespace corvath {

// Values
inline constexpr auto& RealNrElements = NrElements<double>;
// Each name is a reference to one instantiation. With the element type fixed, arguments in braces
// can convert to a List, where deducing the type from them would fail. A scalar array has no sizes
// but counts one element.
inline constexpr auto& IntegerNrElements = NrElements<int>;
inline constexpr auto& StringNrElements = NrElements<const char*>;
inline constexpr auto& RealMatchingSizes = MatchingSizes<double>;
// Compares the sizes one by one, not the element counts: 2 by 3 does not match 3 by 2.
inline constexpr auto& IntegerMatchingSizes = MatchingSizes<int>;
inline constexpr auto& StringMatchingSizes = MatchingSizes<const char*>;
// The sizes are copied to the thread's stack while the elements stay the caller's. Ten elements
// with sizes {2, 3} give a view of the first six; sizes {4, 3} ask for twelve and fail.
inline constexpr auto& RealInitDims = ArrayWrap<double>;
inline constexpr auto& IntegerInitDims = ArrayWrap<int>;
inline constexpr auto& StringInitDims = ArrayWrap<const char*>;
// Only the sizes gain a longer life. The elements must be kept alive by the caller for as long as
// the array is used.
inline constexpr auto& RealInitDimsNon = ArrayWrapNon<double>;
inline constexpr auto& IntegerInitDimsNon = ArrayWrapNon<int>;
inline constexpr auto& StringInitDimsNon = ArrayWrapNon<const char*>;
// The elements hold no defined values until they are written, so fill or assign before reading.
inline constexpr auto& RealNewArray = NewArray<double>;
inline constexpr auto& IntegerNewArray = NewArray<int>;
inline constexpr auto& StringNewArray = NewArray<const char*>;
// The count is checked before any lasting storage is taken, so bad sizes fail without using it up.
inline constexpr auto& RealNewArrayNon = NewArrayNon<double>;
inline constexpr auto& IntegerNewArrayNon = NewArrayNon<int>;
inline constexpr auto& StringNewArrayNon = NewArrayNon<const char*>;
// The same functions as RealNewArray and its siblings under a second name, so a change to NewArray
// reaches both.
inline constexpr auto& RealArrayAlloc = NewArray<double>;
inline constexpr auto& IntegerArrayAlloc = NewArray<int>;
inline constexpr auto& StringArrayAlloc = NewArray<const char*>;
inline constexpr auto& RealArrayAllocNon = NewArrayNon<double>;
inline constexpr auto& IntegerArrayAllocNon = NewArrayNon<int>;
inline constexpr auto& StringArrayAllocNon = NewArrayNon<const char*>;
// Takes over the sizes only, in storage of their own; the values are not copied.
inline constexpr auto& RealArrayAllocLike = ArrayAllocLike<double>;
inline constexpr auto& IntegerArrayAllocLike = ArrayAllocLike<int>;
inline constexpr auto& StringArrayAllocLike = ArrayAllocLike<const char*>;
// Rows come first and lie together: in a 2 by 3 matrix, row 2 starts at offset 3.
inline constexpr auto& RealMatrixAlloc = MatrixAlloc<double>;
inline constexpr auto& IntegerMatrixAlloc = MatrixAlloc<int>;
inline constexpr auto& StringMatrixAlloc = MatrixAlloc<const char*>;
inline constexpr auto& RealVectorAlloc = VectorAlloc<double>;
inline constexpr auto& IntegerVectorAlloc = VectorAlloc<int>;
inline constexpr auto& StringVectorAlloc = VectorAlloc<const char*>;
// The same function as RealInitDims.
inline constexpr auto& RealArrayWrap = ArrayWrap<double>;
inline constexpr auto& IntegerArrayWrap = ArrayWrap<int>;
inline constexpr auto& StringArrayWrap = ArrayWrap<const char*>;
// The copy has its own sizes and elements, so writing to it leaves the original alone, unlike
// copying the Array value.
inline constexpr auto& RealDuplicateArray = DuplicateArray<double>;
inline constexpr auto& IntegerDuplicateArray = DuplicateArray<int>;
// Copies the pointers, so both arrays refer to the same texts.
inline constexpr auto& StringArrayCopy = DuplicateArray<const char*>;
// The address points into the shared elements and lasts no longer than their storage. Subscripts
// {2, 3} in a 2 by 3 matrix give offset 5.
inline constexpr auto& RealElementAddress = ElementAddress<double>;
inline constexpr auto& RealGetElement = GetElement<double>;
inline constexpr auto& IntegerGetElement = GetElement<int>;
inline constexpr auto& StringGetElement = GetElement<const char*>;
// The value comes first. The array is passed by value, yet the write reaches each array that
// shares the elements.
inline constexpr auto& RealSetElement = SetElement<double>;
inline constexpr auto& IntegerSetElement = SetElement<int>;
inline constexpr auto& StringSetElement = SetElement<const char*>;
// Dimensions count from 1, so a scalar has no valid one and the call fails.
inline constexpr auto& RealSize = Size<double>;
inline constexpr auto& IntegerSize = Size<int>;
inline constexpr auto& StringSize = Size<const char*>;
// Takes Real arrays only, being the same function as RealSize.
inline constexpr auto& ArrayDimensionSize = Size<double>;
// The result is a new Integer vector whatever the family, and changing it does not reshape the
// array. A scalar gives an empty vector.
inline constexpr auto& RealSizes = Sizes<double>;
inline constexpr auto& IntegerSizes = Sizes<int>;
inline constexpr auto& StringSizes = Sizes<const char*>;
// Writes into the target's existing elements and cannot resize it. A mismatch fails before the
// first write.
inline constexpr auto& RealAssign = Assign<double>;
inline constexpr auto& IntegerAssign = Assign<int>;
inline constexpr auto& StringAssign = Assign<const char*>;

// Construction
inline constexpr auto& RealArrayFromArrays = ArrayFromArrays<double>;
// Three arrays of sizes {2, 4} give sizes {3, 2, 4}, each array filling one contiguous block.
inline constexpr auto& IntegerArrayFromArrays = ArrayFromArrays<int>;
inline constexpr auto& StringArrayFromArrays = ArrayFromArrays<const char*>;
// An empty list is allowed here and gives a vector of size 0.
inline constexpr auto& RealVectorFromScalars = VectorFromScalars<double>;
inline constexpr auto& IntegerVectorFromScalars = VectorFromScalars<int>;
inline constexpr auto& StringVectorFromScalars = VectorFromScalars<const char*>;
// Joining 2 by 1 and 2 by 3 along dimension 2 gives 2 by 4: each output row takes one element from
// the first array and three from the second.
inline constexpr auto& RealCat = Cat<double>;
inline constexpr auto& IntegerCat = Cat<int>;
inline constexpr auto& StringCat = Cat<const char*>;
// The result shares the elements of its argument, so a write through either shows in both.
inline constexpr auto& RealPromote = Promote<double>;
inline constexpr auto& IntegerPromote = Promote<int>;
inline constexpr auto& StringPromote = Promote<const char*>;
// Unlike promoting an array, this takes new storage. Zero dimensions give a scalar array with one
// element.
inline constexpr auto& RealPromoteScalar = PromoteScalar<double>;
inline constexpr auto& IntegerPromoteScalar = PromoteScalar<int>;
inline constexpr auto& StringPromoteScalar = PromoteScalar<const char*>;
// Overwrites the argument's own elements and returns that same array; nothing is allocated.
inline constexpr auto& RealArrayFill = ArrayFill<double>;
inline constexpr auto& IntegerArrayFill = ArrayFill<int>;
inline constexpr auto& StringArrayFill = ArrayFill<const char*>;
// Makes a new array, and takes the value before the sizes.
inline constexpr auto& RealFill = Fill<double>;
inline constexpr auto& IntegerFill = Fill<int>;
inline constexpr auto& StringFill = Fill<const char*>;
// A vector of 3 with leading sizes {2} gives a 2 by 3 matrix whose rows are copies. A leading 0
// gives an empty array that still keeps the trailing sizes.
inline constexpr auto& RealFillArray = FillArray<double>;
inline constexpr auto& IntegerFillArray = FillArray<int>;
inline constexpr auto& StringFillArray = FillArray<const char*>;
inline constexpr auto& RealRecordSlice = RecordSlice<double>;
inline constexpr auto& IntegerRecordSlice = RecordSlice<int>;
inline constexpr auto& StringRecordSlice = RecordSlice<const char*>;
inline constexpr auto& RealRecordSliceArray = RecordSliceArray<double>;
inline constexpr auto& IntegerRecordSliceArray = RecordSliceArray<int>;
inline constexpr auto& StringRecordSliceArray = RecordSliceArray<const char*>;

// Subscripts
inline constexpr auto& RealArraySubscript = ArraySubscript<double>;
inline constexpr auto& IntegerArraySubscript = ArraySubscript<int>;
inline constexpr auto& StringArraySubscript = ArraySubscript<const char*>;
inline constexpr auto& RealArraySubscriptAssign = ArraySubscriptAssign<double>;
inline constexpr auto& IntegerArraySubscriptAssign = ArraySubscriptAssign<int>;
inline constexpr auto& StringArraySubscriptAssign = ArraySubscriptAssign<const char*>;
inline constexpr auto& RealGetSubscripted = GetSubscripted<double>;
inline constexpr auto& IntegerGetSubscripted = GetSubscripted<int>;
inline constexpr auto& StringGetSubscripted = GetSubscripted<const char*>;
inline constexpr auto& RealPutSubscripted = PutSubscripted<double>;
inline constexpr auto& IntegerPutSubscripted = PutSubscripted<int>;
inline constexpr auto& StringPutSubscripted = PutSubscripted<const char*>;

// Shape
inline constexpr auto& RealAsScalar = AsScalar<double>;
inline constexpr auto& IntegerAsScalar = AsScalar<int>;
inline constexpr auto& StringAsScalar = AsScalar<const char*>;
inline constexpr auto& RealAsVector = AsVector<double>;
inline constexpr auto& IntegerAsVector = AsVector<int>;
inline constexpr auto& StringAsVector = AsVector<const char*>;
inline constexpr auto& RealAsMatrix = AsMatrix<double>;
inline constexpr auto& IntegerAsMatrix = AsMatrix<int>;
inline constexpr auto& StringAsMatrix = AsMatrix<const char*>;
inline constexpr auto& RealArrayBlock = ArrayBlock<double>;
inline constexpr auto& IntegerArrayBlock = ArrayBlock<int>;
inline constexpr auto& StringArrayBlock = ArrayBlock<const char*>;
inline constexpr auto& RealTranspose = Transpose<double>;
inline constexpr auto& IntegerTranspose = Transpose<int>;
inline constexpr auto& StringTranspose = Transpose<const char*>;
inline constexpr auto& RealCopyReversingDims = CopyReversingDims<double>;
inline constexpr auto& IntegerCopyReversingDims = CopyReversingDims<int>;
inline constexpr auto& StringCopyReversingDims = CopyReversingDims<const char*>;
inline constexpr auto& RealArrayReverseCopy = ArrayReverseCopy<double>;
inline constexpr auto& IntegerArrayReverseCopy = ArrayReverseCopy<int>;
inline constexpr auto& StringArrayReverseCopy = ArrayReverseCopy<const char*>;
inline constexpr auto& RealArrayColumnMajor = ArrayColumnMajor<double>;
inline constexpr auto& IntegerArrayColumnMajor = ArrayColumnMajor<int>;
inline constexpr auto& StringArrayColumnMajor = ArrayColumnMajor<const char*>;

// Matrices
inline constexpr auto& RealSymmetric = Symmetric<double>;
inline constexpr auto& IntegerSymmetric = Symmetric<int>;
inline constexpr auto& StringSymmetric = Symmetric<const char*>;
// From here on the names cover Real and Integer only.
inline constexpr auto& RealIdentity = Identity<double>;
inline constexpr auto& IntegerIdentity = Identity<int>;
inline constexpr auto& RealDiagonal = Diagonal<double>;
inline constexpr auto& IntegerDiagonal = Diagonal<int>;
inline constexpr auto& RealOuterProduct = OuterProduct<double>;
inline constexpr auto& IntegerOuterProduct = OuterProduct<int>;
inline constexpr auto& RealCross = Cross<double>;
inline constexpr auto& IntegerCross = Cross<int>;
inline constexpr auto& RealSkew = Skew<double>;
inline constexpr auto& IntegerSkew = Skew<int>;
inline constexpr auto& RealMatrixMultiplyInto = MatrixMultiplyInto<double>;
inline constexpr auto& IntegerMatrixMultiplyInto = MatrixMultiplyInto<int>;
inline constexpr auto& RealMatrixMultiply = MatrixMultiply<double>;
inline constexpr auto& IntegerMatrixMultiply = MatrixMultiply<int>;
inline constexpr auto& RealMatrixTimesVectorInto = MatrixTimesVectorInto<double>;
inline constexpr auto& IntegerMatrixTimesVectorInto = MatrixTimesVectorInto<int>;
inline constexpr auto& RealMatrixTimesVector = MatrixTimesVector<double>;
inline constexpr auto& IntegerMatrixTimesVector = MatrixTimesVector<int>;
inline constexpr auto& RealVectorTimesMatrixInto = VectorTimesMatrixInto<double>;
inline constexpr auto& IntegerVectorTimesMatrixInto = VectorTimesMatrixInto<int>;
inline constexpr auto& RealVectorTimesMatrix = VectorTimesMatrix<double>;
inline constexpr auto& IntegerVectorTimesMatrix = VectorTimesMatrix<int>;
inline constexpr auto& RealScalarProduct = ScalarProduct<double>;
inline constexpr auto& IntegerScalarProduct = ScalarProduct<int>;
inline constexpr auto& RealMatrixPower = MatrixPower<double>;
inline constexpr auto& IntegerMatrixPower = MatrixPower<int>;

// Element by element, and reductions
inline constexpr auto& RealAddInto = AddInto<double>;
// The result comes first, and both size checks run before anything is written. Integer elements
// are added as unsigned, so 2147483647 + 1 gives -2147483648 without undefined behaviour.
inline constexpr auto& IntegerAddInto = AddInto<int>;
// Leaves both operands as they are and returns new storage with the sizes of the first.
inline constexpr auto& RealAdd = Add<double>;
inline constexpr auto& IntegerAdd = Add<int>;
inline constexpr auto& RealSubtractInto = SubtractInto<double>;
inline constexpr auto& IntegerSubtractInto = SubtractInto<int>;
inline constexpr auto& RealSubtract = Subtract<double>;
inline constexpr auto& IntegerSubtract = Subtract<int>;
// The factor comes last and must have the element type: an Integer array cannot be scaled by a
// fraction, as the argument would be converted to int first.
inline constexpr auto& RealScaleInto = ScaleInto<double>;
inline constexpr auto& IntegerScaleInto = ScaleInto<int>;
inline constexpr auto& RealScale = Scale<double>;
inline constexpr auto& IntegerScale = Scale<int>;
// The lowest Integer has no positive counterpart and wraps back to itself.
inline constexpr auto& RealNegateInto = NegateInto<double>;
inline constexpr auto& IntegerNegateInto = NegateInto<int>;
inline constexpr auto& RealNegate = Negate<double>;
inline constexpr auto& IntegerNegate = Negate<int>;
// An empty array sums to 0. Real elements are added from first to last, so reordering them can
// change the rounding.
inline constexpr auto& RealSum = Sum<double>;
inline constexpr auto& IntegerSum = Sum<int>;
// Elements that are not positive are subtracted rather than negated first: {3, -4} goes 0 + 3,
// then 3 + 4 = 7.
inline constexpr auto& RealAbsSum = AbsSum<double>;
inline constexpr auto& IntegerAbsSum = AbsSum<int>;
// An empty array gives 1, the neutral factor.
inline constexpr auto& RealProduct = Product<double>;
inline constexpr auto& IntegerProduct = Product<int>;
// An empty array gives the lowest finite value, not an error, so callers that may pass one must
// test for it.
inline constexpr auto& RealMax = Max<double>;
inline constexpr auto& IntegerMax = Max<int>;
// An empty array gives the largest finite value, and so does a Real array holding nothing but
// positive infinities.
inline constexpr auto& RealMin = Min<double>;
inline constexpr auto& IntegerMin = Min<int>;

}  // namespace corvath
