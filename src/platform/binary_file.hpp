// A file that is read and written at given offsets, without buffering: what was written is there if the process dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace platform {

class BinaryFile {
 public:
  BinaryFile() = default;
  BinaryFile(BinaryFile&& other) noexcept : descriptor_(std::exchange(other.descriptor_, closed)) {}
  BinaryFile& operator=(BinaryFile other) noexcept {
    std::swap(descriptor_, other.descriptor_);
    return *this;
  }
  ~BinaryFile();

  // Both open for reading and writing, and give a closed file on failure. A new file is private to its owner.
  static BinaryFile Create(const std::string& path);
  static BinaryFile OpenExisting(const std::string& path);

  bool isOpen() const { return descriptor_ != closed; }

  // False unless every byte was transferred.
  bool ReadAt(std::int64_t offset, std::span<std::byte> bytes) const;
  bool WriteAt(std::int64_t offset, std::span<const std::byte> bytes) const;

 private:
  static constexpr int closed = -1;

  explicit BinaryFile(int descriptor) : descriptor_(descriptor) {}

  int descriptor_ = closed;
};

}  // namespace platform
