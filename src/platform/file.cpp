#include "platform/file.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>

namespace platform {
namespace {

// What the name leads to may be there all the same: opening a socket fails with ENXIO, a directory for writing with
// EISDIR, and a link that leads nowhere with ENOENT.
OpenFailure FailureOfOpen(const std::string& path) {
  const int error = errno;
  if (error == ENXIO) return {0, true};
  struct stat status {};
  const bool dangling = error == ENOENT && lstat(path.c_str(), &status) == 0;
  return {error, dangling || error == EISDIR};
}

}  // namespace

const char* OpenFailure::Text() const {
  if (notRegular && error == 0) return "Not a regular file";
  const char* text = strerrordesc_np(error);
  return text != nullptr ? text : "Unknown error";
}

OpenedDescriptor OpenRegularFile(const std::string& path, int access) {
  Descriptor descriptor(open(path.c_str(), access | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!descriptor.isOpen()) return {{}, FailureOfOpen(path)};
  struct stat status {};
  if (fstat(descriptor.number(), &status) != 0) return {{}, {errno}};
  if (!S_ISREG(status.st_mode)) return {{}, {S_ISDIR(status.st_mode) ? EISDIR : 0, true}};
  // The descriptor stays non-blocking: a disk file ignores it, and a file of the kernel's that calls itself regular but
  // waits for what it reports, such as /proc/kmsg, then ends its reading instead of holding the unit for ever.
  return {std::move(descriptor), {}};
}

OpenedStream OpenForReading(const std::string& path, const char* mode) {
  OpenedDescriptor opened = OpenRegularFile(path, O_RDONLY);
  if (!opened.descriptor.isOpen()) return {nullptr, opened.failure};
  File stream(fdopen(opened.descriptor.number(), mode));
  if (!stream) return {nullptr, {errno}};
  opened.descriptor.Release();
  return {std::move(stream), {}};
}

std::optional<std::string> ResolvedPath(const char* path) {
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path, nullptr), std::free);
  if (!resolved) return std::nullopt;
  return resolved.get();
}

}  // namespace platform
