// The step control of inline (fixed-step) integration.
//
// It predicts where the crossing functions and the pending time event are reached. If that is within the coming step,
// the step is shortened to end just past the place, and the step after it is stretched so that the two together are
// two nominal steps. The nominal step is learnt from the first step after an event.
#pragma once

#include <span>

#include "corvath/support/runtime/instance_data.hpp"

namespace corvath {

// Publishes the factor for the step from `time` as the block's stepFactor and scaledStepSize, and multiplies the
// derivatives by it. There are two crossing values for each crossing function.
void crossingStepFactor(InstanceDataBlock& block, double time, bool initializing, bool event,
                        std::span<const double> crossings, std::span<double> derivatives);

}  // namespace corvath
