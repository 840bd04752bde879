// Where the running code was loaded from.
#pragma once

#include <optional>
#include <string>

namespace platform {

// The absolute path of the shared library, or else the program, that this code is linked into.
std::optional<std::string> OwnLibraryPath();

}  // namespace platform
