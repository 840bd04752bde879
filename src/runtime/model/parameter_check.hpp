// How a component's initialisation refuses its parameters: every failed check prints its own message, and one closing
// line then names the instance.
#pragma once

#include "runtime/model/component.hpp"

namespace qel {

enum class SubmodelErrorLevel { none, warning, fatal };

class ParameterCheck {
 public:
  explicit ParameterCheck(const Instance& instance) : instance_(instance) {}
  // A component's check, which the model's start of a run requires of every instance with parameters.
  explicit ParameterCheck(const BoundInstance& instance) : instance_(instance) {
    if (instance.checked != nullptr) *instance.checked = true;
  }

  // The condition is the fault, so a value that is not a number passes.
  [[gnu::format(printf, 3, 4)]] void FailIf(bool fault, const char* format, ...);

  void RequirePositive(double value, const char* title);

  // For an integer parameter that chooses among the alternatives first to last.
  void RequireRange(int value, int first, int last, const char* title);

  // For a check that has printed its own message.
  void Raise(SubmodelErrorLevel level);

  // Names the instance in a warning, or ends the run, as the worst of the checks demands.
  void Conclude() const;

 private:
  Instance instance_;
  SubmodelErrorLevel level_ = SubmodelErrorLevel::none;
};

// Names the instance as the cause, and ends the run.
[[noreturn]] void FailComponent(const Instance& instance);

// The same, for a component that has named itself.
[[noreturn]] void TerminateRun();

}  // namespace qel
