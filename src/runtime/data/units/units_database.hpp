// The known units, grouped into physical domains. They are read from QEL.units at the first conversion of a run and
// forgotten at its end.
#pragma once

#include <array>
#include <list>
#include <string>
#include <string_view>

#include "runtime/core/global_system.hpp"

namespace qel {

// The exponents of length, time, mass, temperature, electric current, amount of substance, and a spare dimension.
using Dimensions = std::array<int, 7>;

// From one unit to another.
struct Conversion {
  double factor = 1;
  double offset = 0;

  double operator()(double value) const { return factor * value + offset; }
  bool operator==(const Conversion&) const = default;
};

struct UnitDomain;

struct UnitEntry {
  std::string name;
  const UnitDomain* domain = nullptr;
  std::string conversionText;  // as written in the file
  Conversion toSi;
  bool isDefault = false;
  bool isSi = false;
  std::string referenceName;
  const UnitEntry* reference = nullptr;

  // An SI unit may lead to a unit of another domain that measures the same on a shifted scale, as degC does to K.
  std::string bridgeTarget;
  Conversion bridge;
};

// Lists, because units and domains point at each other.
struct UnitDomain {
  std::string name;
  Dimensions dimensions{};
  std::list<UnitEntry> units;
  const UnitEntry* defaultUnit = nullptr;
  const UnitEntry* siUnit = nullptr;

  const UnitEntry* Find(std::string_view unit) const;
};

struct UnitsDatabase {
  std::list<UnitDomain> domains;  // in the order of the file

  // A name may stand in several domains; this gives the first.
  const UnitEntry* Find(std::string_view unit) const;
};

// Unless it is loaded already, loads the database from "./QEL.units", or else from that file in the directory.
const UnitsDatabase& LoadUnitsDatabase(GlobalSystem& system, std::string_view directory = "$QEL");
void FreeUnitsDatabase(GlobalSystem& system);

inline const UnitEntry* FindUnit(GlobalSystem& system, std::string_view name) {
  return LoadUnitsDatabase(system).Find(name);
}

// Whether the names are equal or one domain holds both.
bool UnitsInSameDomain(GlobalSystem& system, std::string_view a, std::string_view b);

inline std::string_view GetUnitConversionText(const UnitEntry& unit) {
  return unit.conversionText.empty() ? "*1" : std::string_view(unit.conversionText);
}

}  // namespace qel
