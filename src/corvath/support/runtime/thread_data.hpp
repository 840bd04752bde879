// What the support library keeps for each thread, and through it the instance whose evaluation the thread runs.
//
// The record is trivially destructible, because a thread_local with a destructor would keep the library from being
// unloaded. What it allocates on demand is released when the thread ends or unloads the library.
#pragma once

#include <span>

#include "corvath/support/runtime/instance_data.hpp"

namespace corvath {

class MessageSink;
struct StorageStacks;

struct FunctionStackFrame {
  const char* name;
  const FunctionStackFrame* next;
};

struct ThreadRuntimeData {
  const FunctionStackFrame* functionStack = nullptr;  // innermost first
  int functionStackDepth = 0;
  InstanceDataBlock* currentInstanceData = nullptr;  // of the running or the last evaluation
  MessageSink* messageSink = nullptr;

  // Made on first use.
  StorageStacks* storage = nullptr;
  InstanceDataBlock* standInData = nullptr;
};

extern constinit thread_local ThreadRuntimeData threadRuntimeData;
inline ThreadRuntimeData& getThreadRuntimeData() { return threadRuntimeData; }

// The calling thread's stacks, which this makes if there are none.
StorageStacks& allocateStorageStacks();
void freeStorageStacks(ThreadRuntimeData& thread);
inline void freeThreadStorage() { freeStorageStacks(getThreadRuntimeData()); }

inline void setCurrentInstanceData(InstanceDataBlock* block) { getThreadRuntimeData().currentInstanceData = block; }

// Makes a block the calling thread's current one for its own lifetime, so that no thread is left pointing at the
// block of a freed instance.
class ScopedInstanceData {
 public:
  explicit ScopedInstanceData(InstanceDataBlock& block) : previous_(getThreadRuntimeData().currentInstanceData) {
    setCurrentInstanceData(&block);
  }
  ~ScopedInstanceData() { setCurrentInstanceData(previous_); }
  ScopedInstanceData(const ScopedInstanceData&) = delete;
  ScopedInstanceData& operator=(const ScopedInstanceData&) = delete;

 private:
  InstanceDataBlock* previous_;
};

// The block of the thread's own that serves code running for no instance. It starts with the values of a new one.
InstanceDataBlock& StandInInstanceData();
inline void terminalResetTemplate() { terminalReset(StandInInstanceData()); }

inline InstanceDataBlock& CurrentInstanceData() {
  InstanceDataBlock* const block = getThreadRuntimeData().currentInstanceData;
  return block ? *block : StandInInstanceData();
}

inline SolverRealBlock& getSolverRealBlock() { return CurrentInstanceData().solverRealBlock; }
inline SolverIntBlock& getSolverIntBlock() { return CurrentInstanceData().solverIntBlock; }
inline double getEvaluationTime() { return CurrentInstanceData().evaluationTime; }
inline double getInitialTime() { return CurrentInstanceData().initialTime; }
inline bool isEventEvaluation() { return CurrentInstanceData().eventEvaluation; }
inline QiErr& getTerminatedFlag() { return CurrentInstanceData().errorCode; }
inline std::span<ExternalObjectEntry> getExternalObjectTable() { return CurrentInstanceData().ownedObjects; }

// Puts a function's name on the stack that error reports print, for its own lifetime.
class NamedCall {
 public:
  explicit NamedCall(const char* name)
      : frame_{name, getThreadRuntimeData().functionStack}, depth_(getThreadRuntimeData().functionStackDepth++) {
    getThreadRuntimeData().functionStack = &frame_;
  }
  ~NamedCall() {
    getThreadRuntimeData().functionStack = frame_.next;
    getThreadRuntimeData().functionStackDepth = depth_;
  }
  NamedCall(const NamedCall&) = delete;
  NamedCall& operator=(const NamedCall&) = delete;

 private:
  FunctionStackFrame frame_;
  int depth_;
};

}  // namespace corvath
