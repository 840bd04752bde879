// What one model instance carries from evaluation to evaluation, apart from its variables.
//
// The block is a value and points at nothing inside its instance: assigning one block to another takes or restores a
// snapshot, solver blocks and delays included, and each keeps the memory resource that it was made with.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory_resource>
#include <span>

#include "corvath/support/runtime/delay_buffer.hpp"
#include "corvath/support/runtime/solver_blocks.hpp"

namespace corvath {

// What the block has room for. A model that needs more raises these.
inline constexpr std::size_t maxCrossingFunctions = 4;
inline constexpr std::size_t maxSampleOperators = 4;
inline constexpr std::size_t maxExternalObjects = 1;
inline constexpr std::size_t maxBlockProfiles = 1;
inline constexpr std::size_t maxStringVariables = 1;
inline constexpr std::size_t stringVariableBytes = 500;  // with the terminator

// How the FMI layer steers the event iteration of the evaluation driver.
enum class EvaluationPhase : int {
  suppressed = -1,  // the equations compute no level
  converged = 0,    // before an evaluation: the driver iterates by itself
  firstPass = 2,    // of an iteration that the caller drives
  furtherPass = 3,  // after an evaluation: the caller must iterate again
  leavingInitialization = 4,
  plain = 5,  // no event set-up and no new iteration
};

enum class InitialRepeat { none, requested, running };

struct BlockProfile {
  bool running = false;
  int calls = 0;
  double maxTime = 0;  // seconds
  double minTime = 0;
  double totalTime = 0;
  const char* name = "";
};

struct ExternalObjectEntry {
  void* object = nullptr;
  void (*release)(void* object) = nullptr;
};

// Each crossing function has two values: function k, counted from 1, owns 2k - 2 and 2k - 1.
using CrossingValues = std::array<double, 2 * maxCrossingFunctions>;

// One value for each crossing function, at its number from 1.
template <class T>
using PerCrossingFunction = std::array<T, maxCrossingFunctions + 1>;

struct RecentCrossings {
  CrossingValues crossingNow{};
  CrossingValues crossingPrevious{};
  CrossingValues crossingTwoBack{};
  CrossingValues crossingThreeBack{};
};

// The step history of the crossing step control. Ratios and factors are in units of the nominal step.
struct CrossingStepState {
  static constexpr double longAgo = -1e30;

  double lastCallTime = longAgo;
  double lastPredictionTime = longAgo;
  double previousStepTime = 0;
  double stepBaseTime = 0;  // from which the length of the next step is measured
  double stepRatio = 1;
  double previousStepRatio = 1;
  double reducedFactor = 1;
  double stretchedFactor = 1;
  double reducedStepEnd = longAgo;
  double stretchedStepEnd = longAgo;
};

// Where an evaluation is to put the matrices of the linearised model, each by columns. The requester owns them.
struct JacobianRequest {
  double* jacobianA = nullptr;
  double* jacobianB = nullptr;
  double* jacobianC = nullptr;
  double* jacobianD = nullptr;
  int jacobianStates = 0;
  int jacobianInputs = 0;
  int jacobianOutputs = 0;
  std::int64_t jacobianExtra1 = 0;
  std::int64_t jacobianExtra2 = 0;
  std::int64_t jacobianExtra3 = 0;
  int jacobianExtraInt = 0;
  bool jacobianStatusGiven = false;
};

struct InstanceDataBlock {
  static constexpr double noEventYet = 1e30;

  explicit InstanceDataBlock(std::pmr::memory_resource* memory = std::pmr::get_default_resource()) : delays(memory) {}

  SolverRealBlock solverRealBlock;
  SolverIntBlock solverIntBlock;

  // The running evaluation.
  EvaluationPhase evaluationPhase = EvaluationPhase::converged;
  double evaluationTime = 0;
  bool eventEvaluation = false;
  bool eventHandled = false;
  bool inlineIntegration = false;
  QiErr errorCode = QiErr::ok;

  // Initialisation.
  double initialTime = 0;
  bool initialCall = false;
  bool initialCallLatch = false;  // set until the initialisation's iteration converges
  InitialRepeat initialRepeat = InitialRepeat::none;
  int initializationCount = 0;

  // The iteration for consistent restart conditions.
  bool iterationRequest = false;
  bool repeatPass = false;
  int restartIteration = 0;
  int maxRestartIterations = 0;
  std::int64_t eventPassCount = 0;

  bool parametersChanged = false;
  bool parametersChangedInPass = false;
  unsigned lastParameterChangeCount = 0;

  // Homotopy continuation.
  bool homotopyEnabled = false;  // the equations use the homotopy operator
  bool homotopyActive = false;
  double homotopyLambda = 1;
  double homotopyPreviousLambda = 0;  // from which the continuation last went on with half the step
  double homotopyStep = 0.1;
  int homotopyStartCount = 0;  // initializationCount at the last start

  // Crossing functions.
  PerCrossingFunction<bool> crossingActive{};
  PerCrossingFunction<unsigned> crossingFlags{};
  CrossingValues crossingHistory{};  // at the last event

  // The crossing step control.
  double lastEventTime = noEventYet;
  double inlineStepSize = 0;  // the nominal step; 0 until it is known
  double scaledStepSize = 0;
  RecentCrossings recentCrossings;
  CrossingStepState crossingStep;

  // Time events and sample operators. Instant n, a whole number from 1, lies at start + (n - 1) * interval.
  double earliestEventProposal = 0;
  std::array<double, maxSampleOperators> sampleCounter{};
  std::array<double, maxSampleOperators> nextSampleCounter{};
  std::array<bool, maxSampleOperators> sampleActive{};
  std::array<bool, maxSampleOperators> nextSampleActive{};

  std::array<BlockProfile, maxBlockProfiles> blockProfiles{};
  std::size_t blockProfileCount = 0;

  std::array<ExternalObjectEntry, maxExternalObjects> ownedObjects{};
  JacobianRequest jacobianRequest;
  std::array<std::array<char, stringVariableBytes>, maxStringVariables> stringBuffers{};
  DelayTable delays;
};

inline constexpr std::size_t instanceDataSize = sizeof(InstanceDataBlock);
constexpr int getInstanceDataSize() { return instanceDataSize; }

// Gives the block the values of a new one, and leaves the calling thread without a current block.
void copyInstanceTemplate(InstanceDataBlock& block);

// Ends a run: forgets crossings and samples, and releases the model's objects and delays. All else stays.
void terminalReset(InstanceDataBlock& block);

inline EvaluationPhase getEvaluationPhase(const InstanceDataBlock& block) { return block.evaluationPhase; }
inline void setEvaluationPhase(InstanceDataBlock& block, EvaluationPhase phase) { block.evaluationPhase = phase; }
inline void setInlineIntegration(InstanceDataBlock& block, bool on) { block.inlineIntegration = on; }
inline bool getEventHandled(const InstanceDataBlock& block) { return block.eventHandled; }
inline SolverRealBlock& solverRealBlockOf(InstanceDataBlock& block) { return block.solverRealBlock; }

// The records in use.
inline std::span<const BlockProfile> getBlockProfiles(const InstanceDataBlock& block) {
  return std::span(block.blockProfiles).first(block.blockProfileCount);
}

}  // namespace corvath
