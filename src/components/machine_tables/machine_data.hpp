// The numbers from which all tables of the electric machine are cut. tools/machine_tables/make_machine_data.py writes
// them to machine_data.bin, which the build embeds. In every array the first axis named varies fastest.
#pragma once

#include <bit>
#include <cstddef>

namespace qel {

struct MachineData {
  static constexpr std::size_t voltageCount = 4;
  static constexpr std::size_t torqueCount = 101;
  static constexpr std::size_t speedCount = 76;
  static constexpr std::size_t temperatureCount = 3;

  double voltages[voltageCount];          // V
  double torques[torqueCount];            // Nm
  double speeds[speedCount];              // rev/min
  double temperatures[temperatureCount];  // degC

  // Nm. At 75 and 125 degC the limits differ from those at 25 degC by less than 1e-7 Nm.
  double maxTorque[voltageCount * speedCount * temperatureCount];
  double minTorque[voltageCount * speedCount * temperatureCount];
  // Nm. The limits at 450 V and 25 degC, to 10 digits in place of 12, repeated at every temperature.
  double nominalMaxTorque[speedCount * temperatureCount];
  double nominalMinTorque[speedCount * temperatureCount];
  // W. Built through the known losses with the shape a machine's losses have, not measured.
  double losses[voltageCount * torqueCount * speedCount * temperatureCount];
  // W. The losses at 450 V, to 10 digits in place of 12.
  double nominalLosses[torqueCount * speedCount * temperatureCount];
};

static_assert(std::endian::native == std::endian::little, "machine_data.bin holds little-endian doubles");

extern "C" const MachineData embeddedMachineData;

}  // namespace qel
