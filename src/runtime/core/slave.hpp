// The slave's end of a co-simulation between two processes; slave_master.hpp is the other, and tells the protocol.
// The main loop is the slave executable's own. Any failure on a pipe is fatal.
#pragma once

#include <span>

#include "runtime/core/call_flag.hpp"
#include "runtime/core/context.hpp"

namespace qel {

// In the current directory. A master leaves the slave's two descriptors there.
inline constexpr const char* slaveDescriptorFile = "QELfileind";

struct SlaveDescriptors {
  int fromMaster;
  int toMaster;
};

struct SlaveState {
  bool running = false;
  CallFlag mode = CallFlag::free;  // of the master's evaluation
  bool metDiscontinuity = false;
};

// From the handshake on.
inline bool IsRunningAsSlave(RuntimeContext& context) { return context.Get<SlaveState>().running; }

void ReadPipeReals(int descriptor, std::span<double> values);
void WritePipeReals(int descriptor, std::span<const double> values);
void ReadPipeInts(int descriptor, std::span<int> values);
void WritePipeInts(int descriptor, std::span<const int> values);

// What the slave announces, and where its parameters are to go.
struct SlaveInterface {
  std::span<double> reals;
  std::span<int> ints;
  int inputCount = 0;
  int outputCount = 0;
};

SlaveDescriptors SlaveReadDescriptorFile();
void SlaveHandshake(RuntimeContext& context, SlaveDescriptors descriptors, const SlaveInterface& interface);
// Both of the above.
SlaveDescriptors SlaveStartup(RuntimeContext& context, const SlaveInterface& interface);
void SlaveSendConfirmation(SlaveDescriptors descriptors);

// Returns the kind of evaluation that the master is making.
CallFlag SlaveReadInputs(RuntimeContext& context, SlaveDescriptors descriptors, std::span<double> inputs);
// Counts only in a recording evaluation, and goes to the master with the outputs.
void SlaveNoteDiscontinuity(RuntimeContext& context, bool met);
void SlaveWriteOutputs(RuntimeContext& context, SlaveDescriptors descriptors, std::span<const double> outputs);

struct SlaveRunParameters : RunParameters {
  int lastSetting = 0;  // passed on as it is
};

// The master's run parameters or the slave's own, as the slave's settings choose. The reals are its print interval,
// tolerance and maximum step.
SlaveRunParameters GetMasterRunParameters(const IntegrationSettings& master, std::span<const int, 11> settings,
                                          std::span<const double, 3> reals);

}  // namespace qel
