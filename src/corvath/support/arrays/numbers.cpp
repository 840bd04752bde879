/*
 * Builds evenly spaced vectors and converts arrays between doubles and ints. Both ranges first
 * express their length in strides, from which RangeSize gets the number of elements, and then
 * compute each element from its index, so that rounding errors do not add up.
 */
#include "corvath/support/arrays/numbers.hpp"

#include <climits>
#include <cmath>

namespace corvath {
namespace {

constexpr double roundingUnit = 1.11022302462516e-16;  // just above 2^-53

void RequireStride(double stride) { runtimeAssert(stride != 0, "stride!=0", "range requires non-zero stride"); }

// The number of elements of a range whose end lies that many strides from its start.
int RangeSize(double strides) {
  // NaN fails this test too. Below the limit, the floor plus 1 still fits an int: 2.5 strides give
  // 3 elements.
  runtimeAssert(strides < INT_MAX, "n<=2147483647", "range requires a finite number of elements that fits an Integer");
  return strides < 0 ? 0 : floorToInteger(strides) + 1;
}

bool IsWhole(double x) { return std::floor(x) == x; }

}  // namespace

RealArray RealRange(double start, double stop, double stride) {
  RequireStride(stride);
  const double distance = stride < 0 ? start - stop : stop - start;
  // Whole strides and distances get no allowance. From 0 to 0.3 by 0.1, the plain quotient falls
  // just below 3 and would lose the end; the allowance lifts it to 3, for 4 elements.
  double inexact = IsWhole(stride) ? 0 : std::abs(distance);
  if (!IsWhole(distance)) inexact += std::abs(start) + std::abs(stop);

  const RealArray range = VectorAlloc<double>(RangeSize((inexact * roundingUnit + distance) / std::abs(stride)));
  for (int i = 0; i < NrElements(range); ++i) range.data[i] = i * stride + start;
  return range;
}

IntegerArray IntegerRange(int start, int stop, int stride) {
  RequireStride(stride);
  // The subtraction is done in double, and the elements below in 64 bits, since either could
  // overflow an int.
  const IntegerArray range = VectorAlloc<int>(RangeSize((static_cast<double>(stop) - start) / stride));
  for (std::int64_t i = 0; i < NrElements(range); ++i) range.data[i] = static_cast<int>(start + i * stride);
  return range;
}

RealArray RealLinspace(double first, double last, int count) {
  runtimeAssert(count >= 2, "n>=2", "Linspace number of point>=2");
  const RealArray points = VectorAlloc<double>(count);
  const double step = (last - first) / (count - 1);
  for (int i = 0; i < count - 1; ++i) points.data[i] = i * step + first;
  // Set directly, because (count - 1) * step + first may miss it by rounding.
  points.data.back() = last;
  return points;
}

int floorToInteger(double x) { return TruncateToInteger(std::floor(x)); }

RealArray RealFromIntegerArray(IntegerArray a) {
  const RealArray result = NewElements<double>(a.dims);
  std::ranges::copy(a.data, result.data.begin());
  return result;
}

IntegerArray IntegerFromRealArray(RealArray a) {
  const IntegerArray result = NewElements<int>(a.dims);
  // Here -1.5 becomes -2; in IntegerArrayFromRealBuffer it becomes -1.
  std::ranges::transform(a.data, result.data.begin(), floorToInteger);
  return result;
}

void RealArrayToBuffer(std::span<double> buffer, RealArray a) {
  std::ranges::copy(a.data, LeadingElements(buffer, a.dims).begin());
}

IntegerArray IntegerArrayFromRealBuffer(std::span<const double> buffer, List<int> sizes) {
  const IntegerArray result = NewArray<int>(sizes);
  std::ranges::transform(LeadingElements(buffer, sizes), result.data.begin(), TruncateToInteger);
  return result;
}

}  // namespace corvath
