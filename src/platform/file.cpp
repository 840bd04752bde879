#include "platform/file.hpp"

#include <cstdlib>

namespace platform {

std::optional<std::string> ResolvedPath(const char* path) {
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path, nullptr), std::free);
  if (!resolved) return std::nullopt;
  return resolved.get();
}

}  // namespace platform
