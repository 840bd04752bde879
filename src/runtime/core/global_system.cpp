#include "runtime/core/global_system.hpp"

#include <algorithm>

#include "runtime/core/at_end.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

template <class... Arrays>
void FillWithZeros(Arrays&... arrays) {
  (std::ranges::fill(arrays, 0), ...);
}

// Fresh now, and again when the coming run has ended.
void CreateDiscontinuityState(GlobalSystem& system) {
  system.discontinuity = {};
  InstallAtEnd(system, [&system](int) { system.discontinuity = {}; });
}

}  // namespace

constinit thread_local GlobalSystem* CurrentGlobalSystem = nullptr;

GlobalSystem::GlobalSystem(RuntimeContext& context, const SystemSizes& sizes)
    : context(context),
      explicitStateCount(sizes.explicitStates),
      unknownCount(sizes.unknowns),
      states(sizes.unknowns),
      derivatives(sizes.unknowns),
      lockedStates(sizes.explicitStates),
      controlledStepCounts(sizes.unknowns),
      reportedStepCounts(sizes.unknowns),
      extraReals(sizes.extraReals),
      ownVariables(sizes.variables),
      variables(ownVariables),
      previousVariables(sizes.variables),
      inputs(sizes.inputs),
      outputs(sizes.outputs) {
  if (unknownCount == explicitStateCount) {
    odeWork.resize(odeWorkVectors * states.size());
  } else {
    daeWork.resize(states.size() + 21);
  }
  CreateDiscontinuityState(*this);
}

GlobalSystem::~GlobalSystem() {
  ClearSlots();
  if (CurrentGlobalSystem == this) CurrentGlobalSystem = nullptr;
}

std::unique_ptr<GlobalSystem> InitGlobalSystem(RuntimeContext& context, const SystemSizes& sizes) {
  MessagePrintf("Instantiating a system with %d unknowns.\n", sizes.unknowns);
  return std::make_unique<GlobalSystem>(context, sizes);
}

void ResetGlobalSystem(GlobalSystem& system) {
  system.firstEvaluation = true;
  system.startEvaluation = false;
  system.time = timeBeforeStart;
  system.targetTime = 1e30;
  system.options = {};
  system.runFlags = {};
  CreateDiscontinuityState(system);
  FillWithZeros(system.states, system.derivatives, system.lockedStates, system.controlledStepCounts,
                system.reportedStepCounts, system.variables, system.previousVariables, system.odeWork, system.daeWork);
}

StateSnapshot& CreateStateSnapshot(GlobalSystem& system) {
  if (!system.snapshot) {
    system.snapshot = {.unknowns = std::vector<double>(system.states.size()),
                       .extraReals = std::vector<double>(system.extraReals.size()),
                       .variables = std::vector<double>(system.variables.size())};
  }
  return *system.snapshot;
}

void SetGlobalSystemFixed(GlobalSystem& system, std::span<const int> variableIndices) {
  system.fixedVariables.assign(variableIndices.begin(), variableIndices.end());
}

bool IsFixedVariable(const GlobalSystem& system, int variableIndex) {
  return std::ranges::find(system.fixedVariables, variableIndex) != system.fixedVariables.end();
}

std::optional<int> IndexOfPointer(std::span<const double> array, const double* element) {
  const std::less<> before;
  if (before(element, array.data()) || !before(element, array.data() + array.size())) return std::nullopt;
  return static_cast<int>(element - array.data());
}

void SaveVariablesAsPrevious(GlobalSystem& system) {
  std::ranges::copy(system.variables, system.previousVariables.begin());
}

bool VariablesChanged(const GlobalSystem& system) {
  return !std::ranges::equal(system.previousVariables, system.variables, [](double previous, double current) {
    return previous == current || !ChangesBeyondRounding(previous, current);
  });
}

bool IsOutputEvaluation(const GlobalSystem& system) {
  const RunFlags& flags = system.runFlags;
  if (flags.staborcs()) return false;
  return flags.IsInOutput() || flags.IsOutputRequest() || system.context.switches.GetLinearAnalysisJacobianFlag();
}

}  // namespace qel
