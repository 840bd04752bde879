#include "platform/binary_file.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace platform {
namespace {

template <class Transfer, class Byte>
bool TransferAll(Transfer transfer, int descriptor, std::int64_t offset, std::span<Byte> bytes) {
  while (!bytes.empty()) {
    const ssize_t count = transfer(descriptor, bytes.data(), bytes.size(), offset);
    if (count < 0 && errno == EINTR) continue;
    if (count <= 0) return false;
    bytes = bytes.subspan(count);
    offset += count;
  }
  return true;
}

}  // namespace

BinaryFile::~BinaryFile() {
  if (isOpen()) close(descriptor_);
}

BinaryFile BinaryFile::Create(const std::string& path) {
  return BinaryFile(open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
}

BinaryFile BinaryFile::OpenExisting(const std::string& path) {
  return BinaryFile(open(path.c_str(), O_RDWR | O_CLOEXEC));
}

bool BinaryFile::ReadAt(std::int64_t offset, std::span<std::byte> bytes) const {
  return TransferAll(pread, descriptor_, offset, bytes);
}

bool BinaryFile::WriteAt(std::int64_t offset, std::span<const std::byte> bytes) const {
  return TransferAll(pwrite, descriptor_, offset, bytes);
}

}  // namespace platform
