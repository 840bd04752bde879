// How the FMI functions have the model evaluated, and what they make of a failure.
#pragma once

#include "corvath/fmi/model_instance.hpp"

namespace corvath {

struct EvaluationResult {
  bool failed() const { return qiErr != QiErr::ok; }

  QiErr qiErr;
  bool converged;  // the event iteration needs no further pass
};

// Evaluates for the demand, or for what the instance's mode puts in its place: initialisation in initialisation mode
// and an event iteration in event mode. A failure is logged as an error if there is a call name.
EvaluationResult callModelBlock(ModelInstance& instance, DemandCode demand, const char* callName = nullptr);

// Evaluates for exactly this demand, with the runtime's messages going to the instance's logger, and sets its qiErr.
void Evaluate(ModelInstance& instance, DemandCode demand);

// Evaluates unless the level is up to date. After a runtime error the answer is fmi2Discard and the master may try
// other values; any other failure ends the run.
fmi2Status EnsureLevel(ModelInstance& instance, EvaluationLevel level, const char* callName);

// Logs the instance's qiErr as the failure of the named call, and returns the status.
fmi2Status ReportFailedEvaluation(ModelInstance& instance, fmi2Status status, const char* callName);

}  // namespace corvath
