// Smooth changes from one expression to another.
#pragma once

#include "corvath/support/runtime/instance_data.hpp"

namespace corvath {

// The weight y in pos * y + neg * (1 - y), which rises from 0 at x = -w to 1 at x = w with all derivatives continuous.
double blendWeight(double x, double w);

// The rates of the weight and of the blended value, from the rates of their arguments. A side whose weight is 0 is
// left out, so that it may be infinite or NaN.
double blendWeightDerivative(double x, double w, double dx, double dw);
double blendDerivative(double pos, double neg, double x, double w, double dpos, double dneg, double dx, double dw);

// The homotopy operator. Using it lets the driver fall back on continuation when an initialisation fails.
inline double homotopyValue(double actual, double simplified, InstanceDataBlock& block) {
  block.homotopyEnabled = true;
  return simplified * (1 - block.homotopyLambda) + actual * block.homotopyLambda;
}

}  // namespace corvath
