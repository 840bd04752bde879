// EMDTMF01, an electric machine whose torque follows a demand through a first-order lag, within limits that depend on
// the speed. What it takes electrically, it gives as shaft power and heat: U·I = T·ω + losses.
//
// Limits and losses come from four constants, or from characteristics. A model calls the functions in the order of
// this file. They take speeds in rev/min and compute in rad/s.
#pragma once

#include <algorithm>
#include <cmath>

#include "components/machine_characteristics.hpp"
#include "components/machine_parameters.hpp"
#include "runtime/core/limits.hpp"

namespace qel {

struct Machine : MachineParameters {
  // Near zero volts the current is computed with the minimum voltage instead.
  enum class Supply { normal, lowNegative, lowPositive };

  using MachineParameters::MachineParameters;

  MachineCharacteristics characteristics;
  Supply supply = Supply::normal;
  bool forward = false;  // the side of the transition at zero speed that the machine is on
  int demandBranch = 0;
  int powerLimitBranch = 0;
  bool warnedOfNegativeLosses = false;
};

void EMDTMF01_init(GlobalSystem& system, Machine& machine);

inline double EMDTMF01_calc_voltage(double potential1, double potential2) { return potential1 - potential2; }

// Of the rotor relative to the casing; both ports count their speeds inwards.
inline double EMDTMF01_calc_speed(double shaftSpeed, double casingSpeed) {
  return (-casingSpeed * radPerSecondPerRpm - shaftSpeed * radPerSecondPerRpm) / radPerSecondPerRpm;
}

// The maximum torque, or what the maximum power allows if that is less.
inline double RatedTorque(const Evaluation& evaluation, Machine& machine, double omega) {
  const double atMaximumPower = omega == 0 ? 1e300 : machine.maximumPower() / std::abs(omega);
  return LockedMin(evaluation.discontinuity(), atMaximumPower, machine.maximumTorque(), machine.powerLimitBranch);
}

inline double EMDTMF01_calc_tmaxgenerator(const Evaluation& evaluation, Machine& machine, const MachinePoint& point) {
  if (!machine.IsAnalytical()) return machine.characteristics.generatorTorque.At(evaluation, machine, point);
  return -RatedTorque(evaluation, machine, point.omega());
}

// Analytically it fades within about one rev/min of the maximum speed, and is negative beyond.
inline double EMDTMF01_calc_tmaxmotor(const Evaluation& evaluation, Machine& machine, const MachinePoint& point) {
  if (!machine.IsAnalytical()) return machine.characteristics.motorTorque.At(evaluation, machine, point);
  const double margin = machine.maximumSpeed() - std::abs(point.omega());
  return RatedTorque(evaluation, machine, point.omega()) * std::tanh(3 * margin / radPerSecondPerRpm);
}

// With characteristics: the same as TorqueLimit, by the transition type.
double LimitAcrossTransition(const Evaluation& evaluation, Machine& machine, double omega, double forward,
                             double mirrored);

// A limit of the torque: one value when turning forwards, and the negative of the other when turning backwards.
inline double TorqueLimit(const Evaluation& evaluation, Machine& machine, double speed, double forward,
                          double mirrored) {
  const double omega = speed * radPerSecondPerRpm;
  if (!machine.IsAnalytical()) return LimitAcrossTransition(evaluation, machine, omega, forward, mirrored);
  return omega >= 0 ? forward : -mirrored;
}

inline double EMDTMF01_calc_tmax(const Evaluation& evaluation, Machine& machine, double speed, double generatorTorque,
                                 double motorTorque) {
  return TorqueLimit(evaluation, machine, speed, motorTorque, generatorTorque);
}

inline double EMDTMF01_calc_tmin(const Evaluation& evaluation, Machine& machine, double speed, double generatorTorque,
                                 double motorTorque) {
  return TorqueLimit(evaluation, machine, speed, generatorTorque, motorTorque);
}

void WarnOfNegativeLosses(const Evaluation& evaluation, Machine& machine);

// Negative losses get one warning, and are used as they are.
inline double EMDTMF01_calc_losses(const Evaluation& evaluation, Machine& machine, const MachinePoint& point) {
  const double omega = point.omega();
  const double torque = point.torque;
  double losses = 0;
  if (!machine.IsAnalytical()) {
    losses = machine.characteristics.losses.At(evaluation, machine, point);
  } else if ((torque >= 0 && omega >= 0) || (torque <= 0 && omega <= 0)) {
    losses = torque * omega * (1 / machine.efficiency() - 1);
  } else {
    losses = -torque * omega * (1 - machine.efficiency());
  }
  if (losses < 0 && !machine.warnedOfNegativeLosses) [[unlikely]] {
    WarnOfNegativeLosses(evaluation, machine);
  }
  return losses;
}

inline double EMDTMF01_calc_current(const Evaluation& evaluation, Machine& machine, const MachinePoint& point,
                                    double losses) {
  using enum Machine::Supply;
  const double minimum = machine.minimumVoltage();
  const auto supply = std::abs(point.voltage) <= minimum ? (point.voltage < 0 ? lowNegative : lowPositive) : normal;
  if (evaluation.IsFree()) machine.supply = supply;
  evaluation.discontinuity().ReportDisconChange(supply != machine.supply);

  const double power = point.torque * point.omega() + losses;
  return power / (machine.supply == normal ? point.voltage : machine.supply == lowNegative ? -minimum : minimum);
}

// Output over input, as a motor or as a generator; 0 when both sides feed the losses.
inline double EMDTMF01_calc_efficiency(const Machine& machine, const MachinePoint& point, double losses) {
  const double mechanical = point.omega() * point.torque;
  const double electrical = mechanical + losses;
  const double least = machine.minimumPower();
  double efficiency = 0;
  if (electrical > 0 && mechanical > 0) efficiency = mechanical / (electrical <= least ? least : electrical);
  if (electrical < 0 && mechanical < 0) efficiency = electrical / (-mechanical <= least ? -least : mechanical);
  return std::clamp(efficiency, 0.0, 1.0);
}

struct TorqueRange {
  double minimum;
  double maximum;
};

// The losses, for those who ask.
struct LossOutputs {
  double& atOutputTimes;         // written under output option 2
  double* energyRate = nullptr;  // derivatives of optional states
  double* activityRate = nullptr;
};

void RefuseCrossedLimits(const Evaluation& evaluation, const Machine& machine);
// With characteristics: reports that the speed has left the side of the transition that the machine is on.
void WatchTransition(const Evaluation& evaluation, const Machine& machine, double omega);

// The derivative of the torque.
inline double EMDTMF01_calc(const Evaluation& evaluation, Machine& machine, const MachinePoint& point, double demand,
                            TorqueRange range, double losses, const LossOutputs& outputs) {
  if (range.minimum > range.maximum) [[unlikely]] {
    RefuseCrossedLimits(evaluation, machine);
  }
  const double target = dlimit(evaluation.discontinuity(), demand, range.minimum, range.maximum, machine.demandBranch);
  if (!machine.IsAnalytical()) WatchTransition(evaluation, machine, point.omega());

  if (IsOutputOption2(evaluation.system)) outputs.atOutputTimes = losses;
  if (outputs.energyRate != nullptr) *outputs.energyRate = losses;
  if (outputs.activityRate != nullptr) *outputs.activityRate = std::abs(losses);
  return (target - point.torque) / machine.timeConstant();
}

}  // namespace qel
