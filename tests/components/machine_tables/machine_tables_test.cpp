/*
 * Checks embedded tables of a machine's torque limits and losses over voltage, torque, speed and
 * temperature. Two helpers turn a position in a table into a point and a point into a value, so
 * that tables with different axes, or the same axes in another order, can be compared point by
 * point. Losses_UWT and the two _UWT limit tables serve as the wholes: they are checked against
 * source files or for their shape, and most other tables as slices of them. Comparisons are mostly
 * exact, since the tables should hold the very same numbers.
 */
#include "components/machine_tables/machine_tables.hpp"

#include <algorithm>
#include <iterator>
#include <map>
#include <sstream>

#include "runtime/core/at_end.hpp"
#include "runtime/data/tables/table_registry.hpp"
#include "tests/components/machine_tables/map_point.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

// Both of these tell the axes by their units.

double ValueAt(const TableNd& table, Point point) {
  // The first axis varies fastest, so the position is built from the last axis down. With 4
  // voltages and 101 torques, voltage 1 and torque 2 give 2·4 + 1 = 9. Unit 0 is that of the
  // values, so an axis has the unit one further on.
  std::size_t position = 0;
  for (std::size_t axis = table.axes.size(); axis > 0; --axis) {
    const auto& points = table.axes[axis - 1];
    const double coordinate = point[table.labels.units[axis]];
    const std::size_t index = std::lower_bound(points.begin(), points.end(), coordinate) - points.begin();
    // A coordinate must equal a grid point exactly, as nothing is interpolated; beyond the last
    // one, at() throws the same kind of exception.
    if (points.at(index) != coordinate) throw std::out_of_range("not a grid point");
    position = position * points.size() + index;
  }
  return table.values.at(position);
}

// Undoes ValueAt: position 9 gives 9 % 4 = 1 on the first axis and (9 / 4) % 101 = 2 on the
// second. A coordinate for which the table has no axis keeps what the caller's point holds, and
// this selects the slice.
Point PointOf(const TableNd& table, std::size_t position, Point point = {}) {
  for (std::size_t axis = 0; axis < table.axes.size(); ++axis) {
    point[table.labels.units[axis + 1]] = table.axes[axis][position % table.axes[axis].size()];
    position /= table.axes[axis].size();
  }
  return point;
}

std::vector<std::vector<double>> ReadSourceRows(const std::string& name) {
  std::vector<std::vector<double>> rows;
  std::istringstream lines(test::ReadFile(SOURCE_DATA "/" + name));
  for (std::string line; std::getline(lines, line);) {
    std::istringstream numbers(line);
    if (!line.starts_with('#'))
      rows.emplace_back(std::istream_iterator<double>(numbers), std::istream_iterator<double>());
  }
  return rows;
}

class MachineTables : public RuntimeTest {
 protected:
  MachineTables() { RegisterMachineTables(system); }

  // Throws if there is no such table, which is how CanBeRegisteredOneByOne notices one.
  TableNd Table(const std::string& name) {
    return rtablend_from_memory(system, "$QEL/libemd/data/TM_" + name + ".data", anyAxisCount, TableOrigin::embedded)
        .value();
  }

  // The voltage matters just for tables without a voltage axis; otherwise PointOf overwrites it. A
  // failed assertion leaves this helper alone, so the caller goes on to its next table.
  void ExpectSlice(const std::string& name, const TextSlots& units, const TableNd& whole, double voltage = 450) {
    const TableNd table = Table(name);
    ASSERT_EQ(table.labels.units, units) << name;
    std::size_t count = 1;
    for (const auto& axis : table.axes) count *= axis.size();
    ASSERT_EQ(table.values.size(), count) << name;
    for (std::size_t i = 0; i < count; ++i) {
      ASSERT_EQ(table.values[i], ValueAt(whole, PointOf(table, i, {.voltage = voltage}))) << name << " at " << i;
    }
  }
};

TEST_F(MachineTables, HoldTheirSourceData) {
  const TableNd losses = Table("Losses_UWT");
  ASSERT_EQ(losses.labels.units, TextSlots({"W", "V", "Nm", "rev/min", "degC"}));
  EXPECT_EQ(losses.values.size(), 4 * 101 * 76 * 3);
  // 43126 = 2 + 4·(75 + 101·(30 + 76·1)): the third voltage, the 76th torque, the 31st speed and
  // the second temperature. This pins the order of the axes apart from ValueAt, which would agree
  // with any order that the labels claim.
  EXPECT_EQ(losses.values[43126], 6437.80487065);
  EXPECT_EQ(losses.values[30904], -1.06581410364e-14);
  const auto references = ReadSourceRows("reference_losses.txt");
  EXPECT_EQ(references.size(), 285);
  for (const auto& row : references) EXPECT_EQ(ValueAt(losses, {row[0], row[1], row[2], row[3]}), row[4]);
  const TableNd nominal = Table("Losses_WT");
  const auto rounded = ReadSourceRows("rounded_losses.txt");
  EXPECT_EQ(rounded.size(), 79);
  for (const auto& row : rounded)
    EXPECT_EQ(ValueAt(nominal, {.torque = row[0], .speed = row[1], .temperature = row[2]}), row[3]);

  const TableNd highest = Table("TorqueMax_UW");
  const TableNd lowest = Table("TorqueMin_UW");
  std::vector<double> highestValues, lowestValues;
  for (const auto& row : ReadSourceRows("torque_limits.txt")) {
    // Of each row the first number is skipped, the next four are the highest torques and the rest
    // the lowest. Joined row after row they have the order of the tables, whose four voltages vary
    // fastest.
    highestValues.insert(highestValues.end(), row.begin() + 1, row.begin() + 5);
    lowestValues.insert(lowestValues.end(), row.begin() + 5, row.end());
  }
  EXPECT_EQ(highest.values, highestValues);
  EXPECT_EQ(lowest.values, lowestValues);
  EXPECT_EQ(ValueAt(highest, {.speed = 7500}), 67.1494043547);
}

TEST_F(MachineTables, AreSlicesOfEachOther) {
  for (const std::string limit : {"TorqueMax", "TorqueMin"}) {
    const TableNd whole = Table(limit + "_UWT");
    // Without a voltage axis, the table of lowest torques is the slice at 400 V, and that of the
    // highest the one at 450 V.
    ExpectSlice(limit + "_W", {"Nm", "rev/min"}, whole, limit == "TorqueMin" ? 400 : 450);
    ExpectSlice(limit + "_UW", {"Nm", "V", "rev/min"}, whole);
    ExpectSlice(limit + "_WU", {"Nm", "rev/min", "V"}, whole);
    ExpectSlice(limit + "_WUTemp", {"Nm", "rev/min", "V", "degC"}, whole);

    // The 450 V limits at 25 degC to 10 digits, at every temperature; the warmer limits drift by less than 1e-7 Nm.
    const TableNd nominal = Table(limit + "_WTemp");
    ASSERT_EQ(nominal.labels.units, TextSlots({"Nm", "rev/min", "degC"}));
    ASSERT_EQ(nominal.values.size(), 76 * 3);
    for (std::size_t i = 0; i < nominal.values.size(); ++i) {
      Point point = PointOf(nominal, i);
      // The nominal limits repeat the values of 25 degC at the other temperatures, so each is
      // compared with the cold one.
      point.temperature = 25;
      const double cold = ValueAt(whole, point);
      // Halves go away from zero, as in the nominal losses.
      EXPECT_EQ(nominal.values[i], std::stod(platform::Format("%.9e", cold * (1 + 1e-14)))) << limit << " at " << i;
    }
    for (std::size_t i = 0; i < whole.values.size(); ++i) {
      Point point = PointOf(whole, i);
      point.temperature = 25;
      const double cold = ValueAt(whole, point);
      EXPECT_LT(std::abs(whole.values[i] - cold), 1e-7) << limit << " at " << i;
    }
  }
  const TableNd losses = Table("Losses_UWT");
  ExpectSlice("Losses_W", {"W", "Nm", "rev/min"}, losses);
  ExpectSlice("Losses_UW", {"W", "V", "Nm", "rev/min"}, losses);
  ExpectSlice("Losses_WT_2", {"W", "rev/min", "Nm"}, losses);
  ExpectSlice("Losses_WTU", {"W", "rev/min", "Nm", "V"}, losses);
  ExpectSlice("Losses_WTUTemp", {"W", "rev/min", "Nm", "V", "degC"}, losses);
  // Compared with the rounded nominal losses, and not with the whole table, whose further digits
  // would differ. Neither has a voltage axis, so the voltage is not used.
  ExpectSlice("Losses_WTTemp", {"W", "rev/min", "Nm", "degC"}, Table("Losses_WT"));
}

TEST_F(MachineTables, CanBeRegisteredOneByOne) {
  const std::pair<const char*, void (*)(GlobalSystem&)> routines[] = {
      {"TorqueMax_W", RegisterTable_TM_TorqueMax_W},
      {"TorqueMin_W", RegisterTable_TM_TorqueMin_W},
      {"TorqueMax_UW", RegisterTable_TM_TorqueMax_UW},
      {"TorqueMin_UW", RegisterTable_TM_TorqueMin_UW},
      {"TorqueMax_WTemp", RegisterTable_TM_TorqueMax_WTemp},
      {"TorqueMin_WTemp", RegisterTable_TM_TorqueMin_WTemp},
      {"TorqueMax_UWT", RegisterTable_TM_TorqueMax_UWT},
      {"TorqueMin_UWT", RegisterTable_TM_TorqueMin_UWT},
      {"TorqueMax_WU", RegisterTable_TM_TorqueMax_WU},
      {"TorqueMin_WU", RegisterTable_TM_TorqueMin_WU},
      {"TorqueMax_WUTemp", RegisterTable_TM_TorqueMax_WUTemp},
      {"TorqueMin_WUTemp", RegisterTable_TM_TorqueMin_WUTemp},
      {"Losses_W", RegisterTable_TM_Losses_W},
      {"Losses_UW", RegisterTable_TM_Losses_UW},
      {"Losses_WT", RegisterTable_TM_Losses_WT},
      {"Losses_UWT", RegisterTable_TM_Losses_UWT},
      {"Losses_WT_2", RegisterTable_TM_Losses_WT_2},
      {"Losses_WTU", RegisterTable_TM_Losses_WTU},
      {"Losses_WTTemp", RegisterTable_TM_Losses_WTTemp},
      {"Losses_WTUTemp", RegisterTable_TM_Losses_WTUTemp},
  };
  for (const auto& [name, routine] : routines) {
    // The constructor has registered all the tables already. Without this call, one of those could
    // answer the read below and hide a routine that registers nothing.
    QelcallAtEnd(system, 0);
    routine(system);
    EXPECT_NO_THROW(Table(name)) << name;
  }
}

TEST_F(MachineTables, NominalLossesAreRoundedToTenDigits) {
  // The first three are 101·76 = 7676 apart, so they are one point, torque 50 at the first speed,
  // at each of the three temperatures. The last is 7676 + 6·101 + 5: torque 5 and speed 6 at the
  // second temperature.
  const std::map<std::size_t, double> exceptions = {
      {50, 1.42e-14}, {7726, 3.55e-15}, {15402, -3.55e-15}, {8287, 5881.240016}};
  const TableNd losses = Table("Losses_UWT");
  const TableNd nominal = Table("Losses_WT");
  ASSERT_EQ(nominal.values.size(), 101 * 76 * 3);
  for (std::size_t i = 0; i < nominal.values.size(); ++i) {
    // The nudge sends halves up and is too small to change anything else of 12 digits.
    const double rounded = std::stod(platform::Format("%.9e", ValueAt(losses, PointOf(nominal, i)) * (1 + 1e-14)));
    ASSERT_EQ(nominal.values[i], exceptions.contains(i) ? exceptions.at(i) : rounded) << i;
  }
}

TEST_F(MachineTables, LossesAreOrderedAsAMachinesAre) {
  const TableNd losses = Table("Losses_UWT");
  const auto& loss = losses.values;
  // How far apart neighbours along each axis are in the values, with 4 voltages, 101 torques and
  // 76 speeds.
  constexpr std::size_t nextVoltage = 1, nextTorque = 4, nextSpeed = 4 * 101, nextTemperature = 4 * 101 * 76;
  for (std::size_t i = 0; i < loss.size(); ++i) {
    const Point p = PointOf(losses, i);
    if (p.IsAtRest()) continue;
    const auto rises = [&](std::size_t step) { return loss[i + step] > loss[i]; };
    const auto falls = [&](std::size_t step) { return loss[i + step] < loss[i]; };
    ASSERT_GE(loss[i], 1.93046073402) << i;
    // The last grid value of an axis has to be tested first: from there a step would reach a point
    // of another row, or past the end of the values.
    ASSERT_TRUE(p.temperature == 125 || rises(nextTemperature)) << i;
    ASSERT_TRUE(p.speed == 7500 || (p.speed == 0 && p.torque < -170) || rises(nextSpeed)) << i;
    // Up to 900 rev/min a higher voltage costs more, and from 2000 it costs less. In between the
    // order changes over, so neither is asked for.
    ASSERT_TRUE(p.voltage == 500 || p.speed > 900 || rises(nextVoltage)) << i;
    ASSERT_TRUE(p.voltage == 500 || p.speed < 2000 || falls(nextVoltage)) << i;

    // The least loss is at 0 Nm up to a knee, and then at -4.1245 or -10.5935 Nm.
    const bool isBeyondKnee = p.speed >= 1500 + 4 * (p.voltage - 350);
    if (p.torque < (isBeyondKnee ? -11 : 0)) {
      ASSERT_TRUE(falls(nextTorque)) << i;
    } else if (p.torque > -5 && p.torque < 319) {
      ASSERT_TRUE(rises(nextTorque)) << i;
    }
  }
}

TEST_F(MachineTables, LossesWithinTheTorqueLimitsAreBounded) {
  const TableNd losses = Table("Losses_UWT");
  const TableNd highest = Table("TorqueMax_UWT");
  const TableNd lowest = Table("TorqueMin_UWT");
  std::map<double, int> countByVoltage;
  std::map<double, double> coldPeakByVoltage;
  double peak = 0;
  for (std::size_t i = 0; i < losses.values.size(); ++i) {
    const Point p = PointOf(losses, i);
    // A point on a limit counts as within. The limits are looked up by the exact coordinates of
    // the loss table, so they need the same grid of voltages, speeds and temperatures, or ValueAt
    // throws.
    if (p.torque < ValueAt(lowest, p) || p.torque > ValueAt(highest, p)) continue;
    ++countByVoltage[p.voltage];
    peak = std::max(peak, losses.values[i]);
    // A voltage met for the first time starts from 0, which is what the map creates for it.
    if (p.temperature == 25) coldPeakByVoltage[p.voltage] = std::max(coldPeakByVoltage[p.voltage], losses.values[i]);
  }
  EXPECT_EQ(peak, 10151.8320974);
  // More voltage allows more torque, so more points count: 49491 of the 92112 in all.
  EXPECT_EQ(countByVoltage, (std::map<double, int>{{350, 11076}, {400, 11988}, {450, 12828}, {500, 13599}}));
  EXPECT_EQ(coldPeakByVoltage,
            (std::map<double, double>{
                {350, 8010.35293528}, {400, 8159.53813772}, {450, 8512.8645502}, {500, 8349.54973796}}));
}

}  // namespace
}  // namespace qel
