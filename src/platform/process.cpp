#include "platform/process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

// Holds SIGPIPE back from the calling thread, and discards the one that a write has raised meanwhile.
class ScopedNoSigpipe {
 public:
  ScopedNoSigpipe() {
    sigemptyset(&sigpipe_);
    sigaddset(&sigpipe_, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &sigpipe_, &previousMask_);
    sigset_t pending;
    sigpending(&pending);
    hostHadOnePending_ = sigismember(&pending, SIGPIPE) == 1;
  }
  ~ScopedNoSigpipe() {
    const timespec noWait{};
    while (!hostHadOnePending_ && sigtimedwait(&sigpipe_, nullptr, &noWait) < 0 && errno == EINTR) {
    }
    pthread_sigmask(SIG_SETMASK, &previousMask_, nullptr);
  }
  ScopedNoSigpipe(const ScopedNoSigpipe&) = delete;
  ScopedNoSigpipe& operator=(const ScopedNoSigpipe&) = delete;

 private:
  sigset_t sigpipe_;
  sigset_t previousMask_;
  bool hostHadOnePending_;
};

}  // namespace

std::optional<Pipe> CreatePipe() {
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  return Pipe{Descriptor(ends[0]), Descriptor(ends[1])};
}

bool ReadExactly(int descriptor, std::span<std::byte> bytes) {
  return TransferAll(bytes, [&](std::byte* data, std::size_t size) { return read(descriptor, data, size); });
}

bool WriteExactly(int descriptor, std::span<const std::byte> bytes) {
  const ScopedNoSigpipe noSigpipe;
  return TransferAll(bytes, [&](const std::byte* data, std::size_t size) { return write(descriptor, data, size); });
}

ChildProcess::ChildProcess(const Command& command) {
  std::vector<char*> argv;
  argv.reserve(command.arguments.size() + 1);
  for (const std::string& argument : command.arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Duplicating a descriptor onto itself clears its close-on-exec flag, in the child only.
  for (const auto [own, inChild] : command.descriptors) {
    if (startError_ == 0) startError_ = posix_spawn_file_actions_adddup2(&actions, own, inChild);
  }
  const auto spawn = command.searchPath ? posix_spawnp : posix_spawn;
  if (startError_ == 0) startError_ = spawn(&id_, command.program.c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  unreaped_ = startError_ == 0;
}

void ChildProcess::Wait() {
  while (unreaped_ && waitpid(id_, nullptr, 0) < 0 && errno == EINTR) {
  }
  unreaped_ = false;
}

bool ChildProcess::Kill() {
  // The host may have reaped the child, and then its id may be another process's by now.
  if (unreaped_ && waitpid(id_, nullptr, WNOHANG) != 0) unreaped_ = false;
  if (unreaped_ && kill(id_, SIGKILL) != 0) return false;
  Wait();
  return true;
}

}  // namespace platform
