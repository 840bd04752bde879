#include "runtime/core/slave.hpp"

#include <array>

#include "platform/process.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

void Require(bool succeeded, const char* message) {
  if (succeeded) return;
  MessageFprintf(stderr, "%s", message);
  SystemExit(1);
}

// The positions in a slave's settings. Position 3 is not ours.
enum Setting {
  useMaster,
  errorTest,  // counted from 1
  restartOutput,
  statistics = 4,
  noStepLimit,
  continuation,
  useOldFinalValues,
  fullJacobian,
  holdInputs,
  last,
};

RunParameters OwnRunParameters(std::span<const int, 11> settings, std::span<const double, 3> reals) {
  const auto isOn = [&](Setting setting) { return settings[setting] == 1; };
  const auto bitIf = [&](Setting setting, int bit) { return isOn(setting) ? bit : 0; };
  return {.errorTestType = static_cast<ErrorTestType>(settings[errorTest] - 1),
          .tolerance = reals[1],
          .restartOutput = isOn(restartOutput),
          .statistics = isOn(statistics),
          .stepLimit = !isOn(noStepLimit),
          .runType = RunType::dynamic | bitIf(continuation, RunType::continuation) |
                     bitIf(useOldFinalValues, RunType::useOldFinalValues) | bitIf(fullJacobian, RunType::fullJacobian) |
                     bitIf(holdInputs, RunType::holdInputs),
          .printInterval = reals[0],
          .maxStep = reals[2]};
}

}  // namespace

void ReadPipeReals(int descriptor, std::span<double> values) {
  Require(platform::ReadExactly(descriptor, std::as_writable_bytes(values)),
          "\n\nCannot read real numbers from pipe.\nFatal.\n");
}

void WritePipeReals(int descriptor, std::span<const double> values) {
  Require(platform::WriteExactly(descriptor, std::as_bytes(values)),
          "\n\nCannot write real numbers to pipe.\nFatal.\n");
}

void ReadPipeInts(int descriptor, std::span<int> values) {
  Require(platform::ReadExactly(descriptor, std::as_writable_bytes(values)),
          "\n\nCannot read integer numbers from pipe.\nFatal.\n");
}

void WritePipeInts(int descriptor, std::span<const int> values) {
  Require(platform::WriteExactly(descriptor, std::as_bytes(values)),
          "\n\nCannot write integer numbers to pipe.\nFatal.\n");
}

SlaveDescriptors SlaveReadDescriptorFile() {
  const File file(slaveDescriptorFile, "r");
  Require(static_cast<bool>(file), "\n\nCannot open file QELfilind\nFatal\n\n");
  std::array<int, 2> numbers;
  Require(ReadRealsAndInts(file.get(), {}, numbers), "\n\nCannot read file numbers from QELfilind\nFatal\n\n");
  return {numbers[0], numbers[1]};
}

void SlaveHandshake(RuntimeContext& context, SlaveDescriptors descriptors, const SlaveInterface& interface) {
  WritePipeInts(descriptors.toMaster,
                std::array{static_cast<int>(interface.reals.size()), static_cast<int>(interface.ints.size()),
                           interface.inputCount, interface.outputCount});
  ReadPipeReals(descriptors.fromMaster, interface.reals);
  ReadPipeInts(descriptors.fromMaster, interface.ints);
  SlaveSendConfirmation(descriptors);
  context.Get<SlaveState>().running = true;
}

SlaveDescriptors SlaveStartup(RuntimeContext& context, const SlaveInterface& interface) {
  const SlaveDescriptors descriptors = SlaveReadDescriptorFile();
  SlaveHandshake(context, descriptors, interface);
  return descriptors;
}

void SlaveSendConfirmation(SlaveDescriptors descriptors) { WritePipeInts(descriptors.toMaster, std::array{1}); }

CallFlag SlaveReadInputs(RuntimeContext& context, SlaveDescriptors descriptors, std::span<double> inputs) {
  ReadPipeReals(descriptors.fromMaster, inputs);
  int mode = 0;
  ReadPipeInts(descriptors.fromMaster, {&mode, 1});
  SlaveState& state = context.Get<SlaveState>();
  state.mode = static_cast<CallFlag>(mode);
  state.metDiscontinuity = false;
  return state.mode;
}

void SlaveNoteDiscontinuity(RuntimeContext& context, bool met) {
  SlaveState& state = context.Get<SlaveState>();
  if (met && state.mode == CallFlag::recording) state.metDiscontinuity = true;
}

void SlaveWriteOutputs(RuntimeContext& context, SlaveDescriptors descriptors, std::span<const double> outputs) {
  WritePipeReals(descriptors.toMaster, outputs);
  WritePipeInts(descriptors.toMaster, std::array{context.Get<SlaveState>().metDiscontinuity ? 1 : 0});
}

SlaveRunParameters GetMasterRunParameters(const IntegrationSettings& master, std::span<const int, 11> settings,
                                          std::span<const double, 3> reals) {
  if (settings[useMaster] != 1) return {OwnRunParameters(settings, reals), settings[last]};
  RunParameters parameters = master.runParameters();
  Require(parameters.tolerance != 0,
          "Impossible to load master run parameters when using this cosimulation\n"
          "interface. Change slave settings to use local run parameters.\n");
  parameters.runType &= ~RunType::stabilizing;
  return {parameters, settings[last]};
}

}  // namespace qel
