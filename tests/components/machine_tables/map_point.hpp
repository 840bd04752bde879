// A point of the machine's maps, named by the units of their axes, for the tests that walk the registered tables.
#pragma once

#include <cmath>
#include <iomanip>
#include <limits>
#include <ostream>
#include <sstream>
#include <string_view>

namespace qel {

constexpr std::string_view volts = "V", newtonMetres = "Nm", revPerMin = "rev/min", degrees = "degC";
constexpr double any = std::numeric_limits<double>::quiet_NaN();

// A grid point; a table without some axis ignores that coordinate.
struct Point {
  double voltage = 450;
  double torque = 0;
  double speed = 0;
  double temperature = 25;

  double& operator[](std::string_view unit) {
    return unit == volts ? voltage : unit == newtonMetres ? torque : unit == revPerMin ? speed : temperature;
  }
  double operator[](std::string_view unit) const {
    return unit == volts ? voltage : unit == newtonMetres ? torque : unit == revPerMin ? speed : temperature;
  }
  bool IsAtRest() const { return torque == 0 && speed == 0; }
  // Whether the point lies on the plane that a row names; a coordinate of `any` names none.
  bool IsOn(const Point& plane) const {
    const auto matches = [](double own, double wanted) { return std::isnan(wanted) || own == wanted; };
    return matches(voltage, plane.voltage) && matches(torque, plane.torque) && matches(speed, plane.speed) &&
           matches(temperature, plane.temperature);
  }
};

inline std::ostream& operator<<(std::ostream& out, const Point& p) {
  const char* separator = "(";
  for (const std::string_view unit : {volts, newtonMetres, revPerMin, degrees}) {
    if (std::isnan(p[unit])) continue;
    std::ostringstream number;
    number << std::setprecision(12) << p[unit];
    out << separator << number.str() << " " << unit;
    separator = ", ";
  }
  return out << (*separator == '(' ? "(everywhere)" : ")");
}

}  // namespace qel
