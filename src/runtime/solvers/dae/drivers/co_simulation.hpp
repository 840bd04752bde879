// Integration of an implicit system from one communication point to the next.
//
// The solver stops exactly at the end of an interval, and goes on from there with its order and step unless the caller
// asks for a consistent start, as it must after changing an input by a jump. A changed parameter brings one about.
#pragma once

#include "runtime/solvers/dae/drivers/dae_workspace.hpp"

namespace qel {

constexpr bool DIntegrateAvailable() { return true; }

// Starts a run at t with a stabilising or a consistent start, and a first record. tout ends the first interval.
void DIntegrateInit(GlobalSystem& system, const DaeProblem& problem, double t, double tout, double printInterval);

enum class IntervalStart { continued, consistent };

// Advances y and y' from t to tout, or to the final time; the caller keeps the time. False if the solver failed, which
// has then said why. A stop request ends the interval early and is no failure.
[[nodiscard]] bool DIntegrateStep(GlobalSystem& system, const DaeProblem& problem, double t, double tout,
                                  IntervalStart start);

// Before the first DIntegrateInit the time is 1e-30, and the setters do nothing.
double GetDIntegrateNextOutputTime(const GlobalSystem& system);
void SetDIntegrateNextOutputTime(GlobalSystem& system, double t);
void SetDIntegrateFinalTime(GlobalSystem& system, double t);

// A snapshot holds the system's states, so these serve a problem whose y they are.
void SaveDasslSnapshot(GlobalSystem& system, double t);
void RestoreDasslSnapshot(GlobalSystem& system);

}  // namespace qel
