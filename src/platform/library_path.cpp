#include "platform/library_path.hpp"

#include <dlfcn.h>

#include <cstdlib>
#include <memory>

namespace platform {

std::optional<std::string> OwnLibraryPath() {
  static const char anchor = 0;
  Dl_info info{};
  if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  const std::unique_ptr<char, void (*)(void*)> path(realpath(info.dli_fname, nullptr), std::free);
  if (!path) return std::nullopt;
  return path.get();
}

}  // namespace platform
