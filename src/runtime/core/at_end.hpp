// Work that is put off: until the end of the run, until the system is freed, or to every ten minutes of a long run.
#pragma once

#include <functional>

namespace qel {

struct GlobalSystem;

// At the end of the run the callbacks are called with its exit code, the last installed first. Then the restores are
// made, again the last first. All are forgotten afterwards.
void InstallAtEnd(GlobalSystem& system, std::function<void(int exitCode)> callback);
void InstallIntRestore(GlobalSystem& system, int& target, int value);
void InstallRealRestore(GlobalSystem& system, double& target, double value);
void QelcallAtEnd(GlobalSystem& system, int exitCode);

// Until the end of the run, RunPeriodic calls these in order, unless it did within the last 600 s of the clock. In that
// case it returns the whole seconds since; otherwise 0.
void InstallPeriodic(GlobalSystem& system, std::function<void()> callback);
int RunPeriodic(GlobalSystem& system);
int RunPeriodic(GlobalSystem& system, double (*clock)());

// RunUnload calls these in order, and then forgets everything that was installed.
void InstallUnload(GlobalSystem& system, std::function<void()> callback);
void RunUnload(GlobalSystem& system);

}  // namespace qel
