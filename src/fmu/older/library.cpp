/*
 * Keeps one system for the whole library, made on first use by GetOrCreateSystem. TerminateWorker,
 * SignalModelUnload and ModelExit are the ways out: each does its closing work under Guard and
 * then drops the system, even if that work exits. Changes of the system here go through
 * ReplaceSystem.
 */
#include "fmu/older/library.hpp"

#include <cstdio>
#include <string>
#include <tuple>

#include "fmu/common/step_driver.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/solvers/ode/integrate.hpp"

namespace qel {
namespace {

// No static object, because at exit that would go before the host's own, whose destructors may still free instances.
constinit Library* library = nullptr;

[[gnu::constructor]] void Load() {
  SetPrintHook(std::vfprintf);
  library = new Library;
}

[[gnu::destructor]] void Unload() { delete library; }

void FlushStreams() {
  std::fflush(stderr);
  std::fflush(stdout);
}

}  // namespace

Library& ThisLibrary() { return *library; }

GlobalSystem& Library::GetOrCreateSystem() {
  if (!system) {
    ReplaceSystem(model->ModelSetUpSystem(context));
    SetRunFileNames(system->runFiles, model->definition().name);
  }
  return *system;
}

void Library::SetWorkingDir(std::string_view directory) {
  // "runs" becomes "runs/" before the model's name, while "runs/" and an empty directory are used
  // as they are.
  const bool needsSlash = !directory.empty() && !directory.ends_with('/') && !directory.ends_with('\\');
  SetRunFileNames(GetOrCreateSystem().runFiles,
                  std::string(directory) + (needsSlash ? "/" : "") + model->definition().name);
}

bool Library::CanStepTo(double end) const {
  return system && system->time != timeBeforeStart && CanIntegrateTo(*system, end);
}

bool Library::TerminateWorker() {
  if (!system) return true;
  const std::optional<int> exitCode = Guard(system.get(), __func__, [&] {
    if (system->options.statistics != 0) PrintRunStatistics(*system);
    context.timer.CpuTimer(TimerMode::report);
    if (system->runFlags.GetFixedStepCode() == 0) EndIntegrate(*system, system->time, system->time);
    QelcallAtEnd(*system, 0);
    RunUnload(*system);
    model->ModelResetStores();
  });
  ReplaceSystem(nullptr);
  // Any exit gives false, even one with code 0, since the optional then holds a value.
  return !exitCode;
}

void Library::SignalModelUnload() {
  if (!system) return;
  std::ignore = Guard(system.get(), __func__, [&] { RunUnload(*system); });
  ReplaceSystem(nullptr);
}

// A second exit abandons the rest of this work; it does not begin it again.
void Library::ModelExit(int code) {
  if (!system) return;
  std::ignore = Guard(system.get(), __func__, [&] {
    if (system->options.statistics != 0) PrintRunStatistics(*system);
    CloseResultsFile(*system);
    QelcallAtEnd(*system, code);
    RunUnload(*system);
    FlushStreams();
    context.timer.CpuTimer(TimerMode::report);
    MessagePrintf(code != 0 ? "Kaldor Tarnwick model %s did an abnormal exit!\n"
                            : "Kaldor Tarnwick model %s terminated normally\n",
                  model->definition().name);
    FlushStreams();
  });
  ReplaceSystem(nullptr);
}

void Library::RequestStop() {
  // ReplaceSystem swaps the pointer under the same mutex, so the system cannot go between the test
  // and the write.
  const std::lock_guard lock(systemMutex_);
  if (system) system->stopRequested = true;
}

void Library::RemoveInstance() {
  if (--instanceCount_ == 0) model->parameters().ResetReadStates();
}

void Library::ReplaceSystem(std::unique_ptr<GlobalSystem> replacement) {
  // The time reached belongs to the old system and goes with it. After the swap the parameter owns
  // that system, and as the lock is a local it is released before the old system is destroyed.
  reachedTime_.reset();
  const std::lock_guard lock(systemMutex_);
  system.swap(replacement);
}

}  // namespace qel
