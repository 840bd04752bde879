// Variable-step integration of an explicit system from one communication point to the next.
//
// The solver steps past the end of an interval and interpolates back, because the model reports that end as a
// discontinuity (CheckStepEndDiscon, with the system's targetTime). It starts afresh in the next interval, whose inputs
// may differ, and after every discontinuity of the model's own.
#pragma once

#include <span>

#include "runtime/core/global_system.hpp"

namespace qel {

constexpr bool IntegrateAvailable() { return true; }

// Starts a run at t, with an evaluation that leaves the outputs there, and carries out a stabilising run.
void Integrate(GlobalSystem& system, double t);

// Advances the system's states from t to tout; the caller keeps the time. False if the solver failed, which has then
// said why. A stop request ends the interval early and is no failure. tout may lie beyond the final time.
[[nodiscard]] bool IntegrateStep(GlobalSystem& system, double t, double tout);

// The solver holds nothing that must be finished at the end of a run.
inline bool EndIntegrate(GlobalSystem& /*system*/, double /*startTime*/, double /*finalTime*/) { return true; }

// Before the first Integrate the times are 1e-30, and the setters do nothing.
double GetIntegrateNextOutputTime(const GlobalSystem& system);
void SetIntegrateNextOutputTime(GlobalSystem& system, double t);
double GetIntegrateFinalTime(const GlobalSystem& system);
void SetIntegrateFinalTime(GlobalSystem& system, double t);

void SaveLsodaSnapshot(GlobalSystem& system, double t);
void RestoreLsodaSnapshot(GlobalSystem& system);

inline void SetStartEvaluationFlag(GlobalSystem& system, bool evaluate) { system.startEvaluation = evaluate; }
inline bool GetStartEvaluationFlag(const GlobalSystem& system) { return system.startEvaluation; }

// The explicit system in the form f(t, y) - y' = 0. Integrate installs these as its implicit equations.
void IntegrateResidual(GlobalSystem& system, double t, std::span<double> y, std::span<const double> ydot,
                       std::span<double> residuals, CallFlag& flag);
void IntegratePartialResidual(GlobalSystem& system, double t, std::span<double> y, std::span<const double> ydot,
                              std::span<double> residuals, int changedState);

}  // namespace qel
