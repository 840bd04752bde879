// What the machine's maps must be, as their descriptions state it, checked on the registered tables themselves. Each
// row states one property with the description's own figures: a figure written with four digits is met by every value
// that rounds to it, and a bound such as "at most 0.3 W" by every value that rounds to no more than it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "components/machine_tables/machine_tables.hpp"
#include "runtime/data/tables/table_registry.hpp"
#include "tests/components/machine_tables/map_point.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"

namespace qel {
namespace {

// Each coordinate has to be set to `any` by hand, because a default Point is the single place 450
// V, 0 Nm, 0 rev/min, 25 degC. As a plane it matches each grid point, since IsOn treats NaN as a
// wildcard; as the `fixed` part of a Relation it replaces no coordinate; in a message it prints as
// "(everywhere)".
constexpr Point everywhere{any, any, any, any};

// The points at one voltage, at one temperature, or at both.
constexpr Point Plane(double voltage, double temperature) { return {voltage, any, any, temperature}; }

// A registered table, read through its own axes, which it tells by their units.
class Grid {
 public:
  // Takes the table by value and moves it in, so a Grid owns its data and does not depend on
  // whoever loaded it. The class relies on one layout rule: labels.units holds the unit of the
  // values in slot 0 and the unit of axis i in slot i + 1.
  explicit Grid(TableNd table) : table_(std::move(table)) {}

  // Hands out a reference into the Grid, as values() does, so it is good for as long as the Grid
  // stays in the fixture's map, which TearDownTestSuite empties.
  const TableNd& table() const { return table_; }
  const std::vector<double>& values() const { return table_.values; }
  bool Has(std::string_view unit) const { return AxisIndex(unit) < table_.axes.size(); }
  const std::vector<double>& Axis(std::string_view unit) const { return table_.axes.at(AxisIndex(unit)); }

  // Turns the coordinates into one flat index, with the first axis running fastest, and reads the
  // value there. Coordinates are matched by exact equality, so a caller must pass the very doubles
  // of the axes; nothing is interpolated. A unit that the table lacks is not read from the point,
  // which lets one Point address tables with different axes.
  double At(const Point& point) const {
    std::size_t position = 0;
    // Here `axis` counts from the last axis down to 1, so units[axis] is the unit of axes[axis -
    // 1], slot 0 being the unit of the values. Stopping at 1 also keeps the unsigned counter from
    // wrapping below zero.
    for (std::size_t axis = table_.axes.size(); axis > 0; --axis) {
      const auto& points = table_.axes[axis - 1];
      const double coordinate = point[table_.labels.units[axis]];
      // A coordinate left at `any` is NaN, equals no grid value and therefore ends in the
      // exception below. The same happens for a torque typed with other decimals than the axis
      // holds.
      const auto found = std::find(points.begin(), points.end(), coordinate);
      if (found == points.end()) throw std::out_of_range("not a grid point");
      // One step of Horner's scheme, which is why the slowest axis must come first. In Losses_UW
      // (4 voltages, 101 torques, 76 speeds) the point 350 V, 0 Nm, 100 rev/min has the indices 0,
      // 50 and 1: the position grows from 1 to 1 * 101 + 50 = 151, then to 151 * 4 + 0 = 604.
      position = position * points.size() + static_cast<std::size_t>(found - points.begin());
    }
    // The checked access makes a table with fewer values than its axes call for throw here instead
    // of reading past its end.
    return table_.values.at(position);
  }

  // The inverse of At: it peels the index of each axis off the flat position, fastest axis first.
  // Axes that the table lacks keep the defaults of Point, so a point of Losses_W carries 450 V and
  // 25 degC. Tests depend on that when they use the point to look up a second table that does have
  // those axes.
  Point PointAt(std::size_t position) const {
    Point point;
    for (std::size_t axis = 0; axis < table_.axes.size(); ++axis) {
      // The remainder must be taken before the division in the next statement drops this axis. For
      // position 604 of Losses_UW, 604 % 4 = 0 gives 350 V, then 151 % 101 = 50 gives 0 Nm, and
      // the 1 that remains gives 100 rev/min.
      point[table_.labels.units[axis + 1]] = table_.axes[axis][position % table_.axes[axis].size()];
      position /= table_.axes[axis].size();
    }
    return point;
  }

  // Calls visit(point, value) at every grid point.
  template <class Visit>
  void ForEachPoint(Visit visit) const {
    // Points come in stored order, so the first failure that a Tally reports is the one with the
    // lowest position. Whatever the visitor returns is ignored; a bare return in it merely skips
    // one point.
    for (std::size_t i = 0; i < table_.values.size(); ++i) visit(PointAt(i), table_.values[i]);
  }

  // Calls visit(start, values) for every line along the axis of the unit: the point where the line starts, at the
  // first point of that axis, and the values along it in axis order.
  template <class Visit>
  void ForEachLine(std::string_view unit, Visit visit) const {
    // For a unit that the table lacks, AxisIndex gives the number of axes, and the checked axes.at
    // below then throws rather than walking a line that does not exist.
    const std::size_t axis = AxisIndex(unit);
    // The distance between neighbours on the line is the product of the sizes of the faster axes.
    // Along speed in Losses_UW that is 4 * 101 = 404, with 76 points to a line; along torque it is
    // 4, with 101 points.
    std::size_t stride = 1;
    for (std::size_t a = 0; a < axis; ++a) stride *= table_.axes[a].size();
    const std::size_t count = table_.axes.at(axis).size();
    // One buffer serves all lines of the walk and is overwritten for each. The visitor gets a
    // const reference to it, so one that wants to keep a line has to copy it, as PointsBeyond does
    // value by value.
    std::vector<double> line(count);
    for (std::size_t start = 0; start < table_.values.size(); ++start) {
      // The expression is the index of this position along the chosen axis, and a line starts
      // where it is 0. With stride 4 and 101 points, the positions 0 to 3 start lines, 4 to 403 do
      // not, and 404 to 407 start the next four.
      if (start / stride % count != 0) continue;
      for (std::size_t k = 0; k < count; ++k) line[k] = table_.values[start + k * stride];
      // The point still holds the first coordinate of the walked axis: 0 rev/min for a speed line,
      // -321.1056 Nm for a torque line, 350 V for a voltage line. A visitor that asks p.IsAtRest()
      // on a speed line thus asks whether the line is the one at 0 Nm.
      visit(PointAt(start), std::as_const(line));
    }
  }

 private:
  // A missing unit is reported by the number of axes, one past the last valid index, so callers
  // have to compare with that size or go through a checked access. The search skips units[0], the
  // unit of the values, by looking at axis + 1.
  std::size_t AxisIndex(std::string_view unit) const {
    for (std::size_t axis = 0; axis < table_.axes.size(); ++axis) {
      if (table_.labels.units[axis + 1] == unit) return axis;
    }
    return table_.axes.size();
  }

  // The values lie with the first axis running fastest. At, PointAt and ForEachLine each rely on
  // that order, so a change to one of them must be carried through the other two.
  TableNd table_;
};

// A figure as the descriptions write it: it stands for every value that rounds to it.
struct Figure {
  // The written number itself, the centre of the interval that the figure stands for.
  double value;
  // Half a unit of the last digit written, so 0.05 for "39.6" and 0.5 for "49094".
  double halfUnit;
};

// Figures are passed as text because the number of digits written carries the precision: "24.0"
// allows 0.05 to either side, while 24 would allow 0.5, and a double could not tell the two apart.
// The text must be a plain decimal without an exponent, since each character after the point is
// counted as a digit.
Figure FigureOf(std::string_view text) {
  const std::size_t point = text.find('.');
  // For "39.6" the size is 4 and the point stands at index 1, which leaves 4 - 1 - 1 = 1 decimal.
  // A text without a point is a whole number with no decimals.
  const int decimals = point == std::string_view::npos ? 0 : static_cast<int>(text.size() - point - 1);
  return {std::stod(std::string(text)), 0.5 * std::pow(10.0, -decimals)};
}

// The slack lets a difference of stored values meet the figure it was rounded to.
bool RoundsTo(double measured, std::string_view figure) {
  // Both ends of the interval count as met, so "0.68" accepts 0.675 as well as 0.685. The slack is
  // a billionth of the half unit, here 5e-12, far below any digit written. A NaN measurement
  // compares false and fails.
  const Figure f = FigureOf(figure);
  return std::abs(measured - f.value) <= f.halfUnit * (1 + 1e-9);
}
// A one-sided test: the bound "0.3" accepts everything up to 0.35 and puts no floor under the
// value. Where a description says that a figure is actually reached, the tests use RoundsTo
// instead.
bool AtMost(double measured, std::string_view figure) {
  const Figure f = FigureOf(figure);
  return measured <= f.value + f.halfUnit * (1 + 1e-9);
}

// Twelve significant digits are as many as the most precise tables hold, so two different stored
// values also look different in a message. The default of a stream is six digits, with which
// 319.325555857 and 319.325555855 would both read 319.326.
std::string Text(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%.12g", value);
  return text;
}

// Shows a set of torques in a failure message; an empty vector gives "{}", which is how a plane
// without any dip appears.
std::string List(const std::vector<double>& values) {
  std::string text;
  for (const double value : values) text += (text.empty() ? "" : ", ") + Text(value);
  return "{" + text + "}";
}

// Compares with plain ==, because the descriptions give stored decimals digit for digit and a
// decimal literal reads as the same double as the stored decimal. The text is attached to
// successes too but shows up in the output when the check fails. A NaN on either side fails.
testing::AssertionResult Same(double found, double given) {
  return (found == given ? testing::AssertionSuccess() : testing::AssertionFailure())
         << "found " << Text(found) << " in place of " << Text(given);
}

// Carries the measured number along with a verdict that the caller has already reached, so that a
// failing EXPECT_TRUE tells by how much a figure was missed and not merely that it was.
testing::AssertionResult Measured(bool holds, double measured) {
  return (holds ? testing::AssertionSuccess() : testing::AssertionFailure()) << "measured " << Text(measured);
}
// Both ends are pinned: the lowest and the highest value must each round to its figure, so a range
// that is narrower than stated fails just like a wider one. Callers start `lowest` high and
// `highest` at 0; if their loop visits nothing, those starting values arrive here and miss the
// figures.
testing::AssertionResult ExpectRange(double lowest, double highest, std::string_view from, std::string_view to) {
  return (RoundsTo(lowest, from) && RoundsTo(highest, to) ? testing::AssertionSuccess() : testing::AssertionFailure())
         << "measured " << Text(lowest) << " to " << Text(highest);
}

// Where a statement over many points fails: how often, and the first place with what was found there.
class Tally {
 public:
  // Counts each failure but remembers the first alone, which keeps the message to one line even
  // when thousands of points fail. Leaving out `found` stores NaN, and Result then prints the
  // place without a value.
  void Check(bool holds, const Point& where, double found = std::numeric_limits<double>::quiet_NaN()) {
    if (holds) return;
    // The count is compared before it is raised, so the body runs for the first failure and no
    // later one overwrites it.
    if (failures_++ == 0) {
      first_ = where;
      found_ = found;
    }
  }
  std::size_t failures() const { return failures_; }

  // Success means that no check failed, which includes a tally that was given no check. The
  // failure text names the number of places and the first of them, to which the calling test adds
  // the statement that was broken.
  testing::AssertionResult Result() const {
    if (failures_ == 0) return testing::AssertionSuccess();
    auto result = testing::AssertionFailure() << "fails at " << failures_ << " places, first at " << first_;
    if (!std::isnan(found_)) result << " with " << Text(found_);
    return result;
  }

 private:
  // While this is 0, first_ and found_ hold nothing of use; Result therefore looks at the count
  // before it touches them.
  std::size_t failures_ = 0;
  Point first_;
  double found_ = 0;
};

// The shortest decimal of at most that many significant digits that reads back as the value.
bool HasAtMostDigits(double value, int digits) {
  char text[40];
  // The precision is passed through the asterisk. Asked for ten digits, 319.3255559 prints
  // unchanged and reads back equal, whereas 319.325555857 prints as 319.3255559 and reads back as
  // another number, so it needs more than ten.
  std::snprintf(text, sizeof text, "%.*g", digits, value);
  return std::stod(text) == value;
}

// The value's twelve-digit decimal rounded to ten digits, halves away from zero.
double RoundedToTenDigits(double value) {
  char text[40];
  // The absolute value keeps a minus sign out of the text, which would shift the fixed character
  // positions used below. Eleven digits after the point make twelve in all, as many as the source
  // table holds, so the rounding works on the written decimal and not on the binary fraction
  // behind it.
  std::snprintf(text, sizeof text, "%.11e", std::abs(value));
  const std::string_view written = text;  // d.ddddddddddde±x
  // Joins the digit before the point with the eleven after it into one twelve-digit integer:
  // 6437.80487065 is written 6.43780487065e+03 and becomes 643780487065.
  long long mantissa = std::stoll(std::string(written.substr(0, 1)) + std::string(written.substr(2, 11)));
  // Adding 50 before the integer division by 100 rounds halves up: 643780487065 becomes
  // 6437804871, the last digit raised from the tie. Working in integers avoids a tie being lost to
  // a binary fraction, and a carry through all digits merely makes the integer longer, with the
  // same exponent still valid.
  mantissa = (mantissa + 50) / 100;
  // The ten-digit integer has nine digits more than the scientific form has before its point,
  // hence the exponent less 9: 6437804871E-6 is 6437.804871. `written` is a view into `text`, so
  // the exponent has to be read out before the buffer is rewritten; evaluating it as an argument
  // of the call does that.
  std::snprintf(text, sizeof text, "%lldE%d", mantissa, std::stoi(std::string(written.substr(14))) - 9);
  return std::copysign(std::stod(text), value);
}

// The double nearest to the value rounded half up to four decimals.
double RoundedToFourDecimals(double value) {
  char text[40];
  // Adding 0.5 and taking the floor sends ties towards plus infinity for either sign:
  // -321.105555854 scales to -3211055.55854, the sum -3211055.05854 floors to -3211056, and the
  // result is -321.1056. Printing four decimals and reading them back gives the double that a
  // four-decimal literal stands for, so the result can be compared with torqueAxis by ==.
  std::snprintf(text, sizeof text, "%.4f", std::floor(value * 1e4 + 0.5) / 1e4);
  return std::stod(text);
}

// The index in this list is also the column in LimitsAtSpeed and the position along each voltage
// line. The even spacing of 50 V matters as well, since one test finds the next higher voltage by
// adding 50.
const std::vector<double> voltageAxis = {350, 400, 450, 500};
// The first entry equals the default temperature of Point, so a point written without a
// temperature means the 25 degC plane. Tests that walk temperature lines read indices 0, 1 and 2
// as 25, 75 and 125 degC.
const std::vector<double> temperatureAxis = {25, 75, 125};
// 76 speeds from 0 to 7500, with speed = 100 * index. Several tests convert between the two by
// that rule instead of looking the axis up. The values are whole numbers, which a double holds
// exactly, so equality comparisons on them are reliable.
const std::vector<double> speedAxis = [] {
  std::vector<double> speeds;
  for (int k = 0; k <= 75; ++k) speeds.push_back(100.0 * k);
  return speeds;
}();
const std::vector<double> torqueAxis = {
    -321.1056, -314.6366, -308.1676, -301.6986, -295.2296, -288.7606, -282.2915, -275.8225, -269.3535, -262.8845,
    -256.4155, -249.9465, -243.4775, -237.0085, -230.5395, -224.0705, -217.6015, -211.1325, -204.6635, -198.1945,
    -191.7255, -185.2565, -178.7875, -172.3185, -165.8495, -159.3805, -152.9115, -146.4425, -139.9735, -133.5045,
    -127.0355, -120.5665, -114.0975, -107.6285, -101.1595, -94.6905,  -88.2215,  -81.7525,  -75.2835,  -68.8145,
    -62.3455,  -55.8765,  -49.4075,  -42.9385,  -36.4695,  -30.0005,  -23.5315,  -17.0625,  -10.5935,  -4.1245,
    0.0,       2.3445,    8.8135,    15.2825,   21.7515,   28.2205,   34.6895,   41.1585,   47.6275,   54.0965,
    60.5655,   67.0345,   73.5035,   79.9725,   86.4415,   92.9105,   99.3795,   105.8485,  112.3175,  118.7865,
    125.2555,  131.7245,  138.1935,  144.6625,  151.1315,  157.6005,  164.0695,  170.5385,  177.0075,  183.4765,
    189.9455,  196.4145,  202.8835,  209.3525,  215.8215,  222.2905,  228.7595,  235.2285,  241.6975,  248.1665,
    254.6355,  261.1045,  267.5735,  274.0425,  280.5115,  286.9806,  293.4496,  299.9186,  306.3876,  312.8566,
    319.3256};
// Must stay the index of 0.0 in torqueAxis. Smaller indices are the generating torques and larger
// ones the motoring torques, and the pair at 50 - j and 50 + j is what several tests compare.
constexpr std::size_t zeroTorque = 50;

// Gives the number of torques, 101, for a value that is not on the axis. The callers pass grid
// torques and use the result as an index or as the end of a prefix without checking for that.
std::size_t TorqueIndex(double torque) {
  return static_cast<std::size_t>(std::find(torqueAxis.begin(), torqueAxis.end(), torque) - torqueAxis.begin());
}

// The list of what SetUpTestSuite loads. A table named in any row or test of this file has to
// appear here, because Map looks the name up among the loaded tables and expects to find it.
const char* const tableNames[] = {"TorqueMax_W",     "TorqueMin_W",     "TorqueMax_UW",     "TorqueMin_UW",
                                  "TorqueMax_WTemp", "TorqueMin_WTemp", "TorqueMax_UWT",    "TorqueMin_UWT",
                                  "TorqueMax_WU",    "TorqueMin_WU",    "TorqueMax_WUTemp", "TorqueMin_WUTemp",
                                  "Losses_W",        "Losses_UW",       "Losses_WT",        "Losses_UWT",
                                  "Losses_WT_2",     "Losses_WTU",      "Losses_WTTemp",    "Losses_WTUTemp"};

// The tests share one set of loaded tables and do not change it, so their order does not matter.
// Most pair an array of rows, each holding one stated property, with a loop that finds the table
// through Map, walks it point by point or line by line, and gathers failures in a Tally or an
// extreme in a local variable. The static members are public because the free helpers further
// down, such as IsWithinEnvelope and PointsBeyond, call them from outside the fixture.
class MapStatements : public testing::Test {
 public:
  // GoogleTest calls this once before the first test of the suite, so the larger tables with 92112
  // values are read a single time. The runtime is local and gone when this returns; what the tests
  // use afterwards are the tables that the Grids hold.
  static void SetUpTestSuite() {
    TestRuntime runtime;
    // Registration has to come before the loop, which reads the tables back by their registered
    // file names and so checks what a user of the registry would get.
    RegisterMachineTables(runtime.system);
    for (const char* name : tableNames) {
      // The short names used in this file get their path and prefix here: "Losses_W" becomes
      // "$QEL/libemd/data/TM_Losses_W.data". The message texts of the tests write the TM_ form,
      // while the rows use the short one.
      const std::string file = std::string("$QEL/libemd/data/TM_") + name + ".data";
      grids.emplace(name,
                    Grid(rtablend_from_memory(runtime.system, file, anyAxisCount, TableOrigin::embedded).value()));
    }
  }
  // Ends the life of each Grid, and with it of the references that Map handed out. The map is
  // static and emplace leaves an existing entry alone, so emptying it is also what makes a
  // repeated run of the suite load the tables anew.
  static void TearDownTestSuite() { grids.clear(); }

  // The name must be one of tableNames, since the entry found is used without a check for a miss.
  // The result is a reference into the shared map and stays good until TearDownTestSuite.
  static const Grid& Map(std::string_view name) { return grids.find(name)->second; }

  // Whether the torque of the point lies within the limits there, both included.
  static bool IsWithin(std::string_view highest, std::string_view lowest, const Point& point) {
    // Each limit table picks the coordinates it has axes for and ignores the rest, the torque
    // included. The point must therefore carry a voltage, speed and temperature that lie on the
    // grid of the limit tables, which holds for points made by PointAt thanks to the defaults of
    // Point.
    return point.torque >= Map(lowest).At(point) && point.torque <= Map(highest).At(point);
  }

  // Filled once for the suite and read by all tests. The transparent comparison std::less<> lets
  // Map search with a string_view without building a std::string for each lookup.
  static inline std::map<std::string, Grid, std::less<>> grids;
};

// ---- The tables as registered: names, axes, units, and the values given of them.

struct Layout {
  const char* table;
  TextSlots units;  // of the values, then of each axis in axis order
};

// The order of the units is the substance of these rows. Losses_WT and Losses_WTTemp hold the same
// three axes and differ in whether torque or speed comes first, and with the first axis running
// fastest that decides where each value is stored.
const Layout layouts[] = {
    {"TorqueMax_W", {"Nm", "rev/min"}},
    {"TorqueMin_W", {"Nm", "rev/min"}},
    {"TorqueMax_UW", {"Nm", "V", "rev/min"}},
    {"TorqueMin_UW", {"Nm", "V", "rev/min"}},
    {"TorqueMax_WTemp", {"Nm", "rev/min", "degC"}},
    {"TorqueMin_WTemp", {"Nm", "rev/min", "degC"}},
    {"TorqueMax_UWT", {"Nm", "V", "rev/min", "degC"}},
    {"TorqueMin_UWT", {"Nm", "V", "rev/min", "degC"}},
    {"TorqueMax_WU", {"Nm", "rev/min", "V"}},
    {"TorqueMin_WU", {"Nm", "rev/min", "V"}},
    {"TorqueMax_WUTemp", {"Nm", "rev/min", "V", "degC"}},
    {"TorqueMin_WUTemp", {"Nm", "rev/min", "V", "degC"}},
    {"Losses_W", {"W", "Nm", "rev/min"}},
    {"Losses_UW", {"W", "V", "Nm", "rev/min"}},
    {"Losses_WT", {"W", "Nm", "rev/min", "degC"}},
    {"Losses_UWT", {"W", "V", "Nm", "rev/min", "degC"}},
    {"Losses_WT_2", {"W", "rev/min", "Nm"}},
    {"Losses_WTU", {"W", "rev/min", "Nm", "V"}},
    {"Losses_WTTemp", {"W", "rev/min", "Nm", "degC"}},
    {"Losses_WTUTemp", {"W", "rev/min", "Nm", "V", "degC"}},
};

// The other tests build on this one: they use voltageAxis, torqueAxis, speedAxis and
// temperatureAxis as indices and lookup keys for the tables, which is valid while these lists
// equal the registered axes exactly.
TEST_F(MapStatements, EachTableHasItsAxesInItsOrderWithTheirUnits) {
  // Leads from a unit to the grid expected for it, so one row of units per table is enough to
  // check the axes themselves, whatever order they come in.
  const std::map<std::string_view, const std::vector<double>*> axes = {
      {volts, &voltageAxis}, {newtonMetres, &torqueAxis}, {revPerMin, &speedAxis}, {degrees, &temperatureAxis}};
  for (const Layout& layout : layouts) {
    const TableNd& table = Map(layout.table).table();
    EXPECT_EQ(table.labels.units, layout.units) << layout.table;
    // An assertion and not an expectation, because the loop below reads units[axis + 1] for each
    // axis of the table and would run past the end of a shorter list. The one extra unit is that
    // of the values.
    ASSERT_EQ(table.axes.size() + 1, layout.units.size()) << layout.table;
    std::size_t count = 1;
    for (std::size_t axis = 0; axis < table.axes.size(); ++axis) {
      // Compares the whole vectors with exact equality, as the lookups in Grid::At do later.
      EXPECT_EQ(table.axes[axis], *axes.at(layout.units[axis + 1])) << layout.table << ", axis " << axis + 1;
      count *= table.axes[axis].size();
    }
    // A full grid has as many values as the product of its axis sizes. For Losses_WTUTemp that is
    // 76 * 101 * 4 * 3 = 92112, which makes 92111 its last position. ForEachLine steps through the
    // values on that assumption.
    EXPECT_EQ(table.values.size(), count) << layout.table;
  }
}

// Derives the torque grid afresh from the registered limits and compares it with torqueAxis as a
// whole. It runs for the UW and the WUTemp limits, whose extremes differ in the last digits
// (-321.105555854 against -321.105555855) and still have to round to the same grid.
TEST_F(MapStatements, TheTorqueAxisDividesTheLimitsExtremesInto99StepsRoundedToFourDecimals) {
  // TM_Losses_UW and TM_Losses_WT_2 take the extremes of the UW limits, TM_Losses_WTUTemp those of the WUTemp limits.
  for (const auto& [lowest, highest] :
       {std::pair("TorqueMin_UW", "TorqueMax_UW"), std::pair("TorqueMin_WUTemp", "TorqueMax_WUTemp")}) {
    const auto& lows = Map(lowest).values();
    const auto& highs = Map(highest).values();
    // The lowest generating limit and the highest motoring limit over the whole table, whatever
    // voltage, speed or temperature they occur at.
    const double lo = *std::min_element(lows.begin(), lows.end());
    const double hi = *std::max_element(highs.begin(), highs.end());
    std::vector<double> points;
    // A hundred points make 99 steps. With the UW extremes one step is 640.431111711 / 99, about
    // 6.469001 Nm, so k = 49 gives -4.1245 and k = 50 gives 2.3445 after rounding; zero itself is
    // not among them.
    for (int k = 0; k < 100; ++k) {
      // The check that follows scales the point so that the fourth decimal becomes the unit digit,
      // takes the fraction and asks how far it lies from one half. The 2e-7 Nm are scaled by the
      // same 1e4. With that distance kept, tiny differences in the extremes or in the arithmetic
      // cannot tip a point to the neighbouring decimal.
      const double exact = lo + k * (hi - lo) / 99;
      // TM_Losses_UWT: none lies within 2e-7 Nm of a rounding tie.
      EXPECT_GT(std::abs(std::abs(exact * 1e4 - std::trunc(exact * 1e4)) - 0.5), 2e-7 * 1e4) << exact;
      points.push_back(RoundedToFourDecimals(exact));
      // Puts the exact zero after the last negative point, k = 49, so that it lands at index 50,
      // where zeroTorque expects it.
      if (k == 49) points.push_back(0.0);
    }
    EXPECT_EQ(points, torqueAxis) << "from the extremes of " << lowest << " and " << highest;
  }
  // TM_Losses_WTU: the pair at 50 + j and 50 - j, whose generating member is 1.78 Nm larger in magnitude.
  for (std::size_t j = 1; j <= 50; ++j) {
    // The two points next to zero give -4.1245 + 2.3445 = -1.78 and the two ends -321.1056 +
    // 319.3256 = -1.78. The tolerance allows for four-decimal numbers having no exact binary form;
    // it is far smaller than the last decimal.
    EXPECT_NEAR(torqueAxis[zeroTorque - j] + torqueAxis[zeroTorque + j], -1.78, 1e-9) << j;
  }
}

// One speed of the UW limit tables. Index u in both arrays belongs to voltageAxis[u], and the test
// walks them together by that index.
struct LimitsAtSpeed {
  double speed;
  double highest[4];  // at 350, 400, 450 and 500 V
  // Negative torques, so the lowest is the generating limit with the largest magnitude; the
  // voltages run as in the array above.
  double lowest[4];
};

// One row for each of the 76 grid speeds. The last digits are part of the statement, since the
// test compares exactly: at standstill 400 V holds 319.325555857 while its neighbours end in 4 and
// 5. Up to a corner speed the columns nearly coincide; beyond it the lower voltage drops away
// first, as at 1000 rev/min, where 350 V has 313.730427606 and the others about 317.6256.
const LimitsAtSpeed voltageSpeedLimits[] = {
    {0,
     {319.325555854, 319.325555857, 319.325555855, 319.325555855},
     {-319.325555855, -319.325555855, -319.325555855, -319.325555854}},
    {100,
     {317.805555855, 317.805555855, 317.805555855, 317.805555855},
     {-320.845555855, -320.845555855, -320.845555855, -320.845555855}},
    {200,
     {317.785555855, 317.785555855, 317.785555855, 317.785555855},
     {-320.865555855, -320.865555855, -320.865555855, -320.865555855}},
    {300,
     {317.765555855, 317.765555855, 317.765555855, 317.765555855},
     {-320.885555855, -320.885555855, -320.885555855, -320.885555855}},
    {400,
     {317.745555855, 317.745555855, 317.745555855, 317.745555855},
     {-320.905555855, -320.905555854, -320.905555855, -320.905555855}},
    {500,
     {317.725555855, 317.725555855, 317.725555855, 317.725555855},
     {-320.925555855, -320.925555855, -320.925555854, -320.925555855}},
    {600,
     {317.705555854, 317.705555855, 317.705555855, 317.705555855},
     {-320.945555855, -320.945555855, -320.945555854, -320.945555854}},
    {700,
     {317.685555854, 317.685555854, 317.685555854, 317.685555854},
     {-320.965555855, -320.965555855, -320.965555855, -320.965555855}},
    {800,
     {317.665555854, 317.665555855, 317.665555855, 317.665555854},
     {-320.985555854, -320.985555854, -320.985555854, -320.985555855}},
    {900,
     {317.645555855, 317.645555854, 317.645555854, 317.645555855},
     {-321.005555854, -321.005555854, -321.005555854, -321.005555854}},
    {1000,
     {313.730427606, 317.625555855, 317.625555855, 317.625555854},
     {-321.025555856, -321.025555855, -321.025555855, -321.025555855}},
    {1100,
     {301.859677454, 316.937371316, 317.605555855, 317.605555855},
     {-319.752124917, -321.045555854, -321.045555855, -321.045555854}},
    {1200,
     {287.336773327, 309.511704949, 317.585555854, 317.585555854},
     {-312.374094046, -321.048422682, -321.065555858, -321.065555855}},
    {1300,
     {272.401390223, 298.145236436, 314.14615717, 317.565555854},
     {-301.742727835, -316.979715389, -321.085555854, -321.085555855}},
    {1400,
     {257.970069674, 285.428713237, 305.74961237, 316.620083577},
     {-289.848157324, -308.954701496, -319.66163661, -321.105555854}},
    {1500,
     {244.40437174, 272.538653344, 295.235193292, 310.958552427},
     {-277.691724191, -299.070374032, -314.016797484, -320.932843537}},
    {1600,
     {231.817797204, 260.023380543, 283.96470826, 302.556960643},
     {-265.782408109, -288.442909904, -306.037634675, -317.443550075}},
    {1700,
     {220.210563202, 248.129845946, 272.6289952, 292.906181788},
     {-254.372026903, -277.682017996, -296.914471963, -311.242928591}},
    {1800,
     {209.532389928, 236.953987566, 261.58224061, 282.803828806},
     {-243.574111712, -267.121812408, -287.32922591, -303.566443527}},
    {1900,
     {199.712773144, 226.514690072, 251.000630455, 272.688667886},
     {-233.426821987, -256.941075746, -277.678831042, -295.146588699}},
    {2000,
     {190.675758278, 216.791851476, 240.963190182, 262.802784389},
     {-223.927369113, -247.229042852, -268.194202707, -286.427547428}},
    {2100,
     {182.347047201, 207.746563042, 231.495095569, 253.276284028},
     {-215.051293007, -238.022717431, -259.006895867, -277.681351638}},
    {2200,
     {174.657223321, 199.331977527, 222.591726337, 244.173943597},
     {-206.763411159, -229.328626777, -250.18791677, -269.074160282}},
    {2300,
     {167.542993846, 191.499170802, 214.232365136, 235.521930961},
     {-199.024068083, -221.135761453, -241.770997335, -260.705615633}},
    {2400,
     {160.947427125, 184.200248577, 206.388124625, 227.323563492},
     {-191.79268005, -213.423378294, -233.766874877, -252.632947909}},
    {2500,
     {154.819698138, 177.389915374, 199.026566191, 219.568804036},
     {-185.029700819, -206.165740909, -226.172207525, -244.886103768}},
    {2600,
     {149.114612833, 171.026180047, 192.114381515, 212.24006911},
     {-178.697658664, -199.33500137, -218.975211816, -237.477427279}},
    {2700,
     {143.792054201, 165.070579053, 185.618922363, 205.315812526},
     {-172.761645704, -192.90293766, -212.159257077, -230.407950147}},
    {2800,
     {138.816423144, 159.488135714, 179.509038687, 198.772741118},
     {-167.189487051, -186.841979947, -205.705165226, -223.671526642}},
    {2900,
     {134.156110485, 154.247181464, 173.755499909, 192.587176683},
     {-161.951725785, -181.125792224, -199.592679562, -217.257574282}},
    {3000,
     {129.783015646, 149.31911183, 168.331165721, 186.735879158},
     {-157.021506314, -175.729575666, -193.801394521, -211.152899177}},
    {3100,
     {125.672116791, 144.678118698, 163.211008333, 181.196527637},
     {-152.374405557, -170.630198621, -188.311333453, -205.342913203}},
    {3200,
     {121.801091821, 140.300922438, 158.372049125, 175.947983186},
     {-147.988242107, -165.806220007, -183.103295427, -199.81244298}},
    {3300,
     {118.1499866, 136.166516307, 153.793248276, 170.970413125},
     {-143.842880538, -161.237848575, -178.159050377, -194.546262817}},
    {3400,
     {114.700925872, 132.255929418, 149.455371651, 166.245327881},
     {-139.920041289, -156.906865345, -173.461435081, -189.529439951}},
    {3500,
     {111.437861898, 128.552010691, 145.340849212, 161.75556385},
     {-136.203121418, -152.796526733, -168.994384722, -184.7475518}},
    {3600,
     {108.346356188, 125.039234169, 141.433634036, 157.485233765},
     {-132.67702885, -148.89145916, -164.742923339, -180.186815746}},
    {3700,
     {105.413389975, 121.703524852, 137.719066741, 153.419658864},
     {-129.328031027, -145.177552143, -160.693128813, -175.834159355}},
    {3800,
     {102.627199367, 118.532103617, 134.183748191, 149.545291775},
     {-126.143618054, -141.641854047, -156.83208272, -171.67725036}},
    {3900,
     {99.9771321425, 115.513349593, 130.815421679, 145.849636367},
     {-123.112379331, -138.272472948, -153.147812108, -167.704499742}},
    {4000,
     {97.4535227568, 112.63667809, 127.60286517, 142.321167734},
     {-120.223893119, -135.058483682, -149.629227627, -163.905046947}},
    {4100,
     {95.0475834311, 109.892432623, 124.535793041, 138.949255131},
     {-117.468627709, -131.989842014, -146.266061272, -160.268733971}},
    {4200,
     {92.7513088236, 107.271789235, 121.604767435, 135.724088748},
     {-114.837853158, -129.057305689, -143.048805385, -156.786072573}},
    {4300,
     {90.5573925374, 104.7666717, 118.801117907, 132.636611254},
     {-112.323562469, -126.252362412, -139.96865432, -153.448207781}},
    {4400,
     {88.4591539258, 102.369676592, 116.116869515, 129.678454346},
     {-109.918401339, -123.56716426, -137.017449166, -150.246879773}},
    {4500,
     {86.4504735304, 100.074006517, 113.544677745, 126.841880162},
     {-107.615605468, -120.994468111, -134.187626169, -147.174385532}},
    {4600,
     {84.525736341, 97.8734110837, 111.077770249, 124.11972769},
     {-105.408944518, -118.527581986, -131.47216887, -144.2235414}},
    {4700,
     {82.6797815808, 95.762134197, 108.709894454, 121.505363717},
     {-103.292672119, -116.160316127, -128.864563715, -141.387646914}},
    {4800,
     {80.9078583601, 93.7348673201, 106.435270459, 118.992638076},
     {-101.261481054, -113.886938974, -126.358759355, -138.660450274}},
    {4900,
     {79.2055861943, 91.7867076242, 104.24854875, 116.57584294},
     {-99.3104632885, -111.70213741, -123.949129155, -136.03611602}},
    {5000,
     {77.5689201409, 89.9131207684, 102.144772023, 114.249675762},
     {-97.4350739752, -109.600980719, -121.630437034, -133.509194498}},
    {5100,
     {75.9941195095, 88.1099075219, 100.119341032, 112.009205567},
     {-95.631099273, -107.5788879, -119.397805968, -131.074593545}},
    {5200,
     {74.4777201937, 86.3731738431, 98.1679836001, 109.849842378},
     {-93.8946274076, -105.631598493, -117.246689438, -128.727552114}},
    {5300,
     {73.0165097535, 84.6993041689, 96.286726822, 107.767309434},
     {-92.2220225685, -103.755145587, -115.17284516, -126.463615724}},
    {5400,
     {71.6075051991, 83.0849371998, 94.471871896, 105.757617639},
     {-90.6099015773, -101.945831961, -113.172311279, -124.278614113}},
    {5500,
     {70.2479330767, 81.5269444082, 92.719971413, 103.817042968},
     {-89.0551124965, -100.200207918, -111.241384353, -122.16864009}},
    {5600,
     {68.9352114834, 80.0224103747, 91.0278087573, 101.94210513},
     {-87.5547157902, -98.5150516454, -109.376599694, -120.130030456}},
    {5700,
     {67.6669340141, 78.5686152211, 89.3923794892, 100.129548735},
     {-86.1059667729, -96.8873510225, -107.574712754, -118.159348258}},
    {5800,
     {66.4408551874, 77.163018639, 87.8108744493, 98.3763257699},
     {-84.7063001137, -95.3142872063, -105.832682694, -116.25336638}},
    {5900,
     {65.2548772346, 75.8032455331, 86.2806644007, 96.6795799041},
     {-83.3533156036, -93.793219769, -104.147657207, -114.409052539}},
    {6000,
     {64.107038383, 74.4870729184, 84.7992861332, 95.0366318802},
     {-82.0447652413, -92.3216730234, -102.51695835, -112.6235554}},
    {6100,
     {62.9955019678, 73.2124180632, 83.3644296708, 93.444966347},
     {-80.7785414963, -90.8973236253, -100.938069907, -110.894191859}},
    {6200,
     {61.9185467289, 71.9773277067, 81.97392678, 91.9022198151},
     {-79.5526666542, -89.5179892182, -99.4086256454, -109.218435199}},
    {6300,
     {60.8745579203, 70.7799681946, 80.6257403664, 90.4061695689},
     {-78.3652831359, -88.1816181514, -97.9263985838, -107.593904262}},
    {6400,
     {59.8620192565, 69.6186166802, 79.3179548964, 88.9547235058},
     {-77.2146444969, -86.8862798749, -96.4892910673, -106.018353555}},
    {6500,
     {58.8795055549, 68.491652765, 78.0487674655, 87.5459108604},
     {-76.0991074634, -85.6301564285, -95.0953258145, -104.489663869}},
    {6600,
     {57.9256760718, 67.3975511954, 76.8164798467, 86.1778737511},
     {-75.017124388, -84.4115342804, -93.7426375118, -103.005833852}},
    {6700,
     {56.9992682863, 66.3348750251, 75.6194910662, 84.8488592748},
     {-73.9672365519, -83.2287971767, -92.4294651753, -101.564972212}},
    {6800,
     {56.0990923921, 65.3022692601, 74.4562905692, 83.557212302},
     {-72.9480678289, -82.0804194149, -91.1541450507, -100.165290334}},
    {6900,
     {55.2240261215, 64.2984552305, 73.3254520138, 82.3013688573},
     {-71.9583191206, -80.9649596144, -89.9151041903, -98.8050956583}},
    {7000,
     {54.3730100431, 63.3222253205, 72.2256275114, 81.0798501066},
     {-70.9967629042, -79.881055059, -88.7108543992, -97.4827854277}},
    {7100,
     {53.5450432575, 62.3724381016, 71.1555424473, 79.8912565511},
     {-70.0622385298, -78.8274165126, -87.5399866865, -96.1968409722}},
    {7200,
     {52.7391794191, 61.4480139226, 70.1139905396, 78.7342630245},
     {-69.1536478198, -77.8028233178, -86.4011661496, -94.9458223151}},
    {7300,
     {51.9545230712, 60.5479307811, 69.0998293681, 77.6076137622},
     {-68.2699507058, -76.8061189405, -85.2931272579, -93.7283633253}},
    {7400,
     {51.1909634996, 59.6712205277, 68.1119762381, 76.5101179692},
     {-67.4101618457, -75.8362069775, -84.2146694889, -92.5431671081}},
    {7500,
     {50.4483167766, 58.8169654673, 67.1494043547, 75.4406458217},
     {-66.5733466725, -74.8920471877, -83.1646531678, -91.3890017098}},
};

// Covers both UW tables completely, 76 speeds by 4 voltages each, so any change of a stored limit
// shows here even where the tests on its course still pass.
TEST_F(MapStatements, TheVoltageSpeedLimitsHoldTheGivenTable) {
  for (const LimitsAtSpeed& row : voltageSpeedLimits) {
    for (std::size_t u = 0; u < 4; ++u) {
      // The torque of this point stays at its default 0 and plays no part, as the limit tables
      // have no torque axis. The column u selects the voltage here and the given figure in the
      // lines below, which ties the arrays to the order of voltageAxis.
      const Point p{.voltage = voltageAxis[u], .speed = row.speed};
      EXPECT_EQ(Map("TorqueMax_UW").At(p), row.highest[u]) << p;
      EXPECT_EQ(Map("TorqueMin_UW").At(p), row.lowest[u]) << p;
    }
  }
}

struct GivenValue {
  const char* table;
  // Coordinates that a row leaves out take the defaults of Point: 450 V, 0 Nm, 0 rev/min and 25
  // degC. A row for Losses_UWT without voltage and temperature thus speaks of that nominal plane,
  // and for a table without those axes they are ignored.
  Point point;
  double value;
};

// Grouped by the description that gives the figures, so a point may appear more than once and a
// repeat is no mistake. The same loss is written with the digits of the table it is checked in:
// 745565.038464 for Losses_W but 745565.0385 for Losses_WT, which holds ten digits. Values at rest
// such as 1.42108547152e-14 are given as stored and not as 0.
const GivenValue givenValues[] = {
    // the torque-limit tables
    {"TorqueMax_W", {.speed = 7500}, 67.1494043547},
    {"TorqueMin_W", {.speed = 1200}, -321.048422682},
    // TM_Losses_UWT: the motoring limit at the largest loss of the map.
    {"TorqueMax_UWT", {.voltage = 350, .speed = 7500, .temperature = 125}, 50.4483167886},
    // TM_Losses_UWT: the limits at 450 V and 25 degC.
    {"TorqueMin_UWT", {.speed = 3000}, -193.801394521},
    {"TorqueMax_UWT", {.speed = 3000}, 168.331165721},
    {"TorqueMin_UWT", {.speed = 7500}, -83.1646531678},
    {"TorqueMax_UWT", {.speed = 7500}, 67.1494043547},
    // TM_Losses_W
    {"Losses_W", {.torque = -321.1056, .speed = 0}, 6186.77973515},
    {"Losses_W", {.torque = -321.1056, .speed = 100}, 6154.60156574},
    {"Losses_W", {.torque = -321.1056, .speed = 1000}, 6286.65701809},
    {"Losses_W", {.torque = -321.1056, .speed = 2000}, 10446.2060242},
    {"Losses_W", {.torque = -321.1056, .speed = 3000}, 36952.3692782},
    {"Losses_W", {.torque = -321.1056, .speed = 4000}, 104627.979474},
    {"Losses_W", {.torque = -321.1056, .speed = 5000}, 223205.193115},
    {"Losses_W", {.torque = -321.1056, .speed = 6000}, 394011.921313},
    {"Losses_W", {.torque = -321.1056, .speed = 7000}, 616043.467476},
    {"Losses_W", {.torque = -321.1056, .speed = 7500}, 745565.038464},
    {"Losses_W", {.torque = -256.4155, .speed = 0}, 4211.48534837},
    {"Losses_W", {.torque = -256.4155, .speed = 100}, 4201.17352372},
    {"Losses_W", {.torque = -256.4155, .speed = 1000}, 4346.21238065},
    {"Losses_W", {.torque = -256.4155, .speed = 2000}, 5833.29792226},
    {"Losses_W", {.torque = -256.4155, .speed = 3000}, 17018.8933351},
    {"Losses_W", {.torque = -256.4155, .speed = 4000}, 49918.5071625},
    {"Losses_W", {.torque = -256.4155, .speed = 5000}, 112636.17292},
    {"Losses_W", {.torque = -256.4155, .speed = 6000}, 207416.990762},
    {"Losses_W", {.torque = -256.4155, .speed = 7000}, 334263.847886},
    {"Losses_W", {.torque = -256.4155, .speed = 7500}, 409384.223966},
    {"Losses_W", {.torque = -191.7255, .speed = 0}, 2577.49014152},
    {"Losses_W", {.torque = -191.7255, .speed = 100}, 2585.01153613},
    {"Losses_W", {.torque = -191.7255, .speed = 1000}, 2739.22612514},
    {"Losses_W", {.torque = -191.7255, .speed = 2000}, 3358.93090377},
    {"Losses_W", {.torque = -191.7255, .speed = 3000}, 6549.06376725},
    {"Losses_W", {.torque = -191.7255, .speed = 4000}, 16889.7270319},
    {"Losses_W", {.torque = -191.7255, .speed = 5000}, 41018.459689},
    {"Losses_W", {.torque = -191.7255, .speed = 6000}, 81595.136035},
    {"Losses_W", {.torque = -191.7255, .speed = 7000}, 139336.506317},
    {"Losses_W", {.torque = -191.7255, .speed = 7500}, 174596.035674},
    {"Losses_W", {.torque = -127.0355, .speed = 0}, 1313.68511493},
    {"Losses_W", {.torque = -127.0355, .speed = 100}, 1331.97234322},
    {"Losses_W", {.torque = -127.0355, .speed = 1000}, 1492.12600227},
    {"Losses_W", {.torque = -127.0355, .speed = 2000}, 1843.58708093},
    {"Losses_W", {.torque = -127.0355, .speed = 3000}, 3472.26207721},
    {"Losses_W", {.torque = -127.0355, .speed = 4000}, 5303.67826462},
    {"Losses_W", {.torque = -127.0355, .speed = 5000}, 8352.05342253},
    {"Losses_W", {.torque = -127.0355, .speed = 6000}, 16546.3571309},
    {"Losses_W", {.torque = -127.0355, .speed = 7000}, 31261.4427689},
    {"Losses_W", {.torque = -127.0355, .speed = 7500}, 41200.4735877},
    {"Losses_W", {.torque = -62.3455, .speed = 0}, 445.382897601},
    {"Losses_W", {.torque = -62.3455, .speed = 100}, 464.917500853},
    {"Losses_W", {.torque = -62.3455, .speed = 1000}, 627.454003586},
    {"Losses_W", {.torque = -62.3455, .speed = 2000}, 907.830592704},
    {"Losses_W", {.torque = -62.3455, .speed = 3000}, 2200.8000378},
    {"Losses_W", {.torque = -62.3455, .speed = 4000}, 3438.7794826},
    {"Losses_W", {.torque = -62.3455, .speed = 5000}, 4501.45946079},
    {"Losses_W", {.torque = -62.3455, .speed = 6000}, 5457.82833121},
    {"Losses_W", {.torque = -62.3455, .speed = 7000}, 6365.14873495},
    {"Losses_W", {.torque = -62.3455, .speed = 7500}, 6813.56059719},
    {"Losses_W", {.torque = -4.1245, .speed = 0}, 6.89720037554},
    {"Losses_W", {.torque = -4.1245, .speed = 100}, 18.9176945128},
    {"Losses_W", {.torque = -4.1245, .speed = 1000}, 180.765281899},
    {"Losses_W", {.torque = -4.1245, .speed = 2000}, 533.672653271},
    {"Losses_W", {.torque = -4.1245, .speed = 3000}, 1865.07181868},
    {"Losses_W", {.torque = -4.1245, .speed = 4000}, 3027.69515306},
    {"Losses_W", {.torque = -4.1245, .speed = 5000}, 3993.67368457},
    {"Losses_W", {.torque = -4.1245, .speed = 6000}, 4836.77258177},
    {"Losses_W", {.torque = -4.1245, .speed = 7000}, 5613.96853989},
    {"Losses_W", {.torque = -4.1245, .speed = 7500}, 5988.04855948},
    {"Losses_W", {.torque = 0, .speed = 0}, 1.42108547152e-14},
    {"Losses_W", {.torque = 0, .speed = 100}, 16.9237977765},
    {"Losses_W", {.torque = 0, .speed = 1000}, 179.186533767},
    {"Losses_W", {.torque = 0, .speed = 2000}, 534.854727514},
    {"Losses_W", {.torque = 0, .speed = 3000}, 1869.37134498},
    {"Losses_W", {.torque = 0, .speed = 4000}, 3033.96170472},
    {"Losses_W", {.torque = 0, .speed = 5000}, 4001.46577039},
    {"Losses_W", {.torque = 0, .speed = 6000}, 4846.17754388},
    {"Losses_W", {.torque = 0, .speed = 7000}, 5624.53979738},
    {"Losses_W", {.torque = 0, .speed = 7500}, 5999.19936941},
    {"Losses_W", {.torque = 2.3445, .speed = 0}, 2.22859315663},
    {"Losses_W", {.torque = 2.3445, .speed = 100}, 22.4610703414},
    {"Losses_W", {.torque = 2.3445, .speed = 1000}, 184.962923541},
    {"Losses_W", {.torque = 2.3445, .speed = 2000}, 537.912620404},
    {"Losses_W", {.torque = 2.3445, .speed = 3000}, 1873.52018676},
    {"Losses_W", {.torque = 2.3445, .speed = 4000}, 3039.61476767},
    {"Losses_W", {.torque = 2.3445, .speed = 5000}, 4008.40775542},
    {"Losses_W", {.torque = 2.3445, .speed = 6000}, 4854.49122902},
    {"Losses_W", {.torque = 2.3445, .speed = 7000}, 5634.00035324},
    {"Losses_W", {.torque = 2.3445, .speed = 7500}, 6009.22196471},
    {"Losses_W", {.torque = 60.5655, .speed = 0}, 427.287170807},
    {"Losses_W", {.torque = 60.5655, .speed = 100}, 477.508480422},
    {"Losses_W", {.torque = 60.5655, .speed = 1000}, 639.395189121},
    {"Losses_W", {.torque = 60.5655, .speed = 2000}, 965.307830555},
    {"Losses_W", {.torque = 60.5655, .speed = 3000}, 2381.66833404},
    {"Losses_W", {.torque = 60.5655, .speed = 4000}, 3707.21378436},
    {"Losses_W", {.torque = 60.5655, .speed = 5000}, 4856.07325994},
    {"Losses_W", {.torque = 60.5655, .speed = 6000}, 5917.71820698},
    {"Losses_W", {.torque = 60.5655, .speed = 7000}, 6981.7551204},
    {"Losses_W", {.torque = 60.5655, .speed = 7500}, 7554.27633454},
    {"Losses_W", {.torque = 125.2555, .speed = 0}, 1284.39986864},
    {"Losses_W", {.torque = 125.2555, .speed = 100}, 1352.74421536},
    {"Losses_W", {.torque = 125.2555, .speed = 1000}, 1516.9321227},
    {"Losses_W", {.torque = 125.2555, .speed = 2000}, 2022.62566374},
    {"Losses_W", {.torque = 125.2555, .speed = 3000}, 4046.15650864},
    {"Losses_W", {.torque = 125.2555, .speed = 4000}, 6799.31942648},
    {"Losses_W", {.torque = 125.2555, .speed = 5000}, 15919.7900327},
    {"Losses_W", {.torque = 125.2555, .speed = 6000}, 35183.9631952},
    {"Losses_W", {.torque = 125.2555, .speed = 7000}, 65355.10459},
    {"Losses_W", {.torque = 125.2555, .speed = 7500}, 84548.97154},
    {"Losses_W", {.torque = 189.9455, .speed = 0}, 2537.63735506},
    {"Losses_W", {.torque = 189.9455, .speed = 100}, 2614.4807961},
    {"Losses_W", {.torque = 189.9455, .speed = 1000}, 2784.62794091},
    {"Losses_W", {.torque = 189.9455, .speed = 2000}, 3877.99985192},
    {"Losses_W", {.torque = 189.9455, .speed = 3000}, 10401.6377409},
    {"Losses_W", {.torque = 189.9455, .speed = 4000}, 33871.0098703},
    {"Losses_W", {.torque = 189.9455, .speed = 5000}, 81505.5142089},
    {"Losses_W", {.torque = 189.9455, .speed = 6000}, 154708.94115},
    {"Losses_W", {.torque = 189.9455, .speed = 7000}, 253356.495122},
    {"Losses_W", {.torque = 189.9455, .speed = 7500}, 311902.722735},
    {"Losses_W", {.torque = 254.6355, .speed = 0}, 4161.82405984},
    {"Losses_W", {.torque = 254.6355, .speed = 100}, 4239.92619144},
    {"Losses_W", {.torque = 254.6355, .speed = 1000}, 4419.83858038},
    {"Losses_W", {.torque = 254.6355, .speed = 2000}, 7732.6118929},
    {"Losses_W", {.torque = 254.6355, .speed = 3000}, 32212.9300145},
    {"Losses_W", {.torque = 254.6355, .speed = 4000}, 97020.508512},
    {"Losses_W", {.torque = 254.6355, .speed = 5000}, 208990.00965},
    {"Losses_W", {.torque = 254.6355, .speed = 6000}, 367590.820973},
    {"Losses_W", {.torque = 254.6355, .speed = 7000}, 571504.555846},
    {"Losses_W", {.torque = 254.6355, .speed = 7500}, 689645.092743},
    {"Losses_W", {.torque = 319.3256, .speed = 0}, 6128.10919087},
    {"Losses_W", {.torque = 319.3256, .speed = 100}, 6202.73903817},
    {"Losses_W", {.torque = 319.3256, .speed = 1000}, 6395.83452413},
    {"Losses_W", {.torque = 319.3256, .speed = 2000}, 16106.6771941},
    {"Losses_W", {.torque = 319.3256, .speed = 3000}, 70763.5024059},
    {"Losses_W", {.torque = 319.3256, .speed = 4000}, 196247.815352},
    {"Losses_W", {.torque = 319.3256, .speed = 5000}, 398373.276356},
    {"Losses_W", {.torque = 319.3256, .speed = 6000}, 673829.602664},
    {"Losses_W", {.torque = 319.3256, .speed = 7000}, 1019799.28676},
    {"Losses_W", {.torque = 319.3256, .speed = 7500}, 1217776.08157},
    // TM_Losses_WT_2
    {"Losses_WT_2", {.torque = 0, .speed = 0}, 1.42108547152e-14},
    {"Losses_WT_2", {.torque = 0, .speed = 4000}, 3033.96170472},
    {"Losses_WT_2", {.torque = 0, .speed = 500}, 84.8456737354},
    {"Losses_WT_2", {.torque = 0, .speed = 4500}, 3537.44799746},
    {"Losses_WT_2", {.torque = 0, .speed = 1000}, 179.186533767},
    {"Losses_WT_2", {.torque = 0, .speed = 5000}, 4001.46577039},
    {"Losses_WT_2", {.torque = 0, .speed = 1500}, 284.258782861},
    {"Losses_WT_2", {.torque = 0, .speed = 5500}, 4435.07663968},
    {"Losses_WT_2", {.torque = 0, .speed = 2000}, 534.854727514},
    {"Losses_WT_2", {.torque = 0, .speed = 6000}, 4846.17754388},
    {"Losses_WT_2", {.torque = 0, .speed = 2500}, 1200.20894442},
    {"Losses_WT_2", {.torque = 0, .speed = 6500}, 5241.58909161},
    {"Losses_WT_2", {.torque = 0, .speed = 3000}, 1869.37134498},
    {"Losses_WT_2", {.torque = 0, .speed = 7000}, 5624.53979738},
    {"Losses_WT_2", {.torque = 0, .speed = 3500}, 2480.95746221},
    {"Losses_WT_2", {.torque = 0, .speed = 7500}, 5999.19936941},
    {"Losses_WT_2", {.torque = -321.1056, .speed = 0}, 6186.77973515},
    {"Losses_WT_2", {.torque = -256.4155, .speed = 0}, 4211.48534837},
    {"Losses_WT_2", {.torque = -191.7255, .speed = 0}, 2577.49014152},
    {"Losses_WT_2", {.torque = -127.0355, .speed = 0}, 1313.68511493},
    {"Losses_WT_2", {.torque = -62.3455, .speed = 0}, 445.382897601},
    {"Losses_WT_2", {.torque = 0, .speed = 0}, 1.42108547152e-14},
    {"Losses_WT_2", {.torque = 60.5655, .speed = 0}, 427.287170807},
    {"Losses_WT_2", {.torque = 125.2555, .speed = 0}, 1284.39986864},
    {"Losses_WT_2", {.torque = 189.9455, .speed = 0}, 2537.63735506},
    {"Losses_WT_2", {.torque = 254.6355, .speed = 0}, 4161.82405984},
    {"Losses_WT_2", {.torque = 319.3256, .speed = 0}, 6128.10919087},
    // TM_Losses_WTU
    {"Losses_WTU", {.voltage = 350, .torque = -321.1056, .speed = 0}, 5978.14797432},
    {"Losses_WTU", {.voltage = 400, .torque = -321.1056, .speed = 0}, 6082.39288208},
    {"Losses_WTU", {.voltage = 450, .torque = -321.1056, .speed = 0}, 6186.77973515},
    {"Losses_WTU", {.voltage = 500, .torque = -321.1056, .speed = 0}, 6291.26595004},
    {"Losses_WTU", {.voltage = 350, .torque = 0, .speed = 0}, 5.3290705182e-15},
    {"Losses_WTU", {.voltage = 400, .torque = 0, .speed = 0}, 1.7763568394e-15},
    {"Losses_WTU", {.voltage = 450, .torque = 0, .speed = 0}, 1.42108547152e-14},
    {"Losses_WTU", {.voltage = 500, .torque = 0, .speed = 0}, -1.7763568394e-15},
    {"Losses_WTU", {.voltage = 350, .torque = 2.3445, .speed = 0}, 1.93046073402},
    {"Losses_WTU", {.voltage = 400, .torque = 2.3445, .speed = 0}, 2.07952959184},
    {"Losses_WTU", {.voltage = 450, .torque = 2.3445, .speed = 0}, 2.22859315663},
    {"Losses_WTU", {.voltage = 500, .torque = 2.3445, .speed = 0}, 2.37765301506},
    {"Losses_WTU", {.voltage = 350, .torque = 47.6275, .speed = 0}, 275.549313505},
    {"Losses_WTU", {.voltage = 400, .torque = 47.6275, .speed = 0}, 290.338621713},
    {"Losses_WTU", {.voltage = 450, .torque = 47.6275, .speed = 0}, 305.126502588},
    {"Losses_WTU", {.voltage = 500, .torque = 47.6275, .speed = 0}, 319.913384351},
    {"Losses_WTU", {.voltage = 350, .torque = 47.6275, .speed = 1500}, 626.217960499},
    {"Losses_WTU", {.voltage = 400, .torque = 47.6275, .speed = 1500}, 600.400040253},
    {"Losses_WTU", {.voltage = 450, .torque = 47.6275, .speed = 1500}, 617.439473152},
    {"Losses_WTU", {.voltage = 500, .torque = 47.6275, .speed = 1500}, 634.363199441},
    {"Losses_WTU", {.voltage = 350, .torque = 47.6275, .speed = 2000}, 1388.36010047},
    {"Losses_WTU", {.voltage = 400, .torque = 47.6275, .speed = 2000}, 1050.83612211},
    {"Losses_WTU", {.voltage = 450, .torque = 47.6275, .speed = 2000}, 825.445812279},
    {"Losses_WTU", {.voltage = 500, .torque = 47.6275, .speed = 2000}, 749.441626344},
    {"Losses_WTU", {.voltage = 350, .torque = 47.6275, .speed = 7500}, 7685.77369229},
    {"Losses_WTU", {.voltage = 400, .torque = 47.6275, .speed = 7500}, 7181.39676943},
    {"Losses_WTU", {.voltage = 450, .torque = 47.6275, .speed = 7500}, 6859.70567772},
    {"Losses_WTU", {.voltage = 500, .torque = 47.6275, .speed = 7500}, 6600.03649814},
    {"Losses_WTU", {.voltage = 350, .torque = -321.1056, .speed = 7500}, 1342248.33893},
    {"Losses_WTU", {.voltage = 400, .torque = -321.1056, .speed = 7500}, 988830.980956},
    {"Losses_WTU", {.voltage = 450, .torque = -321.1056, .speed = 7500}, 745565.038464},
    {"Losses_WTU", {.voltage = 500, .torque = -321.1056, .speed = 7500}, 572537.463525},
    {"Losses_WTU", {.voltage = 350, .torque = 319.3256, .speed = 7500}, 2010897.95175},
    {"Losses_WTU", {.voltage = 400, .torque = 319.3256, .speed = 7500}, 1663526.92689},
    {"Losses_WTU", {.voltage = 450, .torque = 319.3256, .speed = 7500}, 1217776.08157},
    {"Losses_WTU", {.voltage = 500, .torque = 319.3256, .speed = 7500}, 913549.249616},
    // TM_Losses_WTTemp
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 25}, 6186.779735},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 7500, .temperature = 25}, 745565.0385},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 0, .temperature = 25}, 6128.109191},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 7500, .temperature = 25}, 1217776.082},
    {"Losses_WTTemp", {.torque = 0, .speed = 0, .temperature = 25}, 1.42e-14},
    {"Losses_WTTemp", {.torque = 2.3445, .speed = 0, .temperature = 25}, 2.228593157},
    {"Losses_WTTemp", {.torque = 67.0345, .speed = 7500, .temperature = 25}, 8512.86455},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 75}, 7019.362442},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 7500, .temperature = 75}, 859286.0777},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 0, .temperature = 75}, 6951.871122},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 7500, .temperature = 75}, 1400140.287},
    {"Losses_WTTemp", {.torque = 0, .speed = 0, .temperature = 75}, 3.55e-15},
    {"Losses_WTTemp", {.torque = 2.3445, .speed = 0, .temperature = 75}, 2.275099276},
    {"Losses_WTTemp", {.torque = 67.0345, .speed = 7500, .temperature = 75}, 9332.347},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 125}, 7851.945149},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 7500, .temperature = 125}, 973007.4659},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 0, .temperature = 125}, 7775.633054},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 7500, .temperature = 125}, 1582518.988},
    {"Losses_WTTemp", {.torque = 0, .speed = 0, .temperature = 125}, -3.55e-15},
    {"Losses_WTTemp", {.torque = 2.3445, .speed = 0, .temperature = 125}, 2.321605398},
    {"Losses_WTTemp", {.torque = 67.0345, .speed = 7500, .temperature = 125}, 10151.8321},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 25}, 6186.779735},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 75}, 7019.362442},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 125}, 7851.945149},
    {"Losses_WTTemp", {.torque = -191.7255, .speed = 0, .temperature = 25}, 2577.490142},
    {"Losses_WTTemp", {.torque = -191.7255, .speed = 0, .temperature = 75}, 2883.073936},
    {"Losses_WTTemp", {.torque = -191.7255, .speed = 0, .temperature = 125}, 3188.657731},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 0, .temperature = 25}, 445.3828976},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 0, .temperature = 75}, 478.2103933},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 0, .temperature = 125}, 511.0378889},
    {"Losses_WTTemp", {.torque = -4.1245, .speed = 0, .temperature = 25}, 6.897200376},
    {"Losses_WTTemp", {.torque = -4.1245, .speed = 0, .temperature = 75}, 7.041130657},
    {"Losses_WTTemp", {.torque = -4.1245, .speed = 0, .temperature = 125}, 7.185060932},
    {"Losses_WTTemp", {.torque = 0, .speed = 0, .temperature = 25}, 1.42e-14},
    {"Losses_WTTemp", {.torque = 0, .speed = 0, .temperature = 75}, 3.55e-15},
    {"Losses_WTTemp", {.torque = 0, .speed = 0, .temperature = 125}, -3.55e-15},
    {"Losses_WTTemp", {.torque = 2.3445, .speed = 0, .temperature = 25}, 2.228593157},
    {"Losses_WTTemp", {.torque = 2.3445, .speed = 0, .temperature = 75}, 2.275099276},
    {"Losses_WTTemp", {.torque = 2.3445, .speed = 0, .temperature = 125}, 2.321605398},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 0, .temperature = 25}, 427.2871708},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 0, .temperature = 75}, 458.2702796},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 0, .temperature = 125}, 489.2533884},
    {"Losses_WTTemp", {.torque = 189.9455, .speed = 0, .temperature = 25}, 2537.637355},
    {"Losses_WTTemp", {.torque = 189.9455, .speed = 0, .temperature = 75}, 2837.669047},
    {"Losses_WTTemp", {.torque = 189.9455, .speed = 0, .temperature = 125}, 3137.70074},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 0, .temperature = 25}, 6128.109191},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 0, .temperature = 75}, 6951.871122},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 0, .temperature = 125}, 7775.633054},
    {"Losses_WTTemp", {.torque = 0, .speed = 100, .temperature = 25}, 16.92379778},
    {"Losses_WTTemp", {.torque = 0, .speed = 100, .temperature = 75}, 16.94334569},
    {"Losses_WTTemp", {.torque = 0, .speed = 100, .temperature = 125}, 16.9628934},
    {"Losses_WTTemp", {.torque = 0, .speed = 1000, .temperature = 25}, 179.1865338},
    {"Losses_WTTemp", {.torque = 0, .speed = 1000, .temperature = 75}, 179.2109854},
    {"Losses_WTTemp", {.torque = 0, .speed = 1000, .temperature = 125}, 179.2354367},
    {"Losses_WTTemp", {.torque = 0, .speed = 1800, .temperature = 25}, 352.459816},
    {"Losses_WTTemp", {.torque = 0, .speed = 1800, .temperature = 75}, 352.4890903},
    {"Losses_WTTemp", {.torque = 0, .speed = 1800, .temperature = 125}, 352.5183644},
    {"Losses_WTTemp", {.torque = 0, .speed = 1900, .temperature = 25}, 421.2246996},
    {"Losses_WTTemp", {.torque = 0, .speed = 1900, .temperature = 75}, 422.0244185},
    {"Losses_WTTemp", {.torque = 0, .speed = 1900, .temperature = 125}, 422.8241397},
    {"Losses_WTTemp", {.torque = 0, .speed = 2000, .temperature = 25}, 534.8547275},
    {"Losses_WTTemp", {.torque = 0, .speed = 2000, .temperature = 75}, 539.9167606},
    {"Losses_WTTemp", {.torque = 0, .speed = 2000, .temperature = 125}, 544.978788},
    {"Losses_WTTemp", {.torque = 0, .speed = 4000, .temperature = 25}, 3033.961705},
    {"Losses_WTTemp", {.torque = 0, .speed = 4000, .temperature = 75}, 3265.968142},
    {"Losses_WTTemp", {.torque = 0, .speed = 4000, .temperature = 125}, 3497.974457},
    {"Losses_WTTemp", {.torque = 0, .speed = 7500, .temperature = 25}, 5999.199369},
    {"Losses_WTTemp", {.torque = 0, .speed = 7500, .temperature = 75}, 6452.847906},
    {"Losses_WTTemp", {.torque = 0, .speed = 7500, .temperature = 125}, 6906.496494},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 25}, 6186.779735},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 75}, 7019.362442},
    {"Losses_WTTemp", {.torque = -321.1056, .speed = 0, .temperature = 125}, 7851.945149},
    {"Losses_WTTemp", {.torque = -191.7255, .speed = 1500, .temperature = 25}, 2839.117758},
    {"Losses_WTTemp", {.torque = -191.7255, .speed = 1500, .temperature = 75}, 3139.082736},
    {"Losses_WTTemp", {.torque = -191.7255, .speed = 1500, .temperature = 125}, 3439.047729},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 3000, .temperature = 25}, 2200.800038},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 3000, .temperature = 75}, 2362.190368},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 3000, .temperature = 125}, 2523.57842},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 4500, .temperature = 25}, 4298.331253},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 4500, .temperature = 75}, 4681.784771},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 4500, .temperature = 125}, 5065.238289},
    {"Losses_WTTemp", {.torque = 189.9455, .speed = 6000, .temperature = 25}, 154708.9412},
    {"Losses_WTTemp", {.torque = 189.9455, .speed = 6000, .temperature = 75}, 177598.1574},
    {"Losses_WTTemp", {.torque = 189.9455, .speed = 6000, .temperature = 125}, 200487.2678},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 7500, .temperature = 25}, 1217776.082},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 7500, .temperature = 75}, 1400140.287},
    {"Losses_WTTemp", {.torque = 319.3256, .speed = 7500, .temperature = 125}, 1582518.988},
    // TM_Losses_WTUTemp
    {"Losses_WTUTemp", {.voltage = 350, .torque = -321.1056, .speed = 0, .temperature = 25}, 5978.14797432},
    {"Losses_WTUTemp", {.voltage = 350, .torque = -321.1056, .speed = 1000, .temperature = 25}, 6068.76558446},
    {"Losses_WTUTemp", {.voltage = 350, .torque = -321.1056, .speed = 3000, .temperature = 25}, 83796.6291659},
    {"Losses_WTUTemp", {.voltage = 350, .torque = -321.1056, .speed = 7500, .temperature = 25}, 1342248.33893},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0.0, .speed = 0, .temperature = 25}, 5.3290705182e-15},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0.0, .speed = 1000, .temperature = 25}, 179.028623281},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0.0, .speed = 3000, .temperature = 25}, 2518.53341542},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0.0, .speed = 7500, .temperature = 25}, 6303.02196816},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 319.3256, .speed = 0, .temperature = 25}, 5920.63309426},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 319.3256, .speed = 1000, .temperature = 25}, 6363.052955},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 319.3256, .speed = 3000, .temperature = 25}, 187054.880577},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 319.3256, .speed = 7500, .temperature = 25}, 2010897.95175},
    {"Losses_WTUTemp", {.voltage = 500, .torque = -321.1056, .speed = 0, .temperature = 125}, 7956.27237268},
    {"Losses_WTUTemp", {.voltage = 500, .torque = -321.1056, .speed = 1000, .temperature = 125}, 8042.57091064},
    {"Losses_WTUTemp", {.voltage = 500, .torque = -321.1056, .speed = 3000, .temperature = 125}, 34094.0182388},
    {"Losses_WTUTemp", {.voltage = 500, .torque = -321.1056, .speed = 7500, .temperature = 125}, 745504.090325},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 0.0, .speed = 0, .temperature = 125}, -3.5527136788e-15},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 0.0, .speed = 1000, .temperature = 125}, 179.332207624},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 0.0, .speed = 3000, .temperature = 125}, 1749.70808342},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 0.0, .speed = 7500, .temperature = 125}, 6692.50790517},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 319.3256, .speed = 0, .temperature = 125}, 7879.38222645},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 319.3256, .speed = 1000, .temperature = 125}, 8161.44583429},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 319.3256, .speed = 3000, .temperature = 125}, 60181.5939677},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 319.3256, .speed = 7500, .temperature = 125}, 1184614.1786},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0, .speed = 0, .temperature = 25}, 5.3290705182e-15},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0, .speed = 0, .temperature = 75}, -1.06581410364e-14},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0, .speed = 0, .temperature = 125}, 1.24344978758e-14},
    {"Losses_WTUTemp", {.voltage = 400, .torque = 0, .speed = 0, .temperature = 25}, 1.7763568394e-15},
    {"Losses_WTUTemp", {.voltage = 400, .torque = 0, .speed = 0, .temperature = 75}, -7.1054273576e-15},
    {"Losses_WTUTemp", {.voltage = 400, .torque = 0, .speed = 0, .temperature = 125}, -8.881784197e-15},
    {"Losses_WTUTemp", {.voltage = 450, .torque = 0, .speed = 0, .temperature = 25}, 1.42108547152e-14},
    {"Losses_WTUTemp", {.voltage = 450, .torque = 0, .speed = 0, .temperature = 75}, 3.5527136788e-15},
    {"Losses_WTUTemp", {.voltage = 450, .torque = 0, .speed = 0, .temperature = 125}, -3.5527136788e-15},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 0, .speed = 0, .temperature = 25}, -1.7763568394e-15},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 0, .speed = 0, .temperature = 75}, -3.5527136788e-15},
    {"Losses_WTUTemp", {.voltage = 500, .torque = 0, .speed = 0, .temperature = 125}, -3.5527136788e-15},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0, .speed = 100, .temperature = 75}, 16.8031960779},
    {"Losses_WTUTemp", {.voltage = 350, .torque = -4.1245, .speed = 100, .temperature = 75}, 18.5763951074},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 2.3445, .speed = 100, .temperature = 75}, 21.6922931178},
    {"Losses_WTUTemp", {.voltage = 350, .torque = -4.1245, .speed = 2000, .temperature = 75}, 1155.13177051},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 0, .speed = 2000, .temperature = 75}, 1159.7365862},
    {"Losses_WTUTemp", {.voltage = 350, .torque = -10.5935, .speed = 2000, .temperature = 75}, 1155.61138242},
    {"Losses_WTUTemp", {.voltage = 350, .torque = -68.8145, .speed = 7500, .temperature = 125}, 10739.0773606},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 54.0965, .speed = 7500, .temperature = 125}, 11733.577965},
    {"Losses_WTUTemp", {.voltage = 350, .torque = 319.3256, .speed = 7500, .temperature = 125}, 2624644.10537},
    // TM_Losses_UW
    {"Losses_UW", {.voltage = 350, .torque = 0, .speed = 7500}, 6303.02196816},
    {"Losses_UW", {.voltage = 500, .torque = 0, .speed = 7500}, 5849.93473452},
    // TM_Losses_WTU
    {"Losses_WTU", {.voltage = 350, .torque = -321.1056, .speed = 100}, 5945.25833013},
    {"Losses_WTU", {.voltage = 350, .torque = -321.1056, .speed = 200}, 5957.69514724},
    {"Losses_WTU", {.voltage = 350, .torque = 319.3256, .speed = 0}, 5920.63309426},
    {"Losses_WTU", {.voltage = 350, .torque = 54.0965, .speed = 7000}, 8010.35293528},
    {"Losses_WTU", {.voltage = 400, .torque = -75.2835, .speed = 7400}, 8159.53813772},
    {"Losses_WTU", {.voltage = 450, .torque = 67.0345, .speed = 7500}, 8512.8645502},
    {"Losses_WTU", {.voltage = 500, .torque = -94.6905, .speed = 7200}, 8349.54973796},
    {"Losses_WTU", {.voltage = 350, .torque = 0, .speed = 1000}, 179.028623281},
    {"Losses_WTU", {.voltage = 500, .torque = 0, .speed = 1000}, 179.283301136},
    {"Losses_WTU", {.voltage = 350, .torque = 0, .speed = 7500}, 6303.02196816},
    {"Losses_WTU", {.voltage = 400, .torque = 0, .speed = 7500}, 6150.15518482},
    {"Losses_WTU", {.voltage = 450, .torque = 0, .speed = 7500}, 5999.19936941},
    {"Losses_WTU", {.voltage = 500, .torque = 0, .speed = 7500}, 5849.93473452},
    // TM_Losses_WT_2
    {"Losses_WT_2", {.torque = -10.5935, .speed = 7500}, 5987.23049412},
    {"Losses_WT_2", {.torque = 2.3445, .speed = 0}, 2.22859315663},
    // TM_Losses_UWT
    {"Losses_UWT", {.voltage = 350, .torque = 319.3256, .speed = 3000}, 187054.880577},
    {"Losses_UWT", {.voltage = 400, .torque = 319.3256, .speed = 3000}, 112491.422335},
    {"Losses_UWT", {.voltage = 450, .torque = 319.3256, .speed = 3000}, 70763.5024059},
    {"Losses_UWT", {.voltage = 500, .torque = 319.3256, .speed = 3000}, 46582.0647567},
    {"Losses_UWT", {.voltage = 350, .torque = 319.3256, .speed = 6800}, 1859534.0586},
    {"Losses_UWT", {.voltage = 350, .torque = 319.3256, .speed = 6900}, 1908628.34281},
    {"Losses_UWT", {.voltage = 350, .torque = 319.3256, .speed = 7000}, 1919566.04732},
    {"Losses_UWT", {.voltage = 350, .torque = 319.3256, .speed = 7300}, 1950715.03884},
    {"Losses_UWT", {.voltage = 350, .torque = 319.3256, .speed = 7400}, 1972536.2939},
    {"Losses_UWT", {.voltage = 350, .torque = 319.3256, .speed = 7500}, 2010897.95175},
    {"Losses_UWT", {.torque = -321.1056, .speed = 0}, 6186.77973515},
    {"Losses_UWT", {.torque = 319.3256, .speed = 0}, 6128.10919087},
    {"Losses_UWT", {.torque = -321.1056, .speed = 6000}, 394011.921313},
    {"Losses_UWT", {.torque = 319.3256, .speed = 6000}, 673829.602664},
    {"Losses_UWT", {.torque = 0, .speed = 0}, 1.42108547152e-14},
    {"Losses_UWT", {.torque = 0, .speed = 1000}, 179.186533767},
    {"Losses_UWT", {.torque = 0, .speed = 2000}, 534.854727514},
    {"Losses_UWT", {.torque = 0, .speed = 3000}, 1869.37134498},
    {"Losses_UWT", {.torque = 0, .speed = 4000}, 3033.96170472},
    {"Losses_UWT", {.torque = 0, .speed = 5000}, 4001.46577039},
    {"Losses_UWT", {.torque = 0, .speed = 6000}, 4846.17754388},
    {"Losses_UWT", {.torque = 0, .speed = 7000}, 5624.53979738},
    {"Losses_UWT", {.torque = 0, .speed = 7500}, 5999.19936941},
    {"Losses_UWT", {.torque = -288.7606, .speed = 600, .temperature = 75}, 5881.2400165},
    // TM_Losses_WT
    {"Losses_WT", {.torque = -321.1056, .speed = 7500}, 745565.0385},
    {"Losses_WT", {.torque = 0, .speed = 0}, 1.42e-14},
    {"Losses_WT", {.torque = 0, .speed = 100}, 16.92379778},
    {"Losses_WT", {.torque = 0, .speed = 1000}, 179.1865338},
    {"Losses_WT", {.torque = 0, .speed = 2000}, 534.8547275},
    {"Losses_WT", {.torque = 0, .speed = 3000}, 1869.371345},
    {"Losses_WT", {.torque = 0, .speed = 4000}, 3033.961705},
    {"Losses_WT", {.torque = 0, .speed = 5000}, 4001.46577},
    {"Losses_WT", {.torque = 0, .speed = 6000}, 4846.177544},
    {"Losses_WT", {.torque = 0, .speed = 7000}, 5624.539797},
    {"Losses_WT", {.torque = 0, .speed = 7500}, 5999.199369},
    {"Losses_WT", {.torque = 0, .speed = 7500, .temperature = 75}, 6452.847906},
    {"Losses_WT", {.torque = 0, .speed = 7500, .temperature = 125}, 6906.496494},
    {"Losses_WT", {.torque = 67.0345, .speed = 7500, .temperature = 125}, 10151.8321},
    // TM_Losses_WTTemp
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 3000, .temperature = 25}, 2200.800038},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 3000, .temperature = 75}, 2362.190368},
    {"Losses_WTTemp", {.torque = -62.3455, .speed = 3000, .temperature = 125}, 2523.57842},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 3000, .temperature = 25}, 2381.668334},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 3000, .temperature = 75}, 2566.599324},
    {"Losses_WTTemp", {.torque = 60.5655, .speed = 3000, .temperature = 125}, 2751.530375},
};

// Finds each value by its coordinates through the labelled axes. The order in which the values are
// stored does not enter here; the next test covers that with bare positions.
TEST_F(MapStatements, HoldTheGivenValuesWhereTheyAreGiven) {
  for (const GivenValue& given : givenValues) {
    // Exact equality is what the rows claim, and Same adds both numbers to the message with twelve
    // digits, so a difference in the last place can be read off.
    EXPECT_TRUE(Same(Map(given.table).At(given.point), given.value)) << given.table << " at " << given.point;
  }
}

// A zero-based place in the stored sequence, first axis fastest, with the value that has to be
// there. Unlike a lookup through the labels, it fixes the storage order itself.
struct GivenPosition {
  const char* table;
  std::size_t position;
  double value;
};

// How to read a position: 24440 to 24443 in Losses_UW are the four voltages at one torque and
// speed. 24440 / 4 = 6110, which is 60 * 101 + 50, so the torque index is 50 (0 Nm) and the speed
// index 60 (6000 rev/min). In Losses_WT_2 speed runs first, so position 76 is already the second
// torque at standstill.
const GivenPosition givenPositions[] = {
    // TM_Losses_W
    {"Losses_W", 0, 6186.77973515},
    {"Losses_W", 50, 1.42108547152e-14},
    {"Losses_W", 7675, 1217776.08157},
    // TM_Losses_UW
    {"Losses_UW", 0, 5978.14797432},
    {"Losses_UW", 200, 5.3290705182e-15},
    {"Losses_UW", 201, 1.7763568394e-15},
    {"Losses_UW", 202, 1.42108547152e-14},
    {"Losses_UW", 203, -1.7763568394e-15},
    {"Losses_UW", 400, 5920.63309426},
    {"Losses_UW", 604, 16.7836520172},
    {"Losses_UW", 4240, 179.028623281},
    {"Losses_UW", 4243, 179.283301136},
    {"Losses_UW", 12121, 54335.7106245},
    {"Losses_UW", 12213, 6298.55156263},
    {"Losses_UW", 12313, 2173.16052952},
    {"Losses_UW", 12321, 2179.26777262},
    {"Losses_UW", 12413, 6161.80992365},
    {"Losses_UW", 12521, 112491.422335},
    {"Losses_UW", 24440, 5241.56980806},
    {"Losses_UW", 24441, 5041.71611255},
    {"Losses_UW", 24442, 4846.17754388},
    {"Losses_UW", 24443, 4654.7536913},
    {"Losses_UW", 30303, 572537.463525},
    {"Losses_UW", 30546, 8512.8645502},
    {"Losses_UW", 30700, 2010897.95175},
    {"Losses_UW", 30703, 913549.249616},
    // TM_Losses_WT
    {"Losses_WT", 0, 6186.779735},
    {"Losses_WT", 50, 1.42e-14},
    {"Losses_WT", 51, 2.228593157},
    {"Losses_WT", 100, 6128.109191},
    {"Losses_WT", 7575, 745565.0385},
    {"Losses_WT", 7675, 1217776.082},
    {"Losses_WT", 7726, 3.55e-15},
    {"Losses_WT", 8287, 5881.240016},
    {"Losses_WT", 10731, 5105.226227},
    {"Losses_WT", 10781, 6437.804871},
    {"Losses_WT", 15351, 1400140.287},
    {"Losses_WT", 15352, 7851.945149},
    {"Losses_WT", 15402, -3.55e-15},
    {"Losses_WT", 23027, 1582518.988},
    // TM_Losses_UWT
    {"Losses_UWT", 0, 5978.14797432},
    {"Losses_UWT", 200, 5.3290705182e-15},
    {"Losses_UWT", 201, 1.7763568394e-15},
    {"Losses_UWT", 202, 1.42108547152e-14},
    {"Losses_UWT", 203, -1.7763568394e-15},
    {"Losses_UWT", 204, 1.93046073402},
    {"Losses_UWT", 30700, 2010897.95175},
    {"Losses_UWT", 30904, -1.06581410364e-14},
    {"Losses_UWT", 30905, -7.1054273576e-15},
    {"Losses_UWT", 30906, 3.5527136788e-15},
    {"Losses_UWT", 30907, -3.5527136788e-15},
    {"Losses_UWT", 43126, 6437.80487065},
    {"Losses_UWT", 61608, 1.24344978758e-14},
    {"Losses_UWT", 61609, -8.881784197e-15},
    {"Losses_UWT", 61610, -3.5527136788e-15},
    {"Losses_UWT", 61611, -3.5527136788e-15},
    {"Losses_UWT", 92108, 2624644.10537},
    {"Losses_UWT", 92111, 1184614.1786},
    // TM_Losses_WT_2
    {"Losses_WT_2", 1, 6154.60156574},
    {"Losses_WT_2", 75, 745565.038464},
    {"Losses_WT_2", 76, 5974.70958344},
    {"Losses_WT_2", 4711, 8512.8645502},
    {"Losses_WT_2", 7675, 1217776.08157},
    // TM_Losses_WTU
    {"Losses_WTU", 0, 5978.14797432},
    {"Losses_WTU", 1, 5945.25833013},
    {"Losses_WTU", 30703, 913549.249616},
    // TM_Losses_WTTemp
    {"Losses_WTTemp", 0, 6186.779735},
    {"Losses_WTTemp", 1, 6154.601566},
    {"Losses_WTTemp", 75, 745565.0385},
    {"Losses_WTTemp", 76, 5974.709583},
    {"Losses_WTTemp", 7675, 1217776.082},
    {"Losses_WTTemp", 7676, 7019.362442},
    {"Losses_WTTemp", 15352, 7851.945149},
    {"Losses_WTTemp", 23027, 1582518.988},
    // TM_Losses_WTUTemp
    {"Losses_WTUTemp", 0, 5978.14797432},
    {"Losses_WTUTemp", 11513, 2997.81661792},
    {"Losses_WTUTemp", 92111, 1184614.1786},
};

TEST_F(MapStatements, HoldTheGivenValuesAtTheGivenPositions) {
  for (const GivenPosition& given : givenPositions) {
    // The checked access throws for a position beyond the end, which fails the test instead of
    // comparing with stray memory.
    EXPECT_TRUE(Same(Map(given.table).values().at(given.position), given.value))
        << given.table << " at " << given.position;
  }
}

// The smallest and the largest stored value of a whole table, compared exactly and without regard
// to where they occur.
struct Extremes {
  const char* table;
  double lowest;
  double highest;
};

// For the torque maxima the lowest entry is the limit at the top speed and the lowest voltage,
// such as 50.4483167766 Nm at 350 V and 7500 rev/min. For the losses it is one of the residues at
// 0 Nm and 0 rev/min, which may be slightly negative: -1.7763568394e-15 W in Losses_UW.
const Extremes extremes[] = {
    // the torque-limit tables
    {"TorqueMax_W", 67.1494043547, 319.325555855},
    {"TorqueMin_W", -321.048422682, -74.8920471877},
    {"TorqueMax_UW", 50.4483167766, 319.325555857},
    {"TorqueMin_UW", -321.105555854, -66.5733466725},
    {"TorqueMax_WTemp", 67.14940435, 319.3255559},
    {"TorqueMin_WTemp", -321.0855559, -83.16465317},
    {"TorqueMax_UWT", 50.4483167726, 319.325555857},
    {"TorqueMin_UWT", -321.105555855, -66.5733466502},
    {"TorqueMax_WU", 50.4483167766, 319.325555857},
    {"TorqueMin_WU", -321.105555854, -66.5733466725},
    {"TorqueMax_WUTemp", 50.4483167726, 319.325555857},
    {"TorqueMin_WUTemp", -321.105555855, -66.5733466502},
    // TM_Losses_W, TM_Losses_UW, TM_Losses_WT, TM_Losses_UWT, TM_Losses_WT_2, TM_Losses_WTU, TM_Losses_WTTemp,
    // TM_Losses_WTUTemp
    {"Losses_W", 1.42108547152e-14, 1217776.08157},
    {"Losses_UW", -1.7763568394e-15, 2010897.95175},
    {"Losses_WT", -3.55e-15, 1582518.988},
    {"Losses_UWT", -1.06581410364e-14, 2624644.10537},
    {"Losses_WT_2", 1.42108547152e-14, 1217776.08157},
    {"Losses_WTU", -1.7763568394e-15, 2010897.95175},
    {"Losses_WTTemp", -3.55e-15, 1582518.988},
    {"Losses_WTUTemp", -1.06581410364e-14, 2624644.10537},
};

// An exact minimum and maximum bound each other value of the table as well, so a single outlier
// anywhere is noticed even at a point that no row names.
TEST_F(MapStatements, RangeFromTheGivenLowestToTheGivenHighest) {
  for (const Extremes& row : extremes) {
    const auto& values = Map(row.table).values();
    EXPECT_TRUE(Same(*std::min_element(values.begin(), values.end()), row.lowest)) << row.table << ", the lowest";
    EXPECT_TRUE(Same(*std::max_element(values.begin(), values.end()), row.highest)) << row.table << ", the highest";
  }
  // TM_Losses_UWT: the lowest generating limit stands at 500 V and 1400 rev/min.
  const Grid& lowest = Map("TorqueMin_UWT");
  // Zero is a usable start because the generating limits are negative. The loop takes the lowest
  // over the three temperatures, so the statement holds if any one of them reaches the extreme
  // that the table above demands of the whole table.
  double there = 0;
  for (const double t : temperatureAxis)
    there = std::min(there, lowest.At({.voltage = 500, .speed = 1400, .temperature = t}));
  EXPECT_TRUE(Same(there, -321.105555855)) << "TM_TorqueMin_UWT is lowest at 500 V and 1400 rev/min";
}

// `plane` selects the points that take part and `at` names the one where the largest of them has
// to stand. No number is given, since the value is read from the table itself.
struct PlaneMaximum {
  const char* table;
  Point plane;
  Point at;
};

// Plane(350, any) fixes the voltage and leaves the rest free, while Plane(any, 25) fixes the
// temperature. The point in the last column must lie on its own plane, or the comparison would be
// with a value that was not searched.
const PlaneMaximum planeMaxima[] = {
    // TM_Losses_WTU: the largest of each plane at 7500 rev/min and 319.3256 Nm.
    {"Losses_WTU", Plane(350, any), {.voltage = 350, .torque = 319.3256, .speed = 7500}},
    {"Losses_WTU", Plane(400, any), {.voltage = 400, .torque = 319.3256, .speed = 7500}},
    {"Losses_WTU", Plane(450, any), {.voltage = 450, .torque = 319.3256, .speed = 7500}},
    {"Losses_WTU", Plane(500, any), {.voltage = 500, .torque = 319.3256, .speed = 7500}},
    // TM_Losses_WT and TM_Losses_WTTemp: the largest at 25 and at 75 degC stand at the same speed and torque.
    {"Losses_WT", Plane(any, 25), {.torque = 319.3256, .speed = 7500, .temperature = 25}},
    {"Losses_WT", Plane(any, 75), {.torque = 319.3256, .speed = 7500, .temperature = 75}},
    {"Losses_WTTemp", Plane(any, 25), {.torque = 319.3256, .speed = 7500, .temperature = 25}},
    {"Losses_WTTemp", Plane(any, 75), {.torque = 319.3256, .speed = 7500, .temperature = 75}},
    // TM_Losses_UWT: the largest at 25 degC.
    {"Losses_UWT", Plane(any, 25), {.voltage = 350, .torque = 319.3256, .speed = 7500, .temperature = 25}},
};

// Compares the largest value found on the plane with the value at the stated place. Another point
// of the plane holding the very same value would not be objected to.
TEST_F(MapStatements, HaveTheLargestValueOfAPlaneWhereTheySay) {
  for (const PlaneMaximum& row : planeMaxima) {
    const Grid& map = Map(row.table);
    // Starts below the losses, whose lowest values are residues around -1e-14 W. If no point lay
    // on the plane, -1 would remain and differ from the loss at the stated place, so a mistyped
    // plane fails.
    double largest = -1;
    map.ForEachPoint([&](const Point& p, double value) {
      if (p.IsOn(row.plane)) largest = std::max(largest, value);
    });
    EXPECT_TRUE(Same(largest, map.At(row.at))) << row.table << " is largest at " << row.at;
  }
}

struct Precision {
  const char* table;
  // Significant decimal digits, counted from the first nonzero one and not from the decimal point:
  // 12 for most tables, 10 for the ones rounded further.
  int digits;
};

// the torque-limit tables, TM_Losses_W, TM_Losses_UW, TM_Losses_WT, TM_Losses_UWT, TM_Losses_WT_2, TM_Losses_WTU,
// TM_Losses_WTTemp, TM_Losses_WTUTemp.
const Precision precisions[] = {
    {"TorqueMax_W", 12},     {"TorqueMin_W", 12},     {"TorqueMax_UW", 12},     {"TorqueMin_UW", 12},
    {"TorqueMax_WTemp", 10}, {"TorqueMin_WTemp", 10}, {"TorqueMax_UWT", 12},    {"TorqueMin_UWT", 12},
    {"TorqueMax_WU", 12},    {"TorqueMin_WU", 12},    {"TorqueMax_WUTemp", 12}, {"TorqueMin_WUTemp", 12},
    {"Losses_W", 12},        {"Losses_UW", 12},       {"Losses_WT", 10},        {"Losses_UWT", 12},
    {"Losses_WT_2", 12},     {"Losses_WTU", 12},      {"Losses_WTTemp", 10},    {"Losses_WTUTemp", 12},
};

// Tests an upper bound on the digits. A value with fewer, such as 9332.347 in a ten-digit table,
// passes, because printing it with more digits and reading it back changes nothing.
TEST_F(MapStatements, HoldDecimalsOfAtMostTheirStatedDigits) {
  for (const Precision& row : precisions) {
    const auto& values = Map(row.table).values();
    const auto longer =
        std::find_if(values.begin(), values.end(), [&](double v) { return !HasAtMostDigits(v, row.digits); });
    // `longer` is dereferenced in the message alone. GoogleTest evaluates what is streamed into an
    // expectation when that expectation fails, and then the iterator points at a real value and
    // not at the end.
    EXPECT_TRUE(longer == values.end()) << row.table << " holds " << Text(*longer) << " at " << longer - values.begin();
  }
}

// What a table holds at and around rest, meaning 0 Nm and 0 rev/min. In the last two fields 0
// stands for "not stated" and switches the check off; in `negatives` 0 is a real count and is
// checked.
struct Zeros {
  const char* table;
  std::size_t negatives;     // all of them at rest
  double tiny;               // below this in magnitude lie exactly the values at rest; 0 where none is stated
  double smallestElsewhere;  // the smallest value away from rest; 0 where none is stated
};

// The counts can be traced in the given values. Of the twelve rest points of Losses_WTUTemp, one
// per voltage and temperature, the negative ones are 500 V at 25 degC, then 350, 400 and 500 V at
// 75 degC, and 400, 450 and 500 V at 125 degC: seven in all.
const Zeros zeros[] = {
    {"Losses_W", 0, 0, 0},                       // TM_Losses_W: positive everywhere
    {"Losses_UW", 1, 0, 0},                      // TM_Losses_UW
    {"Losses_WT", 1, 1, 2.228593157},            // TM_Losses_WT
    {"Losses_UWT", 7, 1, 1.93046073402},         // TM_Losses_UWT
    {"Losses_WT_2", 0, 0, 2.22859315663},        // TM_Losses_WT_2
    {"Losses_WTU", 1, 0, 1.93046073402},         // TM_Losses_WTU
    {"Losses_WTTemp", 1, 1, 2.228593157},        // TM_Losses_WTTemp
    {"Losses_WTUTemp", 7, 1e-6, 1.93046073402},  // TM_Losses_WTUTemp
};

// Values at rest are leftovers of floating-point arithmetic around 1e-14 W and of either sign. The
// test keeps them as they are stored: present, not an exact zero, and confined to rest.
TEST_F(MapStatements, HoldNumericalZerosOnlyAtRestAndNoExactZero) {
  for (const Zeros& row : zeros) {
    std::size_t negatives = 0;
    double smallest = std::numeric_limits<double>::infinity();
    // Three separate tallies, so that a failure tells which of the statements broke and where it
    // first did.
    Tally nonzero, negativeAtRest, tinyAtRest;
    Map(row.table).ForEachPoint([&](const Point& p, double value) {
      nonzero.Check(value != 0, p);
      if (value < 0) ++negatives;
      // Reads as an implication: a negative value requires rest. Positive values pass wherever
      // they are, at rest too, where some residues are positive.
      negativeAtRest.Check(value >= 0 || p.IsAtRest(), p, value);
      // The comparison of two truths demands both directions: each value at rest is below the
      // bound, and no value elsewhere is. For Losses_WT the bound is 1 W, and the smallest loss
      // away from rest, 2.228593157 W, lies above it.
      if (row.tiny > 0) tinyAtRest.Check((std::abs(value) < row.tiny) == p.IsAtRest(), p, value);
      if (!p.IsAtRest()) smallest = std::min(smallest, value);
    });
    EXPECT_TRUE(nonzero.Result()) << row.table << " holds no exact zero";
    EXPECT_TRUE(negativeAtRest.Result()) << row.table << " is negative only at rest";
    EXPECT_EQ(negatives, row.negatives) << row.table << " holds " << row.negatives << " negative values";
    EXPECT_TRUE(tinyAtRest.Result()) << row.table << " is below " << row.tiny << " W exactly at rest";
    // Skipped where the description names no such value, which the row marks with 0; a stated one
    // has to match the smallest found exactly.
    if (row.smallestElsewhere > 0) {
      EXPECT_TRUE(Same(smallest, row.smallestElsewhere)) << row.table << ", the smallest value away from rest";
    }
  }
  // TM_Losses_WTU: only 12 values lie below 10 W, all at 0 rev/min and 0, 2.3445 or -4.1245 Nm.
  std::size_t below = 0;
  Tally nextToRest;
  Map("Losses_WTU").ForEachPoint([&](const Point& p, double value) {
    // Leaves at 10 W exactly, so "below" is strict. The twelve values come from three torques at
    // standstill for each of four voltages; the next torque, 8.8135 Nm, already costs far more
    // than 10 W by the parabola near zero.
    if (value >= 10) return;
    ++below;
    nextToRest.Check(p.speed == 0 && (p.torque == 0 || p.torque == 2.3445 || p.torque == -4.1245), p, value);
  });
  EXPECT_EQ(below, 12) << "TM_Losses_WTU holds 12 values below 10 W";
  EXPECT_TRUE(nextToRest.Result()) << "TM_Losses_WTU is below 10 W only at 0 rev/min and 0, 2.3445 or -4.1245 Nm";
}

// The ways in which a value may have to agree with its source. Agrees turns each into a
// comparison; a new kind needs a case there, or it falls through to false.
enum class Agreement { exact, within, withinRelative, roundedToTenDigits, differs };

// One statement about two tables. The test walks `table` and looks each of its points up in
// `source`, so the statement covers the points of the first table and says nothing about places
// that the source alone has.
struct Relation {
  const char* says;
  const char* table;
  const char* source;
  Agreement agreement;
  // An absolute bound in the unit of the table for `within`, a share of the source value for
  // `withinRelative`, and unused for the other kinds.
  double tolerance = 0;
  Point fixed = everywhere;  // the source's coordinates for the axes that the table lacks
  Point only = everywhere;   // the points of the table that the statement covers
  // Leaves out the points at 0 Nm and 0 rev/min, where the tables hold rounding residues that two
  // tables write with different numbers of digits.
  bool exceptAtRest = false;
};

// `fixed` and `only` do different work. `fixed` sets coordinates for the lookup in the source, as
// for the W minimum, which is the 400 V plane although its own points carry the default 450 V.
// `only` narrows the points of the first table, such as to the 25 degC plane of the UWT limits.
// Where both are left out, axes that the table lacks take the defaults of Point.
const Relation relations[] = {
    // the torque-limit tables
    {"the WU maximum is the UW maximum with the first two axes exchanged", "TorqueMax_WU", "TorqueMax_UW",
     Agreement::exact},
    {"the WU minimum is the UW minimum with the first two axes exchanged", "TorqueMin_WU", "TorqueMin_UW",
     Agreement::exact},
    {"the WUTemp maximum is the UWT maximum with the first two axes exchanged", "TorqueMax_WUTemp", "TorqueMax_UWT",
     Agreement::exact},
    {"the WUTemp minimum is the UWT minimum with the first two axes exchanged", "TorqueMin_WUTemp", "TorqueMin_UWT",
     Agreement::exact},
    {"the W maximum is the UW maximum at 450 V", "TorqueMax_W", "TorqueMax_UW", Agreement::exact, 0, Plane(450, any)},
    {"the W minimum is the UW minimum at 400 V", "TorqueMin_W", "TorqueMin_UW", Agreement::exact, 0, Plane(400, any)},
    {"the UWT maximum at 25 degC is the UW maximum", "TorqueMax_UWT", "TorqueMax_UW", Agreement::exact, 0, everywhere,
     Plane(any, 25)},
    {"the UWT minimum at 25 degC is the UW minimum", "TorqueMin_UWT", "TorqueMin_UW", Agreement::exact, 0, everywhere,
     Plane(any, 25)},
    {"the UWT maximum differs from the UW maximum by less than 1e-7 Nm", "TorqueMax_UWT", "TorqueMax_UW",
     Agreement::within, 1e-7},
    {"the UWT minimum differs from the UW minimum by less than 1e-7 Nm", "TorqueMin_UWT", "TorqueMin_UW",
     Agreement::within, 1e-7},
    {"the WTemp maximum repeats the UW maximum at 450 V to within 1e-7 Nm", "TorqueMax_WTemp", "TorqueMax_UW",
     Agreement::within, 1e-7, Plane(450, any)},
    {"the WTemp minimum repeats the UW minimum at 450 V to within 1e-7 Nm", "TorqueMin_WTemp", "TorqueMin_UW",
     Agreement::within, 1e-7, Plane(450, any)},
    // TM_Losses_W, TM_Losses_UW, TM_Losses_WT_2, TM_Losses_WTU, TM_Losses_WTTemp, TM_Losses_WTUTemp
    {"TM_Losses_W is the 450 V plane of TM_Losses_UW", "Losses_W", "Losses_UW", Agreement::exact, 0, Plane(450, any)},
    {"TM_Losses_WT_2 is TM_Losses_W with the axes exchanged", "Losses_WT_2", "Losses_W", Agreement::exact},
    {"TM_Losses_UW is the 25 degC plane of TM_Losses_UWT", "Losses_UW", "Losses_UWT", Agreement::exact, 0,
     Plane(any, 25)},
    {"TM_Losses_WTU is TM_Losses_UW in the axis order speed, torque, voltage", "Losses_WTU", "Losses_UW",
     Agreement::exact},
    {"TM_Losses_WTUTemp is TM_Losses_UWT in the axis order speed, torque, voltage, temperature", "Losses_WTUTemp",
     "Losses_UWT", Agreement::exact},
    {"TM_Losses_WTTemp is TM_Losses_WT with the first two axes exchanged", "Losses_WTTemp", "Losses_WT",
     Agreement::exact},
    // TM_Losses_WT, TM_Losses_UW, TM_Losses_WTTemp, TM_Losses_WTUTemp: the exceptions are the zero cells and one
    // half-way case, given as values.
    {"TM_Losses_WT is the 450 V slice of TM_Losses_UWT rounded half up to ten digits", "Losses_WT", "Losses_UWT",
     Agreement::roundedToTenDigits, 0, Plane(450, any), everywhere, true},
    {"TM_Losses_WT at 25 degC carries TM_Losses_W to within 5e-4 W", "Losses_WT", "Losses_W", Agreement::within, 5e-4,
     everywhere, Plane(any, 25)},
    // Reading: beside the given zero cells (1.42e-14 against 1.42108547152e-14), the bound holds away from rest.
    {"the 25 degC plane of TM_Losses_WTTemp agrees with the 450 V plane of TM_Losses_WTU to a relative 5e-10",
     "Losses_WTTemp", "Losses_WTU", Agreement::withinRelative, 5e-10, Plane(450, any), Plane(any, 25), true},
    {"the 75 degC block of TM_Losses_WTUTemp differs from TM_Losses_WTU at every position", "Losses_WTUTemp",
     "Losses_WTU", Agreement::differs, 0, everywhere, Plane(any, 75)},
    {"the 125 degC block of TM_Losses_WTUTemp differs from TM_Losses_WTU at every position", "Losses_WTUTemp",
     "Losses_WTU", Agreement::differs, 0, everywhere, Plane(any, 125)},
};

// Takes the value of the table first and that of the source second. The order matters for the
// rounding case, which rounds the source alone, and for the relative case, which measures against
// it.
bool Agrees(const Relation& row, double value, double source) {
  switch (row.agreement) {
    case Agreement::exact:
      return value == source;
    case Agreement::within:
      // Strictly less, as the statements say "less than 1e-7 Nm"; the relative case below admits
      // equality.
      return std::abs(value - source) < row.tolerance;
    case Agreement::withinRelative:
      return std::abs(value - source) <= row.tolerance * std::abs(source);
    case Agreement::roundedToTenDigits:
      // Rounds the source anew and demands the exact result. A source value of 6437.80487065 has
      // to appear as 6437.804871, the tie having gone up.
      return value == RoundedToTenDigits(source);
    case Agreement::differs:
      return value != source;
  }
  // Reached by no listed kind, since each case returns; it gives the function a defined result for
  // a value outside the enumeration.
  return false;
}

// Exchanged axes need no special treatment, because both tables are addressed by the units of
// their axes. A copy in another order agrees as soon as the values at equal coordinates do.
TEST_F(MapStatements, AgreeWithEachOtherAsTheySay) {
  // TM_Losses_WT: the one value half-way at the tenth digit that is not rounded up.
  const Point halfWayDown{.torque = -288.7606, .speed = 600, .temperature = 75};
  for (const Relation& row : relations) {
    const Grid& source = Map(row.source);
    std::size_t disagreements = 0;
    Point first;
    // The point is taken by value because its coordinates are rewritten below for the lookup in
    // the source.
    Map(row.table).ForEachPoint([&](Point p, double value) {
      // These filters come before any coordinate is replaced, since `only` and the exception at
      // rest speak of the point as the first table has it.
      if (!p.IsOn(row.only) || (row.exceptAtRest && p.IsAtRest())) return;
      // The excepted point is matched at any voltage and for the rounding relation alone. Its
      // source value 5881.2400165 is half-way at the tenth digit; rounding up would give
      // 5881.240017, while the table holds 5881.240016, which the given values check separately.
      if (row.agreement == Agreement::roundedToTenDigits &&
          p.IsOn({any, halfWayDown.torque, halfWayDown.speed, halfWayDown.temperature}))
        return;
      for (const std::string_view unit : {volts, newtonMetres, revPerMin, degrees}) {
        // NaN marks a coordinate that the statement does not fix, and the point then keeps its own
        // or the default one.
        if (!std::isnan(row.fixed[unit])) p[unit] = row.fixed[unit];
      }
      // The counter is raised only when the values disagree, because && stops at a true agreement,
      // and the old count of 0 picks out the first place. Adding a condition in front of Agrees
      // would change what is counted.
      if (!Agrees(row, value, source.At(p)) && disagreements++ == 0) first = p;
    });
    // If there was no disagreement, `first` is just a default point, but then the message is not
    // shown either.
    EXPECT_EQ(disagreements, 0) << row.says << "; first at " << first;
  }
}

// ---- The torque limits along speed (the torque-limit tables).

struct Corner {
  // Must equal a grid voltage, as the row is found by exact comparison; the arrays below have one
  // row for each of the four.
  double voltage;
  double lastOnLine;        // rev/min
  const char* powerAt7500;  // kW
};

// The maximum from 317.805555855 Nm at 100 rev/min, the minimum from -320.845555855 Nm, both 0.02 Nm per 100 rev/min.
const Corner motoringCorners[] = {{350, 900, "39.6"}, {400, 1000, "46.2"}, {450, 1200, "52.7"}, {500, 1300, "59.3"}};
// Each generating corner lies 100 rev/min above the motoring one at the same voltage. At 350 V the
// minimum is still on its line at 1000 rev/min with -321.025555856 Nm and off it at 1100 rev/min
// with -319.752124917 Nm.
const Corner generatingCorners[] = {{350, 1000, "52.3"}, {400, 1100, "58.8"}, {450, 1300, "65.3"}, {500, 1400, "71.8"}};

// Tells the test how to read one limit table: which side it bounds, which voltage it was taken at
// if it has no such axis, and how closely it keeps the figures.
struct LimitTable {
  const char* table;
  // Chooses the line, the standstill value and the set of corners together, so a wrong flag makes
  // the table fail on all of them.
  bool isMaximum;
  double voltage;  // for a table without a voltage axis
  // In Nm, applied to the standstill value; for the line it is raised to at least 1e-8.
  double tolerance;
};

// The standstill value is given to within 2e-9 Nm. Reading: the WTemp tables, which are stored with 10
// digits and ranges up to 319.3255559, keep their given values and meet the 1e-7 Nm of their relation instead. The
// line has no tolerance of its own; the given table strays from it by up to 3e-9 Nm (450 V, 1200 rev/min), hence 1e-8.
const LimitTable limitTables[] = {
    {"TorqueMax_W", true, 450, 2e-9},   {"TorqueMin_W", false, 400, 2e-9},     {"TorqueMax_UW", true, any, 2e-9},
    {"TorqueMin_UW", false, any, 2e-9}, {"TorqueMax_WTemp", true, 450, 1e-7},  {"TorqueMin_WTemp", false, 450, 1e-7},
    {"TorqueMax_UWT", true, any, 2e-9}, {"TorqueMin_UWT", false, any, 2e-9},   {"TorqueMax_WU", true, any, 2e-9},
    {"TorqueMin_WU", false, any, 2e-9}, {"TorqueMax_WUTemp", true, any, 2e-9}, {"TorqueMin_WUTemp", false, any, 2e-9},
};

// Splits each speed line into four parts: the value at standstill, the straight stretch from 100
// rev/min to the corner, the first point that has to be off that stretch, and the fall in
// magnitude that follows.
TEST_F(MapStatements, TorqueLimitsFollowTheirLineToTheCornerAndFallInMagnitudeBeyondIt) {
  for (const LimitTable& limit : limitTables) {
    const double standstill = limit.isMaximum ? 319.325555855 : -319.325555855;
    // The line starts at 100 rev/min and not at standstill, so the formula below counts from w =
    // 1. For the maximum at 900 rev/min it gives 317.805555855 - 0.02 * 8 = 317.645555855 Nm, the
    // value given for 350 V.
    const double start = limit.isMaximum ? 317.805555855 : -320.845555855;
    // Both lines lose 0.02 Nm per 100 rev/min: the maximum falls, the minimum grows in magnitude.
    const auto onLine = [&](std::size_t w) { return start - 0.02 * (static_cast<double>(w) - 1); };
    const double lineTolerance = std::max(limit.tolerance, 1e-8);
    Tally atStandstill, alongTheLine, atTheCorner, beyondTheCorner;
    Map(limit.table).ForEachLine(revPerMin, [&](Point p, const std::vector<double>& line) {
      // Tables without a voltage axis must not use p.voltage, which is then merely the default 450
      // V: TorqueMin_W holds the 400 V limits and has its corner at 1100 rev/min, not at 1300.
      const double voltage = std::isnan(limit.voltage) ? p.voltage : limit.voltage;
      const auto& corners = limit.isMaximum ? motoringCorners : generatingCorners;
      // The search result is used directly, which needs a corner row for each voltage that a line
      // can have.
      const Corner& corner =
          *std::find_if(std::begin(corners), std::end(corners), [&](const Corner& c) { return c.voltage == voltage; });
      // Turns the speed into an index along the line, 900 rev/min into 9, by the rule that speeds
      // are 100 times their index.
      const auto last = static_cast<std::size_t>(corner.lastOnLine / 100);
      atStandstill.Check(std::abs(line[0] - standstill) <= limit.tolerance, p, line[0]);
      // Begins at index 1 because the standstill value does not belong to the line: 319.3256 Nm
      // against 317.8056 Nm at 100 rev/min for the maximum.
      for (std::size_t w = 1; w < line.size(); ++w) {
        p.speed = 100.0 * w;
        const bool isOnLine = std::abs(line[w] - onLine(w)) <= lineTolerance;
        if (w <= last) alongTheLine.Check(isOnLine, p, line[w]);
        // The point after the corner has to be off the line. Together with the check before it,
        // this pins the corner to a single grid speed; without it a corner stated too low would go
        // unnoticed.
        if (w == last + 1) atTheCorner.Check(!isOnLine, p, line[w]);
        // Reading: the given minimum at 400 V grows from -321.045555854 Nm at the corner, 1100 rev/min, to
        // -321.048422682 Nm at 1200 rev/min; the fall in magnitude holds from the second point past the corner.
        if (w > last + 1) beyondTheCorner.Check(std::abs(line[w]) < std::abs(line[w - 1]), p, line[w]);
      }
    });
    EXPECT_TRUE(atStandstill.Result()) << limit.table << " is " << standstill << " Nm at 0 rev/min to within "
                                       << limit.tolerance;
    EXPECT_TRUE(alongTheLine.Result()) << limit.table << " runs from " << Text(start)
                                       << " Nm at 100 rev/min by 0.02 Nm per 100 rev/min";
    EXPECT_TRUE(atTheCorner.Result()) << limit.table << " leaves the line after the corner speed";
    EXPECT_TRUE(beyondTheCorner.Result()) << limit.table << " falls in magnitude beyond the corner";
  }
  for (const bool isMaximum : {true, false}) {
    for (const Corner& corner : isMaximum ? motoringCorners : generatingCorners) {
      // Reads the UW table at the top speed for each voltage; the torque in the point is unused,
      // since the limit tables have no such axis.
      const double torque =
          Map(isMaximum ? "TorqueMax_UW" : "TorqueMin_UW").At({.voltage = corner.voltage, .speed = 7500});
      // Power is torque times angular speed, and rev/min become rad/s through pi / 30. For 350 V,
      // 50.4483167766 Nm at 785.398 rad/s make 39.62 kW, which rounds to the stated "39.6". The
      // absolute value lets the generating side use the same figures without a sign.
      const double kilowatts = std::abs(torque) * 7500 * 3.141592653589793 / 30 / 1000;
      EXPECT_TRUE(Measured(RoundsTo(kilowatts, corner.powerAt7500), kilowatts))
          << "the power at 7500 rev/min and " << corner.voltage << " V is " << corner.powerAt7500 << " kW";
    }
  }
}

// ---- The losses along speed.

const char* const lossTables[] = {"Losses_W",    "Losses_UW",  "Losses_WT",     "Losses_UWT",
                                  "Losses_WT_2", "Losses_WTU", "Losses_WTTemp", "Losses_WTUTemp"};

// Starts at 100 rev/min because at strong generating torques the loss falls between 0 and 100
// rev/min; the tests on the dip deal with that first step.
TEST_F(MapStatements, LossesRiseStrictlyWithSpeedFrom100RevPerMin) {
  for (const char* table : lossTables) {
    Tally rising;
    Map(table).ForEachLine(revPerMin, [&](Point p, const std::vector<double>& line) {
      // Finds the first neighbouring pair in which the earlier value is greater than or equal to
      // the later one, so a level step counts as a failure too. The search begins at index 1 to
      // pass over standstill.
      const auto fall = std::adjacent_find(line.begin() + 1, line.end(), std::greater_equal<>());
      // Names the lower speed of the offending pair. When there is none, the iterator is at the
      // end and this gives 7600, but then the check holds and the point is not recorded.
      p.speed = 100.0 * static_cast<double>(fall - line.begin());
      rising.Check(fall == line.end(), p);
    });
    EXPECT_TRUE(rising.Result()) << table << " rises strictly with speed from 100 to 7500 rev/min";
  }
}

// The torques at which a line falls from 0 to 100 rev/min.
std::vector<double> DipTorques(const Grid& map, const Point& plane) {
  std::vector<double> torques;
  map.ForEachLine(revPerMin, [&](const Point& p, const std::vector<double>& line) {
    // Indices 0 and 1 are standstill and 100 rev/min. A plane that leaves voltage or temperature
    // free lets several lines of one torque through, and that torque is then listed once per line,
    // so callers fix each axis that the table has besides torque and speed.
    if (p.IsOn(plane) && line[1] < line[0]) torques.push_back(p.torque);
  });
  // Puts the torques in the order of torqueAxis whatever order the lines of the table come in,
  // because the callers compare the result with a prefix of that axis.
  std::sort(torques.begin(), torques.end());
  return torques;
}

// States the whole set of dipping torques by its upper end, since the set is claimed to start at
// the lowest grid torque and to have no gap.
struct Dip {
  const char* table;
  Point plane;
  double upTo;  // the dip runs from -321.1056 Nm to this torque and nowhere else
};

// The upper end moves with the conditions: towards stronger generation as the voltage rises, from
// -211.1325 Nm at 350 V to -230.5395 Nm at 500 V, and towards zero as the temperature rises, from
// -224.0705 Nm at 25 degC to -185.2565 Nm at 125 degC.
const Dip dips[] = {
    // TM_Losses_UW; the same holds of TM_Losses_WTU, and of TM_Losses_WT_2 at 450 V.
    {"Losses_UW", Plane(350, any), -211.1325},
    {"Losses_UW", Plane(400, any), -217.6015},
    {"Losses_UW", Plane(450, any), -224.0705},
    {"Losses_UW", Plane(500, any), -230.5395},
    // TM_Losses_WT and TM_Losses_WTTemp
    {"Losses_WT", Plane(any, 25), -224.0705},
    {"Losses_WT", Plane(any, 75), -204.6635},
    {"Losses_WT", Plane(any, 125), -185.2565},
    // TM_Losses_WTUTemp
    {"Losses_WTUTemp", Plane(500, 125), -191.7255},
};

// Compares complete sets. A torque that dips outside the stated range fails, and so does one
// inside it that does not dip.
TEST_F(MapStatements, LossesDipFrom0To100RevPerMinOnlyAtTheStrongestGeneratingTorques) {
  for (const Dip& dip : dips) {
    // The end of the range is exclusive, hence the + 1 to take in the last dipping torque. For
    // -211.1325 Nm, index 17, the expected list has 18 torques.
    const std::vector<double> expected(torqueAxis.begin(), torqueAxis.begin() + TorqueIndex(dip.upTo) + 1);
    const std::vector<double> found = DipTorques(Map(dip.table), dip.plane);
    EXPECT_TRUE(found == expected) << dip.table << " at " << dip.plane << " dips from -321.1056 to " << Text(dip.upTo)
                                   << " Nm and nowhere else; it dips at " << List(found);
  }
  // TM_Losses_UWT: the dip spans -321.1056 to -172.3185 Nm over all voltages and temperatures.
  double highest = -1000;
  for (const double u : voltageAxis) {
    for (const double t : temperatureAxis) {
      // Voltage and temperature are both fixed, so each torque can occur at most once in the
      // result, which the prefix comparison below needs.
      const std::vector<double> found = DipTorques(Map("Losses_UWT"), {u, any, any, t});
      // The first found.size() torques of the axis. Equality with them means that the dipping
      // torques start at the lowest one and follow each other without a gap; an empty result is
      // accepted as well.
      const std::vector<double> contiguous(torqueAxis.begin(), torqueAxis.begin() + found.size());
      EXPECT_TRUE(found == contiguous) << "TM_Losses_UWT at " << u << " V and " << t
                                       << " degC dips from -321.1056 Nm without a gap; it dips at " << List(found);
      // The list is sorted, so its last entry is the one nearest to zero; the guard is needed
      // because back() of an empty vector is not allowed.
      if (!found.empty()) highest = std::max(highest, found.back());
    }
  }
  EXPECT_TRUE(Same(highest, -172.3185)) << "the dip of TM_Losses_UWT reaches up to -172.3185 Nm";
}

// The drop in loss from standstill to 100 rev/min on one line, stated with the digits of its
// description.
struct DipDepth {
  const char* says;
  const char* table;
  // The speed is left at its default 0, so this is the standstill end of the step, and the test
  // derives the other end from it.
  Point at;
  const char* fall;  // W
  // If set, the drop must also be the largest over all speed lines of the table and not merely
  // have the stated size.
  bool isDeepest;
};

// The first row can be followed in the given values of the same map in its other axis order:
// 5978.14797432 W at standstill and 5945.25833013 W at 100 rev/min make a fall of 32.88964419 W,
// which rounds to "32.89".
const DipDepth dipDepths[] = {
    {"TM_Losses_UW: the largest fall is 32.89 W, at 350 V and -321.1056 Nm",
     "Losses_UW",
     {.voltage = 350, .torque = -321.1056},
     "32.89",
     true},
    {"TM_Losses_WT_2: the fall is 32.2 W at -321.1056 Nm", "Losses_WT_2", {.torque = -321.1056}, "32.2", false},
    {"TM_Losses_WT_2: the fall is 0.68 W at -224.0705 Nm", "Losses_WT_2", {.torque = -224.0705}, "0.68", false},
    {"TM_Losses_WTTemp: the largest fall is 47.261362 W, at -321.1056 Nm and 125 degC",
     "Losses_WTTemp",
     {.torque = -321.1056, .temperature = 125},
     "47.261362",
     true},
};

// Checks the size of a fall against its written figure and, where claimed, its rank against all
// other lines. The last part works with shares of the standstill loss instead of watts.
TEST_F(MapStatements, LossesDipAsDeepAsTheySay) {
  for (const DipDepth& row : dipDepths) {
    const Grid& map = Map(row.table);
    Point next = row.at;
    next.speed = 100;
    // Standstill minus 100 rev/min, so a positive number is a fall.
    const double fall = map.At(row.at) - map.At(next);
    EXPECT_TRUE(Measured(RoundsTo(fall, row.fall), fall)) << row.says;
    if (!row.isDeepest) continue;
    double deepest = 0;
    map.ForEachLine(revPerMin, [&](const Point&, const std::vector<double>& line) {
      deepest = std::max(deepest, line[0] - line[1]);
    });
    // Exact equality is fit here although these are differences: the same two stored doubles are
    // subtracted in the same order in both places, so the stated line gives the same bits.
    EXPECT_TRUE(Same(deepest, fall)) << row.says << ", the largest fall";
  }
  // TM_Losses_WTUTemp: by at most 0.6278 %.
  double deepest = 0;
  Map("Losses_WTUTemp").ForEachLine(revPerMin, [&](const Point& p, const std::vector<double>& line) {
    // A line along speed starts at 0 rev/min, so IsAtRest is true for the one at 0 Nm. Its
    // standstill value is a residue near 1e-15 W and possibly negative, and dividing by it would
    // give a meaningless share.
    if (!p.IsAtRest()) deepest = std::max(deepest, 100 * (line[0] - line[1]) / line[0]);
  });
  EXPECT_TRUE(Measured(AtMost(deepest, "0.6278"), deepest)) << "the dip of TM_Losses_WTUTemp is at most 0.6278 % deep";
}

// At 350 V and the highest torque the growth per 100 rev/min is not steady: it drops to about a
// fifth for four steps and then picks up again. The steps are checked as whole watts.
TEST_F(MapStatements, LossesAt350VSlowTheirRiseAtTheTopTorqueBetween6900And7300RevPerMin) {
  // TM_Losses_WTU: the steps per 100 rev/min at 319.3256 Nm.
  const Grid& map = Map("Losses_WTU");
  // The step into a speed, from the grid speed 100 rev/min below it; the argument must be at least
  // 100, or the lookup throws.
  const auto step = [&](double speed) {
    return map.At({.voltage = 350, .torque = 319.3256, .speed = speed}) -
           map.At({.voltage = 350, .torque = 319.3256, .speed = speed - 100});
  };
  // 1908628.34281 - 1859534.0586 = 49094.28 W, within half a watt of the figure.
  EXPECT_TRUE(Measured(RoundsTo(step(6900), "49094"), step(6900))) << "the step into 6900 rev/min";
  const double steps[] = {step(7000), step(7100), step(7200), step(7300)};
  // Only the smallest and the largest of the four steps are given. The largest is the first one,
  // 1919566.04732 - 1908628.34281 = 10937.70 W, which rounds to "10938".
  EXPECT_TRUE(ExpectRange(*std::min_element(std::begin(steps), std::end(steps)),
                          *std::max_element(std::begin(steps), std::end(steps)), "9422", "10938"))
      << "the steps into 7000 to 7300 rev/min";
  EXPECT_TRUE(Measured(RoundsTo(step(7400), "21821"), step(7400))) << "the step into 7400 rev/min";
  EXPECT_TRUE(Measured(RoundsTo(step(7500), "38362"), step(7500))) << "the step into 7500 rev/min";
}

// The loss along a torque line at a torque between grid points, linearly.
double AlongTorque(const std::vector<double>& line, double torque) {
  // The first grid torque strictly above the wanted one, which is the right end of the interval
  // that holds it.
  const auto upper = std::upper_bound(torqueAxis.begin(), torqueAxis.end(), torque);
  // Keeps both i - 1 and i valid. At the last torque, 319.3256 Nm, nothing lies above and the
  // index would be 101; the clamp makes it 100, and the share then comes out as 1. A torque
  // outside the axis would be extrapolated from the end interval, so callers stay inside.
  const std::size_t i = std::clamp<std::size_t>(upper - torqueAxis.begin(), 1, torqueAxis.size() - 1);
  // The width is taken from the axis because the intervals beside 0 Nm are narrower than the
  // others. For 4.1245 Nm, between 2.3445 and 8.8135 Nm, the share is 1.78 / 6.469, about 0.275.
  const double share = (torque - torqueAxis[i - 1]) / (torqueAxis[i] - torqueAxis[i - 1]);
  return line[i - 1] + share * (line[i] - line[i - 1]);
}

// ---- The losses along torque.

// The index of the least value of a line that falls strictly to it and rises strictly after it; the size if none.
std::size_t SingleMinimum(const std::vector<double>& line) {
  // If the least value occurs twice, this is the first occurrence, and the loop below then finds
  // that the line does not rise strictly after it.
  const std::size_t least = static_cast<std::size_t>(std::min_element(line.begin(), line.end()) - line.begin());
  for (std::size_t i = 1; i < line.size(); ++i) {
    // Up to the least index each value must be below its predecessor, after it above. Equal
    // neighbours break either half: 3, 1, 2 gives index 1, while 3, 1, 1 gives 3, the size, as the
    // sign of failure.
    if (i <= least ? line[i] >= line[i - 1] : line[i] <= line[i - 1]) return line.size();
  }
  return least;
}

// This is what lets the tests below speak of the least loss of a torque line as one place. The
// size of the line, returned where the shape differs, is the value compared against.
TEST_F(MapStatements, LossesFallStrictlyToOneMinimumAlongTorqueAndRiseStrictlyAfterIt) {
  for (const char* table : lossTables) {
    Tally single;
    Map(table).ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>& line) {
      single.Check(SingleMinimum(line) < line.size(), p);
    });
    EXPECT_TRUE(single.Result()) << table << " has one minimum along every torque line";
  }
}

// A range of speeds on one plane and the torques at which the least loss may lie there. Several
// torques mean that each line may use any one of them.
struct LeastLoss {
  const char* table;
  Point plane;
  // Both ends are included; a statement about a single speed has the same value twice.
  double fromSpeed, toSpeed;
  std::vector<double> torques;  // where the least loss of a line may lie
};

// Rows may overlap, and each is checked for itself. The row for 400 V at 3000 rev/min narrows the
// wider one from 1800 to 7500 rev/min to a single torque. At 0 Nm the ranges end at 1400, 1600,
// 1800 and 2000 rev/min, the speeds that the knees further down use again.
const LeastLoss leastLosses[] = {
    // TM_Losses_UW and TM_Losses_WTU: at 0 Nm up to the knee, at -4.1245 Nm just after it, then at -4.1245 or -10.5935
    // Nm.
    {"Losses_UW", Plane(350, any), 0, 1400, {0}},
    {"Losses_UW", Plane(350, any), 1500, 1500, {-4.1245}},
    {"Losses_UW", Plane(350, any), 1600, 7500, {-4.1245, -10.5935}},
    {"Losses_UW", Plane(400, any), 0, 1600, {0}},
    {"Losses_UW", Plane(400, any), 1700, 1700, {-4.1245}},
    {"Losses_UW", Plane(400, any), 1800, 7500, {-4.1245, -10.5935}},
    {"Losses_UW", Plane(450, any), 0, 1800, {0}},
    {"Losses_UW", Plane(450, any), 1900, 1900, {-4.1245}},
    {"Losses_UW", Plane(450, any), 2000, 7500, {-4.1245, -10.5935}},
    {"Losses_UW", Plane(500, any), 0, 2000, {0}},
    {"Losses_UW", Plane(500, any), 2100, 2100, {-4.1245}},
    {"Losses_UW", Plane(500, any), 2200, 7500, {-4.1245, -10.5935}},
    {"Losses_UW", Plane(400, any), 3000, 3000, {-10.5935}},
    // TM_Losses_WT and TM_Losses_WTTemp, the same at all three temperatures.
    {"Losses_WT", everywhere, 0, 1800, {0}},
    {"Losses_WT", everywhere, 1900, 3300, {-4.1245}},
    {"Losses_WT", everywhere, 3400, 3400, {-10.5935}},
    {"Losses_WT", everywhere, 3500, 3500, {-4.1245}},
    {"Losses_WT", everywhere, 3600, 3800, {-10.5935}},
    {"Losses_WT", everywhere, 3900, 3900, {-4.1245}},
    {"Losses_WT", everywhere, 4000, 7200, {-10.5935}},
    {"Losses_WT", everywhere, 7300, 7300, {-4.1245}},
    {"Losses_WT", everywhere, 7400, 7500, {-10.5935}},
    // TM_Losses_WTUTemp
    {"Losses_WTUTemp", everywhere, 0, 1400, {0}},
    {"Losses_WTUTemp", everywhere, 1500, 2000, {0, -4.1245}},
    {"Losses_WTUTemp", everywhere, 2100, 7500, {-4.1245, -10.5935}},
    {"Losses_WTUTemp", Plane(350, 75), 2000, 2000, {-4.1245}},
};

TEST_F(MapStatements, LossesAreLeastAlongTorqueWhereTheySay) {
  for (const LeastLoss& row : leastLosses) {
    Tally where;
    Map(row.table).ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>& line) {
      // Speed is constant along a torque line, so the line's starting point can decide whether the
      // row covers it.
      if (!p.IsOn(row.plane) || p.speed < row.fromSpeed || p.speed > row.toSpeed) return;
      // The position in the line is also the index in torqueAxis, because the torque axis of the
      // tables equals that list.
      const double torque =
          torqueAxis[static_cast<std::size_t>(std::min_element(line.begin(), line.end()) - line.begin())];
      where.Check(std::find(row.torques.begin(), row.torques.end(), torque) != row.torques.end(), p, torque);
    });
    // The tally carries the torque where the least loss was found as its value, so a failure shows
    // the actual place beside the allowed ones.
    EXPECT_TRUE(where.Result()) << row.table << " at " << row.plane << " from " << row.fromSpeed << " to "
                                << row.toSpeed << " rev/min is least at " << List(row.torques) << " Nm";
  }
}

// Counts the lines by the torque of their least loss, which catches a shift that the allowed sets
// of the test before would let pass.
TEST_F(MapStatements, LossesAreLeastAlongTorqueAtEachTorqueOnAsManyLinesAsTheySay) {
  const auto count = [&](const char* table) {
    // The keys are doubles copied from torqueAxis, so a lookup with the same literal finds them.
    // Asking for a torque that no line used creates an entry with 0, which then fails the
    // comparison.
    std::map<double, std::size_t> lines;
    Map(table).ForEachLine(newtonMetres, [&](const Point&, const std::vector<double>& line) {
      ++lines[torqueAxis[static_cast<std::size_t>(std::min_element(line.begin(), line.end()) - line.begin())]];
    });
    return lines;
  };
  // TM_Losses_UW: at -10.5935 Nm in 162 of the 304 rows.
  EXPECT_EQ(count("Losses_UW")[-10.5935], 162);
  // TM_Losses_UWT: at -10.5935 Nm on 465 of the 912 lines, at -4.1245 Nm on 231, at 0 Nm on 216.
  EXPECT_EQ(count("Losses_UWT"), (std::map<double, std::size_t>{{-10.5935, 465}, {-4.1245, 231}, {0, 216}}));
  // TM_Losses_WTU: above the knee the least loss is at most 18.5 W below the value at 0 Nm.
  double below = 0;
  Map("Losses_WTU").ForEachLine(newtonMetres, [&](const Point&, const std::vector<double>& line) {
    // The loss at 0 Nm less the least of the line, so never negative, and 0 where 0 Nm is itself
    // the least. The bound therefore holds for the speeds below the knee without leaving them out.
    below = std::max(below, line[zeroTorque] - *std::min_element(line.begin(), line.end()));
  });
  EXPECT_TRUE(Measured(AtMost(below, "18.5"), below))
      << "TM_Losses_WTU is least at most 18.5 W below its value at 0 Nm";
}

TEST_F(MapStatements, LossesAreHigherAtTheGeneratingEndAtStandstillAndAtTheMotoringEndAtSpeed) {
  // TM_Losses_UWT
  Tally ends;
  Map("Losses_UWT").ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>& line) {
    // The front of a line is -321.1056 Nm and its back 319.3256 Nm. At 450 V the order turns
    // between the first two speeds: 6186.8 against 6128.1 W at standstill, then 6154.6 against
    // 6202.7 W at 100 rev/min.
    ends.Check(p.speed == 0 ? line.front() > line.back() : line.back() > line.front(), p);
  });
  EXPECT_TRUE(ends.Result()) << "TM_Losses_UWT is higher at -321.1056 Nm at standstill, and at 319.3256 Nm above it";
}

// The members of a pair are not of equal magnitude: the generating one is 1.78 Nm stronger. At
// speed the motoring loss has to be the larger in spite of its smaller torque; the test after this
// one compares at truly equal magnitudes.
TEST_F(MapStatements, LossesOfATorquePairAreHigherOnTheGeneratingSideOnlyAtStandstill) {
  // TM_Losses_WTU: the pair at 50 + j and 50 - j.
  Tally pairs;
  Map("Losses_WTU").ForEachLine(newtonMetres, [&](Point p, const std::vector<double>& line) {
    for (std::size_t j = 1; j <= 50; ++j) {
      // Set for the message alone, so that a failure names the motoring member of the pair; the
      // comparison itself uses the line by index.
      p.torque = torqueAxis[zeroTorque + j];
      pairs.Check(
          p.speed == 0 ? line[zeroTorque - j] > line[zeroTorque + j] : line[zeroTorque + j] > line[zeroTorque - j], p);
    }
  });
  EXPECT_TRUE(pairs.Result()) << "TM_Losses_WTU holds the larger value of a torque pair at its generating member at "
                                 "0 rev/min and at its motoring member from 100 rev/min on";
}

// Calls compare(magnitude, generating, motoring) at each grid torque of either side with the other side's loss at the
// same magnitude interpolated linearly along torque; -321.1056 Nm has no counterpart.
template <class Compare>
void AtEqualMagnitudes(const std::vector<double>& line, Compare compare) {
  for (std::size_t i = 0; i < torqueAxis.size(); ++i) {
    const double torque = torqueAxis[i];
    // Zero has no other side, and a generating torque beyond 319.3256 Nm has none on the grid. The
    // latter is true of -321.1056 Nm alone, which leaves 49 generating and 50 motoring torques, 99
    // comparisons per line.
    if (torque == 0 || -torque > torqueAxis.back()) continue;
    // Exactly one of the two losses is a stored value and the other is interpolated, here the
    // motoring one and in the next statement the generating one. Both calls keep the argument
    // order: magnitude, generating, motoring.
    if (torque < 0) compare(-torque, line[i], AlongTorque(line, -torque));
    if (torque > 0) compare(torque, AlongTorque(line, -torque), line[i]);
  }
}

// Looks at the ratio of the two sides at equal magnitude. The first part divides generating by
// motoring and the second, for Losses_UW, motoring by generating, following the way each
// description words it.
TEST_F(MapStatements, LossesAreEvenInTorqueAtStandstillAndLowerOnTheGeneratingSideAboveIt) {
  // TM_Losses_WTUTemp: at 0 rev/min for magnitudes of at least 20 Nm the generating loss is 0.9961 to 1.0042 times the
  // motoring one; from 100 rev/min on it is the lower one at every magnitude.
  double lowest = 10, highest = 0;
  Tally lower;
  Map("Losses_WTUTemp").ForEachLine(newtonMetres, [&](Point p, const std::vector<double>& line) {
    AtEqualMagnitudes(line, [&](double magnitude, double generating, double motoring) {
      // Gives the tally a readable place: the magnitude instead of the first torque of the line.
      p.torque = magnitude;
      if (p.speed > 0) lower.Check(generating < motoring, p, generating / motoring);
      // Small magnitudes are left out of the range because interpolating a nearly parabolic loss
      // linearly overstates it, and near 0 Nm, where the loss itself is small, that is a large
      // share of it.
      if (p.speed == 0 && magnitude >= 20) {
        lowest = std::min(lowest, generating / motoring);
        highest = std::max(highest, generating / motoring);
      }
    });
  });
  EXPECT_TRUE(ExpectRange(lowest, highest, "0.9961", "1.0042"))
      << "TM_Losses_WTUTemp at 0 rev/min, generating over motoring at equal magnitudes of 20 Nm and more";
  EXPECT_TRUE(lower.Result()) << "TM_Losses_WTUTemp is lower on the generating side from 100 rev/min on";

  // TM_Losses_UW: above 0 rev/min the motoring value is 1.002 to 2.88 times the generating one.
  lowest = 10, highest = 0;
  Map("Losses_UW").ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>& line) {
    // At standstill the two sides are nearly even, so including it would pull the lower end of
    // this range below the stated 1.002.
    if (p.speed == 0) return;
    AtEqualMagnitudes(line, [&](double, double generating, double motoring) {
      lowest = std::min(lowest, motoring / generating);
      highest = std::max(highest, motoring / generating);
    });
  });
  EXPECT_TRUE(ExpectRange(lowest, highest, "1.002", "2.88"))
      << "TM_Losses_UW above 0 rev/min, motoring over generating at equal magnitudes";
}

// If the loss near zero is a multiple of the squared torque, dividing by that square gives one
// coefficient from either side. The test forms both, compares them with each other and then their
// mean with the stated coefficient.
TEST_F(MapStatements, LossesNextToZeroTorqueAtStandstillLieOnOneParabolaThroughZero) {
  // TM_Losses_WTU, with the figures of TM_Losses_UW to fewer digits.
  const std::pair<double, const char*> coefficients[] = {
      {350, "0.3512048"}, {400, "0.3783246"}, {450, "0.4054434"}, {500, "0.4325616"}};
  const Grid& map = Map("Losses_WTU");
  for (const auto& [voltage, coefficient] : coefficients) {
    // Speed stays at its default 0. At 450 V the two quotients are 6.89720037554 / 17.01150025 and
    // 2.22859315663 / 5.49668025, both 0.405443 W/Nm2 to six digits.
    const double below = map.At({.voltage = voltage, .torque = -4.1245}) / (4.1245 * 4.1245);
    const double above = map.At({.voltage = voltage, .torque = 2.3445}) / (2.3445 * 2.3445);
    // Reading: the values given at 450 V (6.89720037554 and 2.22859315663 W) agree to 2.1e-7, so the one-digit
    // figure 2e-7 is met by what rounds to it.
    EXPECT_TRUE(Measured(std::abs(below / above - 1) < 2.5e-7, below / above - 1))
        << "at " << voltage << " V the loss over the square of the torque agrees from both sides to a relative 2e-7";
    // The mean is used so that neither side is preferred; the sides differ by a relative 2e-7,
    // less than the seventh digit of the figures resolves by much.
    const double both = (below + above) / 2;
    EXPECT_TRUE(Measured(RoundsTo(both, coefficient), both))
        << "at " << voltage << " V the coefficient is " << coefficient << " W/Nm2";
  }
}

// ---- The losses at zero torque.

TEST_F(MapStatements, LossesAtZeroTorqueHardlyDependOnVoltageUpToTheKnee) {
  // TM_Losses_UW
  const Grid& map = Map("Losses_UW");
  // The least and the largest of the four voltages at 0 Nm, without saying which voltage gives
  // which.
  const auto spread = [&](double speed) {
    std::vector<double> values;
    for (const double u : voltageAxis) values.push_back(map.At({.voltage = u, .torque = 0, .speed = speed}));
    return std::pair(*std::min_element(values.begin(), values.end()), *std::max_element(values.begin(), values.end()));
  };
  // A double as the loop counter is fine here, since whole hundreds are exact, the end value is
  // met exactly, and the lookup finds each speed by equality.
  for (double speed = 100; speed <= 1400; speed += 100) {
    const auto [least, most] = spread(speed);
    // By the reading of AtMost, 0.3 W admits anything up to 0.35 W. At 1000 rev/min the losses at
    // 350 and 500 V, 179.028623281 and 179.283301136 W, differ by about 0.25 W.
    EXPECT_TRUE(Measured(AtMost(most - least, "0.3"), most - least))
        << "the spread over the voltages at 0 Nm and " << speed << " rev/min is within 0.3 W";
  }
  EXPECT_TRUE(ExpectRange(spread(100).first, spread(100).second, "16.78", "16.99")) << "at 0 Nm and 100 rev/min";
  EXPECT_TRUE(ExpectRange(spread(1000).first, spread(1000).second, "179.03", "179.28")) << "at 0 Nm and 1000 rev/min";
}

// The speed at which the loss at 0 Nm changes from a slow, even rise to a steep one, for one
// voltage.
struct Knee {
  double voltage;
  double speed;           // the last speed with the least loss at 0 Nm
  // The first steep step, from the knee to the speed 100 rev/min above it.
  const char* stepAfter;  // W per 100 rev/min
};

// The knee moves up by 200 rev/min with each 50 V. At 450 V the step after it goes from 352.46 to
// 421.22 W, which is the stated 68.8 W.
const Knee knees[] = {{350, 1400, "82.3"}, {400, 1600, "74.7"}, {450, 1800, "68.8"}, {500, 2000, "63.9"}};

TEST_F(MapStatements, LossesAtZeroTorqueRiseEvenlyToTheKneeAndSteeplyAfterIt) {
  // TM_Losses_WTU
  const Grid& map = Map("Losses_WTU");
  // Kept outside the loop over the knees, so the range at the end spans the slow steps of all four
  // voltages together.
  double least = 1e9, most = 0;
  for (const Knee& knee : knees) {
    const auto at = [&](double speed) { return map.At({.voltage = knee.voltage, .torque = 0, .speed = speed}); };
    // The first step starts from rest, where the loss is a residue near 1e-15 W, so it equals the
    // loss at 100 rev/min in practice.
    for (double speed = 100; speed <= knee.speed; speed += 100) {
      least = std::min(least, at(speed) - at(speed - 100));
      most = std::max(most, at(speed) - at(speed - 100));
    }
    const double after = at(knee.speed + 100) - at(knee.speed);
    EXPECT_TRUE(Measured(RoundsTo(after, knee.stepAfter), after))
        << "the step after the knee at " << knee.voltage << " V is " << knee.stepAfter << " W";
  }
  // "24.0" is written with its decimal on purpose of precision: it admits 23.95 to 24.05, where
  // "24" would admit a whole watt.
  EXPECT_TRUE(ExpectRange(least, most, "16.3", "24.0")) << "the steps at 0 Nm up to the knees, per 100 rev/min";
  Tally falling;
  map.ForEachLine(volts, [&](const Point& p, const std::vector<double>& line) {
    // Walking the line backwards with less_equal asks for a strict fall: is_sorted reports a
    // failure as soon as the comparison holds for a later element and the one before it, so with
    // less_equal equal neighbours fail too. The same form is used for voltage lines further down.
    if (p.torque == 0 && p.speed >= 1400)
      falling.Check(std::is_sorted(line.rbegin(), line.rend(), std::less_equal<>()), p);
  });
  EXPECT_TRUE(falling.Result()) << "TM_Losses_WTU at 0 Nm falls strictly with voltage from 1400 rev/min on";
}

TEST_F(MapStatements, LossesAtZeroTorqueLieBelowTheLineBetweenTheirNeighbours) {
  // TM_Losses_WTUTemp: from 100 rev/min on, by 0.036 % to 21.6 % of the line's value.
  double least = 100, most = 0;
  // The torques on either side of zero, -4.1245 and 2.3445 Nm; `below` is negative, which gives
  // the formula in the loop its signs.
  const double below = torqueAxis[zeroTorque - 1], above = torqueAxis[zeroTorque + 1];
  Map("Losses_WTUTemp").ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>& line) {
    // At standstill the value at 0 Nm is a residue near zero, so it would lie practically 100 %
    // below the line and swamp the range.
    if (p.speed == 0) return;
    // The straight line through the two neighbours, read at 0 Nm; the nearer neighbour, 2.3445 Nm,
    // gets the larger weight. At 450 V, 25 degC and 100 rev/min the neighbours 18.9177 and 22.4611
    // W give 21.177 W, and the 16.9238 W stored at 0 Nm lie 20.1 % below that.
    const double between = (line[zeroTorque - 1] * above - line[zeroTorque + 1] * below) / (above - below);
    least = std::min(least, 100 * (between - line[zeroTorque]) / between);
    most = std::max(most, 100 * (between - line[zeroTorque]) / between);
  });
  EXPECT_TRUE(ExpectRange(least, most, "0.036", "21.6"))
      << "TM_Losses_WTUTemp at 0 Nm below the line between -4.1245 and 2.3445 Nm, in %";
}

// ---- The losses over temperature.

TEST_F(MapStatements, LossesRiseStrictlyWithTemperatureAwayFromRest) {
  // TM_Losses_WT and TM_Losses_UWT; TM_Losses_WTTemp and TM_Losses_WTUTemp hold the same as copies of these tables.
  for (const char* table : {"Losses_WT", "Losses_UWT"}) {
    // Declared inside the loop, so each table gets its own count and its own first place.
    Tally rising;
    Map(table).ForEachLine(degrees, [&](const Point& p, const std::vector<double>& line) {
      // At rest the three values are residues whose order means nothing, as in 1.42e-14, 3.55e-15
      // and -3.55e-15 W.
      if (!p.IsAtRest()) rising.Check(line[0] < line[1] && line[1] < line[2], p);
    });
    EXPECT_TRUE(rising.Result()) << table << " rises strictly from 25 to 75 to 125 degC";
  }
}

TEST_F(MapStatements, LossesAt75DegreesLieNearTheMeanOf25And125Degrees) {
  // TM_Losses_WTTemp and TM_Losses_WTUTemp: within 0.022 %.
  for (const char* table : {"Losses_WTTemp", "Losses_WTUTemp"}) {
    double farthest = 0;
    Map(table).ForEachLine(degrees, [&](const Point& p, const std::vector<double>& line) {
      // Indices 0 and 2 are the outer temperatures. At standstill and -321.1056 Nm Losses_WTTemp
      // has 6186.779735 and 7851.945149 W, whose mean is 7019.362442 W, the very value stored for
      // 75 degC.
      const double mean = (line[0] + line[2]) / 2;
      // Rest is excluded because the mean of two residues can be zero or negative and no share of
      // it would make sense.
      if (!p.IsAtRest()) farthest = std::max(farthest, 100 * std::abs(line[1] - mean) / mean);
    });
    EXPECT_TRUE(Measured(AtMost(farthest, "0.022"), farthest))
        << table << " at 75 degC lies within 0.022 % of the mean of 25 and 125 degC";
  }
}

TEST_F(MapStatements, LossesRiseFrom25To125DegreesWithinTheStatedRatios) {
  // TM_Losses_WTTemp: by 0.017 % at 1800 rev/min and 0 Nm to 30.5 % at 6500 rev/min and -321.1056 Nm.
  const Grid& nominal = Map("Losses_WTTemp");
  // The rise in percent from the given point to 125 degC at the same torque and speed. The point
  // has to be one at 25 degC, which the visitor below makes sure of. At 0 Nm and 1800 rev/min it
  // is 352.5183644 / 352.459816 - 1, or 0.0166 %.
  const auto rise = [&](const Point& p) {
    return 100 * (nominal.At({.torque = p.torque, .speed = p.speed, .temperature = 125}) / nominal.At(p) - 1);
  };
  double least = 100, most = 0;
  Point leastAt, mostAt;
  nominal.ForEachPoint([&](const Point& p, double) {
    // Takes the 25 degC plane as the base, so each pair of torque and speed counts once, and drops
    // rest, where the ratio of residues is arbitrary.
    if (p.temperature != 25 || p.IsAtRest()) return;
    // Value and place are updated together, since the comma joins both assignments under the
    // condition. A strict comparison keeps the first place if two were equal.
    if (rise(p) < least) least = rise(p), leastAt = p;
    if (rise(p) > most) most = rise(p), mostAt = p;
  });
  EXPECT_TRUE(ExpectRange(least, most, "0.017", "30.5")) << "TM_Losses_WTTemp from 25 to 125 degC, in %";
  EXPECT_TRUE(leastAt.speed == 1800 && leastAt.torque == 0) << "the least rise is at " << leastAt;
  EXPECT_TRUE(mostAt.speed == 6500 && mostAt.torque == -321.1056) << "the largest rise is at " << mostAt;

  // TM_Losses_WTUTemp: 1.00015 to 1.3120 times.
  least = 10, most = 0;
  Map("Losses_WTUTemp").ForEachLine(degrees, [&](const Point& p, const std::vector<double>& line) {
    if (p.IsAtRest()) return;
    // Ratios and not percentages this time, following the figures 1.00015 and 1.3120, whose digits
    // would be lost in the wording of the part above.
    least = std::min(least, line[2] / line[0]);
    most = std::max(most, line[2] / line[0]);
  });
  EXPECT_TRUE(ExpectRange(least, most, "1.00015", "1.3120")) << "TM_Losses_WTUTemp at 125 over 25 degC";
}

// ---- The losses over voltage.

TEST_F(MapStatements, LossesRiseWithVoltageAtLowSpeedAndFallWithItAtHighSpeed) {
  // TM_Losses_WTUTemp; TM_Losses_UW, TM_Losses_UWT and TM_Losses_WTU, its copies, hold the same.
  Tally rising, falling, distinct;
  // Each line holds the losses at 350, 400, 450 and 500 V for one speed, torque and temperature.
  Map("Losses_WTUTemp").ForEachLine(volts, [&](const Point& p, const std::vector<double>& line) {
    if (p.IsAtRest()) return;
    // With less_equal as the comparison, is_sorted accepts a strictly rising line alone: equal
    // neighbours already count as out of order. The next statement applies the same to the
    // reversed line for a strict fall.
    const bool rises = std::is_sorted(line.begin(), line.end(), std::less_equal<>());
    const bool falls = std::is_sorted(line.rbegin(), line.rend(), std::less_equal<>());
    // Between 900 and 2000 rev/min neither direction is demanded, because there the order of the
    // voltages changes over, at speeds that depend on the torque. Distinct values are demanded at
    // all speeds.
    if (p.speed <= 900) rising.Check(rises, p);
    if (p.speed >= 2000) falling.Check(falls, p);
    // A set drops equal doubles, so its size falls short of four as soon as two voltages give
    // exactly the same loss.
    distinct.Check(std::set<double>(line.begin(), line.end()).size() == line.size(), p);
  });
  EXPECT_TRUE(rising.Result()) << "TM_Losses_WTUTemp rises strictly with voltage from 0 to 900 rev/min";
  EXPECT_TRUE(falling.Result()) << "TM_Losses_WTUTemp falls strictly with voltage from 2000 to 7500 rev/min";
  EXPECT_TRUE(distinct.Result()) << "TM_Losses_WTUTemp gives four different values at the four voltages";
}

// At low speed the lower voltage has the smaller loss, at high speed the larger one. For each
// torque and temperature the test follows three neighbouring pairs along speed and records where
// that turns.
TEST_F(MapStatements, LossesOfNeighbouringVoltagesCrossOnceAlongSpeed) {
  // TM_Losses_WTUTemp, with the bands of TM_Losses_WTU: the first speed at which the lower voltage gives the larger
  // loss.
  const std::pair<double, double> bands[] = {{1000, 1600}, {1200, 1800}, {1300, 2000}};
  const Grid& map = Map("Losses_WTUTemp");
  Tally once, inBand, ordered;
  map.ForEachLine(revPerMin, [&](const Point& p, const std::vector<double>&) {
    // The walk over speed lines serves to enumerate torque and temperature; the voltages are set
    // by hand below. Keeping the 350 V lines makes each combination come up once instead of four
    // times.
    if (p.voltage != 350) return;
    // Starts anew for each torque and temperature, so the crossings are required to move up from
    // pair to pair within one combination.
    double previous = 0;
    for (std::size_t pair = 0; pair < 3; ++pair) {
      std::vector<bool> lowerIsLarger;
      for (const double speed : speedAxis) {
        // The loss at rest is a residue at either voltage, and comparing two of them would add a
        // random entry at the front of the list.
        if (p.torque == 0 && speed == 0) continue;
        Point at = p;
        at.speed = speed;
        at.voltage = voltageAxis[pair];
        const double lower = map.At(at);
        at.voltage = voltageAxis[pair + 1];
        lowerIsLarger.push_back(lower > map.At(at));
      }
      // The first speed at which the lower voltage loses more. If there is none, this is the end,
      // the first condition of the next check fails, and the speed computed after it is beyond the
      // bands.
      const auto cross = std::find(lowerIsLarger.begin(), lowerIsLarger.end(), true);
      // After the first true entry no false one may follow, which is what makes it a single
      // crossing. An empty remainder would satisfy all_of, hence the separate test for the end.
      once.Check(cross != lowerIsLarger.end() && std::all_of(cross, lowerIsLarger.end(), [](bool b) { return b; }), p);
      // Turns the index back into a speed. At 0 Nm the list lacks the entry for standstill, so its
      // index 15 is 1600 rev/min, while at any other torque index 15 is 1500 rev/min.
      const double speed = 100.0 * static_cast<double>(cross - lowerIsLarger.begin() + (p.torque == 0 ? 1 : 0));
      inBand.Check(speed >= bands[pair].first && speed <= bands[pair].second, p, speed);
      // Strictly higher than the crossing of the pair before; the first pair compares with 0 and
      // thereby needs a crossing above standstill.
      ordered.Check(speed > previous, p, speed);
      previous = speed;
    }
  });
  EXPECT_TRUE(once.Result()) << "each pair of neighbouring voltages crosses exactly once along speed";
  EXPECT_TRUE(inBand.Result()) << "the crossings lie within 1000-1600, 1200-1800 and 1300-2000 rev/min";
  EXPECT_TRUE(ordered.Result()) << "each higher pair of voltages crosses at a strictly higher speed";
}

TEST_F(MapStatements, LossesOrderTheVoltagesInAsManyPointsAsTheySay) {
  // TM_Losses_WTU, away from the zero point.
  std::map<std::string, std::size_t> points;
  Map("Losses_WTU").ForEachLine(volts, [&](const Point& p, const std::vector<double>& line) {
    // Leaves one point out, so the four counts below add up to 76 * 101 - 1 = 7675.
    if (p.IsAtRest()) return;
    // The index of the voltage with the least loss, needed for the lines that neither rise nor
    // fall throughout; 1 stands for 400 V and 2 for 450 V.
    const auto lowest = std::min_element(line.begin(), line.end()) - line.begin();
    if (std::is_sorted(line.begin(), line.end(), std::less_equal<>()))
      ++points["rising"];
    else if (std::is_sorted(line.rbegin(), line.rend(), std::less_equal<>()))
      ++points["falling"];
    else
      ++points[lowest == 1 ? "lowest at 400 V" : lowest == 2 ? "lowest at 450 V" : "otherwise"];
  });
  // Comparing whole maps also rules out any further kind of line: an "otherwise" entry would be an
  // additional key and make the maps unequal.
  EXPECT_EQ(points, (std::map<std::string, std::size_t>{
                        {"rising", 1384}, {"falling", 5911}, {"lowest at 400 V", 191}, {"lowest at 450 V", 189}}));
}

TEST_F(MapStatements, LossesAtStandstillAddAlmostTheSameWithEach50Volts) {
  // TM_Losses_WTU
  const Grid& map = Map("Losses_WTU");
  // `unevenness` is the largest spread of the three steps at one torque and `nextToZero` the
  // largest first step as a share of the 350 V loss, both in percent over the whole torque axis.
  double unevenness = 0, nextToZero = 0;
  for (const double torque : torqueAxis) {
    if (torque == 0) continue;
    std::vector<double> values;
    for (const double u : voltageAxis) values.push_back(map.At({.voltage = u, .torque = torque}));
    // The additions from 350 to 400, 400 to 450 and 450 to 500 V. They are positive at standstill,
    // so dividing by the smallest one below is meaningful; 0 Nm, where they would be residues, was
    // skipped.
    const double steps[] = {values[1] - values[0], values[2] - values[1], values[3] - values[2]};
    const double smallest = *std::min_element(std::begin(steps), std::end(steps));
    unevenness =
        std::max(unevenness, 100 * (*std::max_element(std::begin(steps), std::end(steps)) - smallest) / smallest);
    // The largest share belongs to a weak torque: at 2.3445 Nm the loss goes from 1.93046073402 to
    // 2.07952959184 W, a step of 7.72 %, against 1.74 % at -321.1056 Nm.
    nextToZero = std::max(nextToZero, 100 * steps[0] / values[0]);
    // At 319.3256 Nm the given 5920.63309426 and 6128.10919087 W, with steps within 0.24 %, make the first 1.75 %.
    if (torque == torqueAxis.front()) {
      EXPECT_TRUE(Measured(RoundsTo(100 * steps[0] / values[0], "1.7"), 100 * steps[0] / values[0]))
          << "at " << torque << " Nm one step is 1.7 % of the 350 V loss";
    }
  }
  EXPECT_TRUE(Measured(AtMost(unevenness, "0.24"), unevenness))
      << "the three steps at one torque differ by at most 0.24 %";
  // Checked with RoundsTo, since "up to 7.7 %" states a value that is reached and not merely a
  // bound.
  EXPECT_TRUE(Measured(RoundsTo(nextToZero, "7.7"), nextToZero)) << "one step is up to 7.7 % of the 350 V loss";
  // 6082.39288208 - 5978.14797432 = 104.24490776 W, checked here to the four decimals of its
  // figure.
  const double step = map.At({.voltage = 400, .torque = -321.1056}) - map.At({.voltage = 350, .torque = -321.1056});
  EXPECT_TRUE(Measured(RoundsTo(step, "104.2449"), step)) << "the step at -321.1056 Nm is 104.2449 W";
}

TEST_F(MapStatements, LossesAt350VAgainst450VAreLowerAtLowSpeedAndHigherAtHighSpeed) {
  // TM_Losses_WTU: lower by 0.1 to 13.4 % up to 1000 rev/min, higher from 1600 rev/min on, at most 2.22 times where
  // both voltages are within their limits and up to 3.15 times elsewhere.
  const Grid& map = Map("Losses_WTU");
  // The first two span the percentages below 450 V at low speed. The other two hold the largest
  // ratio of 350 V to 450 V, kept apart by whether the point is allowed at both voltages.
  double leastBelow = 100, mostBelow = 0, mostWithin = 0, mostElsewhere = 0;
  Tally lower, higher;
  map.ForEachPoint([&](const Point& p, double value) {
    if (p.voltage != 350 || p.IsAtRest()) return;
    // The same torque and speed at 450 V, which is a grid point as well, so each 350 V value has a
    // partner.
    Point at450 = p;
    at450.voltage = 450;
    const double nominal = map.At(at450);
    // Speeds between 1000 and 1600 rev/min are in neither tally, because there the order of the
    // two voltages depends on the torque; they still take part in the ratios below.
    if (p.speed <= 1000) {
      lower.Check(value < nominal, p, value / nominal);
      leastBelow = std::min(leastBelow, 100 * (nominal - value) / nominal);
      mostBelow = std::max(mostBelow, 100 * (nominal - value) / nominal);
    }
    if (p.speed >= 1600) higher.Check(value > nominal, p, value / nominal);
    // The point must be allowed at both voltages. The assignment that follows picks one of the two
    // maxima as its target by this flag, and the same flag picks the old value that the new ratio
    // is compared with.
    const bool within = IsWithin("TorqueMax_UW", "TorqueMin_UW", p) && IsWithin("TorqueMax_UW", "TorqueMin_UW", at450);
    (within ? mostWithin : mostElsewhere) = std::max(within ? mostWithin : mostElsewhere, value / nominal);
  });
  EXPECT_TRUE(lower.Result()) << "350 V is lower than 450 V at every torque up to 1000 rev/min";
  EXPECT_TRUE(ExpectRange(leastBelow, mostBelow, "0.1", "13.4")) << "350 V below 450 V up to 1000 rev/min, in %";
  EXPECT_TRUE(higher.Result()) << "350 V is higher than 450 V at every torque from 1600 rev/min on";
  // The ratio has to round to 2.22 and not just stay below it, so a table with a smaller largest
  // ratio would fail too.
  EXPECT_TRUE(Measured(RoundsTo(mostWithin, "2.22"), mostWithin))
      << "within both limits 350 V is at most 2.22 times 450 V";
  EXPECT_TRUE(Measured(RoundsTo(mostElsewhere, "3.15"), mostElsewhere)) << "elsewhere 350 V is up to 3.15 times 450 V";
}

// ---- The losses against the torque limits.

struct Envelope {
  // The loss table that the pair of limits applies to; EnvelopeOf searches by it.
  const char* table;
  const char* highest;  // the limit tables that bound it
  const char* lowest;
};

// A loss table without voltage or temperature is measured against limits that do have these axes,
// and the defaults of Point supply 450 V and 25 degC. TorqueMin_W would not do for Losses_W, since
// it holds the 400 V limits. A loss table used with EnvelopeOf needs a row here.
const Envelope envelopes[] = {
    {"Losses_W", "TorqueMax_UW", "TorqueMin_UW"},                // TM_Losses_W: at 450 V
    {"Losses_UW", "TorqueMax_UW", "TorqueMin_UW"},               // TM_Losses_UW
    {"Losses_WT", "TorqueMax_UWT", "TorqueMin_UWT"},             // TM_Losses_WT: at 450 V
    {"Losses_UWT", "TorqueMax_UWT", "TorqueMin_UWT"},            // TM_Losses_UWT
    {"Losses_WT_2", "TorqueMax_UW", "TorqueMin_UW"},             // TM_Losses_WT_2: at 450 V
    {"Losses_WTU", "TorqueMax_UW", "TorqueMin_UW"},              // TM_Losses_WTU
    {"Losses_WTTemp", "TorqueMax_WTemp", "TorqueMin_WTemp"},     // TM_Losses_WTTemp
    {"Losses_WTUTemp", "TorqueMax_WUTemp", "TorqueMin_WUTemp"},  // TM_Losses_WTUTemp
};

// Compares by content, since a string_view stands on one side. The found entry is returned without
// a check, so the name must be among the rows above.
const Envelope& EnvelopeOf(std::string_view table) {
  return *std::find_if(std::begin(envelopes), std::end(envelopes), [&](const Envelope& e) { return e.table == table; });
}

bool IsWithinEnvelope(const Envelope& envelope, const Point& p) {
  return MapStatements::IsWithin(envelope.highest, envelope.lowest, p);
}

// The first and last torque index within the limits along a torque line; none if the points within are not one run.
std::optional<std::pair<std::size_t, std::size_t>> RunWithin(const Envelope& envelope, Point p) {
  // Tries each grid torque in turn on the point, whose own torque is overwritten and does not
  // matter. The point is a copy, so the caller's stays as it was. Voltage, speed and temperature
  // have to be grid values.
  std::vector<std::size_t> within;
  for (std::size_t i = 0; i < torqueAxis.size(); ++i) {
    p.torque = torqueAxis[i];
    if (IsWithinEnvelope(envelope, p)) within.push_back(i);
  }
  // Rising indices are one run if the distance from first to last matches their number: 3, 4, 5
  // gives 5 - 3 + 1 = 3, while 3, 4, 6 gives 4 for three entries. The empty case must be tested
  // first, because front() and back() need an element.
  if (within.empty() || within.back() - within.front() + 1 != within.size()) return std::nullopt;
  return std::pair(within.front(), within.back());
}

// Later tests build on this result: they read the neighbours just outside the run, at first - 1
// and second + 1, which exist because neither end of the axis is within the limits.
TEST_F(MapStatements, LossesWithinTheLimitsFormOneRunThatHoldsZeroTorqueAndLeavesOutBothEnds) {
  // TM_Losses_UW, TM_Losses_UWT, TM_Losses_WTU and TM_Losses_WTUTemp; the end rows lie beyond the limits everywhere
  // (TM_Losses_WT_2, TM_Losses_WTU, TM_Losses_WTUTemp).
  for (const Envelope& envelope : envelopes) {
    Tally run;
    Map(envelope.table).ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>&) {
      const auto within = RunWithin(envelope, p);
      // `within` is tested first, since the members may be read only if there is a run. The last
      // two conditions put index 50, that is 0 Nm, inside it.
      run.Check(within && within->first > 0 && within->second < torqueAxis.size() - 1 && within->first <= zeroTorque &&
                    within->second >= zeroTorque,
                p);
    });
    EXPECT_TRUE(run.Result()) << envelope.table
                              << " within its limits is one run of torque points with 0 Nm and without the ends";
  }
  // TM_Losses_UWT and TM_Losses_WTUTemp: the same torque points are within at all three temperatures.
  for (const char* table : {"Losses_UWT", "Losses_WTUTemp"}) {
    Tally same;
    Map(table).ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>&) {
      // The same line at 25 degC serves as the reference, so the 25 degC lines are compared with
      // themselves and the other two with it.
      Point cold = p;
      cold.temperature = 25;
      // Compares optionals, so two lines without a run would count as equal and a line with one
      // against a line without would not.
      same.Check(RunWithin(EnvelopeOf(table), p) == RunWithin(EnvelopeOf(table), cold), p);
    });
    EXPECT_TRUE(same.Result()) << table << " has the same points within its limits at every temperature";
  }
}

// How many points of a plane lie within the limits of the table's envelope, a limit itself
// included.
struct Within {
  const char* table;
  Point plane;
  std::size_t points;
};

// The counts support each other: the four voltages of Losses_WTU, 3692 + 3996 + 4276 + 4533, make
// the 16497 of Losses_UW, and three temperatures of that make 49491. The 4276 at 450 V are also
// the count of Losses_W.
const Within pointsWithin[] = {
    {"Losses_W", everywhere, 4276},     // TM_Losses_W
    {"Losses_UW", everywhere, 16497},   // TM_Losses_UW
    {"Losses_WT", everywhere, 12828},   // TM_Losses_WT
    {"Losses_UWT", everywhere, 49491},  // TM_Losses_UWT
    {"Losses_UWT", Plane(350, any), 11076}, {"Losses_UWT", Plane(400, any), 11988},
    {"Losses_UWT", Plane(450, any), 12828}, {"Losses_UWT", Plane(500, any), 13599},
    {"Losses_WTU", Plane(350, any), 3692},  // TM_Losses_WTU
    {"Losses_WTU", Plane(400, any), 3996},  {"Losses_WTU", Plane(450, any), 4276},
    {"Losses_WTU", Plane(500, any), 4533},  {"Losses_WTUTemp", everywhere, 49491},  // TM_Losses_WTUTemp
};

TEST_F(MapStatements, LossesHaveAsManyPointsWithinTheLimitsAsTheySay) {
  for (const Within& row : pointsWithin) {
    std::size_t count = 0;
    // A bool adds 0 or 1. The plane is tested before the limits, which spares the two table
    // lookups for points that do not count.
    Map(row.table).ForEachPoint(
        [&](const Point& p, double) { count += p.IsOn(row.plane) && IsWithinEnvelope(EnvelopeOf(row.table), p); });
    EXPECT_EQ(count, row.points) << row.table << " at " << row.plane;
  }
  // TM_Losses_WTUTemp: 22,464 points above the maximum, 20,157 below the minimum, none exactly on a limit.
  std::size_t above = 0, below = 0, on = 0;
  Map("Losses_WTUTemp").ForEachPoint([&](const Point& p, double) {
    // Both limits are looked up directly instead of through IsWithin, because the test needs to
    // know which side a point is on and whether it touches a limit.
    const double highest = Map("TorqueMax_WUTemp").At(p), lowest = Map("TorqueMin_WUTemp").At(p);
    above += p.torque > highest;
    below += p.torque < lowest;
    on += p.torque == highest || p.torque == lowest;
  });
  // With the 49491 points within, 22464 above and 20157 below make 92112, the size of the table.
  // As none lies on a limit, counting the limits as within or beyond would not change any of these
  // numbers.
  EXPECT_EQ(above, 22464);
  EXPECT_EQ(below, 20157);
  EXPECT_EQ(on, 0);
}

struct RunAtSpeed {
  const char* table;
  // Gives voltage, speed and temperature of the line; its torque is not used, as RunWithin sets
  // its own.
  Point at;      // a torque line
  double first;  // its first and last torque within the limits, or `any` where only the count is given
  double last;
  // The number of torques from the first to the last, both included and 0 Nm among them.
  std::size_t points;
};

// The count follows from the indices: -62.3455 Nm is index 40 and 47.6275 Nm index 58, which makes
// 58 - 40 + 1 = 19 points.
const RunAtSpeed runs[] = {
    // TM_Losses_UW
    {"Losses_UW", {.voltage = 350, .speed = 7500}, -62.3455, 47.6275, 19},
    {"Losses_UW", {.voltage = 500, .speed = 7500}, -88.2215, 73.5035, 27},
    {"Losses_UW", {.voltage = 400, .speed = 3000}, -172.3185, 144.6625, 51},
    // TM_Losses_UWT
    {"Losses_UWT", {.speed = 3000}, -191.7255, 164.0695, 57},
    {"Losses_UWT", {.speed = 7500}, -81.7525, 67.0345, 25},
    // TM_Losses_WTU
    {"Losses_WTU", {.voltage = 400, .speed = 7500}, any, any, 21},
    {"Losses_WTU", {.voltage = 450, .speed = 7500}, any, any, 25},
    // TM_Losses_WTUTemp
    {"Losses_WTUTemp", {.voltage = 350, .speed = 7500, .temperature = 125}, -62.3455, 47.6275, 19},
};

TEST_F(MapStatements, LossesWithinTheLimitsRunBetweenTheGivenTorques) {
  for (const RunAtSpeed& row : runs) {
    const auto within = RunWithin(EnvelopeOf(row.table), row.at);
    // An assertion, because the lines below read the run and must not do so when there is none.
    ASSERT_TRUE(within) << row.table << " at " << row.at;
    // Rows that give just a count hold NaN in both torques; testing the first is enough, as the
    // rows set both or neither.
    if (!std::isnan(row.first)) {
      EXPECT_TRUE(Same(torqueAxis[within->first], row.first))
          << row.table << " at " << row.at << ", the first torque within";
      EXPECT_TRUE(Same(torqueAxis[within->second], row.last))
          << row.table << " at " << row.at << ", the last torque within";
    }
    EXPECT_EQ(within->second - within->first + 1, row.points) << row.table << " at " << row.at;
  }
  // TM_Losses_WTU: every torque point but the two ends up to 1000, 1100, 1300 and 1400 rev/min, and no further;
  // TM_Losses_WTUTemp has it at all temperatures up to 1000 rev/min.
  const std::pair<double, double> fullUpTo[] = {{350, 1000}, {400, 1100}, {450, 1300}, {500, 1400}};
  // For each voltage, the last speed at which all torques but the two ends are allowed. The loops
  // check every speed on the grid, so the change from full to less than full has to come exactly
  // there.
  for (const auto& [voltage, speed] : fullUpTo) {
    for (const double s : speedAxis) {
      for (const double t : temperatureAxis) {
        const auto within = RunWithin(EnvelopeOf("Losses_WTUTemp"), {.voltage = voltage, .speed = s, .temperature = t});
        // Index 1 and the last but one are the outermost torques that can be within at all, since
        // the ends of the axis lie beyond the limits.
        const bool isFull = within && within->first == 1 && within->second == torqueAxis.size() - 2;
        // The claim covers all speeds at 25 degC, but at the other temperatures the speeds up to
        // 1000 rev/min alone, so the rest is not tested here.
        if (t == 25 || s <= 1000) {
          // Compares two truths, which asks for a full run up to the stated speed and for one that
          // is not full at each speed above it.
          EXPECT_EQ(isFull, s <= speed) << voltage << " V, " << s << " rev/min, " << t << " degC";
        }
      }
    }
  }
  // TM_Losses_WTUTemp: 19, 21, 25 and 27 points at 7500 rev/min at every temperature.
  const std::pair<double, std::size_t> atTopSpeed[] = {{350, 19}, {400, 21}, {450, 25}, {500, 27}};
  for (const auto& [voltage, points] : atTopSpeed) {
    for (const double t : temperatureAxis) {
      const auto within =
          RunWithin(EnvelopeOf("Losses_WTUTemp"), {.voltage = voltage, .speed = 7500, .temperature = t});
      // The comparison binds more tightly than &&, so the run is read only after it is known to
      // exist.
      EXPECT_TRUE(within && within->second - within->first + 1 == points) << voltage << " V, " << t << " degC";
    }
  }
}

// The largest loss among the allowed points of a plane, given by value and by place; the test
// checks the two separately.
struct LargestWithin {
  const char* table;
  Point plane;
  // Written with the digits of its table: the same loss is 10151.8320974 W in Losses_UWT and
  // 10151.8321 W in Losses_WT.
  double value;
  Point at;
  bool isOnTheEdge;  // of the run at that speed
};

// A `false` in the last column means that the edge is not checked for that row, not that the point
// lies inside the run: 67.0345 Nm at 7500 rev/min and 450 V is marked false for Losses_W and true
// for Losses_WTU. The largest loss is not always at the top speed; at 350 V it stands at 7000
// rev/min and at 500 V at 7200 rev/min.
const LargestWithin largestWithin[] = {
    {"Losses_W", everywhere, 8512.8645502, {.torque = 67.0345, .speed = 7500}, false},                   // TM_Losses_W
    {"Losses_UW", everywhere, 8512.8645502, {.voltage = 450, .torque = 67.0345, .speed = 7500}, false},  // TM_Losses_UW
    {"Losses_WT",
     everywhere,
     10151.8321,
     {.torque = 67.0345, .speed = 7500, .temperature = 125},
     false},  // TM_Losses_WT
    {"Losses_UWT",
     everywhere,
     10151.8320974,
     {.voltage = 450, .torque = 67.0345, .speed = 7500, .temperature = 125},
     false},  // TM_Losses_UWT
    // TM_Losses_WTU
    {"Losses_WTU", Plane(350, any), 8010.35293528, {.voltage = 350, .torque = 54.0965, .speed = 7000}, true},
    {"Losses_WTU", Plane(400, any), 8159.53813772, {.voltage = 400, .torque = -75.2835, .speed = 7400}, true},
    {"Losses_WTU", Plane(450, any), 8512.8645502, {.voltage = 450, .torque = 67.0345, .speed = 7500}, true},
    {"Losses_WTU", Plane(500, any), 8349.54973796, {.voltage = 500, .torque = -94.6905, .speed = 7200}, true},
    // TM_Losses_WTTemp
    {"Losses_WTTemp", Plane(any, 25), 8512.86455, {.torque = 67.0345, .speed = 7500, .temperature = 25}, false},
    {"Losses_WTTemp", Plane(any, 75), 9332.347, {.torque = 67.0345, .speed = 7500, .temperature = 75}, false},
    {"Losses_WTTemp", Plane(any, 125), 10151.8321, {.torque = 67.0345, .speed = 7500, .temperature = 125}, false},
    // TM_Losses_WTUTemp
    {"Losses_WTUTemp",
     everywhere,
     10151.8320974,
     {.voltage = 450, .torque = 67.0345, .speed = 7500, .temperature = 125},
     false},
};

// Searches the allowed points of each plane, then looks at the stated place. Both must give the
// stated value, so neither a higher loss elsewhere nor a wrong place goes unnoticed.
TEST_F(MapStatements, LossesWithinTheLimitsAreLargestWhereTheySay) {
  for (const LargestWithin& row : largestWithin) {
    const Grid& map = Map(row.table);
    double largest = 0;
    map.ForEachPoint([&](const Point& p, double value) {
      if (p.IsOn(row.plane) && IsWithinEnvelope(EnvelopeOf(row.table), p)) largest = std::max(largest, value);
    });
    EXPECT_TRUE(Same(largest, row.value)) << row.table << " at " << row.plane << ", the largest within the limits";
    EXPECT_TRUE(Same(map.At(row.at), row.value)) << row.table << ", the largest within the limits stands at " << row.at;
    if (!row.isOnTheEdge) continue;
    const auto within = RunWithin(EnvelopeOf(row.table), row.at);
    // The torques of the rows are axis values, so the index is a real one. Being on the edge means
    // equality with the first or the last index of the run at the speed and voltage of the point.
    const std::size_t index = TorqueIndex(row.at.torque);
    EXPECT_TRUE(within && (index == within->first || index == within->second))
        << row.table << " at " << row.at << " is on the edge of the run";
  }
}

TEST_F(MapStatements, LossesBeyondTheLimitsStartAtTheGivenValueAndExceedThoseWithin) {
  // TM_Losses_WTU and TM_Losses_WTUTemp: the smallest value beyond a limit.
  for (const char* table : {"Losses_WTU", "Losses_WTUTemp"}) {
    // Larger than any loss in these tables, whose highest is below 2.7e6 W, so the first point
    // beyond a limit replaces it.
    double smallest = 1e9;
    Map(table).ForEachPoint([&](const Point& p, double value) {
      if (!IsWithinEnvelope(EnvelopeOf(table), p)) smallest = std::min(smallest, value);
    });
    // The value is that of 350 V, 319.3256 Nm and standstill. It is smaller than the largest
    // losses within the limits, which exceed 8000 W, so being beyond a limit does not by itself
    // mean a larger loss than anywhere inside.
    EXPECT_TRUE(Same(smallest, 5920.63309426)) << table << ", the smallest value beyond the limits";
  }
  // TM_Losses_UWT: 42,621 values lie outside; the megawatts all lie outside.
  std::size_t outside = 0;
  Tally megawatts;
  Map("Losses_UWT").ForEachPoint([&](const Point& p, double value) {
    const bool within = IsWithinEnvelope(EnvelopeOf("Losses_UWT"), p);
    // Adds 1 for each point beyond a limit. The total of 42621 is the rest of the 92112 values
    // after the 49491 within.
    outside += !within;
    // One direction alone is claimed: a loss of a megawatt or more must be beyond the limits,
    // while a point beyond them may well lose less.
    if (value >= 1e6) megawatts.Check(!within, p, value);
  });
  EXPECT_EQ(outside, 42621);
  EXPECT_TRUE(megawatts.Result()) << "TM_Losses_UWT holds a megawatt only beyond the limits";

  // TM_Losses_WTUTemp: the first point beyond a limit holds 1.03 to 1.39 times the loss of its neighbour within.
  double least = 10, most = 0;
  Map("Losses_WTUTemp").ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>& line) {
    const auto within = RunWithin(EnvelopeOf("Losses_WTUTemp"), p);
    if (!within) return;
    // One ratio per side, the generating one first: the loss just outside over the loss just
    // inside. The neighbours first - 1 and second + 1 exist because the ends of the axis are not
    // within the limits, which an earlier test makes sure of.
    for (const double ratio :
         {line[within->first - 1] / line[within->first], line[within->second + 1] / line[within->second]}) {
      least = std::min(least, ratio);
      most = std::max(most, ratio);
    }
  });
  EXPECT_TRUE(ExpectRange(least, most, "1.03", "1.39"))
      << "TM_Losses_WTUTemp, the first point beyond over the last within";

  // TM_Losses_UW: at 7500 rev/min the values beyond reach 111 to 262 times the largest within.
  least = 1e9, most = 0;
  // One ratio per voltage, from the largest loss beyond the limits and the largest within, both at
  // 7500 rev/min; the range then spans the four voltages.
  for (const double u : voltageAxis) {
    double inside = 0, beyond = 0;
    for (const double torque : torqueAxis) {
      const Point p{.voltage = u, .torque = torque, .speed = 7500};
      // The reference decides which of the two maxima this point belongs to, so the update below
      // is written once for both.
      double& largest = IsWithinEnvelope(EnvelopeOf("Losses_UW"), p) ? inside : beyond;
      largest = std::max(largest, Map("Losses_UW").At(p));
    }
    least = std::min(least, beyond / inside);
    most = std::max(most, beyond / inside);
  }
  EXPECT_TRUE(ExpectRange(least, most, "111", "262"))
      << "TM_Losses_UW at 7500 rev/min, the largest beyond over the largest within";
}

// ---- The losses beyond the limits as parabolas in torque.

struct Parabola {
  double square;         // W/Nm2
  double worstResidual;  // relative to the value
};

// The least-squares parabola through the points.
Parabola FitParabola(const std::vector<double>& x, const std::vector<double>& y) {
  // Needs at least three different torques, or the determinant that everything is divided by
  // becomes zero; callers check the number of points. The values must not be zero either, since
  // the residuals are taken relative to them.
  const std::size_t n = x.size();
  // Torques are shifted to their mean and divided by their largest distance from it, so u runs
  // within -1 and 1. Without that, the sums would mix counts with fourth powers of some 300 Nm,
  // around 1e10, and the solution would lose digits that a residual of 1e-10 has to resolve. Long
  // double serves the same end.
  long double mean = 0, scale = 0;
  for (const double v : x) mean += v;
  mean /= n;
  for (const double v : x) scale = std::max(scale, std::abs(v - mean));
  // s[k] collects the sums of the k-th powers of u, up to the fourth, and t[k] the sums of the
  // k-th powers times the value, up to the second. These are all that the normal equations need.
  long double s[5] = {}, t[3] = {};
  for (std::size_t i = 0; i < n; ++i) {
    const long double u = (x[i] - mean) / scale;
    long double power = 1;
    // `power` is multiplied after each use, so it is u to the k in the body, beginning with 1 for
    // k = 0.
    for (int k = 0; k < 5; ++k, power *= u) {
      s[k] += power;
      if (k < 3) t[k] += power * y[i];
    }
  }
  // The normal equations for c + b u + a u^2, by Cramer's rule.
  const auto det = [](long double m00, long double m01, long double m02, long double m10, long double m11,
                      long double m12, long double m20, long double m21, long double m22) {
    // Expansion along the first row, with the nine entries passed row by row.
    return m00 * (m11 * m22 - m12 * m21) - m01 * (m10 * m22 - m12 * m20) + m02 * (m10 * m21 - m11 * m20);
  };
  // The matrix is symmetric, with s[i + j] in row i and column j. The three lines below replace
  // its first, second and third column by t, which gives c, b and a in turn.
  const long double d = det(s[0], s[1], s[2], s[1], s[2], s[3], s[2], s[3], s[4]);
  const long double c = det(t[0], s[1], s[2], t[1], s[2], s[3], t[2], s[3], s[4]) / d;
  const long double b = det(s[0], t[0], s[2], s[1], t[1], s[3], s[2], t[2], s[4]) / d;
  const long double a = det(s[0], s[1], t[0], s[1], s[2], t[1], s[2], s[3], t[2]) / d;
  double worst = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const long double u = (x[i] - mean) / scale;
    // The distance of the parabola from each value as a share of that value, in the scaled
    // variable in which the coefficients were found. The worst one is kept, not an average, so a
    // single point off the curve shows.
    worst = std::max(worst, static_cast<double>(std::abs((c + b * u + a * u * u - y[i]) / y[i])));
  }
  // Shifting the variable leaves the square coefficient as it is, while scaling divides it by the
  // square of the scale; this turns it back into W/Nm2. The residual has no unit and needs no such
  // step.
  return {static_cast<double>(a / (scale * scale)), worst};
}

// The torque that the axis rounds: 99 equal steps between the extremes of the limits (TM_Losses_WT_2).
double UnroundedTorque(std::size_t index) {
  // The extremes of the UW limits, the same numbers that the test of the torque axis finds in the
  // tables; they have to follow if the limits change.
  const double lo = -321.105555854, hi = 319.325555857;
  // Skips the inserted zero: indices up to 49 are step numbers already, and from 51 on one is
  // taken off, so 2.3445 Nm at index 51 is step 50. Index 50 has no step of its own and is not
  // asked for, since 0 Nm lies within the limits.
  const double k = static_cast<double>(index < zeroTorque ? index : index - 1);
  return lo + k * (hi - lo) / 99;
}

// The points of one torque line that lie beyond one of its two limits. Each line yields two of
// these, one per side.
struct Beyond {
  // The starting point of the line. Its voltage and speed identify the line; its torque is just
  // the first of the axis.
  Point line;
  bool isMotoring;
  // Equal in length and index for index the same points: the torque before rounding, the torque as
  // the axis stores it, and the loss.
  std::vector<double> unrounded, stored, values;
};

// The points beyond each limit of every torque line, side by side.
std::vector<Beyond> PointsBeyond(const char* table) {
  std::vector<Beyond> sides;
  MapStatements::Map(table).ForEachLine(newtonMetres, [&](const Point& p, const std::vector<double>& line) {
    const auto within = RunWithin(EnvelopeOf(table), p);
    // Without a run there is no first and last index to divide the line by, so such a line would
    // contribute nothing.
    if (!within) return;
    Beyond below{p, false, {}, {}, {}}, above{p, true, {}, {}, {}};
    for (std::size_t i = 0; i < line.size(); ++i) {
      // Leaves out the allowed points, limits included; what remains is either before the run or
      // after it, which the next statement uses to choose the side.
      if (i >= within->first && i <= within->second) continue;
      Beyond& side = i < within->first ? below : above;
      side.unrounded.push_back(UnroundedTorque(i));
      side.stored.push_back(torqueAxis[i]);
      side.values.push_back(line[i]);
    }
    // Both sides are added however few points they have. A side near the end of the axis may hold
    // a single one, so users have to look at the size before they fit a parabola.
    sides.push_back(below);
    sides.push_back(above);
  });
  return sides;
}

// Fits the same losses twice, over the unrounded and over the stored torques. The first fit is
// tight, the second looser by more than five orders of magnitude, since rounding to four decimals
// moves a torque by up to 5e-5 Nm and the loss beyond a limit is steep in torque.
TEST_F(MapStatements, LossesBeyondEachLimitLieOnOneParabolaInTorque) {
  // TM_Losses_UW, with the 1e-10 of TM_Losses_WT_2 in the unrounded torque and the 4e-5 of TM_Losses_WTU in the stored
  // one.
  double worstUnrounded = 0, worstStored = 0;
  Point worstAt;
  for (const Beyond& side : PointsBeyond("Losses_UW")) {
    // A parabola passes through any three points, so the residual of so few would say nothing
    // about the shape; four are the least that can contradict it.
    if (side.values.size() < 4) continue;
    const double unrounded = FitParabola(side.unrounded, side.values).worstResidual;
    // Keeps the line of the worst fit for the message; the comma puts both assignments under the
    // condition.
    if (unrounded > worstUnrounded) worstUnrounded = unrounded, worstAt = side.line;
    worstStored = std::max(worstStored, FitParabola(side.stored, side.values).worstResidual);
  }
  EXPECT_LE(worstUnrounded, 1e-10) << "TM_Losses_UW beyond a limit, on a parabola in the unrounded torque; worst at "
                                   << worstAt;
  EXPECT_LE(worstStored, 4e-5) << "TM_Losses_UW beyond a limit, on a parabola in the stored torque";
}

// Compares the square coefficients of the fitted parabolas in three ways: one side against the
// other, one voltage against the next, and one speed against the next. Where a partner is missing,
// that comparison is left out.
TEST_F(MapStatements, LossesBeyondTheLimitsAreSteeperAtHigherSpeedLowerVoltageAndOnTheMotoringSide) {
  // TM_Losses_UW and TM_Losses_WTU, where a side has the three points that make a parabola.
  std::map<std::tuple<bool, double, double>, double> square;  // by side, voltage and speed
  for (const Beyond& side : PointsBeyond("Losses_UW")) {
    // Three points are enough here, unlike in the test before, because the coefficient is wanted
    // and not the quality of the fit. The unrounded torques are used, with which the points lie on
    // the parabola most closely.
    if (side.values.size() >= 3)
      square[{side.isMotoring, side.line.voltage, side.line.speed}] = FitParabola(side.unrounded, side.values).square;
  }
  // One tally for each of the three comparisons; `voltage` and `speed` here are tallies and not
  // quantities.
  Tally motoring, voltage, speed;
  for (const auto& [key, value] : square) {
    // Unpacks side, voltage and speed in the order of the key, the same order in which the lookups
    // below write them.
    const auto [isMotoring, u, w] = key;
    // Made for the message: it names the end of the torque axis on the side concerned, so the
    // place tells generating from motoring.
    const Point p{.voltage = u, .torque = isMotoring ? torqueAxis.back() : torqueAxis.front(), .speed = w};
    // Starts from the generating entry and looks for its motoring partner, so each pair is
    // compared once. The partner may be missing where one side had fewer than three points.
    if (const auto other = square.find({true, u, w}); !isMotoring && other != square.end())
      motoring.Check(other->second > value, p, value);
    // The next grid voltage is 50 V higher. At 500 V there is none and the search ends without a
    // result, so no special case is needed.
    if (const auto higher = square.find({isMotoring, u + 50, w}); higher != square.end())
      voltage.Check(higher->second < value, p, value);
    // At 350 V above the upper limit the coefficient stays level from 6900 to 7300 rev/min.
    const bool isLevel = isMotoring && u == 350 && w >= 6900 && w < 7300;
    // Compares with the speed 100 rev/min higher, if it has an entry. The exception covers the
    // starting speeds 6900 to 7200 rev/min, that is the steps into 7000 to 7300, the same four
    // that another test finds small at 350 V and the top torque.
    if (const auto faster = square.find({isMotoring, u, w + 100}); faster != square.end() && !isLevel)
      speed.Check(faster->second > value, p, value);
  }
  EXPECT_TRUE(motoring.Result()) << "TM_Losses_UW is steeper beyond the motoring limit than beyond the generating one";
  EXPECT_TRUE(voltage.Result()) << "TM_Losses_UW is less steep beyond the limits at a higher voltage";
  EXPECT_TRUE(speed.Result()) << "TM_Losses_UW is steeper beyond the limits at a higher speed";
}

}  // namespace
}  // namespace qel
