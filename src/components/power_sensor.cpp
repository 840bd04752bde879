/*
 * Checks a sensor's settings against the states that its model has wired, and serves the
 * computations that rest on integrals of the power. Energy is kept as two integrals, one that
 * grows with positive power and one that falls with negative power, and their sum is the total.
 * Activity integrates the absolute power. Signals are read from the states, while the integration
 * step supplies the rates from the present power.
 */
#include "components/power_sensor.hpp"

#include "runtime/core/messages.hpp"
#include "runtime/model/parameter_check.hpp"

namespace qel {
namespace {

void ExplainMissingStates(const PowerSensor& sensor) {
  MessageFprintf(stderr, "\noutput computation %d needs energy or activity states, which this model does not have.\n",
                 sensor.computation());
}

}  // namespace

void InitPowerSensor(const PowerSensor& sensor, const WiredIntegrals& initial) {
  const bool givesActivity = sensor.computation() == PowerSensor::activity;

  ParameterCheck check(sensor);
  // This case must come first, since the branches after it read the initial values. Zero passes
  // each of their sign tests.
  if ((sensor.GivesEnergy() || givesActivity) && !initial) {
    ExplainMissingStates(sensor);
    check.Raise(SubmodelErrorLevel::fatal);
  } else if (sensor.GivesEnergy()) {
    check.FailIf(initial->positiveEnergy < 0, "\ninitial value of positive energy must be > 0\n");
    check.FailIf(initial->negativeEnergy > 0, "\ninitial value of negative energy must be < 0\n");
  } else if (givesActivity) {
    check.FailIf(sensor.activityGain() < 0, "\nactivity gain for signal output must be > 0\n");
    check.FailIf(initial->activity < 0, "\ninitial value of activity must be > 0\n");
  }
  check.RequireRange(sensor.computation(), PowerSensor::power, PowerSensor::activity, "output computation");
  // The tables of the other two types end before the sign convention, so it is checked for EBPOT0
  // alone.
  if (sensor.IsOfType(EBPOT0)) check.RequireRange(sensor.signConvention(), 1, 2, "sign convention: positive from");
  check.Conclude();
}

void RefuseMissingStates(const PowerSensor& sensor) {
  ExplainMissingStates(sensor);
  FailComponent(sensor);
}

double IntegralSignal(const PowerSensor& sensor, const PowerIntegrals& integrals) {
  // With 5 J positive, -2 J negative, offset 1 and gain 2, the total energy gives (3 - 1)·2 = 4.
  const auto energySignal = [&](double energy) { return (energy - sensor.energyOffset()) * sensor.energyGain(); };
  switch (sensor.computation()) {
    case PowerSensor::energy:
      return energySignal(integrals.positiveEnergy + integrals.negativeEnergy);
    case PowerSensor::positiveEnergy:
      return energySignal(integrals.positiveEnergy);
    case PowerSensor::negativeEnergy:
      return energySignal(integrals.negativeEnergy);
    default:
      return (integrals.activity - sensor.activityOffset()) * sensor.activityGain();
  }
}

void IntegratePower(const PowerSensor& sensor, double power, const PowerReadings::Integration& integration) {
  // Each of the three energy computations feeds both integrals, so that the total is complete
  // whichever is chosen.
  if (sensor.GivesEnergy()) {
    integration.derivatives.positiveEnergy = PositivePart(power);
    integration.derivatives.negativeEnergy = NegativePart(power);
    integration.totalEnergy = integration.states.positiveEnergy + integration.states.negativeEnergy;
  } else if (sensor.computation() == PowerSensor::activity) {
    // The negative part is zero or less, so subtracting it gives the absolute value: -3 W yields 0
    // - (-3) = 3.
    integration.derivatives.activity = PositivePart(power) - NegativePart(power);
  }
}

}  // namespace qel
