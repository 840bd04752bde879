// Arithmetic and logic element by element, and reductions to one number.
//
// Elements are visited in storage order. Integer arithmetic wraps. The result given to an "Into" form may be one of
// the operands.
#pragma once

#include <functional>
#include <limits>
#include <numeric>

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// res[i] = operation(a[i], others[i]...)
template <class T, class Operation, class... Others>
Array<T> MapInto(Array<T> res, std::string_view mismatch, Operation operation, Array<T> a, Others... others) {
  FamilyAssert<T>(MatchingSizes(res, a), "@MatchingSizes(res,a)", mismatch);
  for (std::size_t i = 0; i < res.data.size(); ++i) {
    res.data[i] = static_cast<T>(operation(Arithmetic<T>(a.data[i]), Arithmetic<T>(others.data[i])...));
  }
  return res;
}

template <class T>
void RequireMatchingOperands(Array<T> a, Array<T> b, std::string_view message) {
  FamilyAssert<T>(MatchingSizes(a, b), "@MatchingSizes(a,b)", message);
}

template <class T>
Array<T> AddInto(Array<T> res, Array<T> a, Array<T> b) {
  RequireMatchingOperands(a, b, "Add of arrays require arguments of matching size");
  return MapInto(res, "Add of arrays require result of matching size", std::plus(), a, b);
}

template <class T>
Array<T> SubtractInto(Array<T> res, Array<T> a, Array<T> b) {
  RequireMatchingOperands(a, b, "Subtract of arrays require arguments of matching size");
  return MapInto(res, "Subtract of arrays require result of matching size", std::minus(), a, b);
}

template <class T>
Array<T> ScaleInto(Array<T> res, Array<T> a, T factor) {
  const auto scale = [factor](Arithmetic<T> x) { return factor * x; };
  return MapInto(res, "Array times scalar require result of matching size", scale, a);
}

template <class T>
Array<T> NegateInto(Array<T> res, Array<T> a) {
  return MapInto(res, "Negating a matrix require result of matching size", std::negate(), a);
}

template <class T>
Array<T> Add(Array<T> a, Array<T> b) {
  return AddInto(ArrayAllocLike(a), a, b);
}

template <class T>
Array<T> Subtract(Array<T> a, Array<T> b) {
  return SubtractInto(ArrayAllocLike(a), a, b);
}

template <class T>
Array<T> Scale(Array<T> a, T factor) {
  return ScaleInto(ArrayAllocLike(a), a, factor);
}

template <class T>
Array<T> Negate(Array<T> a) {
  return NegateInto(ArrayAllocLike(a), a);
}

// Multiplies by the reciprocal, which can differ from a division in the last bit.
RealArray RealScaleDiv(RealArray a, double divisor);

template <class T>
T Sum(Array<T> a) {
  return static_cast<T>(std::accumulate(a.data.begin(), a.data.end(), Arithmetic<T>(0)));
}

template <class T>
T AbsSum(Array<T> a) {
  const auto addMagnitude = [](Arithmetic<T> sum, T x) { return x > 0 ? sum + x : sum - x; };
  return static_cast<T>(std::accumulate(a.data.begin(), a.data.end(), Arithmetic<T>(0), addMagnitude));
}

template <class T>
T Product(Array<T> a) {
  return static_cast<T>(std::accumulate(a.data.begin(), a.data.end(), Arithmetic<T>(1), std::multiplies()));
}

// Max and Min start from the finite ends of the type and pass over NaN.
template <class T>
T Max(Array<T> a) {
  T largest = std::numeric_limits<T>::lowest();
  for (const T x : a.data) largest = std::max(largest, x);
  return largest;
}

template <class T>
T Min(Array<T> a) {
  T smallest = std::numeric_limits<T>::max();
  for (const T x : a.data) smallest = std::min(smallest, x);
  return smallest;
}

// The sum of |a[i] - b[i]| / (|a[i]| + 1). Only the numbers of elements must agree.
double RealDiff(RealArray a, RealArray b);

// Any value but 0 is true; the results hold 0 and 1.
IntegerArray IntegerNot(IntegerArray a);
IntegerArray IntegerAnd(IntegerArray a, IntegerArray b);
IntegerArray IntegerOr(IntegerArray a, IntegerArray b);

// The edge test of a `when` over an array of conditions. A false condition arms its element; a true one fires, if
// enabled and marked in `eval`, and disarms it. Returns whether any fired, and then also sets `fired`.
bool IntegerArrayWhen(IntegerArray conditions, IntegerArray eval, IntegerArray armed, bool enable, bool& fired);

}  // namespace corvath
