// Vectors of evenly spaced numbers, and conversions between Reals and Integers.
#pragma once

#include "corvath/support/arrays/array.hpp"
#include "corvath/support/text/convert.hpp"

namespace corvath {

// start, start + stride, ... as far as stop. A Real range includes an end that it misses only by rounding.
RealArray RealRange(double start, double stop, double stride);
IntegerArray IntegerRange(int start, int stop, int stride);

// `count` points, of which the last is exactly `last`.
RealArray RealLinspace(double first, double last, int count);

// Like TruncateToInteger, it gives the most negative Integer for NaN and for what lies beyond 32 bits.
int floorToInteger(double x);

// The results share the argument's sizes. Reals are rounded down.
RealArray RealFromIntegerArray(IntegerArray a);
IntegerArray IntegerFromRealArray(RealArray a);

// To and from the caller's doubles. Here Reals are rounded towards zero.
void RealArrayToBuffer(std::span<double> buffer, RealArray a);
IntegerArray IntegerArrayFromRealBuffer(std::span<const double> buffer, List<int> sizes);

}  // namespace corvath
