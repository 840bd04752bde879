// The word that every model evaluation carries: in, how the components are to treat their branches; out, what they
// found.
#pragma once

namespace qel {

enum class CallFlag {
  free = 0,          // components choose their branches, may warn and may end the run
  locked = 1,        // branches are kept and nothing is recorded
  recording = 2,     // branches are kept, and a component that would change its branch says so
  perturbation = 5,  // as locked, with one variable moved by the linearisation

  // What a recording evaluation comes back with when something happened:
  discontinuity = 3,             // at an unknown time
  smoothDiscontinuity = 4,       // at an unknown time, with continuous derivatives
  componentDiscontinuity = 5,    // raised by a component on its own flag
  timedDiscontinuity = 6,        // at GetTimeDiscon()
  noted = 7,                     // leaves a message, and never reaches the solver
  timedSmoothDiscontinuity = 8,  // at GetTimeSmoothDiscon()
};

}  // namespace qel
