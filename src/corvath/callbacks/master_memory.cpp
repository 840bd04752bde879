/*
 * Forwards allocation to the master's callbacks and turns a null block into std::bad_alloc, as a
 * memory resource must.
 */
#include "corvath/callbacks/master_memory.hpp"

#include <new>

namespace corvath {

void* MasterMemory::do_allocate(std::size_t bytes, std::size_t /*alignment*/) {
  void* const block = allocateMemory_(1, bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void MasterMemory::do_deallocate(void* block, std::size_t /*bytes*/, std::size_t /*alignment*/) { freeMemory_(block); }

}  // namespace corvath
