// The check that a caller has passed as many inputs, or as much room for results, as an object needs.
#pragma once

#include <cstddef>
#include <cstdio>

#include "runtime/core/messages.hpp"

namespace qel {

// False, after a message that names the routine and what it lacks, when fewer are given than needed.
inline bool HasEnough(const char* routine, const char* what, std::size_t given, std::size_t needed) {
  if (given >= needed) [[likely]]
    return true;
  MessageFprintf(stderr, "Call to %s with %zu %s where %zu are needed\n", routine, given, what, needed);
  return false;
}

}  // namespace qel
