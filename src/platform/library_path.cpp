#include "platform/library_path.hpp"

#include <dlfcn.h>

#include "platform/file.hpp"

namespace platform {

std::optional<std::string> OwnLibraryPath() {
  static const char anchor = 0;
  Dl_info info{};
  if (dladdr(&anchor, &info) == 0 || info.dli_fname == nullptr) return std::nullopt;
  return ResolvedPath(info.dli_fname);
}

}  // namespace platform
