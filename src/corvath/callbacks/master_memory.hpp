// The master's allocateMemory and freeMemory as a memory resource. All that an instance or an FMU state owns comes
// from one of these.
#pragma once

#include <cstddef>
#include <memory_resource>

#include "fmi/fmi2.hpp"

namespace corvath {

// Throws std::bad_alloc when the master has no memory. Blocks are aligned as those of calloc are.
class MasterMemory final : public std::pmr::memory_resource {
 public:
  explicit MasterMemory(const fmi2CallbackFunctions& functions)
      : allocateMemory_(functions.allocateMemory), freeMemory_(functions.freeMemory) {}

 private:
  void* do_allocate(std::size_t bytes, std::size_t alignment) override;
  void do_deallocate(void* block, std::size_t bytes, std::size_t alignment) override;
  bool do_is_equal(const std::pmr::memory_resource& other) const noexcept override { return this == &other; }

  fmi2CallbackAllocateMemory allocateMemory_;
  fmi2CallbackFreeMemory freeMemory_;
};

// Destroys and frees a record that the master held a handle to. Such a record contains the resource it came from.
template <class Record>
void DeleteRecord(Record& record) {
  MasterMemory memory = record.memory;
  std::pmr::polymorphic_allocator<>(&memory).delete_object(&record);
}

}  // namespace corvath
