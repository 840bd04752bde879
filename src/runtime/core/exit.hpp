// How the runtime and the components give up: they print why and call the exit, which unwinds to the guard of the
// running export. The host process is never ended.
#pragma once

#include <string_view>

namespace qel {

// Thrown by SystemExit only. It is no std::exception, so that nothing but a guard catches it.
struct FatalExit {
  int code;
};

// Code 0 asks for a normal end of the run; any other is an error. The current system keeps the code.
[[noreturn]] void SystemExit(int code);

// Prints the text, unless it is empty, and exits with code 1. Returns only if the current system has an error
// operation, which then gets the text instead.
void SystemError(std::string_view text);

// Reports that the named routine ran out of memory, and exits with code 1.
[[noreturn]] void memoryerror(const char* name);

}  // namespace qel
