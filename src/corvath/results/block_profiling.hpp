// The table of how long a model's profiled blocks took, logged at the end of a run.
#pragma once

#include <span>

#include "corvath/callbacks/instance_logger.hpp"
#include "corvath/support/runtime/instance_data.hpp"

namespace corvath {

// Logs nothing unless a block was called. The shortest call of all is taken for the cost of timing one, and subtracted.
void printBlockProfiling(std::span<const BlockProfile> profiles, InstanceLogger& logger);

}  // namespace corvath
