// The spatialDistribution operator: a quantity carried through a tube of length 1 at a varying velocity.
//
// The profile is stored in a frame that moves with the material, so after a travelled distance x the tube is the
// window [-x, 1 - x] of one of the instance's delays.
#pragma once

#include "corvath/support/arrays/array.hpp"

namespace corvath {

// The values at the left and the right end.
struct SpatialDistributionOutputs {
  double out0;
  double out1;
};

// Returns the handle for the steps. The points rise from 0 to 1, and the start position is minus the distance so far.
int spatialDistributionInit(int bufferSize, double startPosition, RealArray initialPoints, RealArray initialValues);

// in0 enters at the left end while the velocity is positive, and in1 at the right end otherwise.
SpatialDistributionOutputs spatialDistributionStep(int handle, double in0, double in1, double x, bool positiveVelocity);

}  // namespace corvath
