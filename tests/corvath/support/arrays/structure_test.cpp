/*
 * Checks how arrays are subscripted, joined, transposed, viewed, filled and assigned, and which
 * message each misuse ends with. The typed tests repeat the same checks for double, int and const
 * char* elements on one array whose values spell out their own subscripts, so a failure shows
 * which element was taken instead. The remaining tests use small arrays written in place, and also
 * read fields out of records by their byte offset.
 */
#include <climits>
#include <functional>

#include "corvath/support/arrays/families.hpp"
#include "tests/corvath/support/array_values.hpp"
#include "tests/corvath/support/evaluation_fixture.hpp"

namespace corvath {
namespace {

using testing::EndsWith;
using testing::StartsWith;

// A 2 x 3 x 4 array whose element (i, j, k) is the value numbered ijk.
template <class T>
class EveryFamily : public InEvaluation {
 protected:
  EveryFamily() {
    // The last subscript runs fastest. For n = 23 the terms are 111 + 100 + 20 + 3 = 234, which is
    // element (2, 3, 4).
    for (int n = 0; n < 24; ++n) a.data[n] = Value(111 + n / 12 * 100 + n / 4 % 3 * 10 + n % 4);
  }

  static T Value(int number) {
    // For pointers, a number stands for an address inside this block, which Holds compares
    // directly. The block is static so that a number gives the same address on every call, and 300
    // leaves room for the largest number, 234.
    static const char texts[300] = {};
    if constexpr (std::is_pointer_v<T>) {
      return texts + number;
    } else {
      return number;
    }
  }

  static testing::AssertionResult Is(Array<T> array, const std::vector<int>& sizes, const std::vector<int>& numbers) {
    std::vector<T> values;
    for (const int number : numbers) values.push_back(Value(number));
    return Holds(array, sizes, values);
  }

  // The base class resets the storage before this member takes its own, and the constructor body
  // fills it afterwards. The const covers the array's description only; its elements stay
  // writable.
  const Array<T> a = NewArray<T>({2, 3, 4});
};

using ElementTypes = testing::Types<double, int, const char*>;
TYPED_TEST_SUITE(EveryFamily, ElementTypes);

TYPED_TEST(EveryFamily, Subscripts) {
  // The fixture is a dependent base class here, so its members are found only through this.
  const auto a = this->a;
  const SubIndexVector twice{Integers({3}, {3, 3, 1})};
  // A single index removes its dimension, and dimensions without a subscript are taken whole.
  EXPECT_TRUE(this->Is(ArraySubscript(a, {SubIndex{2}, SubIndex{3}}), {4}, {231, 232, 233, 234}));
  EXPECT_TRUE(this->Is(ArraySubscript(a, {SubIndex{2}, SubIndex{1}, SubIndex{4}}), {}, {214}));
  // From 4 in steps of -2 down to 1 selects 4 and 2, in that order.
  EXPECT_TRUE(
      this->Is(ArraySubscript(a, {SubColon{}, SubIndex{2}, SubStepRange{4, -2, 1}}), {2, 2}, {124, 122, 224, 222}));
  EXPECT_TRUE(
      this->Is(ArraySubscript(a, {SubIndex{1}, twice, SubRange{2, 3}}), {3, 2}, {132, 133, 132, 133, 112, 113}));
  // A range that ends before it starts is empty, and its start 5 is not refused although the
  // dimension has only 2.
  EXPECT_TRUE(this->Is(ArraySubscript(a, {SubRange{5, 1}}), {0, 3, 4}, {}));

  const auto column = ArraySubscript(a, {SubIndex{1}, SubColon{}, SubIndex{1}});
  // The column is {111, 121, 131}. Row 3 is selected twice, so 111 is overwritten by 121, and row
  // 1 gets 131; the later write must win.
  ArraySubscriptAssign(column, a, {SubIndex{2}, twice, SubIndex{4}});
  EXPECT_TRUE(
      this->Is(ArraySubscript(a, {SubIndex{2}, SubColon{}, SubRange{3, 4}}), {3, 2}, {213, 131, 223, 224, 233, 121}));
}

TYPED_TEST(EveryFamily, ConcatenationUndoesASplitAlongEachDimension) {
  const auto a = this->a;
  for (int dimension = 1; dimension <= 3; ++dimension) {
    const auto part = [&](int first, int last) {
      // Colons fill the dimensions before the one being split, so the range lands on that
      // dimension and the later ones are taken whole.
      std::vector<SubscriptSpec> subscripts(dimension - 1, SubColon{});
      subscripts.emplace_back(SubRange{first, last});
      return ArraySubscript(a, subscripts);
    };
    // The empty middle part must add nothing while still passing the check that sizes match.
    EXPECT_TRUE(Holds(Cat<TypeParam>(dimension, {part(1, 1), part(1, 0), part(2, Size(a, dimension))}), {2, 3, 4},
                      Listed(a.data)));
  }
  // Blocks are numbered from 0, unlike subscripts; the two blocks joined under a new first
  // dimension restore the array.
  EXPECT_TRUE(Holds(ArrayFromArrays<TypeParam>({ArrayBlock(1, 0, a), ArrayBlock(1, 1, a)}), {2, 3, 4}, Listed(a.data)));
}

TYPED_TEST(EveryFamily, TranspositionAndReversal) {
  const auto transposed = Transpose(this->a);
  const auto reversed = ArrayColumnMajor(this->a);
  // Wrong sizes stop the test here, before the loop reads elements by subscripts that might not
  // exist.
  ASSERT_TRUE(Holds(Sizes(transposed), {3}, {3, 2, 4}));
  ASSERT_TRUE(Holds(Sizes(reversed), {3}, {4, 3, 2}));
  for (int n = 0; n < 24; ++n) {
    // Walks all subscripts with i fastest: n = 7 gives i = 2, j = 1, k = 2, and n = 23 gives (2,
    // 3, 4).
    const int i = n % 2 + 1, j = n / 2 % 3 + 1, k = n / 6 + 1;
    EXPECT_EQ(GetElement(transposed, {j, i, k}), this->Value(100 * i + 10 * j + k));
    EXPECT_EQ(GetElement(reversed, {k, j, i}), this->Value(100 * i + 10 * j + k));
  }
}

using Arrays = InEvaluation;

TEST_F(Arrays, AnAssignmentReadsItsSourceAndIndicesAsTheyWereBefore) {
  const IntegerArray a = Integers({3}, {1, 2, 3});
  // Elements 2, 3 and 1 receive 1, 2 and 3. Copying directly in place would carry the first value
  // along and leave {1, 1, 1}.
  IntegerArraySubscriptAssign(a, a, {SubIndexVector{Integers({3}, {2, 3, 1})}});
  EXPECT_TRUE(Holds(a, {3}, {3, 1, 2}));
  // The array is its own index list, {3, 1, 2}. Read while it is being written, its third index
  // would already be 70 and out of range.
  IntegerArraySubscriptAssign(Integers({3}, {70, 80, 90}), a, {SubIndexVector{a}});
  EXPECT_TRUE(Holds(a, {3}, {80, 90, 70}));
}

TEST_F(Arrays, AnAssignmentThroughRangesChangesOnlyWhatTheySelect) {
  const IntegerArray a = IntegerFill(0, {2, 3});
  // Columns are selected as 3, then 1, so the first row puts 1 in column 3 and 2 in column 1.
  IntegerArraySubscriptAssign(Integers({2, 2}, {1, 2, 3, 4}), a, {SubColon{}, SubStepRange{3, -2, 1}});
  IntegerArraySubscriptAssign(IntegerMatrixAlloc(0, 3), a, {SubRange{9, 1}});
  EXPECT_TRUE(Holds(a, {2, 3}, {2, 0, 1, 4, 0, 3}));
}

TEST_F(Arrays, ViewsShareElementsAndFillsRepeatThem) {
  const RealArray v = Reals({2}, {1, 2});
  // The value passes through two views into the second element of v, so neither of them may copy.
  RealSetElement(5, RealAsMatrix(RealPromote(v, 3)), {2, 1});
  EXPECT_TRUE(Holds(RealAsVector(RealPromote(v, 2)), {2}, {1, 5}));
  EXPECT_TRUE(Holds(RealFillArray(v, {1, 2}), {1, 2, 2}, {1, 5, 1, 5}));
  EXPECT_TRUE(Holds(RealFillArray(v, {0}), {0, 2}, {}));
  EXPECT_TRUE(Holds(RealAsMatrix(RealFill(2.5, {})), {1, 1}, {2.5}));
  EXPECT_TRUE(Holds(RealPromoteScalar(3, 2), {1, 1}, {3}));

  // This array and the one wrapped around own must outlast the reset below. The fill with 99 sizes
  // of 1 then takes storage again, which would damage them if they lay in what was given back.
  const RealArray lasting = RealArrayFill(RealArrayAllocNon({2}), 7);
  std::array own = {1, 2, 3};
  const IntegerArray wrapped = IntegerInitDimsNon(own, {1, 2});
  resetFunctionStack();
  RealFill(0, std::vector(99, 1));
  EXPECT_TRUE(Holds(lasting, {2}, {7, 7}));
  IntegerAssign(wrapped, Integers({1, 2}, {8, 9}));
  EXPECT_THAT(own, testing::ElementsAre(8, 9, 3));
}

TEST_F(Arrays, RecordSlices) {
  struct Record {
    double mass;
    int count;
    RealArray position;
  };
  const Record records[] = {{1.5, 7, Reals({2}, {1, 2})}, {2.5, 8, Reals({2}, {3, 4})}, {3.5, 9, Reals({1}, {5})}};
  const auto first = [&](int count) {
    // Each matrix row holds the raw bytes of one record, counted in 8-byte reals. The record size
    // must therefore be a multiple of 8, and offsets into a row are in bytes.
    const RealArray view = RealMatrixAlloc(count, sizeof(Record) / 8);
    std::memcpy(view.data.data(), records, count * sizeof(Record));
    return view;
  };
  EXPECT_TRUE(Holds(RecordArraySizes(first(3)), {1}, {3}));
  EXPECT_TRUE(Holds(IntegerRecordSlice(first(3), offsetof(Record, count)), {3}, {7, 8, 9}));
  EXPECT_TRUE(Holds(RealRecordSliceArray(first(2), offsetof(Record, position)), {2, 2}, {1, 2, 3, 4}));
  // The third record's position has one element and the others have two, so they cannot form the
  // rows of a matrix.
  EXPECT_THAT(ErrorOf([&] { RealRecordSliceArray(first(3), offsetof(Record, position)); }),
              EndsWith("homogenous record arrays"));
  // A real that starts 4 bytes before the record's end would reach 4 bytes past it.
  EXPECT_THROW(RealRecordSlice(first(3), sizeof(Record) - 4), RuntimeError);
}

TEST_F(Arrays, MisuseIsARuntimeError) {
  const RealArray v = RealFill(1, {3});
  const RealArray m = RealFill(1, {2, 3});
  const std::pair<std::function<void()>, const char*> cases[] = {
      {[] {
         // The product of the sizes is 4, so the sign of each size has to be checked, not just the
         // total.
         RealArrayAlloc({-2, -2});
       },
       "Array sizes must not be negative"},
      {[] {
         // 65536 * 65536 is 2^32, which would wrap to 0 in 32 bits and look like an empty array.
         RealArrayAlloc({65536, 65536});
       },
       "Array has too many elements"},
      {[] { IntegerIdentity(-1); }, "Array sizes must not be negative"},
      {[&] {
         RealGetElement(m, {3, 1});
       },
       "Index out of bounds"},
      {[&] { RealGetElement(m, {1}); }, "one subscript for each dimension"},
      {[&] { RealSize(m, 3); }, "Size must be between 1 and ndims of array"},
      {[&] {
         RealCat(3, {m, m});
       },
       "between 1 and ndims of array"},
      {[&] {
         RealCat(2, {m, RealTranspose(m)});
       },
       "Sizes must match for cat"},
      {[&] {
         RealCat(1, {m, v});
       },
       "Number of dimensions must match for cat"},
      {[&] {
         RealArrayFromArrays({m, v});
       },
       "Arrays in array must be of equal sizes"},
      {[&] { RealPromote(m, 1); }, "Promote cannot decrease number of dimensions"},
      {[&] { RealAsVector(m); }, "one vector non-unit dimension"},
      {[&] {
         RealAsMatrix(RealFill(0, {2, 3, 2}));
       },
       "matrix requires size(x,i)=1 for i>2"},
      {[&] { RealArrayBlock(1, 2, m); }, "Index out of bounds"},
      {[&] {
         RealArraySubscript(v, {SubStepRange{1, 0, 3}});
       },
       "step must not be zero"},
      {[&] {
         // The range would select only 1 and 3, both valid, yet its stated end 4 is refused.
         RealArraySubscript(v, {SubStepRange{1, 2, 4}});
       },
       "Range subscripting: end out of range"},
      {[&] {
         // The number of elements in this range exceeds an int, so the bounds must be tested
         // without relying on that count.
         RealArraySubscript(v, {SubRange{INT_MIN, INT_MAX}});
       },
       "Range subscripting: start out of range"},
      {[&] {
         RealArraySubscript(v, {SubIndex{1}, SubIndex{1}});
       },
       "Internal error in subscriptring of array"},
      {[&] {
         RealArraySubscript(v, {SubColon{}, SubColon{}});
       },
       "Too many subscripts for array"},
      {[&] { RealArraySubscript(v, {SubIndexVector{Integers({1}, {4})}}); }, "vector index out of range"},
      {[&] { RealArraySubscript(RealPromote(v, 96), std::vector<SubscriptSpec>(96)); }, "Out of memory for va_list"},
      // A list too long to decode still fails the checks that come before the decoding.
      {[&] { RealArraySubscript(RealPromote(v, 95), std::vector<SubscriptSpec>(96)); },
       "Too many subscripts for array"},
      {[&] { RealArraySubscript(RealPromote(v, 95), std::vector<SubscriptSpec>(96, SubIndex{1})); },
       "Internal error in subscriptring of array"},
      {[&] { RealArraySubscript(RealPromote(v, 96), std::vector<SubscriptSpec>(96, SubIndex{2})); },
       "scalar index out of range"},
      {[&] {
         // With 95 dimensions, 96 subscripts are one too many, and that is reported before the
         // limit on the list's length.
         const RealArray a = RealPromote(v, 95);
         RealArraySubscriptAssign(a, a, std::vector<SubscriptSpec>(96));
       },
       "Internal error in subscripting (:)"},
      {[&] {
         // Here the counts agree, so the length of the list is the only thing left to fail.
         const RealArray a = RealPromote(v, 96);
         RealArraySubscriptAssign(a, a, std::vector<SubscriptSpec>(96));
       },
       "Out of memory for va_list"},
      {[&] { RealArraySubscriptAssign(v, m, {SubIndex{3}}); }, "scalar index out of bounds"},
      {[&] { RealArraySubscriptAssign(v, m, {SubColon{}}); }, "A[:]=B must have identical sizes"},
      {[&] {
         RealArraySubscriptAssign(v, v, {SubRange{1, 2}});
       },
       "A[a:b]=B must have identical sizes"},
      {[&] { RealArraySubscriptAssign(v, m, {}); }, "unequal number of dimensions"},
  };
  // A call that does not throw yields "no error", which matches none of the messages.
  for (const auto& [misuse, message] : cases) EXPECT_THAT(ErrorOf(misuse), EndsWith(message));
  EXPECT_THAT(ErrorOf([&] { RealAssign(m, RealTranspose(m)); }), StartsWith("RealMatchingSizes(a,b)|"));
  // A list of 95 subscripts still works, one fewer than the length refused above; the sum is that
  // of the three ones in v.
  EXPECT_EQ(RealSum(RealArraySubscript(RealPromote(v, 95), std::vector<SubscriptSpec>(95))), 3);
}

}  // namespace
}  // namespace corvath
