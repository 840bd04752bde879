// Open files, and the line readers and writers that every text file of the runtime goes through. Each reader gives
// nothing at the end of the file.
#pragma once

#include <cstddef>
#include <cstdio>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "platform/file.hpp"

namespace qel {

// Owns an open stream, or none.
class File {
 public:
  File() = default;
  // Opens as fopen does, except that child processes do not inherit the file. For reading ("r", "rb") only a regular
  // file opens, without waiting for the writer of a FIFO; for writing a directory is refused.
  File(const std::string& path, const char* mode);

  explicit operator bool() const { return stream_ != nullptr; }
  std::FILE* get() const { return stream_.get(); }
  // Why the file did not open.
  const platform::OpenFailure& failure() const { return failure_; }

  // False if no file was open, or if anything done to it has failed.
  bool Close();

 private:
  platform::File stream_;
  platform::OpenFailure failure_;
};

// The next line, of any length, with its line end.
std::optional<std::string> ReadWholeLine(std::FILE* stream);

// What becomes of a line that is only a line end. A line of blanks is always skipped.
enum class EmptyLines { keep, skip };

// The next line, without its line end and its leading blanks.
std::optional<std::string> ReadNextLine(std::FILE* stream, EmptyLines emptyLines = EmptyLines::skip);

// These four take a line in parts of at most size - 1 characters.

std::optional<std::string> ReadLineSkipping(std::FILE* stream, std::size_t size, EmptyLines emptyLines);
inline std::optional<std::string> GetNonBlankLine(std::FILE* stream, std::size_t size) {
  return ReadLineSkipping(stream, size, EmptyLines::skip);
}
// GetNonBlankLine, which also sets count to the number of lines that it consumed.
std::optional<std::string> ReadLineCounting(std::FILE* stream, std::size_t size, int& count);
// The next line without its line end; one blank in place of an empty line.
std::optional<std::string> ReadLineOrBlank(std::FILE* stream, std::size_t size);

// Fills the reals and then the integers from numbers separated by white space. At the first that cannot be read the
// result is false, after SystemError if there is a message. An integer beyond 32 bits gives the nearest within them.
bool ReadRealsAndInts(std::FILE* stream, std::span<double> reals, std::span<int> ints, const char* message = nullptr);

// Writes the line and a line end. With a prefix, the line then starts anew as that prefix.
void WriteLineAndReset(std::string& line, std::FILE* stream, std::optional<std::string_view> prefix);
// Appends the piece, and writes the line out once it is longer than the limit.
void AppendAndWrap(std::string& line, std::string_view piece, std::FILE* stream, std::optional<std::string_view> prefix,
                   std::size_t limit);

}  // namespace qel
