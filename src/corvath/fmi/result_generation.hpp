// Where the FMI calls meet the result generator. Nothing happens unless the instance's resultGenerationOn was set when
// it was initialised, and nothing once it has been terminated.
#pragma once

#include "corvath/fmi/model_instance.hpp"

namespace corvath {

// Begins a new file in the working directory. A failure is a warning, and the instance runs on without results.
void resultSetup(ModelInstance& instance);

void resultTeardown(ModelInstance& instance);

// All samples are written at once when the master has promised not to return to an earlier state.
inline void TakeResultSample(ModelInstance& instance, Sampling sampling, bool noRollback = false) {
  if (!instance.resultGenerator) return;
  instance.resultGenerator->resultSample(sampling);
  if (noRollback) instance.resultGenerator->resultFlushAll();
}

}  // namespace corvath
