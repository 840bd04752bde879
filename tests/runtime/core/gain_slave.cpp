// A slave executable. Its output is the sum of its two inputs times its real parameter; a negative sum is a
// discontinuity. It makes two steps, and then ends as its integer parameter says.
#include "tests/runtime/core/gain_slave.hpp"

#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>

#include "runtime/core/exit.hpp"
#include "runtime/core/slave.hpp"

namespace qel {
namespace {

// Started with no arguments, the slave goes through SlaveStartup; otherwise its pipe descriptors
// are arguments 2 and 3, and those from 4 on are echoed.
void Serve(std::span<char*> arguments) {
  RuntimeContext context;
  double gain = 0;
  int conductCode = 0;
  const SlaveInterface interface { {&gain, 1}, {&conductCode, 1}, 2, 1 };
  SlaveDescriptors pipes;
  if (arguments.size() == 1) {
    pipes = SlaveStartup(context, interface);
  } else {
    for (const char* argument : arguments.subspan(4)) std::printf("%s ", argument);
    // Flushed now, because a slave that pauses below may be ended by a signal, which would lose
    // buffered text.
    std::fflush(stdout);
    pipes = {std::atoi(arguments[2]), std::atoi(arguments[3])};
    SlaveHandshake(context, pipes, interface);
  }

  // Read only after the startup or handshake, which had the interface's view of conductCode to
  // fill in.
  const auto conduct = static_cast<SlaveConduct>(conductCode);
  // The input is closed before the 2 is written, so whoever reads the 2 finds the pipe already
  // closed.
  if (conduct == SlaveConduct::closesItsInput) {
    close(pipes.fromMaster);
    WritePipeInts(pipes.toMaster, std::array{2});
  }
  if (conduct == SlaveConduct::closesItsInput || conduct == SlaveConduct::lingers) pause();

  // A step reads the command and the inputs, then answers with a status and the outputs. A slave
  // that diesInStep leaves between those two.
  for (int step = 0; step < 2 && IsRunningAsSlave(context); ++step) {
    std::array<int, 1> command;
    std::array<double, 2> inputs;
    ReadPipeInts(pipes.fromMaster, command);
    SlaveReadInputs(context, pipes, inputs);
    WritePipeInts(pipes.toMaster, std::array{conduct == SlaveConduct::stops ? 0 : 1});
    if (conduct == SlaveConduct::diesInStep) return;
    SlaveNoteDiscontinuity(context, inputs[0] + inputs[1] < 0);
    SlaveWriteOutputs(context, pipes, std::array{gain * (inputs[0] + inputs[1])});
  }

  // A 2 ends the run properly. Otherwise a status and an output follow that no command asked for,
  // and then a 0.
  WritePipeInts(pipes.toMaster, std::array{conduct == SlaveConduct::endsWell ? 2 : 1});
  if (conduct == SlaveConduct::endsWell) return;
  SlaveWriteOutputs(context, pipes, std::array{gain});
  WritePipeInts(pipes.toMaster, std::array{0});
}

}  // namespace
}  // namespace qel

int main(int count, char** arguments) {
  try {
    qel::Serve({arguments, arguments + count});
  } catch (const qel::FatalExit& exit) {
    return exit.code;
  }
}
