// The options of a run: how a model states them as two lines of text, and the packed records through which a host
// reads and writes them in groups.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <variant>

namespace qel {

// The bits of the run-type word.
struct RunType {
  enum : int {
    continuation = 0x1,
    useOldFinalValues = 0x2,
    stabilizing = 0x4,
    dynamic = 0x8,
    holdInputs = 0x10,
    fixedStep = 0x20,
    rungeKutta = 0x40,
    fullJacobian = 0x100,
  };
};

// A host may give any number, so an unnamed one has to be expected.
enum class ErrorTestType { mixed = 0, relative = 1, absolute = 2 };

struct TolerancePair {
  double absolute = 0;
  double relative = 0;
};

// An unnamed type counts as absolute.
TolerancePair ToleranceFor(ErrorTestType type, double tolerance);

// The value of restartMessage that silences the discontinuity messages and the progress line.
inline constexpr int quietRestarts = 2;

struct SimOptions {
  double startTime = 0;
  double finalTime = 0;
  double printInterval = 0;
  double maxStep = 0;
  double tolerance = 0;
  double fixedStep = 0;
  int fixedOrder = 0;
  ErrorTestType errorTestType = ErrorTestType::mixed;
  int restartMessage = 0;
  int restartOutput = 0;      // not 0: an output record at each restart
  int statistics = 0;         // not 0: the run statistics at the end of the run
  int runType = 0;            // RunType bits
  double stabilisedTime = 0;  // the time at which a stabilising run evaluates the model
  bool fixedStepFlag = false;
  int adamsFamily = 0;  // 1: Adams-Bashforth; otherwise Runge-Kutta
  int stepLimit = 0;    // not 0: no step is longer than the print interval
  int stabilisingOptions = 0;
  int minDiscontinuityHandling = 0;
  int outputOptions = 0;
  double absTolerance = 0;
  double relTolerance = 0;
  bool noResults = false;
  int extraFlag = 0;  // these two only keep their places in the formats
  double extraReal = 0;
};

struct SimOptionStrings {
  // start time, final time, print interval, maximum step, tolerance, fixed step, its order, extraReal
  std::string_view reals;
  // error test, restart message, restart output, statistics, run type, step limit, stabilising options, minimum
  // discontinuity handling, output options, extraFlag
  std::string_view integers;
};

struct SimOptionValues {
  std::array<double, 8> reals;
  std::array<int, 10> integers;
};

void FillSimOptions(SimOptions& options, const SimOptionValues& values);

// On failure these leave the options as they were.
bool SimOptionsFromStrings(SimOptions& options, const SimOptionStrings& strings);
bool ReadSimFile(SimOptions& options, const std::string& fileName, std::string& message);

// Derives absTolerance and relTolerance from the tolerance and the error-test type.
void SetTolerancePair(SimOptions& options);

inline void SetMinDiscontinuityHandling(SimOptions& options) { options.minDiscontinuityHandling = 1; }

struct FixedStepSolver {
  double step;
  int order;
  int adamsFamily;
};
struct VariableStepSolver {
  double maxStep;
  double tolerance;
  ErrorTestType errorTestType;
};
using SolverRecord = std::variant<VariableStepSolver, FixedStepSolver>;

void SetSolverRecord(SimOptions& options, const SolverRecord& record);
SolverRecord GetSolverRecord(const SimOptions& options);

struct RunTimeRecord {
  enum Flag : int { continuation = 1, useOldFinalValues = 2, restartMessages = 4, statistics = 8 };

  double startTime;
  double finalTime;
  double printInterval;
  int flags;
};

void SetRunTimeRecord(SimOptions& options, const RunTimeRecord& record);
RunTimeRecord GetRunTimeRecord(const SimOptions& options);

struct OptionRecord {
  enum Flag : int {
    restartOutput = 1,
    holdInputs = 2,
    stabilisingOption1 = 4,
    stabilisingOption2 = 8,
    stepLimit = 16,
    minDiscontinuityHandling = 32,
    fullJacobian = 64,
    outputOption1 = 128,
    outputOption4 = 256,
    outputOption2 = 512,
  };

  int runKind;  // 1 stabilising, 2 dynamic, 3 both; 0 leaves the run type as it is
  int flags;
};

void SetOptionBits(SimOptions& options, const OptionRecord& record);
OptionRecord GetOptionBits(const SimOptions& options);

struct ExtraRecord {
  enum Flag : int { extraFlag = 1 };

  double extraReal;
  int flags;
};

void SetExtraOption(SimOptions& options, const ExtraRecord& record);

// One flag of each record; false for a code that is none of its flags.
bool SetRunTimeFlag(SimOptions& options, int code, bool on);
bool SetOptionFlag(SimOptions& options, int code, bool on);
bool SetExtraOptionFlag(SimOptions& options, int code, bool on);

}  // namespace qel
