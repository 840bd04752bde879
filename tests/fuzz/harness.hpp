// What the fuzzing programs share. Each defines FuzzOne, and this header hands it libFuzzer's inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/scratch.hpp"

namespace fuzz {

void FuzzOne(std::string_view input);

// The path of a file that holds the bytes, in a directory that lasts as long as the program.
inline std::string AsFile(std::string_view bytes, std::string_view name = "input") {
  static const test::ScratchDirectory directory;
  return directory.Write(name, bytes);
}

// Takes the input's first line off it, for a reader that needs more than one text.
inline std::string_view TakeLine(std::string_view& input) {
  const std::string_view line = input.substr(0, input.find('\n'));
  input.remove_prefix(line.size() < input.size() ? line.size() + 1 : line.size());
  return line;
}

// Makes a wrong answer as visible as a crash.
inline void Require(bool holds, const char* claim) {
  if (holds) return;
  std::fprintf(stderr, "Does not hold: %s\n", claim);
  std::abort();
}

}  // namespace fuzz

// Defined here because each program is a single source file.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::FuzzOne({reinterpret_cast<const char*>(data), size});
  return 0;
}
