// The contents of a zip archive, in a temporary directory that is removed with this object.
#pragma once

#include <filesystem>

namespace host {

class UnpackedArchive {
 public:
  // Throws Error, also for an entry that would land outside the directory.
  explicit UnpackedArchive(const std::filesystem::path& path);
  ~UnpackedArchive();
  UnpackedArchive(const UnpackedArchive&) = delete;
  UnpackedArchive& operator=(const UnpackedArchive&) = delete;

  const std::filesystem::path& directory() const { return directory_; }

 private:
  UnpackedArchive();

  std::filesystem::path directory_;
};

}  // namespace host
