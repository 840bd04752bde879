/*
 * Resets an instance block in two ways. copyInstanceTemplate overwrites it whole and calls no
 * release function, so objects still owned need terminalReset first, which releases them and
 * clears only the state of the run.
 */
#include "corvath/support/runtime/instance_data.hpp"

#include <algorithm>
#include <utility>

#include "corvath/support/runtime/thread_data.hpp"

namespace corvath {
namespace {

const InstanceDataBlock instanceDataTemplate;

// The slot is emptied before the call, so a second reset cannot release the object again.
void Release(ExternalObjectEntry& slot) {
  const ExternalObjectEntry entry = std::exchange(slot, {});
  if (entry.object && entry.release) entry.release(entry.object);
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
  std::for_each(block.ownedObjects.rbegin(), block.ownedObjects.rend(), Release);
  for (BlockProfile& profile : std::span(block.blockProfiles).first(block.blockProfileCount)) profile.running = false;
  freeDelayMemory(block.delays);
}

}  // namespace corvath
