// The physical meaning of the units that the models use, by which a master checks and converts its connections.
#pragma once

#include <optional>
#include <string_view>

namespace fmi {

// value in SI = factor * value + offset, with the dimension given by the exponents.
struct BaseUnit {
  int kg = 0;
  int m = 0;
  int s = 0;
  int ampere = 0;
  int kelvin = 0;
  int rad = 0;
  double factor = 1;
  double offset = 0;
};

// Reads products and quotients of known symbols, such as "Nm/(rev/min)" or "kgm**2". Nothing for any other text.
std::optional<BaseUnit> FindBaseUnit(std::string_view name);

}  // namespace fmi
