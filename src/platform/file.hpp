// An open stream that closes itself, the opening of a file that must be a regular one, and the true name of a file.
#pragma once

#include <cerrno>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/descriptor.hpp"

namespace platform {

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

using File = std::unique_ptr<std::FILE, FileCloser>;

// Why a file did not open: the system's error number, or that what the name leads to is there but no regular file.
struct OpenFailure {
  // Where notRegular is set: EISDIR for a directory, ENOENT for a link that leads nowhere, and 0 for the rest.
  int error = 0;
  // A directory, a FIFO, a device, a socket, or a link that leads nowhere.
  bool notRegular = false;

  // Nothing of that name, nor anything on the way that could hold it.
  bool IsAbsence() const { return !notRegular && (error == ENOENT || error == ENOTDIR); }
  // The C library's English wording of the error, whatever the locale, or "Not a regular file".
  const char* Text() const;
};

struct OpenedDescriptor {
  Descriptor descriptor;
  OpenFailure failure;
};

struct OpenedStream {
  File stream;
  OpenFailure failure;
};

// Opens an existing regular file with the access, O_RDONLY or O_RDWR, and refuses anything else by what was opened.
// Neither opening nor reading waits, not for the writer of a FIFO nor for a file of the kernel's that calls itself
// regular; no terminal becomes the controlling one, and child processes do not inherit the file.
OpenedDescriptor OpenRegularFile(const std::string& path, int access);

// OpenRegularFile for reading, as a stream of the mode, "r" or "rb".
OpenedStream OpenForReading(const std::string& path, const char* mode);

// The absolute path, free of symbolic links; nothing if there is no such file.
std::optional<std::string> ResolvedPath(const char* path);

}  // namespace platform
