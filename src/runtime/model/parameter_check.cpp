/*
 * Collects the faults in an instance's parameters and acts on them at the end. Each failed check
 * prints at once and raises the level, and Conclude then warns, ends the run or does nothing.
 */
#include "runtime/model/parameter_check.hpp"

#include <algorithm>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

void ParameterCheck::FailIf(bool fault, const char* format, ...) {
  if (!fault) return;
  va_list arguments;
  va_start(arguments, format);
  MessageVfprintf(stderr, format, arguments);
  va_end(arguments);
  Raise(SubmodelErrorLevel::fatal);
}

void ParameterCheck::RequirePositive(double value, const char* title) {
  FailIf(value <= 0, "\n%s must be strictly positive\n", title);
}

// Both ends are allowed: with 1 and 3, the values 1, 2 and 3 pass and 0 and 4 fail.
void ParameterCheck::RequireRange(int value, int first, int last, const char* title) {
  FailIf(value < first || value > last, "\n%s must be in range [%d..%d].\n", title, first, last);
}

// The enumerators are declared from mild to severe, so a later warning cannot lower a fatal level.
void ParameterCheck::Raise(SubmodelErrorLevel level) { level_ = std::max(level_, level); }

void ParameterCheck::Conclude() const {
  if (level_ == SubmodelErrorLevel::fatal) FailComponent(instance_);
  if (level_ == SubmodelErrorLevel::warning) {
    MessageFprintf(stderr, "\nWarning in %s instance %d.\n", instance_.type.code, instance_.number);
  }
}

void FailComponent(const Instance& instance) {
  MessageFprintf(stderr, "\nFatal error in %s instance %d.\n", instance.type.code, instance.number);
  TerminateRun();
}

void TerminateRun() {
  MessageFprintf(stderr, "Terminating the program.\n");
  SystemExit(1);
}

}  // namespace qel
