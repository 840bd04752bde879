#include "runtime/core/staged_file.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "runtime/core/line_io.hpp"

namespace qel {
namespace {

bool WriteAndClose(File file, std::string_view contents) {
  return file && std::fwrite(contents.data(), 1, contents.size(), file.get()) == contents.size() && file.Close();
}

}  // namespace

StagedFile::StagedFile(const std::string& path) {
  const std::unique_ptr<char, void (*)(void*)> resolved(realpath(path.c_str(), nullptr), std::free);
  target_ = resolved ? resolved.get() : path;
}

StagedFile::~StagedFile() {
  if (!staged_.empty()) std::remove(staged_.c_str());
}

bool StagedFile::Write(std::string_view contents) {
  struct stat old {};
  const bool exists = stat(target_.c_str(), &old) == 0;
  if (exists && !S_ISREG(old.st_mode)) return WriteAndClose(File(target_, "w"), contents);
  if (exists && access(target_.c_str(), W_OK) != 0) return false;

  const std::string name = target_ + ".new" + std::to_string(getpid());
  File file(name, "wx");
  if (!file) return false;
  staged_ = name;
  if (exists) fchmod(fileno(file.get()), old.st_mode & ACCESSPERMS);
  return WriteAndClose(std::move(file), contents);
}

bool StagedFile::Commit() {
  if (!staged_.empty() && std::rename(staged_.c_str(), target_.c_str()) != 0) return false;
  staged_.clear();
  return true;
}

}  // namespace qel
