// The record of one simulated system: its time, states and variables, and the state of every runtime service that
// lives and dies with it.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "runtime/core/context.hpp"
#include "runtime/core/diagnostics.hpp"
#include "runtime/core/disc_log.hpp"
#include "runtime/core/discontinuity.hpp"
#include "runtime/core/equations.hpp"
#include "runtime/core/global_params.hpp"
#include "runtime/core/named_objects.hpp"
#include "runtime/core/real_time.hpp"
#include "runtime/core/run_files.hpp"
#include "runtime/core/run_flags.hpp"
#include "runtime/core/run_statistics.hpp"
#include "runtime/core/sim_options.hpp"
#include "runtime/core/typed_slots.hpp"

namespace qel {

// The system's time before a run has started.
inline constexpr double timeBeforeStart = -1e30;

// odeWork holds this many vectors of states: the longest history, that of the Adams method of order 12.
inline constexpr int odeWorkVectors = 13;

struct SystemSizes {
  int explicitStates = 0;
  int variables = 0;
  int unknowns = explicitStates;  // the explicit states, then the implicit unknowns
  int extraReals = 0;
  int inputs = 0;
  int outputs = 0;
};

struct StateSnapshot {
  double time = 0;
  double nextOutputTime = 0;
  double lastOutputTime = 0;
  std::vector<double> unknowns;
  std::vector<double> extraReals;
  std::vector<double> variables;
};

// Workspaces of upper layers that are to die with the system go in its typed slots: system.Get<DAEWorkspace>().
struct GlobalSystem : TypedSlots {
  GlobalSystem(RuntimeContext& context, const SystemSizes& sizes);
  ~GlobalSystem();

  RuntimeContext& context;
  Equations* equations = nullptr;
  ImplicitEquations* implicitEquations = nullptr;

  // Takes over from SystemError, which then returns to its caller.
  std::function<void(GlobalSystem&, std::string_view text)> errorOperation;
  int exitCode = 0;  // of the last SystemExit

  bool firstEvaluation = true;   // until the model has been evaluated in this run
  bool startEvaluation = false;  // initialisation ends with two extra evaluations at the start time,
  int evaluationPass = 0;        // which are passes 1 and 2
  double time = timeBeforeStart;
  double targetTime = 1e30;  // the end of the running communication step
  double lastOutputTime = 1e-30;
  std::int64_t stepCount = 0;  // communication steps completed
  bool inputsChanged = false;
  std::atomic<bool> stopRequested = false;  // a host may raise it from another thread

  const int explicitStateCount;
  const int unknownCount;
  std::vector<double> states;
  std::vector<double> derivatives;
  std::vector<int> lockedStates;          // one flag for each explicit state
  std::vector<int> controlledStepCounts;  // for each unknown, the steps whose size its error decided
  std::vector<int> reportedStepCounts;    // the same, as last written to the step-control log
  std::vector<double> extraReals;
  std::vector<double> odeWork;  // of an explicit system
  std::vector<int> daeWork;     // of an implicit one

  std::vector<double> ownVariables;
  std::span<double> variables;  // ownVariables, until a model puts its own array here
  std::vector<double> previousVariables;
  std::vector<int> fixedVariables;
  std::vector<double> inputs;
  std::vector<double> outputs;

  SimOptions options;
  RunFileNames runFiles;
  GlobalParamTable globalParams;
  RunFlags runFlags;
  DiscontinuityState discontinuity;
  DiscLogTable discLog;
  RunStatistics statistics;
  DiagnosticsFiles diagnostics;
  RealTimeRecord realTime;
  NamedObjectStore namedObjects;
  PropertySlotTable propertySlots;
  std::optional<StateSnapshot> snapshot;
};

// A new system, announced on standard output.
std::unique_ptr<GlobalSystem> InitGlobalSystem(RuntimeContext& context, const SystemSizes& sizes);

// Back to the state before any run, with the options cleared.
void ResetGlobalSystem(GlobalSystem& system);

// The system of the host call that runs on this thread. Only messages and the exit need it; all else is handed its
// system. A system that is destroyed stops being current.
extern constinit thread_local GlobalSystem* CurrentGlobalSystem;
inline void SetGlobalSystem(GlobalSystem* system) { CurrentGlobalSystem = system; }
inline GlobalSystem* GetGlobalSystem() { return CurrentGlobalSystem; }

// The system's snapshot, zero-filled if it had none.
StateSnapshot& CreateStateSnapshot(GlobalSystem& system);

void SetGlobalSystemFixed(GlobalSystem& system, std::span<const int> variableIndices);
bool IsFixedVariable(const GlobalSystem& system, int variableIndex);

// The unknown is counted from 1.
inline void CountControlledStep(GlobalSystem& system, int unknown) { ++system.controlledStepCounts[unknown - 1]; }

// A component knows its states and variables by address; these give the index.
std::optional<int> IndexOfPointer(std::span<const double> array, const double* element);
inline std::optional<int> StateIndexOfPointer(const GlobalSystem& system, const double* state) {
  return IndexOfPointer(system.states, state);
}
inline std::optional<int> VariableIndexOfPointer(const GlobalSystem& system, const double* variable) {
  return IndexOfPointer(system.variables, variable);
}

void SaveVariablesAsPrevious(GlobalSystem& system);
// Whether any variable has changed by more than rounding since then.
bool VariablesChanged(const GlobalSystem& system);

// Fatal before SetRunType, like the queries of the run flags.
inline bool isbatchrun(const GlobalSystem& system) {
  return system.runFlags.Guarded("isbatchrun", GetRunSuffix(system.runFiles).has_value());
}

// For a variable-step solver, after each step: keeps pace with the wall clock, if that was asked for.
inline void RealTimeWait(GlobalSystem& system, double time) {
  system.realTime.RealTimeWait(time, system.context.settings.GetFinalTime());
}

// Whether this evaluation is for an output time, and the output option is switched on.
inline bool IsOutputOption(const GlobalSystem& system, int bit) {
  return (system.options.outputOptions & bit) != 0 && system.runFlags.IsInOutput();
}
inline bool IsOutputOption1(const GlobalSystem& system) { return IsOutputOption(system, 1); }
inline bool IsOutputOption2(const GlobalSystem& system) { return IsOutputOption(system, 2); }
inline bool IsOutputOption4(const GlobalSystem& system) { return IsOutputOption(system, 4); }

// Whether the values of this evaluation will be seen, as opposed to being one of a solver's trials.
bool IsOutputEvaluation(const GlobalSystem& system);

}  // namespace qel
