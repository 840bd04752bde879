#include "corvath/support/functions/file_position_cache.hpp"

#include <mutex>
#include <unordered_map>
#include <utility>

#include "corvath/support/runtime/messages.hpp"

namespace corvath {
namespace {

struct FilePositionEntry {
  platform::File stream;
  int lineNumber = 0;
};

class FilePositionCache {
 public:
  // The entry stays behind without its stream, so that handing the stream back allocates nothing.
  FilePositionEntry Lend(const std::string& fileName) {
    const std::lock_guard lock(fileCacheLock_);
    const auto found = entries_.find(fileName);
    return found != entries_.end() ? std::exchange(found->second, {}) : FilePositionEntry();
  }

  void Store(const std::string& fileName, FilePositionEntry entry) {
    const std::lock_guard lock(fileCacheLock_);
    std::swap(entries_[fileName], entry);
  }

  void Release(const std::string& fileName) {
    const std::lock_guard lock(fileCacheLock_);
    entries_.erase(fileName);
  }

 private:
  std::mutex fileCacheLock_;
  std::unordered_map<std::string, FilePositionEntry> entries_;
};

FilePositionCache cache;

// The remembered stream, rewound unless the wanted line lies ahead of it, or else a new one.
FilePositionEntry StreamBefore(const std::string& fileName, int lineNumber) {
  if (FilePositionEntry kept = cache.Lend(fileName); kept.stream) {
    if (lineNumber != 0 && lineNumber >= kept.lineNumber) return kept;
    if (std::fseek(kept.stream.get(), 0, SEEK_SET) == 0) return {std::move(kept.stream), 0};
  }
  auto [stream, failure] = platform::OpenForReading(fileName, "r");
  if (!stream) {
    ModelicaFormatError("Not possible to open file \"%s\" for reading:\n%s\n", fileName.c_str(), failure.Text());
  }
  return {std::move(stream), 0};
}

}  // namespace

platform::File openFileAtLine(const std::string& fileName, int lineNumber) {
  auto [stream, linesRead] = StreamBefore(fileName, lineNumber);
  while (linesRead != lineNumber) {
    const int c = std::getc(stream.get());
    if (c == EOF) break;
    if (c == '\n') ++linesRead;
  }
  return std::move(stream);
}

void storeFilePosition(platform::File stream, const std::string& fileName, int lineNumber) {
  cache.Store(fileName, {std::move(stream), lineNumber});
}

void releaseCachedFile(const std::string& fileName) { cache.Release(fileName); }

}  // namespace corvath
