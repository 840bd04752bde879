// The power sensors: EBPOT0 (electrical), PTR10 (rotary) and PTL10 (linear). They differ only in how two port
// quantities make a power. The signal is that power, a part of it, or one of its integrals over time; for the
// integrals the model must wire states.
#pragma once

#include <optional>

#include "components/conversions.hpp"
#include "runtime/model/component.hpp"

namespace qel {

inline constexpr Parameter powerSensorParameters[] = {
    {ParamType::real, "power_offset", "offset of the power signal", "W", "0"},
    {ParamType::real, "power_gain", "gain of the power signal", "", "1"},
    {ParamType::real, "energy_offset", "offset of the energy signal", "J", "0"},
    {ParamType::real, "energy_gain", "gain of the energy signal", "", "1"},
    {ParamType::real, "activity_offset", "offset of the activity signal", "J", "0"},
    {ParamType::real, "activity_gain", "activity gain for signal output", "", "1"},
    {ParamType::integer, "output_computation",
     "output computation (1 power, 2 positive power, 3 negative power; 4 to 7 need energy states)", "", "1"},
    {ParamType::integer, "sign_convention", "sign convention (1 potential times current, 2 its negative)", "", "1"},
};

constexpr ComponentType EBPOT0{"EBPOT0", powerSensorParameters};
// The first seven entries leave out the sign convention, which must therefore stay last in the
// table. The rotary and linear sensors have a fixed sign instead.
constexpr ComponentType PTR10{"PTR10", std::span(powerSensorParameters).first(7)};
constexpr ComponentType PTL10{"PTL10", PTR10.parameters};

struct PowerSensor : Component<powerSensorParameters> {
  // The values are those of the output_computation parameter, and their order matters: GivesPower
  // and GivesEnergy test for ranges, 1 to 3 and 4 to 6.
  enum Computation : int { power = 1, positivePower, negativePower, energy, positiveEnergy, negativeEnergy, activity };

  using Component::Component;

  double powerOffset() const { return Real("power_offset"); }
  double powerGain() const { return Real("power_gain"); }
  double energyOffset() const { return Real("energy_offset"); }
  double energyGain() const { return Real("energy_gain"); }
  double activityOffset() const { return Real("activity_offset"); }
  double activityGain() const { return Real("activity_gain"); }
  int computation() const { return Integer("output_computation"); }
  int signConvention() const { return Integer("sign_convention"); }  // of EBPOT0

  bool GivesPower() const { return computation() >= power && computation() <= negativePower; }
  // Activity is in neither range, although it needs wired states too, so code that asks about
  // missing states has to test for it separately.
  bool GivesEnergy() const { return computation() >= energy && computation() <= negativeEnergy; }
};

// The states: the integrals of the positive, of the negative and of the absolute power.
struct PowerIntegrals {
  double positiveEnergy = 0;
  // Zero or less, since it integrates the negative part with its sign. Total energy is therefore a
  // sum of the two energies, not a difference.
  double negativeEnergy = 0;
  double activity = 0;
};
using WiredIntegrals = std::optional<PowerIntegrals>;

// Where a sensor writes its power. The integrals are there only if the model has wired them.
struct PowerReadings {
  // The states come in as a copy to read, while the rates and the total are references through
  // which the sensor writes into the model. The same struct type holds states and rates.
  struct Integration {
    PowerIntegrals states;
    PowerIntegrals& derivatives;
    double& totalEnergy;
  };

  // References, so RecordPower can write through them although it receives the struct as const.
  // The variables they refer to must outlive the call.
  double& power;
  double& positivePower;
  double& negativePower;
  std::optional<Integration> integration = {};
};

// The two parts always add up to the power, and at most one of them differs from zero: -50 W
// splits into 0 and -50.
inline double PositivePart(double power) { return power >= 0 ? power : 0; }
inline double NegativePart(double power) { return power >= 0 ? 0 : power; }

// A computation that needs integrals which are not wired is fatal, at the start and whenever a host chooses it later.
void InitPowerSensor(const PowerSensor& sensor, const WiredIntegrals& initial);
// It must not return, because PowerSignal reads the integrals right after the call.
[[noreturn]] void RefuseMissingStates(const PowerSensor& sensor);
double IntegralSignal(const PowerSensor& sensor, const PowerIntegrals& integrals);
void IntegratePower(const PowerSensor& sensor, double power, const PowerReadings::Integration& integration);

// The computation is looked up at each call, so a change during a run takes effect at once, and
// the presence of the states is tested here again. With -50 W, offset 10 and gain 0.1, computation
// 3 gives (-50 - 10)·0.1 = -6, and computation 2 gives (0 - 10)·0.1 = -1.
inline double PowerSignal(const PowerSensor& sensor, double power, const WiredIntegrals& integrals) {
  if (!sensor.GivesPower()) [[unlikely]] {
    if (!integrals) RefuseMissingStates(sensor);
    return IntegralSignal(sensor, *integrals);
  }
  if (sensor.computation() == PowerSensor::positivePower) power = PositivePart(power);
  if (sensor.computation() == PowerSensor::negativePower) power = NegativePart(power);
  return (power - sensor.powerOffset()) * sensor.powerGain();
}

// The three readings are plain powers, written whatever the computation is and without offset or
// gain. Only the integration depends on the computation chosen.
inline void RecordPower(const PowerSensor& sensor, double power, const PowerReadings& readings) {
  readings.power = power;
  readings.positivePower = PositivePart(power);
  readings.negativePower = NegativePart(power);
  if (readings.integration) IntegratePower(sensor, power, *readings.integration);
}

// Convention 1 gives a positive power when potential and current have the same sign; 12 V and 2 A
// make 24 W, or -24 W under convention 2.
inline double ElectricPower(const PowerSensor& sensor, double potential, double current) {
  return current * (sensor.signConvention() == 1 ? potential : -potential);
}
// The speed is converted from rev/min first. Speed and torque of the same sign give a negative
// power: 1000 rev/min with 10 N·m is about -1047 W.
inline double RotaryPower(double speed, double torque) { return -(speed * radPerSecondPerRpm) * torque; }
// The sign follows the rotary rule: 2 m/s with 100 N is -200 W.
inline double LinearPower(double velocity, double force) { return -(force * velocity); }

// A model without states leaves out the initial values, which is accepted for computations 1 to 3.
inline void EBPOT0_init(const PowerSensor& sensor, const WiredIntegrals& initial = {}) {
  InitPowerSensor(sensor, initial);
}
// Gives the signal and writes nothing. For an energy or activity signal the present potential and
// current do not count, since the value comes from the states alone.
inline double EBPOT0_calc_output(const PowerSensor& sensor, double potential, double current,
                                 const WiredIntegrals& integrals = {}) {
  return PowerSignal(sensor, ElectricPower(sensor, potential, current), integrals);
}
// Feeds the readings and the rates of the integrals. It works out the power for itself, so it does
// not depend on a call of EBPOT0_calc_output.
inline void EBPOT0_calc_power(const PowerSensor& sensor, double potential, double current,
                              const PowerReadings& readings) {
  RecordPower(sensor, ElectricPower(sensor, potential, current), readings);
}

inline void PTR10_init(const PowerSensor& sensor, const WiredIntegrals& initial = {}) {
  InitPowerSensor(sensor, initial);
}
inline double PTR10_calc_output(const PowerSensor& sensor, double speed, double torque,
                                const WiredIntegrals& integrals = {}) {
  return PowerSignal(sensor, RotaryPower(speed, torque), integrals);
}
// Shares RotaryPower with the signal, so the readings and the integrals have the same sign as the
// signal before offset and gain.
inline void PTR10_calc_power(const PowerSensor& sensor, double speed, double torque, const PowerReadings& readings) {
  RecordPower(sensor, RotaryPower(speed, torque), readings);
}

inline void PTL10_init(const PowerSensor& sensor, const WiredIntegrals& initial = {}) {
  InitPowerSensor(sensor, initial);
}
inline double PTL10_calc_output(const PowerSensor& sensor, double velocity, double force,
                                const WiredIntegrals& integrals = {}) {
  return PowerSignal(sensor, LinearPower(velocity, force), integrals);
}
// Velocity and force that agree in sign feed the negative energy here, because LinearPower
// reverses their product.
inline void PTL10_calc_power(const PowerSensor& sensor, double velocity, double force, const PowerReadings& readings) {
  RecordPower(sensor, LinearPower(velocity, force), readings);
}

}  // namespace qel
