#include "platform/staged_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/descriptor.hpp"
#include "platform/file.hpp"

namespace platform {

StagedFile::StagedFile(const std::string& path) : target_(platform::ResolvedPath(path.c_str()).value_or(path)) {}

StagedFile::~StagedFile() {
  if (!staged_.empty()) std::remove(staged_.c_str());
}

std::optional<std::string> StagedFile::Begin() {
  struct stat old {};
  const bool exists = stat(target_.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return target_;
  if (target_.empty() || (exists && access(target_.c_str(), W_OK) != 0)) return std::nullopt;

  // A name may be taken by another writer, or by what a process that died has left behind.
  for (int number = 0;; ++number) {
    const std::string name = target_ + ".new" + std::to_string(number);
    const Descriptor file(open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, DEFFILEMODE));
    if (file.isOpen()) {
      if (exists) fchmod(file.number(), old.st_mode & ACCESSPERMS);
      return staged_ = name;
    }
    if (errno != EEXIST) return std::nullopt;
  }
}

bool StagedFile::Write(std::string_view contents) {
  const std::optional<std::string> path = Begin();
  File file(path ? std::fopen(path->c_str(), "w") : nullptr);
  return file && std::fwrite(contents.data(), 1, contents.size(), file.get()) == contents.size() &&
         std::fclose(file.release()) == 0;
}

bool StagedFile::Commit() {
  if (!staged_.empty() && std::rename(staged_.c_str(), target_.c_str()) != 0) return false;
  staged_.clear();
  return true;
}

}  // namespace platform
