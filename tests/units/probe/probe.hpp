// A model for testing the templates: y' = u - rate·y from y = 1, with the variable-step solver by default. Its rate
// comes from global parameters, it repeats a text parameter as a warning, and it fails on request.
#pragma once

namespace probe {

// The values of "fault@probe". Those of a step act from t = 0.5 on.
enum Fault : int {
  none,
  exitAtStart,
  exitInStep,
  noMemoryInStep,
  exitInLinearisation,
  exitAtEnd,
  warnInStep,
  slowStart
};

}  // namespace probe
