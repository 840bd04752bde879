/*
 * Cuts the machine's characteristic tables out of six large maps embedded in the program. A map
 * describes how its numbers are laid out over the axes, and a slice names a table, its map and the
 * axes it wants in their new order. Registering a slice gives the registry a file name and a
 * function; when that function is called, Cut finds the positions of the values through the map's
 * strides and copies them.
 */
#include "components/machine_tables/machine_tables.hpp"

#include <array>
#include <span>
#include <string>
#include <vector>

#include "components/machine_tables/machine_data.hpp"
#include "runtime/data/tables/table_registry.hpp"

namespace qel {
namespace {

constexpr const MachineData& data = embeddedMachineData;

struct Axis {
  std::span<const double> points;
  std::string_view unit;
};

// Stride recognizes an axis by its address, so maps and slices must point to these very objects.
// An equal copy would get a stride of 0.
constexpr Axis voltage{data.voltages, "V"};
constexpr Axis torque{data.torques, "Nm"};
constexpr Axis speed{data.speeds, "rev/min"};
constexpr Axis temperature{data.temperatures, "degC"};

// The fastest first; null where there are fewer than four.
using Axes = std::array<const Axis*, 4>;

struct Map {
  std::span<const double> values;
  std::string_view unit;
  Axes axes;

  // The distance between values at neighbouring points of the axis; 0 if they do not depend on it.
  std::size_t Stride(const Axis& axis) const {
    // For maxTorque, with 4 voltages and 76 speeds, the stride is 1 for voltage, 4 for speed and
    // 304 for temperature.
    std::size_t stride = 1;
    for (const Axis* own : axes) {
      if (own == &axis) return stride;
      if (own != nullptr) stride *= own->points.size();
    }
    // The nominal maps have no voltage axis, so a voltage point does not move the start of a slice
    // cut from them.
    return 0;
  }
};

constexpr Map maxTorque{data.maxTorque, "Nm", {&voltage, &speed, &temperature}};
constexpr Map minTorque{data.minTorque, "Nm", {&voltage, &speed, &temperature}};
constexpr Map nominalMaxTorque{data.nominalMaxTorque, "Nm", {&speed, &temperature}};
constexpr Map nominalMinTorque{data.nominalMinTorque, "Nm", {&speed, &temperature}};
constexpr Map losses{data.losses, "W", {&voltage, &torque, &speed, &temperature}};
constexpr Map nominalLosses{data.nominalLosses, "W", {&torque, &speed, &temperature}};

// Positions on the voltage axis, not volts.
enum VoltagePoint { at400V = 1, at450V = 2 };

// A table without a temperature axis holds at the first temperature, 25 degC.
struct Slice {
  std::string_view name;
  const Map& map;
  Axes axes;
  std::size_t voltagePoint = 0;  // for a table without a voltage axis
};

// A slice that has a voltage axis leaves voltagePoint at 0, since a later start would push its
// last positions beyond their voltage.
constexpr Slice slices[] = {
    {"TM_TorqueMax_W", maxTorque, {&speed}, at450V},
    {"TM_TorqueMin_W", minTorque, {&speed}, at400V},  // unlike the others; results obtained with it depend on that
    {"TM_TorqueMax_UW", maxTorque, {&voltage, &speed}},
    {"TM_TorqueMin_UW", minTorque, {&voltage, &speed}},
    {"TM_TorqueMax_WTemp", nominalMaxTorque, {&speed, &temperature}},
    {"TM_TorqueMin_WTemp", nominalMinTorque, {&speed, &temperature}},
    {"TM_TorqueMax_UWT", maxTorque, {&voltage, &speed, &temperature}},
    {"TM_TorqueMin_UWT", minTorque, {&voltage, &speed, &temperature}},
    {"TM_TorqueMax_WU", maxTorque, {&speed, &voltage}},
    {"TM_TorqueMin_WU", minTorque, {&speed, &voltage}},
    {"TM_TorqueMax_WUTemp", maxTorque, {&speed, &voltage, &temperature}},
    {"TM_TorqueMin_WUTemp", minTorque, {&speed, &voltage, &temperature}},
    {"TM_Losses_W", losses, {&torque, &speed}, at450V},
    {"TM_Losses_UW", losses, {&voltage, &torque, &speed}},
    {"TM_Losses_WT", nominalLosses, {&torque, &speed, &temperature}},
    {"TM_Losses_UWT", losses, {&voltage, &torque, &speed, &temperature}},
    {"TM_Losses_WT_2", losses, {&speed, &torque}, at450V},
    {"TM_Losses_WTU", losses, {&speed, &torque, &voltage}},
    {"TM_Losses_WTTemp", nominalLosses, {&speed, &torque, &temperature}},
    {"TM_Losses_WTUTemp", losses, {&speed, &torque, &voltage, &temperature}},
};

// Writes the first axis of the slice fastest. TM_Losses_W starts at position 2 for 450 V, steps by
// 4 along the torque and by 404 along the speed: 2, 6, 10 and so on, with the second speed
// starting at 406. That makes 101 · 76 = 7676 values.
TableNd Cut(const Slice& slice) {
  TableNd table;
  table.labels.units = {slice.map.unit};

  // Where in the map each value of the table stands. Every further axis repeats the positions so far, shifted.
  std::vector<std::size_t> positions = {slice.voltagePoint * slice.map.Stride(voltage)};
  for (const Axis* axis : slice.axes) {
    if (axis == nullptr) break;
    table.axes.emplace_back(axis->points.begin(), axis->points.end());
    // The axis is already added, so the first one sets unit 1 and leaves the unit of the values
    // before it.
    table.labels.units.Set(table.axes.size(), axis->unit);

    const std::size_t block = positions.size();
    const std::size_t stride = slice.map.Stride(*axis);
    positions.resize(block * axis->points.size());
    // Must run upwards, as it reads positions written earlier in the same loop; that is how the
    // third point comes to be shifted twice.
    for (std::size_t i = block; i < positions.size(); ++i) positions[i] = positions[i - block] + stride;
  }

  table.values.reserve(positions.size());
  for (const std::size_t position : positions) table.values.push_back(slice.map.values[position]);
  return table;
}

void Register(GlobalSystem& system, const Slice& slice) {
  const std::string file = "$QEL/libemd/data/" + std::string(slice.name) + ".data";
  // The reference outlives this call because slices is static. A slice local to a caller would be
  // gone by the time the table is made.
  rtablend_add_embedded(system, file, [&slice] { return Cut(slice); });
}

}  // namespace

void RegisterMachineTables(GlobalSystem& system) {
  for (const Slice& slice : slices) Register(system, slice);
}

void RegisterMachineTable(GlobalSystem& system, std::string_view table) {
  for (const Slice& slice : slices) {
    // A name that no slice has registers nothing.
    if (slice.name == table) Register(system, slice);
  }
}

}  // namespace qel
