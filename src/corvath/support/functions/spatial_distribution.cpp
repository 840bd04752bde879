#include "corvath/support/functions/spatial_distribution.hpp"

#include "corvath/support/runtime/delays.hpp"

namespace corvath {
namespace {

// The first step overwrites the point at the left end; a second one this far inside keeps the initial value there.
constexpr double justInside = 1e-13;

}  // namespace

int spatialDistributionInit(int bufferSize, double startPosition, RealArray initialPoints, RealArray initialValues) {
  runtimeAssert(initialPoints.ndims() == 1, "initialPoints.ndims==1", "Initial Points should be a vector");
  runtimeAssert(initialValues.ndims() == 1, "initialValues.ndims==1", "Initial Values should be a vector");
  runtimeAssert(MatchingSizes(initialPoints, initialValues), "initialPoints.dims[0]==initialValues.dims[0]",
                "Initial Points and Values should have size");
  const std::span<const double> points = initialPoints.data;
  const std::span<const double> values = initialValues.data;
  if (points.empty()) return registerProfileDelay(bufferSize, startPosition, 0);

  // The profile flows in from the left, its last point first.
  const int handle = registerProfileDelay(bufferSize, startPosition + points.back(), values.back());
  for (int i = NrElements(initialPoints) - 2; i >= 0; --i) {
    const WindowValues inflow{values[i], values[i]};
    const double position = startPosition + points[i];
    if (i == 0 && points[0] == 0 && points[1] > justInside) {
      storeDelay(inflow, position + justInside, DelayEnd::low, handle);
    }
    storeDelay(inflow, position, DelayEnd::low, handle);
  }
  return handle;
}

SpatialDistributionOutputs spatialDistributionStep(int handle, double in0, double in1, double x,
                                                   bool positiveVelocity) {
  const auto [out0, out1] =
      storeAndInterpolateDelay({in0, in1}, -x, positiveVelocity ? DelayEnd::low : DelayEnd::high, handle);
  return {out0, out1};
}

}  // namespace corvath
