// Arrays made from other arrays: stacking, concatenation, promotion and filling.
#pragma once

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// The sizes followed by as many ones as it takes to have `ndims`.
Dims PromotedDims(Dims dims, int ndims);

// Grows the sizes of a concatenation along a dimension by those of one more array.
void AddToCatDims(std::span<int> dims, int dimension, Dims next);

// The arrays along a new first dimension. No arrays have no shape: FillArray with a size of 0 makes that value.
template <class T>
Array<T> ArrayFromArrays(List<Array<T>> arrays) {
  runtimeAssert(!arrays.empty(), "n>=1", "An array of arrays requires at least one array");
  const Array<T> result = NewElements<T>(StoreDims({CheckedSize(arrays.size())}, arrays[0].dims));
  auto out = result.data.begin();
  for (const Array<T>& next : arrays) {
    FamilyAssert<T>(MatchingSizes(arrays[0], next), "@MatchingSizes(first,next)",
                    "Arrays in array must be of equal sizes");
    out = std::ranges::copy(next.data, out).out;
  }
  return result;
}

template <class T>
Array<T> Cat(int dimension, List<Array<T>> arrays) {
  runtimeAssert(!arrays.empty(), "n>=1", "cat requires at least one array");
  runtimeAssert(dimension >= 1 && dimension <= arrays[0].ndims(), "(k>=1)&&(k<=first.ndims)",
                "Dimension for cat must be between 1 and ndims of array");
  const std::span<int> dims = StoreDims(arrays[0].dims);
  for (const Array<T>& next : arrays.subspan(1)) AddToCatDims(dims, dimension, next.dims);
  const Array<T> result = NewElements<T>(dims);

  // For each index of the dimensions before the joined one, every array gives one run of elements.
  auto out = result.data.begin();
  for (std::size_t outer = 0; out != result.data.end(); ++outer) {
    for (const Array<T>& a : arrays) {
      const std::size_t run = ElementCount(a.dims.subspan(dimension - 1));
      out = std::ranges::copy(a.data.subspan(outer * run, run), out).out;
    }
  }
  return result;
}

// A view with further dimensions of size 1.
template <class T>
Array<T> Promote(Array<T> a, int ndims) {
  return {PromotedDims(a.dims, ndims), a.data};
}

template <class T>
Array<T> PromoteScalar(T value, int ndims) {
  return ArrayFill(NewElements<T>(PromotedDims({}, ndims)), value);
}

template <class T>
Array<T> Fill(T value, List<int> sizes) {
  return ArrayFill(NewArray<T>(sizes), value);
}

// A copy of the array for every index of the new leading dimensions.
template <class T>
Array<T> FillArray(Array<T> a, List<int> leadingSizes) {
  const Array<T> result = NewElements<T>(StoreDims(leadingSizes, a.dims));
  for (auto out = result.data.begin(); out != result.data.end();) out = std::ranges::copy(a.data, out).out;
  return result;
}

}  // namespace corvath
