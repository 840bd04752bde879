// The master's end of a co-simulation with a slave executable. Two pipes carry doubles and 32-bit integers as they lie
// in memory:
//
//   start   slave   the numbers of its real parameters, integer parameters, inputs and outputs
//           master  the real and the integer parameters
//           slave   a confirmation
//   step    master  [1] the inputs, the kind of evaluation
//           slave   [0 if it has stopped] the outputs, whether it met a discontinuity
//   end     slave   2; or 1, last outputs as in a step, and whether it succeeded
//
// Any failure before the end is fatal. The slave is killed when the run ends.
#pragma once

#include <span>
#include <string>
#include <string_view>

#include "platform/process.hpp"
#include "runtime/core/call_flag.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

// A host that stores one of these among the system's named objects, with id 0, gets the read end of a pipe for each of
// a slave's standard error (stream 2) and output (stream 1). It has to drain and to close them.
using PipeReadingHook = void (*)(int descriptor, int stream);
inline constexpr std::string_view pipeReadingHookName = "Activate_Pipe_Reading_Thread";

// What the master hands its slave and expects of it.
struct SlaveSetup {
  std::span<const double> reals;
  std::span<const int> ints;
  int inputCount = 0;
  int outputCount = 0;
};

struct SlavePipes {
  ComponentName owner;  // for messages
  platform::Descriptor toSlave;
  platform::Descriptor fromSlave;
};

// The slave finds its pipes in the descriptor file.
SlavePipes StartSlaveWithDescriptorFile(GlobalSystem& system, const ComponentName& owner, std::string_view path,
                                        const SlaveSetup& setup);
// Starts <base name>.slaves_dir/<model>_.exe, which finds the base name and its pipes on its command line.
SlavePipes StartSlaveSubsystem(GlobalSystem& system, const ComponentName& owner, std::string_view modelPath,
                               const SlaveSetup& setup, std::string_view masterBaseName);

// A step with its command and status words.
void MasterSendStep(const SlavePipes& pipes, std::span<const double> inputs, CallFlag mode);
void MasterReadStepResult(GlobalSystem& system, const SlavePipes& pipes, std::span<double> outputs);

// A step without them. A discontinuity in the slave is reported as one of the system.
void MasterWriteInputs(const SlavePipes& pipes, std::span<const double> inputs, CallFlag mode);
void MasterReadOutputs(GlobalSystem& system, const SlavePipes& pipes, std::span<double> outputs);
void MasterExchange(GlobalSystem& system, const SlavePipes& pipes, std::span<const double> inputs,
                    std::span<double> outputs, CallFlag mode);

void ProcessSlaveAtEnd(GlobalSystem& system, const SlavePipes& pipes, std::span<double> outputs);

// Runs a program to its end. The arguments are its whole argument vector; if there are none, that is its path.
void RunExecutable(const ComponentName& owner, std::string_view path, std::span<const std::string> arguments,
                   bool searchPath);

}  // namespace qel
