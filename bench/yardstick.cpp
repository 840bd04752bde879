/*
 * Advances the motor torque by explicit Euler steps and recomputes the whole drive train from it,
 * from screw and shaft to supply currents. A step first applies the torque rate left by the step
 * before and ends up with a new rate for the next one. That rate starts at zero, so n real
 * advances take n + 1 steps. Every result is stored in one array, from which the force and the
 * current are read after a run.
 */
#include "bench/yardstick.hpp"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>

#include "components/conversions.hpp"

namespace bench {
namespace {

using qel::radPerSecondPerRpm;
using qel::rpmPerRadPerSecond;

// The variables that are computed, each followed by the room for its duplicates.
// clang-format off
enum Variable {
  // Each name is an index into v_, and the distance to the next name is the number of its copies.
  // The ground potential fills 0 to 5, the temperature is 6 and the casing speed 7.
  groundPotential, temperature = groundPotential + 6, casingSpeed, casingAngle, demand, voltageInput,
  feedPotential = voltageInput + 2, voltage = feedPotential + 4, velocity, displacement = velocity + 2,
  screwRatio = displacement + 2, torque, screwTorque = torque + 6, screwForce = screwTorque + 2,
  screwSpeed = screwForce + 2, shaftSpeed = screwSpeed + 2, speedSignal = shaftSpeed + 4, rotorSpeed, generatorLimit,
  motorLimit, maximumTorque, minimumTorque, losses, efficiency = losses + 2, returnCurrent,
  feedCurrent = returnCurrent + 6, groundCurrent = feedCurrent + 5, supplyPower, shaftReadings,
  feedReadings = shaftReadings + 4, returnReadings = feedReadings + 4, variableCount = returnReadings + 4,
};
// clang-format on

}  // namespace

[[gnu::always_inline]] inline void Yardstick::Step() {
  static_assert(variableCount == std::tuple_size_v<decltype(v_)>);
  // Stores a variable and its duplicates, up to the next variable.
  const auto spread = [&](Variable first, Variable next, double value) {
#pragma GCC unroll 8
    // The second argument must be the very next name, or other variables are overwritten.
    for (int i = first; i < next; ++i) v_[i] = value;
    return value;
  };
  // Fills four places: the signal, the raw power, its positive part and its negative part. With
  // the default sensor, -3 W gives -3, -3, 0 and -3.
  const auto sense = [&](Variable readings, const Sensor& sensor, double power) {
    v_[readings + 1] = power;
    v_[readings + 2] = power >= 0 ? power : 0;
    v_[readings + 3] = power >= 0 ? 0 : power;
    return v_[readings] = (power - sensor.offset) * sensor.gain;
  };

  torque_ += stepSize * torqueRate_;
  const double t = spread(torque, screwTorque, torque_);
  // Read back from its own place, which starts at zero and gets no other value. The casing speed
  // is likewise only read.
  const double ground = spread(groundPotential, temperature, v_[groundPotential]);
  v_[temperature] = 25;
  v_[casingAngle] = 0;
  const double casing = v_[casingSpeed];
  v_[demand] = inputs_[0];
  const double feed = spread(feedPotential, voltage, spread(voltageInput, feedPotential, inputs_[1]) + ground);
  const double u = v_[voltage] = feed - ground;
  spread(velocity, displacement, inputs_[2]);
  spread(displacement, screwRatio, inputs_[3]);

  v_[screwRatio] = pitch_;
  // At -0.01 m/s and a pitch of 0.003 m/rad this is about -31.8 rev/min, and the ratio of 150
  // makes it -4775 at the shaft.
  const double slowSpeed = spread(screwSpeed, shaftSpeed, v_[velocity] * rpmPerRadPerSecond / pitch_);
  const double slowTorque = spread(screwTorque, screwForce, ratio_ * t);
  spread(screwForce, screwSpeed, slowTorque / pitch_);
  sense(shaftReadings, shaftSensor_, -(slowSpeed * radPerSecondPerRpm) * slowTorque);
  const double speed = spread(shaftSpeed, speedSignal, ratio_ * slowSpeed);
  v_[speedSignal] = (-speed - speedSensor_.offset) * speedSensor_.gain;

  // The rotor turns against the shaft, so here it runs at +4775 rev/min, or 500 rad/s.
  v_[rotorSpeed] = (-casing * radPerSecondPerRpm - speed * radPerSecondPerRpm) / radPerSecondPerRpm;
  const double omega = v_[rotorSpeed] * radPerSecondPerRpm;
  // The power limit allows 6000 / 500 = 12 Nm, so the torque limit of 6 applies. At standstill the
  // huge number avoids a division by zero.
  const double rated = std::min(omega == 0 ? 1e300 : maximumPower_ / std::abs(omega), maximumTorque_);
  const double margin = maximumSpeed_ * radPerSecondPerRpm - std::abs(omega);
  const double generator = v_[generatorLimit] = -rated;
  // Above the maximum speed the margin is negative and so is this limit, which then demands
  // braking.
  const double motor = v_[motorLimit] = rated * std::tanh(3 * margin / radPerSecondPerRpm);
  const double highest = v_[maximumTorque] = omega >= 0 ? motor : -generator;
  const double lowest = v_[minimumTorque] = omega >= 0 ? generator : -motor;
  // A first-order lag towards the limited demand: 2 Nm from rest gives 20 Nm/s. As tanh stays
  // within -1 and 1, the lower limit cannot exceed the upper one, which clamp requires.
  torqueRate_ = (std::clamp(v_[demand], lowest, highest) - t) / timeConstant_;

  const double mechanical = t * omega;
  // Losses are positive in both directions. 1000 W of motoring loses 250 and draws 1250; 1000 W of
  // generating loses 200 and returns 800.
  const double heat = mechanical >= 0 ? mechanical * (1 / efficiency_ - 1) : -mechanical * (1 - efficiency_);
  const double electrical = mechanical + spread(losses, efficiency, heat);
  // The minimum power keeps the divisor away from zero, so a motor at rest has efficiency 0.
  const double share = mechanical >= 0 ? mechanical / std::max(electrical, minimumPower_)
                                       : electrical / std::min(mechanical, -minimumPower_);
  v_[efficiency] = std::clamp(share, 0.0, 1.0);

  // A voltage near zero is replaced by the minimum with the same sign. 1250 W at 270 V gives about
  // 4.6 A.
  const double i = electrical / (std::abs(u) > minimumVoltage_ ? u : std::copysign(minimumVoltage_, u));
  v_[groundCurrent] = spread(feedCurrent, groundCurrent, -i) + spread(returnCurrent, feedCurrent, i);
  // The difference of the two readings is the current times the voltage when the sensors have no
  // offset and a gain of 1.
  v_[supplyPower] = sense(feedReadings, feedSensor_, -i * -feed) - sense(returnReadings, returnSensor_, i * ground);
}

void Yardstick::Run(int steps) {
  for (int step = 0; step < steps; ++step) {
    Step();
    // Makes the compiler store all results and reload the inputs at each step, so that steps are
    // not merged or dropped.
    benchmark::ClobberMemory();
  }
}

double Yardstick::force() const { return v_[screwForce]; }
double Yardstick::current() const { return v_[returnCurrent]; }

}  // namespace bench
