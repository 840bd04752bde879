// Replacing a file so that a failure part of the way does not lose the old one.
#pragma once

#include <string>
#include <string_view>

namespace qel {

// The new contents wait in a file beside the target, which is removed unless they are committed.
class StagedFile {
 public:
  // A symbolic link stands for the file that it leads to.
  explicit StagedFile(const std::string& path);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // A target that is a device or a pipe cannot be replaced, and is written at once.
  [[nodiscard]] bool Write(std::string_view contents);
  [[nodiscard]] bool Commit();

 private:
  std::string target_;
  std::string staged_;  // empty while nothing waits
};

}  // namespace qel
