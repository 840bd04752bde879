#include "corvath/support/runtime/thread_data.hpp"

#include <pthread.h>

#include <type_traits>
#include <utility>

#include "corvath/support/runtime/stack.hpp"

namespace corvath {

static_assert(std::is_trivially_destructible_v<ThreadRuntimeData>);
constinit thread_local ThreadRuntimeData threadRuntimeData;

namespace {

void ReleaseThreadData(void* record) {
  auto& thread = *static_cast<ThreadRuntimeData*>(record);
  freeStorageStacks(thread);
  delete std::exchange(thread.standInData, nullptr);
}

// Lives from load to unload. Deleting the key keeps threads that end later from calling into unmapped code; what
// those threads hold is not released. Neither is it in a process that has run out of keys.
class ThreadDataSlot {
 public:
  ThreadDataSlot() : created_(pthread_key_create(&key_, ReleaseThreadData) == 0) {}
  ~ThreadDataSlot() {
    ReleaseThreadData(&threadRuntimeData);
    if (created_) pthread_key_delete(key_);
  }

  void ReleaseAtThreadEnd() const {
    if (created_) pthread_setspecific(key_, &threadRuntimeData);
  }

 private:
  pthread_key_t key_;
  bool created_;
};

const ThreadDataSlot threadDataSlot;

template <class T>
T& MadeOnFirstUse(T*& owned) {
  if (!owned) {
    owned = new T;
    threadDataSlot.ReleaseAtThreadEnd();
  }
  return *owned;
}

}  // namespace

StorageStacks& allocateStorageStacks() { return MadeOnFirstUse(threadRuntimeData.storage); }

void freeStorageStacks(ThreadRuntimeData& thread) { delete std::exchange(thread.storage, nullptr); }

InstanceDataBlock& StandInInstanceData() { return MadeOnFirstUse(threadRuntimeData.standInData); }

}  // namespace corvath
