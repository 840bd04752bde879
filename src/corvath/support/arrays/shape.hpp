// The same elements in another shape or order.
#pragma once

#include <utility>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

template <class T>
T AsScalar(Array<T> a) {
  FamilyAssert<T>(a.data.size() == 1, "@NrElements(a)==1", "scalar requires exactly one element");
  return a.data[0];
}

// AsVector, AsMatrix and ArrayBlock give views of the argument's own elements.
template <class T>
Array<T> AsVector(Array<T> a) {
  runtimeAssert(std::ranges::count_if(a.dims, [](int size) { return size > 1; }) <= 1, "!found_non_one",
                "vector requires exactly one vector non-unit dimension");
  return {StoreDims({NrElements(a)}), a.data};
}

template <class T>
Array<T> AsMatrix(Array<T> a) {
  const Dims dims = StoreDims({a.ndims() > 0 ? a.dims[0] : 1, a.ndims() > 1 ? a.dims[1] : 1});
  FamilyAssert<T>(ElementCount(dims) == a.data.size(), "@NrElements(a)==@NrElements(res)",
                  "matrix requires size(x,i)=1 for i>2");
  return {dims, a.data};
}

// The part at a position, counted from 0, in the first `skip` dimensions.
template <class T>
Array<T> ArrayBlock(int skip, int index, Array<T> a) {
  runtimeAssert(skip >= 0 && skip <= a.ndims() && index >= 0 && std::cmp_less(index, ElementCount(a.dims.first(skip))),
                "block within a", "Index out of bounds");
  const Dims dims = a.dims.subspan(skip);
  const std::size_t count = ElementCount(dims);
  return {dims, a.data.subspan(index * count, count)};
}

// Exchanges the first two dimensions.
template <class T>
Array<T> Transpose(Array<T> a) {
  runtimeAssert(a.ndims() >= 2, "a.ndims>=2", "transpose requires ndims>=2");
  const int rows = a.dims[0];
  const int columns = a.dims[1];
  const Array<T> result = NewElements<T>(StoreDims({columns, rows}, a.dims.subspan(2)));
  if (result.data.empty()) return result;

  const std::size_t block = ElementCount(a.dims.subspan(2));
  auto out = result.data.begin();
  for (int j = 0; j < columns; ++j) {
    for (int i = 0; i < rows; ++i) out = std::ranges::copy(a.data.subspan((i * columns + j) * block, block), out).out;
  }
  return result;
}

// target(i1, ..., in) = source(in, ..., i1), which turns row-major order into column-major order and back.
template <class T>
void CopyReversingDims(Array<T> target, std::span<const T> source, std::size_t stride = 1) {
  if (target.data.empty()) return;
  if (target.dims.empty()) {
    target.data[0] = source[0];
    return;
  }
  const int size = target.dims[0];
  const std::size_t count = target.data.size() / size;
  for (int i = 0; i < size; ++i) {
    CopyReversingDims<T>({target.dims.subspan(1), target.data.subspan(i * count, count)}, source.subspan(i * stride),
                         stride * size);
  }
}

template <class T>
void ArrayReverseCopy(Array<T> target, Array<T> source) {
  runtimeAssert(std::equal(target.dims.begin(), target.dims.end(), source.dims.rbegin(), source.dims.rend()),
                "dst.dims==reverse(src.dims)", "Array dimensions did not match");
  CopyReversingDims<T>(target, source.data);
}

// The elements with the first subscript varying fastest, under the reversed sizes. A vector is its own.
template <class T>
Array<T> ArrayColumnMajor(Array<T> a) {
  if (a.ndims() <= 1) return a;
  const std::span<int> dims = StoreDims(a.dims);
  std::ranges::reverse(dims);
  const Array<T> result = NewElements<T>(dims);
  ArrayReverseCopy(result, a);
  return result;
}

}  // namespace corvath
