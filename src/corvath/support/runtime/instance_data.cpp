#include "corvath/support/runtime/instance_data.hpp"

#include <utility>

#include "corvath/support/runtime/thread_data.hpp"

namespace corvath {
namespace {

const InstanceDataBlock instanceDataTemplate;

void ReleaseOwnedObjects(InstanceDataBlock& block) {
  for (auto slot = block.ownedObjects.rbegin(); slot != block.ownedObjects.rend(); ++slot) {
    const ExternalObjectEntry entry = std::exchange(*slot, {});
    if (entry.object && entry.release) entry.release(entry.object);
  }
}

}  // namespace

void copyInstanceTemplate(InstanceDataBlock& block) {
  getThreadRuntimeData().functionStackDepth = 0;
  setCurrentInstanceData(nullptr);
  block = instanceDataTemplate;
}

void terminalReset(InstanceDataBlock& block) {
  block.crossingHistory = {};
  block.recentCrossings = {};
  block.crossingActive = {};
  block.crossingFlags = {};
  block.sampleCounter = block.nextSampleCounter = {};
  block.sampleActive = block.nextSampleActive = {};
  ReleaseOwnedObjects(block);
  for (BlockProfile& profile : std::span(block.blockProfiles).first(block.blockProfileCount)) profile.running = false;
  freeDelayMemory(block.delays);
}

}  // namespace corvath
