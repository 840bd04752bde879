// The slave's end of a co-simulation between two processes.
#pragma once

#include "runtime/core/context.hpp"

namespace qel {

struct SlaveState {
  bool running = false;
};

// From the handshake on.
inline bool IsRunningAsSlave(RuntimeContext& context) { return context.Get<SlaveState>().running; }

}  // namespace qel
