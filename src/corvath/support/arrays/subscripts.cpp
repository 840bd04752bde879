/*
 * Turns the subscripts of an array expression into selections and checks them against the
 * dimension sizes before any element is copied. For a reading, SubscriptedDims checks the
 * subscripts one by one and builds the sizes of the result. For an assignment,
 * CheckSubscriptAssignment walks through the sizes of source and target side by side. Both decode
 * the subscripts for themselves. VA_handler decodes them again into the caller's buffer, for the
 * copying templates, which index without checks of their own.
 */
#include "corvath/support/arrays/subscripts.hpp"

namespace corvath {
namespace {

using Kind = Selection::Kind;

struct Decoder {
  // The default range 1, 1, 1 makes selection[k] equal to k + 1, so a colon needs no case of its
  // own when elements are looked up.
  Selection operator()(SubColon) const { return {}; }
  Selection operator()(SubRange range) const { return {Kind::range, {range.start, 1, range.stop}}; }
  Selection operator()(SubStepRange range) const {
    // Selection::Count divides by the step, so zero has to be stopped before a selection exists.
    runtimeAssert(range.step != 0, "step!=0", "Range subscripting: step must not be zero");
    return {Kind::range, range};
  }
  // The selection shares the elements of the index vector, which is why ArraySubscriptAssign
  // duplicates them before it writes.
  Selection operator()(SubIndexVector indices) const { return {.kind = Kind::vector, .vector = indices.vector}; }
  // A range of one element, so that selection[0] gives the index itself.
  Selection operator()(SubIndex scalar) const { return {Kind::index, {scalar.index, 1, scalar.index}}; }
};

Selection Decode(const SubscriptSpec& subscript) { return std::visit(Decoder(), subscript); }

bool IsIndex(const SubscriptSpec& subscript) { return std::holds_alternative<SubIndex>(subscript); }

// Subscripts count from 1: for size 3, the indices 1 to 3 pass, while 0 and 4 fail. A dimension of
// size 0 accepts none.
bool Within(int index, int size) { return index >= 1 && index <= size; }

bool AllWithin(IntegerArray indices, int size) {
  return std::ranges::all_of(indices.data, [size](int index) { return Within(index, size); });
}

// In both directions it is the stop of a range that must lie within the dimension, not the last index reached.
void CheckReading(const Selection& selection, int size) {
  switch (selection.kind) {
    case Kind::colon:
      break;
    case Kind::range:
      // An empty range such as 5:4 selects nothing, so its bounds may lie outside the dimension.
      if (selection.Count(size) == 0) break;
      runtimeAssert(Within(selection.range.start, size), "(start>=1)&&(start<=a.dims[a_dim])",
                    "Range subscripting: start out of range");
      // For size 5, 1:2:6 is refused although it reaches only 1, 3 and 5.
      runtimeAssert(Within(selection.range.stop, size), "(stop >=1)&&(stop <=a.dims[a_dim])",
                    "Range subscripting: end out of range");
      break;
    case Kind::vector:
      runtimeAssert(selection.vector.ndims() == 1, "v.ndims==1",
                    "Array subscripting: only vectors (and scalars) allowed as indicies");
      runtimeAssert(AllWithin(selection.vector, size), "(v.data[i]>=1)&&(v.data[i]<=a.dims[a_dim])",
                    "Array subscripting: vector index out of range");
      break;
    case Kind::index:
      runtimeAssert(Within(selection[0], size), "(i>=1)&&(i<=a.dims[a_dim])",
                    "Array subscripting: scalar index out of range");
      break;
  }
}

// The sizes are those that earlier subscripts have left over.
void CheckAssigning(const Selection& selection, Dims source, Dims target) {
  switch (selection.kind) {
    case Kind::colon:
      // The emptiness checks come before target[0] and source[0] are read, as a span must not be
      // indexed when it is empty.
      runtimeAssert(!target.empty(), "out_dim<out.ndims", "Internal error in subscripting (:)");
      runtimeAssert(!source.empty(), "a_dim<a.ndims", "Internal error in subscripting (:)");
      runtimeAssert(target[0] == source[0], "out.dims[out_dim]==a.dims[a_dim]",
                    "Assignment array subscripting: A[:]=B must have identical sizes");
      break;
    case Kind::range:
      runtimeAssert(!target.empty(), "out_dim<out.ndims", "Internal error in subscripting: range");
      runtimeAssert(!source.empty(), "a_dim<a.ndims", "Internal error in subscripting: range ");
      if (selection.Count(target[0]) > 0) {
        runtimeAssert(Within(selection.range.start, target[0]), "(start>=1)&&(start<=out.dims[out_dim])",
                      "Assignment array subscripting: start of range out of bounds");
        runtimeAssert(Within(selection.range.stop, target[0]), "(stop>=1)&&(stop<=out.dims[out_dim])",
                      "Assignment array subscripting: end of range out of bounds");
      }
      // For A[2:3:8] the count is (8 - 2 + 3) / 3 = 3, so the source must have size 3 here. An
      // empty range needs size 0.
      runtimeAssert(source[0] == selection.Count(target[0]), "a.dims[a_dim]==num",
                    "Assignment array subscripting: A[a:b]=B must have identical sizes");
      break;
    case Kind::vector:
      runtimeAssert(!target.empty(), "out_dim<out.ndims", "Internal error in vector subscripting");
      runtimeAssert(!source.empty(), "a_dim<a.ndims", "Internal error in vector subscripting");
      runtimeAssert(selection.vector.ndims() == 1, "v.ndims==1",
                    "Assignment array subscripting: array index must be a vector");
      // A repeated index counts each time: {3, 3} needs two source elements, and the one copied
      // last stays.
      runtimeAssert(source[0] == selection.vector.dims[0], "a.dims[a_dim]==v.dims[0]",
                    "Assignment array subscripting: A[vect]=B must have identical sizes");
      runtimeAssert(AllWithin(selection.vector, target[0]), "(v.data[i]>=1)&&(v.data[i]<=out.dims[out_dim])",
                    "Assignment array subscripting: vector index out of bounds");
      break;
    case Kind::index:
      // A scalar index uses up a target dimension but none of the source, so the source is not
      // looked at.
      runtimeAssert(!target.empty(), "out_dim<out.ndims", "Internal error in scalar subscripting");
      runtimeAssert(Within(selection[0], target[0]), "(i>=1)&&(i<=out.dims[out_dim])",
                    "Assignment array subscripting: scalar index out of bounds");
      break;
  }
}

}  // namespace

std::int64_t Selection::Count(int dimensionSize) const {
  if (kind == Kind::colon) return dimensionSize;
  if (kind == Kind::vector) return std::ssize(vector.data);
  // The sum is formed in 64 bits, so that extreme bounds cannot overflow int. Downwards, 5:-2:1
  // gives (1 - 5 - 2) / -2 = 3, and 5:1 gives -3, which becomes 0.
  return std::max<std::int64_t>((std::int64_t{range.stop} - range.start + range.step) / range.step, 0);
}

// The result is a view of the buffer, so the buffer must outlive it.
std::span<Selection> VA_handler(List<SubscriptSpec> subscripts, SelectionBuffer& buffer) {
  runtimeAssert(subscripts.size() <= buffer.size(), "i+4<num_VA_handler", "Out of memory for va_list");
  std::ranges::transform(subscripts, buffer.begin(), Decode);
  return std::span(buffer).first(subscripts.size());
}

// For sizes {4, 5, 6}, the subscripts [2, 1:2:5] give {3, 6}: the index drops the 4, the range
// selects three of the 5, and the 6 is taken whole.
Dims SubscriptedDims(Dims source, List<SubscriptSpec> subscripts) {
  const std::size_t dropped = std::ranges::count_if(subscripts, IsIndex);
  // Without this check the unsigned subtraction in the allocation below could wrap around.
  runtimeAssert(dropped <= source.size(), "ndims>0", "Internal error in subscriptring of array");
  runtimeAssert(subscripts.size() <= source.size(), "nargs<=a.ndims", "Too many subscripts for array");

  const std::span<int> result = allocSizes(source.size() - dropped);
  auto out = result.begin();
  for (std::size_t k = 0; k < subscripts.size(); ++k) {
    const Selection selection = Decode(subscripts[k]);
    CheckReading(selection, source[k]);
    if (selection.kind != Kind::index) *out++ = CheckedSize(selection.Count(source[k]));
  }
  // The loop has filled one slot for each subscript that keeps its dimension, so exactly the sizes
  // without a subscript remain to be filled.
  std::ranges::copy(source.subspan(subscripts.size()), out);
  return result;
}

// The local views of source and target shrink as dimensions are matched, and what is left of both
// must agree. For a target of {4, 5, 6}, A[2, :] = B needs a B of {5, 6}.
void CheckSubscriptAssignment(Dims source, Dims target, List<SubscriptSpec> subscripts) {
  for (const SubscriptSpec& subscript : subscripts) {
    const Selection selection = Decode(subscript);
    CheckAssigning(selection, source, target);
    // CheckAssigning has already refused an empty target, and an empty source for the kinds that
    // use one, so both can lose their first size.
    target = target.subspan(1);
    if (selection.kind != Kind::index) source = source.subspan(1);
  }
  runtimeAssert(source.size() == target.size(), "a.ndims-a_dim==out.ndims-out_dim",
                "Assignment array subscripting: unequal number of dimensions");
  runtimeAssert(std::ranges::equal(source, target), "a.dims[i]==out.dims[(i-a_dim)+out_dim]",
                "Internal error in subscripting");
}

}  // namespace corvath
