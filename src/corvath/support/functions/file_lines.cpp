#include "corvath/support/functions/file_lines.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "corvath/support/functions/file_position_cache.hpp"
#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/runtime/storage.hpp"

namespace corvath {
namespace {

std::string ScanLine(std::FILE* stream) {
  std::string line;
  for (int c = std::getc(stream); c != '\n' && c != EOF; c = std::getc(stream)) line += static_cast<char>(c);
  if (line.ends_with('\r')) line.pop_back();
  return line;
}

void CheckRead(std::FILE* stream, const std::string& fileName, int lineNumber) {
  if (!std::ferror(stream)) return;
  ModelicaFormatError("Error when reading line %i from file\n\"%s\":\n%s\n", lineNumber, fileName.c_str(),
                      std::strerror(errno));
}

[[noreturn]] void FailLineAt(const std::string& fileName, int lineNumber, int error) {
  releaseCachedFile(fileName);
  ModelicaFormatError("Error when reading line %i from file\n\"%s\":\n%s", lineNumber, fileName.c_str(),
                      std::strerror(error));
}

}  // namespace

int ModelIo_countFileLines(const std::string& fileName) {
  const platform::File stream = openFileAtLine(fileName, 0);
  int count = 0;
  for (int previous = '\n', c = 0; (c = std::getc(stream.get())) != EOF; previous = c) {
    if (previous == '\n') ++count;
  }
  CheckRead(stream.get(), fileName, std::max(count, 1));
  return count;
}

void ModelIo_readAllLines(const std::string& fileName, std::span<const char*> lines) {
  const platform::File stream = openFileAtLine(fileName, 0);
  int lineNumber = 0;
  for (const char*& line : lines) {
    const std::string text = ScanLine(stream.get());
    CheckRead(stream.get(), fileName, ++lineNumber);
    line = NewSimpleStringIfRoom(text);
    if (line == nullptr) {
      ModelicaFormatError(
          "Not enough memory to allocate string for reading line %i from file\n\"%s\".\n(this file contains %i "
          "lines)\n",
          lineNumber, fileName.c_str(), static_cast<int>(lines.size()));
    }
  }
}

const char* ModelIo_readLineAt(const std::string& fileName, int lineNumber, int& endOfFile) {
  platform::File stream = openFileAtLine(fileName, std::max(lineNumber, 0) - 1);
  const std::string text = ScanLine(stream.get());
  if (std::ferror(stream.get())) FailLineAt(fileName, lineNumber, errno);

  endOfFile = text.empty() && std::feof(stream.get());
  if (endOfFile) {
    releaseCachedFile(fileName);
    return ModelicaAllocateString(0);
  }
  const char* line = NewSimpleStringIfRoom(text);
  if (line == nullptr) FailLineAt(fileName, lineNumber, ENOMEM);
  storeFilePosition(std::move(stream), fileName, lineNumber);
  return line;
}

ReadLineRecord readLineAtRecord(const std::string& fileName, int lineNumber) {
  ReadLineRecord record{};
  record.line = ModelIo_readLineAt(fileName, lineNumber, record.atEndOfFile);
  return record;
}

StringArray readAllLinesArray(const std::string& fileName) {
  const StringArray lines = VectorAlloc<const char*>(ModelIo_countFileLines(fileName));
  ModelIo_readAllLines(fileName, lines.data);
  return lines;
}

}  // namespace corvath
