#include "runtime/core/at_end.hpp"

#include <optional>
#include <utility>
#include <vector>

#include "platform/clock.hpp"
#include "runtime/core/global_system.hpp"

namespace qel {
namespace {

constexpr std::string_view recordName = "QEL_Install_At_End";
constexpr double periodicSeconds = 600;

struct AtEndRecord {
  std::vector<std::function<void(int)>> atEnd;
  std::vector<std::function<void()>> restores;
  std::vector<std::function<void()>> periodic;
  std::optional<double> lastPeriodicRun;
  std::vector<std::function<void()>> unload;
};

AtEndRecord& RecordOf(GlobalSystem& system) {
  if (auto* record = system.namedObjects.GetNamedObject<AtEndRecord>(recordName, 0)) return *record;
  return std::any_cast<AtEndRecord&>(system.namedObjects.StoreNamedObject(recordName, 0, AtEndRecord{}));
}

// The list is emptied first, so that a callback may install others, and none runs twice if one fails.
template <class Callbacks, class... Arguments>
void RunBackwards(Callbacks& list, Arguments... arguments) {
  const Callbacks taken = std::exchange(list, {});
  for (auto callback = taken.rbegin(); callback != taken.rend(); ++callback) (*callback)(arguments...);
}

}  // namespace

void InstallAtEnd(GlobalSystem& system, std::function<void(int)> callback) {
  if (callback) RecordOf(system).atEnd.push_back(std::move(callback));
}

void InstallIntRestore(GlobalSystem& system, int& target, int value) {
  RecordOf(system).restores.emplace_back([&target, value] { target = value; });
}

void InstallRealRestore(GlobalSystem& system, double& target, double value) {
  RecordOf(system).restores.emplace_back([&target, value] { target = value; });
}

void QelcallAtEnd(GlobalSystem& system, int exitCode) {
  AtEndRecord& record = RecordOf(system);
  RunBackwards(record.atEnd, exitCode);
  RunBackwards(record.restores);
  record.periodic.clear();
  record.lastPeriodicRun.reset();
}

void InstallPeriodic(GlobalSystem& system, std::function<void()> callback) {
  if (callback) RecordOf(system).periodic.push_back(std::move(callback));
}

int RunPeriodic(GlobalSystem& system) { return RunPeriodic(system, platform::MonotonicSeconds); }

int RunPeriodic(GlobalSystem& system, double (*clock)()) {
  AtEndRecord& record = RecordOf(system);
  if (record.periodic.empty()) return 0;
  if (record.lastPeriodicRun) {
    const double elapsed = clock() - *record.lastPeriodicRun;
    if (elapsed <= periodicSeconds) return static_cast<int>(elapsed);
  }
  // A copy, as a callback may install another.
  for (const auto& callback : std::vector(record.periodic)) callback();
  record.lastPeriodicRun = clock();
  return 0;
}

void InstallUnload(GlobalSystem& system, std::function<void()> callback) {
  if (callback) RecordOf(system).unload.push_back(std::move(callback));
}

void RunUnload(GlobalSystem& system) {
  const AtEndRecord record = std::exchange(RecordOf(system), {});
  for (const auto& callback : record.unload) callback();
}

}  // namespace qel
