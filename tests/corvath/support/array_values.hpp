// Arrays written out in a test, and compared with what a test expects.
#pragma once

#include <gmock/gmock.h>

#include <vector>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// Builds arrays from literal lists and compares arrays with expected sizes and elements. Values
// are listed with the last subscript running fastest, and empty sizes stand for a single element.
inline RealArray Reals(List<int> sizes, List<double> values) {
  return ArrayWrap(VectorFromScalars(values).data, sizes);
}
inline IntegerArray Integers(List<int> sizes, List<int> values) {
  return ArrayWrap(VectorFromScalars(values).data, sizes);
}

template <class T>
std::vector<std::remove_const_t<T>> Listed(std::span<T> values) {
  return {values.begin(), values.end()};
}

template <class T>
testing::AssertionResult Holds(Array<T> a, const std::vector<int>& sizes, const std::vector<T>& values) {
  // Elements are compared with ==, so a NaN never matches and const char* elements match by
  // address, not by text.
  if (Listed(a.dims) == sizes && Listed(a.data) == values) return testing::AssertionSuccess();
  return testing::AssertionFailure() << "sizes " << testing::PrintToString(Listed(a.dims)) << ", elements "
                                     << testing::PrintToString(Listed(a.data));
}

}  // namespace corvath
