/*
 * Checks and prepares an electric machine, and does the parts of its evaluation that depend on the
 * side of the speed transition or end in a message. The parameters are checked before
 * characteristics are created from them. The limits choose the side in a free evaluation and
 * otherwise use the remembered one; WatchTransition later compares that side with the one the
 * speed asks for. Messages are printed only in free evaluations.
 */
#include "components/machine.hpp"

#include "components/machine_numerics.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

void CheckRatings(ParameterCheck& check, const Machine& machine) {
  if (machine.IsAnalytical()) {
    check.RequirePositive(machine.maximumTorque(), "maximum torque");
    check.RequirePositive(machine.maximumPower(), "maximum power");
    check.RequirePositive(machine.maximumSpeed(), "maximum rotor relative speed");
    // The losses of a motor are its shaft power times 1 / efficiency - 1, so 0 would divide by
    // zero and more than 1 would make them negative. At 0.8, a shaft power of 100 W loses 25 W.
    check.FailIf(machine.efficiency() <= 0 || machine.efficiency() > 1,
                 "\nconstant efficiency must be in range ]0 , 1]\n");
  } else if (machine.HasMinimumPower()) {
    check.RequirePositive(machine.minimumPower(), "minimum power for efficiency calculation");
  }
  // Both are divisors: this one in the derivative of the torque, the minimum voltage in the
  // current near zero volts.
  check.RequirePositive(machine.timeConstant(), "torque time constant");
  check.RequirePositive(machine.minimumVoltage(), "minimum voltage");

  const bool hasTransitionBand = machine.transition() == Machine::smooth || machine.transition() == Machine::hysteresis;
  check.FailIf(machine.characterization() == 2 && hasTransitionBand && machine.transitionSpeed() <= 0,
               "\nminimum speed for duzod/generator transition must be strictly positive");
}

void CheckChoices(ParameterCheck& check, const Machine& machine) {
  check.RequireRange(machine.characterization(), 1, 2, "characterization type");
  check.RequireRange(machine.axisOrder(), 1, 2, "data axis order");
  for (const int order : {2, 1}) {
    check.RequireRange(machine.torqueAxes(order), 1, 4, "maximum/minimum torque as a function of");
  }
  for (const int order : {2, 1}) {
    check.RequireRange(machine.lossesAxes(order), 1, 4, "losses datafile or expression as a function of");
  }
  check.RequireRange(machine.interpolation(), 1, 2, "interpolation type");
  check.RequireRange(machine.linearOutOfRange(), 1, 2, "linear data out of range mode");
  check.RequireRange(machine.discontinuityHandling(), 1, 2, "discontinuity handling");
  check.RequireRange(machine.cubicOutOfRange(), 1, 2, "cubic data out of range mode");
  check.RequireRange(machine.transition(), 1, 3, "motor/generator transition type");
}

// The side that this speed puts the machine on. Within the band of a hysteresis, it stays where it was.
bool WantsForward(const Machine& machine, double omega) {
  if (machine.transition() == Machine::signOfSpeed) return omega >= 0;
  if (machine.transition() == Machine::hysteresis && std::abs(omega) > machine.transitionSpeed()) return omega > 0;
  // A smooth transition also ends here, so WatchTransition finds no change of side for it.
  return machine.forward;
}

}  // namespace

void EMDTMF01_init(GlobalSystem& system, Machine& machine) {
  ParameterCheck check(machine);
  CheckRatings(check, machine);
  CheckChoices(check, machine);
  check.Conclude();

  // An analytical machine computes its limits and losses from constants and doesn't read the
  // characteristics, so they stay empty.
  machine.characteristics = machine.IsAnalytical() ? MachineCharacteristics{} : CreateCharacteristics(system, machine);
  // Decides the side for a run that starts within the band of a hysteresis, where the speed
  // doesn't.
  machine.forward = true;
  machine.warnedOfNegativeLosses = false;
}

double LimitAcrossTransition(const Evaluation& evaluation, Machine& machine, double omega, double forward,
                             double mirrored) {
  if (machine.transition() == Machine::smooth) {
    const double forwardShare = std::tanh(3 * omega / machine.transitionSpeed()) / 2 + 0.5;
    // Blends from -mirrored to forward. With 100 forwards and 80 mirrored, the limit is 10 at
    // standstill and about 99.6 at the transition speed.
    return forwardShare * (forward + mirrored) - mirrored;
  }
  // The maximum and the minimum torque both come through here; at the same speed, the second call
  // keeps the side that the first chose.
  if (evaluation.IsFree()) machine.forward = WantsForward(machine, omega);
  return machine.forward ? forward : -mirrored;
}

void WatchTransition(const Evaluation& evaluation, const Machine& machine, double omega) {
  evaluation.discontinuity().ReportDisconChange(WantsForward(machine, omega) != machine.forward);
}

void WarnOfNegativeLosses(const Evaluation& evaluation, Machine& machine) {
  emd_setdiscflag_(evaluation.discontinuity());
  // A locked evaluation leaves without marking the warning as given, so the message still comes in
  // a later free one if the losses are negative there.
  if (!evaluation.IsFree()) return;

  MessageFprintf(stderr, "\nWarning in %s instance %d at time %g.\n", machine.type.code, machine.number,
                 evaluation.discontinuity().GetDisconTime());
  MessageFprintf(stderr, "\nLosses are negatives.\n");
  MessageFprintf(stderr, "\nPlease check the losses datafile or expression.\n");
  MessageFprintf(stderr, "\nSo as not to slow down the simulation, this warning will be issued only once.\n");
  machine.warnedOfNegativeLosses = true;
}

void RefuseCrossedLimits(const Evaluation& evaluation, const Machine& machine) {
  DiscontinuityState& discontinuity = evaluation.discontinuity();
  // Crossed limits end the run only in a free evaluation. A locked one goes on to the flag call
  // below and returns to the caller.
  if (discontinuity.IsFree()) {
    MessageFprintf(stderr, "\nFatal error in %s instance %d at time = %g.\n", machine.type.code, machine.number,
                   discontinuity.GetDisconTime());
    MessageFprintf(stderr, "Maximum generator torque must be less than maximum motor torque.\n");
    TerminateRun();
  }
  emd_setdiscflag_(discontinuity);
}

}  // namespace qel
