// The archives that the build delivers to build/fmus/, as add_fmu and add_unit record them, so that no test lists them.
#pragma once

#include <sstream>
#include <string>
#include <vector>

#include "host/unit.hpp"

namespace test {

// "Brisota,Corvath,..."
inline std::vector<std::string> NamesIn(const std::string& list) {
  std::vector<std::string> names;
  std::istringstream stream(list);
  for (std::string name; std::getline(stream, name, ',');) names.push_back(name);
  return names;
}

using host::DeliveredUnits;

// Those of the older template, with the QEL interface.
inline std::vector<std::string> DeliveredOlderUnits() { return NamesIn(DELIVERED_OLDER_UNITS); }

}  // namespace test
