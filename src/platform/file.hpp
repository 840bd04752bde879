// An open stream that closes itself, and the true name of a file.
#pragma once

#include <cstdio>
#include <memory>
#include <optional>
#include <string>

namespace platform {

struct FileCloser {
  void operator()(std::FILE* stream) const { std::fclose(stream); }
};

using File = std::unique_ptr<std::FILE, FileCloser>;

// The absolute path, free of symbolic links; nothing if there is no such file.
std::optional<std::string> ResolvedPath(const char* path);

}  // namespace platform
