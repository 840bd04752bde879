// Child processes and the pipes to them. Nothing here changes the host's own descriptors or signal handlers.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/descriptor.hpp"

namespace platform {

struct Pipe {
  Descriptor readEnd;
  Descriptor writeEnd;
};

// A child inherits an end only if it is handed to it.
std::optional<Pipe> CreatePipe();

// Each transfers all the bytes or gives false. Writing to a pipe that nobody reads raises no signal.
bool ReadExactly(int descriptor, std::span<std::byte> bytes);
bool WriteExactly(int descriptor, std::span<const std::byte> bytes);

struct HandedDescriptor {
  int own;
  int inChild = own;
};

struct Command {
  std::string program;
  std::vector<std::string> arguments{program};  // the child's whole argument vector; no shell sees it
  bool searchPath = false;
  std::vector<HandedDescriptor> descriptors;
};

// A child that is still running when this object goes is killed.
class ChildProcess {
 public:
  explicit ChildProcess(const Command& command);
  ~ChildProcess() { Kill(); }
  ChildProcess(const ChildProcess&) = delete;
  ChildProcess& operator=(const ChildProcess&) = delete;

  // 0, or the errno value that tells why there is no child.
  int startError() const { return startError_; }
  pid_t id() const { return id_; }

  // Neither leaves a zombie. Kill gives false if the child lives on.
  void Wait();
  bool Kill();

 private:
  pid_t id_ = 0;
  int startError_ = 0;
  bool unreaped_ = false;
};

}  // namespace platform
