// The one simulation of an older library, which all its FMI instances and any QEL host share. Its context and its model
// last from loading to unloading; its system is made on demand and ends with the run, or with any fatal exit.
#pragma once

#include <mutex>
#include <optional>

#include "fmu/common/guard.hpp"
#include "fmu/common/simulation.hpp"

namespace qel {

class Library : public Simulation {
 public:
  Library() : Simulation(Revision::older) {}

  // Runs the work under a guard, and tells whether it came to its end. If it did not, the system is gone.
  template <class Work>
  bool Try(const char* operation, Work work) {
    const std::optional<int> exitCode = Guard(system.get(), operation, work);
    if (exitCode) ModelExit(*exitCode);
    return !exitCode;
  }

  // The same for work on the system. False, with nothing done, if there is none.
  template <class Work>
  bool TryOnSystem(const char* operation, Work work) {
    return system && Try(operation, [&] { work(*system); });
  }

  // These two belong within Try.
  GlobalSystem& GetOrCreateSystem();
  void SetWorkingDir(std::string_view directory);

  // Whether a run has been started, and the time is one that it can be asked for.
  bool CanStepTo(double end) const;

  // The communication point at which the system stands: where its run started, then the end of each step, whichever
  // host asked for them. A fixed-step run may not yet have integrated the last bit of the way. None without a run.
  std::optional<double> reachedTime() const { return reachedTime_; }
  void Reached(double time) { reachedTime_ = time; }

  // The ways of ending the system, which do nothing if there is none. The first is false after a fatal exit.
  bool TerminateWorker();
  void SignalModelUnload();

  // May be called from any thread.
  void RequestStop();

  // What the last instance has set is not to reach the next one.
  void AddInstance() { ++instanceCount_; }
  void RemoveInstance();

 private:
  void ModelExit(int code);
  void ReplaceSystem(std::unique_ptr<GlobalSystem> replacement);

  std::mutex systemMutex_;  // keeps a stop request from a system that is coming or going
  int instanceCount_ = 0;
  std::optional<double> reachedTime_;
};

Library& ThisLibrary();

}  // namespace qel
