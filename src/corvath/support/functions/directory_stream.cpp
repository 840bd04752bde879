/*
 * Wraps the POSIX directory calls in a stream that counts the entries it has read, so that a
 * position is a plain number of entries, or atEnd once the end is reached. Reading clears errno
 * first, so that an empty result with errno 0 means the end.
 */
#include "corvath/support/functions/directory_stream.hpp"

#include <sys/stat.h>

#include <cerrno>

namespace corvath::directory {
namespace {

constexpr std::int64_t atEnd = -1;

}  // namespace

std::optional<DIR> opendir(const std::string& path) {
  errno = 0;
  if (struct stat status{}; stat(path.c_str(), &status) != 0) {
    errno = path.empty() ? ENOTDIR : ENOENT;
    return std::nullopt;
  }
  DIR stream;
  stream.searchHandle.reset(::opendir(path.c_str()));
  if (!stream.searchHandle) return std::nullopt;
  return stream;
}

std::optional<dirent> readdir(DIR& stream) {
  errno = 0;
  const ::dirent* entry = stream.position != atEnd ? ::readdir(stream.searchHandle.get()) : nullptr;
  if (entry == nullptr) {
    stream.position = atEnd;
    return std::nullopt;
  }
  ++stream.position;
  return dirent{entry->d_name};
}

int closedir(DIR stream) {
  errno = 0;
  // Released first, so that the handle's owner does not close it again.
  return ::closedir(stream.searchHandle.release());
}

void rewinddir(DIR& stream) {
  errno = 0;
  ::rewinddir(stream.searchHandle.get());
  stream.position = 0;
}

std::int64_t telldir(const DIR& stream) {
  errno = 0;
  return stream.position;
}

void seekdir(DIR& stream, std::int64_t position) {
  if (position < atEnd) {
    errno = EINVAL;
    return;
  }
  // Position 3 is reached by rewinding and reading three entries.
  rewinddir(stream);
  if (position == atEnd) stream.position = atEnd;
  while (stream.position < position && readdir(stream)) continue;
}

}  // namespace corvath::directory
