// How the splines turn down bad data and bad calls.
#pragma once

#include <cstdarg>
#include <cstdio>

#include "runtime/core/messages.hpp"

namespace qel {

// Prints the reason and gives false, so that a check ends in one statement.
[[gnu::format(printf, 1, 2)]] inline bool Refuse(const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  MessageVfprintf(stderr, format, arguments);
  va_end(arguments);
  return false;
}

}  // namespace qel
