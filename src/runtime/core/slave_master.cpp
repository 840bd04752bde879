#include "runtime/core/slave_master.hpp"

#include <unistd.h>

#include <cerrno>
#include <memory>

#include "runtime/core/at_end.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/paths.hpp"
#include "runtime/core/slave.hpp"

namespace qel {
namespace {

using platform::ChildProcess;
using platform::Command;

// Starting a program.

[[noreturn]] void FailToStart(const ComponentName& owner, const std::string& reason) {
  MessageFprintf(stderr, "\n\n%s instance %d\n", owner.code.c_str(), owner.instance);
  MessageFprintf(stderr, "%s", reason.c_str());
  SystemExit(1);
}

std::string StartErrorText(int error) {
  switch (error) {
    case E2BIG:
      return "Argument list exceeds 1024 bytes\n";
    case EINVAL:
      return "mode argument is invalid\n";
    case ENOENT:
      return "File or path is not found\n";
    case EACCES:
    case ENOEXEC:
      return "Specified file is not executable or has invalid executable-file format\n";
    case ENOMEM:
      return "Not enough memory is available to execute new process\n";
    default:
      return "";
  }
}

std::shared_ptr<ChildProcess> Start(const ComponentName& owner, const Command& command) {
  auto child = std::make_shared<ChildProcess>(command);
  if (child->startError() != 0) {
    FailToStart(owner, StartErrorText(child->startError()) + "Can't start " + command.program + "\n\n");
  }
  return child;
}

std::string ProgramPath(std::string_view path) { return ExpandEnvVarInPath(path).value_or(std::string(path)); }

bool IsReadable(const std::string& path) { return access(path.c_str(), R_OK) == 0; }

// The pipes.

template <class Value>
bool Send(const SlavePipes& pipes, std::span<const Value> values) {
  return platform::WriteExactly(pipes.toSlave.number(), std::as_bytes(values));
}

bool SendInt(const SlavePipes& pipes, int value) { return Send<int>(pipes, {&value, 1}); }

template <class Value>
bool Receive(const SlavePipes& pipes, std::span<Value> values) {
  return platform::ReadExactly(pipes.fromSlave.number(), std::as_writable_bytes(values));
}

// For the end of the run, when a slave that no longer answers has as good as said 0.
int ReceiveIntOrZero(const SlavePipes& pipes) {
  int value = 0;
  return Receive<int>(pipes, {&value, 1}) ? value : 0;
}

void Require(bool transferred, const SlavePipes& pipes, const char* complaint) {
  if (transferred) return;
  MessageFprintf(stderr, "%s instance %d %s", pipes.owner.code.c_str(), pipes.owner.instance, complaint);
  SystemExit(1);
}

int RequireInt(const SlavePipes& pipes, const char* complaint) {
  int value = 0;
  Require(Receive<int>(pipes, {&value, 1}), pipes, complaint);
  return value;
}

constexpr const char* cannotWriteInputs = "cannot write inputs to pipe\n";
constexpr const char* cannotReadOutputs = "cannot read output from pipe\n";

// Starting a slave.

void CheckAnnouncedCount(const SlavePipes& pipes, const std::string& path, const char* counted, int expected) {
  const int announced = RequireInt(pipes, "cannot read from pipe\nFatal\n\n");
  if (announced == expected) return;
  const auto& [code, instance] = pipes.owner;
  MessageFprintf(stderr, "%s instance %d number of %s is wrong\nFatal\n", code.c_str(), instance, counted);
  MessageFprintf(stderr, "Executable %s expects %d.\n%s instance %d expects %d\n\n", path.c_str(), announced,
                 code.c_str(), instance, expected);
  SystemExit(1);
}

void Handshake(const SlavePipes& pipes, const std::string& path, const SlaveSetup& setup) {
  CheckAnnouncedCount(pipes, path, "real parameters", static_cast<int>(setup.reals.size()));
  CheckAnnouncedCount(pipes, path, "integer parameters", static_cast<int>(setup.ints.size()));
  CheckAnnouncedCount(pipes, path, "inputs", setup.inputCount);
  CheckAnnouncedCount(pipes, path, "outputs", setup.outputCount);
  Require(Send(pipes, setup.reals) && Send(pipes, setup.ints), pipes, "cannot write to pipe\nFatal\n\n");
  RequireInt(pipes, "cannot get confirmation from executable\nFatal\n\n");
}

// A slave that is about to be started. Its command line can still be added to.
class SlaveLaunch {
 public:
  SlaveLaunch(const ComponentName& owner, std::string_view path) : command{ProgramPath(path)} {
    if (!IsReadable(command.program)) {
      FailToStart(owner, "Executable file " + command.program + " does not exist.\nFatal.\n\n");
    }
    auto down = platform::CreatePipe();
    auto up = platform::CreatePipe();
    if (!down || !up) FailToStart(owner, "Can't establish pipe connection.\nFatal.\n\n");
    slaveEnds = {down->readEnd.number(), up->writeEnd.number()};
    Hand(std::move(down->readEnd), slaveEnds.fromMaster);
    Hand(std::move(up->writeEnd), slaveEnds.toMaster);
    pipes_ = {owner, std::move(down->writeEnd), std::move(up->readEnd)};
  }

  SlavePipes Run(GlobalSystem& system, const SlaveSetup& setup, const char* announcement) {
    if (const auto* hook = system.namedObjects.GetNamedObject<PipeReadingHook>(pipeReadingHookName, 0); hook && *hook) {
      Capture(*hook, STDERR_FILENO, "stderr");
      Capture(*hook, STDOUT_FILENO, "stdout");
    }
    const std::shared_ptr<ChildProcess> child = Start(pipes_.owner, command);
    handed_.clear();  // or the death of the slave would not close its pipes
    MessageFprintf(stderr, announcement, child->id());
    InstallAtEnd(system, [child](int) {
      if (!child->Kill()) MessageFprintf(stderr, "Could not kill the child %d\n", child->id());
    });
    Handshake(pipes_, command.program, setup);
    return std::move(pipes_);
  }

  Command command;
  SlaveDescriptors slaveEnds;

 private:
  void Hand(platform::Descriptor descriptor, int numberInSlave) {
    command.descriptors.push_back({descriptor.number(), numberInSlave});
    handed_.push_back(std::move(descriptor));
  }

  void Capture(PipeReadingHook hook, int stream, const char* streamName) {
    auto pipe = platform::CreatePipe();
    if (!pipe) {
      MessageFprintf(stderr, "Failed to create a pipe to collect %s from a slave subsystem.\n", streamName);
      return;
    }
    Hand(std::move(pipe->writeEnd), stream);
    hook(pipe->readEnd.Release(), stream);
  }

  SlavePipes pipes_;
  std::vector<platform::Descriptor> handed_;
};

}  // namespace

SlavePipes StartSlaveWithDescriptorFile(GlobalSystem& system, const ComponentName& owner, std::string_view path,
                                        const SlaveSetup& setup) {
  SlaveLaunch launch(owner, path);
  File file(slaveDescriptorFile, "w");
  if (file) {
    InstallAtEnd(system, [](int) { std::remove(slaveDescriptorFile); });
    std::fprintf(file.get(), "%d\n%d\n", launch.slaveEnds.fromMaster, launch.slaveEnds.toMaster);
  }
  if (!file.Close()) FailToStart(owner, "Cannot open file QELFileint.\nFatal.\n\n");
  return launch.Run(system, setup, "Child is %d\n");
}

SlavePipes StartSlaveSubsystem(GlobalSystem& system, const ComponentName& owner, std::string_view modelPath,
                               const SlaveSetup& setup, std::string_view masterBaseName) {
  const std::optional<std::string>& suffix = GetRunSuffix(system.runFiles);
  if (suffix && suffix->empty()) {
    MessageFprintf(stderr, "Batch run has invalid extension. \n");
    SystemExit(1);
  }
  const std::string baseName(masterBaseName);
  SlaveLaunch launch(owner, baseName + ".slaves_dir/" + std::string(BaseName(modelPath)) + "_.exe");
  std::vector<std::string>& arguments = launch.command.arguments;
  arguments.insert(arguments.end(),
                   {baseName, std::to_string(launch.slaveEnds.fromMaster), std::to_string(launch.slaveEnds.toMaster)});
  if (suffix) arguments.insert(arguments.end(), {"-batch", *suffix});
  return launch.Run(system, setup, "Child is %d.\n");
}

void MasterSendStep(const SlavePipes& pipes, std::span<const double> inputs, CallFlag mode) {
  constexpr int stepCommand = 1;
  Require(SendInt(pipes, stepCommand), pipes, cannotWriteInputs);
  MasterWriteInputs(pipes, inputs, mode);
}

void MasterWriteInputs(const SlavePipes& pipes, std::span<const double> inputs, CallFlag mode) {
  Require(Send(pipes, inputs), pipes, cannotWriteInputs);
  Require(SendInt(pipes, static_cast<int>(mode)), pipes, "cannot write discontinuity variable to pipe\n");
}

void MasterReadStepResult(GlobalSystem& system, const SlavePipes& pipes, std::span<double> outputs) {
  const int status = RequireInt(pipes, cannotReadOutputs);
  if (status == 0) {
    for (std::FILE* stream : {stderr, stdout}) {
      MessageFprintf(stream, "Slave associated with %s instance %d has stopped running.\n", pipes.owner.code.c_str(),
                     pipes.owner.instance);
    }
    SystemExit(1);
  }
  MasterReadOutputs(system, pipes, outputs);
}

void MasterReadOutputs(GlobalSystem& system, const SlavePipes& pipes, std::span<double> outputs) {
  Require(Receive(pipes, outputs), pipes, cannotReadOutputs);
  system.discontinuity.ReportDisconChange(RequireInt(pipes, cannotReadOutputs) != 0);
}

void MasterExchange(GlobalSystem& system, const SlavePipes& pipes, std::span<const double> inputs,
                    std::span<double> outputs, CallFlag mode) {
  MasterWriteInputs(pipes, inputs, mode);
  MasterReadOutputs(system, pipes, outputs);
}

void ProcessSlaveAtEnd(GlobalSystem& system, const SlavePipes& pipes, std::span<double> outputs) {
  constexpr int gone = 0;
  constexpr int outputsFollow = 1;
  const int farewell = ReceiveIntOrZero(pipes);
  if (farewell == outputsFollow) {
    MasterReadOutputs(system, pipes, outputs);
    if (ReceiveIntOrZero(pipes) == 0) MessagePrintf("ProcessSlaveAtEnd: Slave did not terminate successfully.\n");
  } else if (farewell == gone) {
    MessageFprintf(stderr,
                   "ProcessSlaveAtEnd: Slave associated with %s instance %d has stopped running.\n"
                   "A continuation run might not be possible.\n",
                   pipes.owner.code.c_str(), pipes.owner.instance);
  }
}

void RunExecutable(const ComponentName& owner, std::string_view path, std::span<const std::string> arguments,
                   bool searchPath) {
  Command command{.program = ProgramPath(path), .searchPath = searchPath};
  if (!searchPath && !IsReadable(command.program)) {
    FailToStart(owner, "File '" + command.program + "' does not exist or is not an executable.\nFatal.\n\n");
  }
  if (!arguments.empty()) command.arguments.assign(arguments.begin(), arguments.end());
  const std::shared_ptr<ChildProcess> child = Start(owner, command);
  child->Wait();
  MessageFprintf(stderr, "Child is %d\n", child->id());
}

}  // namespace qel
