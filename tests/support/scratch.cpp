/*
 * Gives a test its own directory, working directory and environment, and undoes each in a
 * destructor, so a failed assertion cleans up too. The writers build on Path and create parent
 * directories first. Working directory and environment belong to the whole process, so tests that
 * change them must not overlap on threads.
 */
#include "tests/support/scratch.hpp"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace test {

ScratchDirectory::ScratchDirectory() : path_(std::filesystem::temp_directory_path() / "units-test-XXXXXX") {
  // mkdtemp overwrites the six X's in place, so path_ then holds the real name.
  if (mkdtemp(path_.data()) == nullptr) throw std::runtime_error("cannot create " + path_);
}

ScratchDirectory::~ScratchDirectory() {
  // The overload with an error code keeps remove_all from throwing out of a destructor.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string ScratchDirectory::Path(std::string_view name) const { return std::filesystem::path(path_) / name; }

std::string ScratchDirectory::Write(std::string_view name, std::string_view bytes) const {
  const std::filesystem::path file = Path(name);
  std::filesystem::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << bytes;
  return file;
}

std::string ScratchDirectory::MakeFifo(std::string_view name) const {
  const std::filesystem::path fifo = Path(name);
  std::filesystem::create_directories(fifo.parent_path());
  if (mkfifo(fifo.c_str(), 0600) != 0) throw std::runtime_error("cannot make the FIFO " + fifo.string());
  return fifo;
}

WorkingDirectory::WorkingDirectory() : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(path());
}

// This runs before the base destructor, so the process has left the directory by the time it is
// removed.
WorkingDirectory::~WorkingDirectory() { std::filesystem::current_path(previous_); }

int OpenDescriptors() { return std::ranges::distance(std::filesystem::directory_iterator("/proc/self/fd")); }

std::string ReadFile(const std::string& path) {
  const std::ifstream file(path, std::ios::binary);
  if (!file) throw std::runtime_error("cannot open " + path);
  std::ostringstream bytes;
  // An empty file sets the failbit of bytes here, but str() still returns the empty string.
  bytes << file.rdbuf();
  return bytes.str();
}

ScopedVariable::ScopedVariable(std::string name, const std::optional<std::string>& value) : name_(std::move(name)) {
  // The value is copied because a later setenv may invalidate the pointer. An unset variable
  // leaves previous_ empty, and the destructor then unsets it again.
  if (const char* old = std::getenv(name_.c_str())) previous_ = old;
  Set(value);
}

ScopedVariable::~ScopedVariable() { Set(previous_); }

void ScopedVariable::Set(const std::optional<std::string>& value) const {
  if (value) {
    setenv(name_.c_str(), value->c_str(), 1);
  } else {
    unsetenv(name_.c_str());
  }
}

}  // namespace test
