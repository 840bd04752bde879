// Replacing a file so that a failure part of the way does not lose the old one.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The new contents wait in a file beside the target, which is removed unless they are committed.
class StagedFile {
 public:
  // A symbolic link stands for the file that it leads to.
  explicit StagedFile(const std::string& path);
  ~StagedFile();
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Where to write the new contents, or nothing if the target cannot be replaced. A device or a pipe has no contents
  // to lose, and is written itself.
  [[nodiscard]] std::optional<std::string> Begin();

  // Begins, and writes all the contents.
  [[nodiscard]] bool Write(std::string_view contents);

  [[nodiscard]] bool Commit();

 private:
  std::string target_;
  std::string staged_;  // empty while nothing waits
};

}  // namespace platform
