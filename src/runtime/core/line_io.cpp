/*
 * Opens files and moves text between streams and strings. The line readers all rest on
 * ReadLinePart, which collects characters up to a line end, a size or the end of the file; most go
 * on through ReadTrimmedLine, which drops blanks and counts what it consumed. Numbers are scanned
 * straight from the stream instead, and output lines are built up by the caller and written once
 * they are long enough.
 */
#include "runtime/core/line_io.hpp"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <limits>
#include <utility>

#include "platform/c_locale.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/paths.hpp"
#include "runtime/core/text.hpp"

namespace qel {
namespace {

constexpr std::size_t anySize = std::numeric_limits<std::size_t>::max();

// The size counts a terminator as fgets does, so 81 gives at most 80 characters, and a size of 0
// or 1 gives nothing. A longer line continues in the next call. The last line of a file may come
// without its line end.
std::optional<std::string> ReadLinePart(std::FILE* stream, std::size_t size) {
  std::string line;
  while (line.size() + 1 < size && !line.ends_with('\n')) {
    const int c = getc_unlocked(stream);
    if (c == EOF) break;
    line += static_cast<char>(c);
  }
  if (line.empty()) return std::nullopt;
  return line;
}

// The count includes the line that is returned: two empty lines and then "abc" give 3 when empty
// lines are skipped. It counts parts, so a line longer than the size adds more than one. At the
// end of the file it still holds the number of lines skipped.
std::optional<std::string> ReadTrimmedLine(std::FILE* stream, std::size_t size, EmptyLines emptyLines, int& count) {
  count = 0;
  while (const auto line = ReadLinePart(stream, size)) {
    ++count;
    const std::string_view whole = StripLineEnd(*line);
    const std::string_view trimmed = TrimLeadingBlanks(whole);
    // A line of blanks is empty only after trimming, so testing the untrimmed text tells it from a
    // line that is only a line end.
    if (!trimmed.empty() || (whole.empty() && emptyLines == EmptyLines::keep)) return std::string(trimmed);
  }
  return std::nullopt;
}

bool ScanNumber(std::FILE* stream, double& value) { return std::fscanf(stream, "%le", &value) == 1; }

// "%d" would keep only the low bits of a number that is too large, which may well be 0.
bool ScanNumber(std::FILE* stream, int& value) {
  long long wide = 0;
  if (std::fscanf(stream, "%lld", &wide) != 1) return false;
  value = static_cast<int>(std::clamp<long long>(wide, INT_MIN, INT_MAX));
  return true;
}

}  // namespace

File::File(const std::string& path, const char* mode) {
  const std::string_view opening(mode);
  // A mode with '+' also writes, so "r+" takes the other path.
  if (opening.starts_with('r') && opening.find('+') == std::string_view::npos) {
    auto [stream, failure] = platform::OpenForReading(path, mode);
    stream_ = std::move(stream);
    failure_ = failure;
  } else if (IsDirectory(path)) {
    failure_ = {EISDIR, true};
  } else {
    // The added "e" sets close-on-exec, which keeps the file from child processes.
    stream_.reset(std::fopen(path.c_str(), (std::string(mode) + "e").c_str()));
    if (!stream_) failure_ = {errno};
  }
}

bool File::Close() {
  if (!stream_) return false;
  // The error flag goes away with the stream, so it is read first. Releasing the pointer then
  // leaves the stream to be closed just once, here.
  const bool intact = std::ferror(get()) == 0;
  return std::fclose(stream_.release()) == 0 && intact;
}

std::optional<std::string> ReadWholeLine(std::FILE* stream) { return ReadLinePart(stream, anySize); }

std::optional<std::string> ReadNextLine(std::FILE* stream, EmptyLines emptyLines) {
  return ReadLineSkipping(stream, anySize, emptyLines);
}

std::optional<std::string> ReadLineSkipping(std::FILE* stream, std::size_t size, EmptyLines emptyLines) {
  int count = 0;
  return ReadTrimmedLine(stream, size, emptyLines, count);
}

std::optional<std::string> ReadLineCounting(std::FILE* stream, std::size_t size, int& count) {
  return ReadTrimmedLine(stream, size, EmptyLines::skip, count);
}

// Unlike the trimming readers, this one keeps leading blanks and skips nothing.
std::optional<std::string> ReadLineOrBlank(std::FILE* stream, std::size_t size) {
  const auto line = ReadLinePart(stream, size);
  if (!line) return std::nullopt;
  const std::string_view text = StripLineEnd(*line);
  return std::string(text.empty() ? " " : text);
}

// Scanning stops at the first failure: values before it are already stored, and those after it
// keep what they had. An integer scan stops at a decimal point, so "1.5" gives 1 and leaves ".5"
// for the next number.
bool ReadRealsAndInts(std::FILE* stream, std::span<double> reals, std::span<int> ints, const char* message) {
  const auto scan = [stream](auto& value) {
    // The decimal sign must be a point whatever locale the host has set.
    const platform::ScopedCLocale cLocale;
    return ScanNumber(stream, value);
  };
  if (std::ranges::all_of(reals, scan) && std::ranges::all_of(ints, scan)) return true;
  if (message != nullptr) SystemError(message);
  return false;
}

void WriteLineAndReset(std::string& line, std::FILE* stream, std::optional<std::string_view> prefix) {
  std::fprintf(stream, "%s\n", line.c_str());
  if (prefix) line = *prefix;
}

// The limit is tested after appending and a piece is not split, so a written line can exceed it:
// with a limit of 80, 78 characters and a piece of 5 go out as 83. Without a prefix the written
// text stays in the line.
void AppendAndWrap(std::string& line, std::string_view piece, std::FILE* stream, std::optional<std::string_view> prefix,
                   std::size_t limit) {
  line += piece;
  if (line.size() > limit) WriteLineAndReset(line, stream, prefix);
}

}  // namespace qel
