// The POSIX directory streams, with positions that count entries. Every operation clears errno first, so that a caller
// can tell the end of a stream from a failure.
#pragma once

#include <dirent.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace corvath::directory {

struct DIR {
  struct Closer {
    void operator()(::DIR* search) const { ::closedir(search); }
  };

  std::unique_ptr<::DIR, Closer> searchHandle;
  std::int64_t position = 0;  // entries delivered, or -1 at the end
};

struct dirent {
  std::string_view d_name;  // valid until the stream's next operation
};

// Fails with ENOTDIR for an empty path too, and with ENOENT whenever the path's status cannot be read.
std::optional<DIR> opendir(const std::string& path);

// The next entry, "." and ".." among them; nothing at the end and after a failure, which sets errno.
std::optional<dirent> readdir(DIR& stream);

// 0, or -1 for a failure. A stream that is merely dropped closes itself.
int closedir(DIR stream);

void rewinddir(DIR& stream);
std::int64_t telldir(const DIR& stream);

// Reads that many entries again from the start; -1 goes to the end, and less than that is refused with EINVAL.
void seekdir(DIR& stream, std::int64_t position);

}  // namespace corvath::directory
