/*
 * Opens files as bare descriptors and moves whole buffers at explicit offsets. The descriptor's
 * own file position is neither used nor moved.
 */
#include "platform/binary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/file.hpp"

namespace platform {

BinaryFile BinaryFile::Create(const std::string& path) {
  return BinaryFile(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

BinaryFile BinaryFile::OpenExisting(const std::string& path) {
  // After a failed open, Release yields -1, which makes a closed file.
  return BinaryFile(OpenRegularFile(path, O_RDWR).descriptor.Release());
}

bool BinaryFile::ReadAt(std::int64_t offset, std::span<std::byte> bytes) const {
  return TransferAll(bytes, [&](std::byte* data, std::size_t size) {
    // A short transfer resumes where it stopped: after 300 bytes at offset 4000, the next call
    // starts at 4300.
    return pread(descriptor_.number(), data, size, offset + (data - bytes.data()));
  });
}

bool BinaryFile::WriteAt(std::int64_t offset, std::span<const std::byte> bytes) const {
  return TransferAll(bytes, [&](const std::byte* data, std::size_t size) {
    return pwrite(descriptor_.number(), data, size, offset + (data - bytes.data()));
  });
}

}  // namespace platform
