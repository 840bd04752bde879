// Files and environment variables that last as long as one test.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace test {

// A fresh directory, removed with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory();
  ~ScratchDirectory();
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  const std::string& path() const { return path_; }
  std::string Path(std::string_view name) const;

  // Writes the file, and any directories that lead to it, and returns its path.
  std::string Write(std::string_view name, std::string_view bytes) const;
  // Makes a FIFO, and any directories that lead to it, and returns its path.
  std::string MakeFifo(std::string_view name) const;

 private:
  std::string path_;
};

// A scratch directory that is the process's working directory for its own lifetime.
class WorkingDirectory : public ScratchDirectory {
 public:
  WorkingDirectory();
  ~WorkingDirectory();

 private:
  std::string previous_;
};

// How many file descriptors the process has open.
int OpenDescriptors();

// The file's bytes; throws if it cannot be opened.
std::string ReadFile(const std::string& path);

// Sets an environment variable, or unsets it when there is no value, and puts the old state back.
class ScopedVariable {
 public:
  ScopedVariable(std::string name, const std::optional<std::string>& value);
  ~ScopedVariable();
  ScopedVariable(const ScopedVariable&) = delete;
  ScopedVariable& operator=(const ScopedVariable&) = delete;

 private:
  void Set(const std::optional<std::string>& value) const;

  std::string name_;
  std::optional<std::string> previous_;
};

}  // namespace test
