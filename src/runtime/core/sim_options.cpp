#include "runtime/core/sim_options.hpp"

#include <algorithm>
#include <span>

#include "platform/c_locale.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/numbers.hpp"

namespace qel {
namespace {

// Where a flag of a packed record is kept: in one bit of a word, or in a whole word that has one of two values.
struct FlagPlace {
  int code;
  int SimOptions::*word;
  int bit = 0;
  int whenOn = 1;
  int whenOff = 0;

  bool Get(const SimOptions& options) const { return bit != 0 ? (options.*word & bit) != 0 : options.*word != whenOff; }

  void Set(SimOptions& options, bool on) const {
    if (bit != 0) {
      options.*word = on ? options.*word | bit : options.*word & ~bit;
    } else {
      options.*word = on ? whenOn : whenOff;
    }
  }
};
using FlagPlaces = std::span<const FlagPlace>;

constexpr FlagPlace runTimeFlags[] = {
    {RunTimeRecord::continuation, &SimOptions::runType, RunType::continuation},
    {RunTimeRecord::useOldFinalValues, &SimOptions::runType, RunType::useOldFinalValues},
    {.code = RunTimeRecord::restartMessages,
     .word = &SimOptions::restartMessage,
     .whenOn = 0,
     .whenOff = quietRestarts},
    {RunTimeRecord::statistics, &SimOptions::statistics},
};

constexpr FlagPlace optionFlags[] = {
    {OptionRecord::restartOutput, &SimOptions::restartOutput},
    {OptionRecord::holdInputs, &SimOptions::runType, RunType::holdInputs},
    {OptionRecord::stabilisingOption1, &SimOptions::stabilisingOptions, 1},
    {OptionRecord::stabilisingOption2, &SimOptions::stabilisingOptions, 2},
    {OptionRecord::stepLimit, &SimOptions::stepLimit},
    {OptionRecord::minDiscontinuityHandling, &SimOptions::minDiscontinuityHandling},
    {OptionRecord::fullJacobian, &SimOptions::runType, RunType::fullJacobian},
    {OptionRecord::outputOption1, &SimOptions::outputOptions, 1},
    {OptionRecord::outputOption4, &SimOptions::outputOptions, 4},
    {OptionRecord::outputOption2, &SimOptions::outputOptions, 2},
};

constexpr FlagPlace extraFlags[] = {{ExtraRecord::extraFlag, &SimOptions::extraFlag}};

constexpr int runKindBits = RunType::stabilizing | RunType::dynamic;
constexpr int runKindShift = 2;

int Pack(const SimOptions& options, FlagPlaces places) {
  int flags = 0;
  for (const FlagPlace& place : places) flags |= place.Get(options) ? place.code : 0;
  return flags;
}

void Unpack(SimOptions& options, FlagPlaces places, int flags) {
  for (const FlagPlace& place : places) place.Set(options, (flags & place.code) != 0);
}

bool SetFlag(SimOptions& options, FlagPlaces places, int code, bool on) {
  const auto place = std::ranges::find(places, code, &FlagPlace::code);
  if (place == places.end()) return false;
  place->Set(options, on);
  return true;
}

// One number for each element, from the front of the text.
template <class Numbers, class Scanner>
bool ScanAll(std::string_view text, Numbers& numbers, Scanner scan) {
  for (auto& number : numbers) {
    const auto scanned = scan(text);
    if (!scanned) return false;
    number = scanned->value;
    text.remove_prefix(scanned->length);
  }
  return true;
}

}  // namespace

TolerancePair ToleranceFor(ErrorTestType type, double tolerance) {
  switch (type) {
    case ErrorTestType::mixed:
      return {tolerance, tolerance};
    case ErrorTestType::relative:
      return {1e-16, tolerance};
    default:
      return {tolerance, 0};
  }
}

void FillSimOptions(SimOptions& options, const SimOptionValues& values) {
  const auto& [reals, integers] = values;
  options.startTime = reals[0];
  options.finalTime = reals[1];
  options.printInterval = reals[2];
  options.maxStep = reals[3];
  options.tolerance = reals[4];
  options.fixedStep = reals[5];
  options.fixedOrder = TruncateToInt(reals[6]);
  options.extraReal = reals[7];

  options.errorTestType = ErrorTestType{integers[0]};
  options.restartMessage = integers[1];
  options.restartOutput = integers[2];
  options.statistics = integers[3];
  options.runType = integers[4];
  options.stepLimit = integers[5];
  options.stabilisingOptions = integers[6];
  options.minDiscontinuityHandling = integers[7];
  options.outputOptions = integers[8];
  options.extraFlag = integers[9];

  options.fixedStepFlag = (options.runType & RunType::fixedStep) != 0;
  options.adamsFamily = (options.runType & RunType::rungeKutta) != 0 ? 0 : 1;
}

bool SimOptionsFromStrings(SimOptions& options, const SimOptionStrings& strings) {
  SimOptionValues values{};
  if (!ScanAll(strings.reals, values.reals, platform::ScanDouble)) return false;
  if (!ScanAll(strings.integers, values.integers, platform::ScanInt)) return false;
  FillSimOptions(options, values);
  return true;
}

bool ReadSimFile(SimOptions& options, const std::string& fileName, std::string& message) {
  const File file(fileName, "rb");
  if (!file) {
    message = platform::Format("Unable to open file %s\n", fileName.c_str());
    return false;
  }
  SimOptionValues values{};
  if (!ReadRealsAndInts(file.get(), values.reals, values.integers)) {
    message = platform::Format("Unable to read file %s\n", fileName.c_str());
    return false;
  }
  FillSimOptions(options, values);
  return true;
}

void SetTolerancePair(SimOptions& options) {
  const TolerancePair pair = ToleranceFor(options.errorTestType, options.tolerance);
  options.absTolerance = pair.absolute;
  options.relTolerance = pair.relative;
}

void SetSolverRecord(SimOptions& options, const SolverRecord& record) {
  if (const auto* fixed = std::get_if<FixedStepSolver>(&record)) {
    options.runType |= RunType::fixedStep;
    options.fixedStep = fixed->step;
    options.fixedOrder = fixed->order;
    options.adamsFamily = fixed->adamsFamily;
  } else {
    const auto& variable = std::get<VariableStepSolver>(record);
    options.runType &= ~RunType::fixedStep;
    options.maxStep = variable.maxStep;
    options.tolerance = variable.tolerance;
    options.errorTestType = variable.errorTestType;
  }
}

SolverRecord GetSolverRecord(const SimOptions& options) {
  if ((options.runType & RunType::fixedStep) != 0) {
    return FixedStepSolver{options.fixedStep, options.fixedOrder, options.adamsFamily};
  }
  return VariableStepSolver{options.maxStep, options.tolerance, options.errorTestType};
}

void SetRunTimeRecord(SimOptions& options, const RunTimeRecord& record) {
  options.startTime = record.startTime;
  options.finalTime = record.finalTime;
  options.printInterval = record.printInterval;
  Unpack(options, runTimeFlags, record.flags);
}

RunTimeRecord GetRunTimeRecord(const SimOptions& options) {
  return {options.startTime, options.finalTime, options.printInterval, Pack(options, runTimeFlags)};
}

void SetOptionBits(SimOptions& options, const OptionRecord& record) {
  if (const int kind = (record.runKind << runKindShift) & runKindBits; kind != 0) {
    options.runType = (options.runType & ~runKindBits) | kind;
  }
  Unpack(options, optionFlags, record.flags);
}

OptionRecord GetOptionBits(const SimOptions& options) {
  return {(options.runType & runKindBits) >> runKindShift, Pack(options, optionFlags)};
}

void SetExtraOption(SimOptions& options, const ExtraRecord& record) {
  options.extraReal = record.extraReal;
  Unpack(options, extraFlags, record.flags);
}

bool SetRunTimeFlag(SimOptions& options, int code, bool on) { return SetFlag(options, runTimeFlags, code, on); }
bool SetOptionFlag(SimOptions& options, int code, bool on) { return SetFlag(options, optionFlags, code, on); }
bool SetExtraOptionFlag(SimOptions& options, int code, bool on) { return SetFlag(options, extraFlags, code, on); }

}  // namespace qel
