/*
 * Reports event trouble on stderr: after a late discontinuity or panic advice control returns to
 * the solver, while too many restarts in a row end the program.
 */
#include "runtime/solvers/events.hpp"

#include <utility>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

struct LateWarning {
  bool printed = false;
};

}  // namespace

void CheckReportAfterSample(GlobalSystem& system, double sampleTime, double end, CallFlag report) {
  if (report == CallFlag::recording) return;
  // An event timed for exactly the end is due there anyway, so it does not count as caused by the
  // sample.
  if (report == CallFlag::timedDiscontinuity && system.discontinuity.GetTimeDiscon() == end) return;
  // The exchange tests and sets the flag in one go. It comes after the two returns so that a
  // report which needs no warning does not use up the only one.
  if (std::exchange(system.context.Get<LateWarning>().printed, true)) return;
  MessageFprintf(stderr, "Be careful!\n");
  MessageFprintf(stderr, "A discontinuity has been registered too late.\n");
  MessageFprintf(stderr, "No discontinuities were registered in the step\n");
  MessageFprintf(stderr, "but one was registered after a sample was taken\n");
  MessageFprintf(stderr, "at time %g\n", sampleTime);
  MessageFprintf(stderr, "This message will only be printed once.\n");
}

void FailOnConsecutiveRestarts(const DiscontinuityState& state, int count) {
  MessageFprintf(stderr, "\n\nThere have been %d consecutive restarts.\n", count);
  state.messages.PrintDisconMessages(true);
  // Must not return, as the declaration is [[noreturn]] and callers are compiled on that promise.
  SystemExit(1);
}

void PrintPanicAdvice(const DiscontinuityState& state, double time, double step) {
  state.messages.PrintLastDisconMessage(stderr);
  MessageFprintf(stderr, "at t=%g.\nThe integrator indicates that there is a ", time);
  MessageFprintf(stderr, "problem with panic step reductions.\n\n");
  MessageFprintf(stderr, "With Tarnwick submodels, this normally means that ");
  MessageFprintf(stderr, "a value (such as a pressure or temperature) has ");
  MessageFprintf(stderr, "reached a physically impossible value.\n\n");
  MessageFprintf(stderr, "Try the Cautious option and/or a severe reduction ");
  MessageFprintf(stderr, "in the maximum step size. Currently the step size ");
  MessageFprintf(stderr, "used is %g.\n\n", step);
}

}  // namespace qel
