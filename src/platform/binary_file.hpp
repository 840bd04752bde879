// A file that is read and written at given offsets, without buffering: what was written is there if the process dies.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "platform/descriptor.hpp"

namespace platform {

class BinaryFile {
 public:
  BinaryFile() = default;

  // Both open for reading and writing, and give a closed file on failure. A new file is private to its owner; an
  // existing one must be a regular file.
  static BinaryFile Create(const std::string& path);
  static BinaryFile OpenExisting(const std::string& path);

  bool isOpen() const { return descriptor_.isOpen(); }

  // False unless every byte was transferred.
  bool ReadAt(std::int64_t offset, std::span<std::byte> bytes) const;
  bool WriteAt(std::int64_t offset, std::span<const std::byte> bytes) const;

 private:
  explicit BinaryFile(int descriptor) : descriptor_(descriptor) {}

  Descriptor descriptor_;
};

}  // namespace platform
