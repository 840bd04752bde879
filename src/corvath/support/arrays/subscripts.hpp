// Reading and assigning parts of an array: A[2, :], A[1:2:5], A[{3, 1}] = B.
//
// Subscripts apply to the dimensions from the first on. The dimensions after them are taken whole, and form the block
// of consecutive elements that is copied for each selected position.
#pragma once

#include <array>
#include <variant>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

struct SubColon {};
struct SubRange {
  int start, stop;
};
struct SubStepRange {
  int start, step, stop;
};
struct SubIndexVector {
  IntegerArray vector;
};
struct SubIndex {  // the dimension is dropped
  int index;
};

using SubscriptSpec = std::variant<SubColon, SubRange, SubStepRange, SubIndexVector, SubIndex>;

// The indices that one subscript selects in its dimension.
struct Selection {
  enum class Kind { colon, range, vector, index };

  Kind kind = Kind::colon;
  SubStepRange range{1, 1, 1};
  IntegerArray vector;

  std::int64_t Count(int dimensionSize) const;
  int operator[](int k) const { return kind == Kind::vector ? vector.data[k] : range.start + k * range.step; }
};

using Selections = std::span<const Selection>;

inline constexpr std::size_t maxSubscripts = 95;
using SelectionBuffer = std::array<Selection, maxSubscripts>;

// Decodes the subscripts into the buffer.
std::span<Selection> VA_handler(List<SubscriptSpec> subscripts, SelectionBuffer& buffer);

// Check a reading, giving the sizes of its result, and an assignment. They run before the decoding, so that a list
// too long for the buffer still gets the message of the first check that it fails.
Dims SubscriptedDims(Dims source, List<SubscriptSpec> subscripts);
void CheckSubscriptAssignment(Dims source, Dims target, List<SubscriptSpec> subscripts);

// Calls `visit` with each selected block of the array, the last subscript varying fastest.
template <class T, class Visit>
void ForEachSelectedBlock(Array<T> a, Selections selections, Visit&& visit) {
  if (selections.empty()) return visit(a.data);
  if (a.data.empty()) return;
  const Selection& selection = selections.front();
  const std::size_t stride = a.data.size() / a.dims[0];
  const std::int64_t count = selection.Count(a.dims[0]);
  for (int k = 0; k < count; ++k) {
    const Array<T> part{a.dims.subspan(1), a.data.subspan((selection[k] - 1) * stride, stride)};
    ForEachSelectedBlock(part, selections.subspan(1), visit);
  }
}

// The two copies trust that the selections have been checked.
template <class T>
void GetSubscripted(Array<T> result, Array<T> source, Selections selections) {
  auto out = result.data.begin();
  ForEachSelectedBlock(source, selections, [&](std::span<T> block) { out = std::ranges::copy(block, out).out; });
}

template <class T>
void PutSubscripted(Array<T> target, Array<T> source, Selections selections) {
  auto in = source.data.begin();
  ForEachSelectedBlock(target, selections,
                       [&](std::span<T> block) { in = std::ranges::copy_n(in, block.size(), block.begin()).in; });
}

template <class T>
Array<T> ArraySubscript(Array<T> source, List<SubscriptSpec> subscripts) {
  const Array<T> result = NewElements<T>(SubscriptedDims(source.dims, subscripts));
  SelectionBuffer buffer;
  GetSubscripted(result, source, VA_handler(subscripts, buffer));
  return result;
}

// target[subscripts] = source. The source and the index vectors are read from copies, as either may be the target.
template <class T>
void ArraySubscriptAssign(Array<T> source, Array<T> target, List<SubscriptSpec> subscripts) {
  CheckSubscriptAssignment(source.dims, target.dims, subscripts);
  SelectionBuffer buffer;
  const std::span<Selection> selections = VA_handler(subscripts, buffer);
  const ScratchStorage scratch;
  for (Selection& selection : selections) {
    if (selection.kind == Selection::Kind::vector) selection.vector = DuplicateArray(selection.vector);
  }
  PutSubscripted(target, DuplicateArray(source), selections);
}

}  // namespace corvath
