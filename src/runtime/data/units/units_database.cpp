/*
 * Keeps one units database for each system, filled at the first lookup and searched by exact name.
 * Entries are handed out as pointers into it, so they must not be used after it is freed.
 */
#include "runtime/data/units/units_database.hpp"

#include <algorithm>
#include <optional>

#include "runtime/core/at_end.hpp"
#include "runtime/data/tables/table_files.hpp"
#include "runtime/data/units/units_file.hpp"

namespace qel {
namespace {

std::optional<UnitsDatabase>& DatabaseSlot(GlobalSystem& system) {
  return system.context.Get<std::optional<UnitsDatabase>>();
}

UnitsDatabase ReadUnitsFile(GlobalSystem& system, std::string_view directory) {
  std::string path = "./QEL.units";
  auto lines = rtableml(system, path, CommentLines::keep, IfMissing::staySilent);
  // An empty local file counts as none, and the directory is tried next.
  if (!lines || lines->empty()) {
    path = std::string(directory) + "/QEL.units";
    lines = rtablemlv(system, path, CommentLines::keep);
  }
  // Without a file the database is empty but still counts as loaded, so later lookups do not try
  // the disk again.
  return lines ? ParseUnitsFile(system, path, *lines) : UnitsDatabase{};
}

}  // namespace

const UnitEntry* UnitDomain::Find(std::string_view unit) const {
  const auto found = std::ranges::find(units, unit, &UnitEntry::name);
  return found == units.end() ? nullptr : &*found;
}

const UnitEntry* UnitsDatabase::Find(std::string_view unit) const {
  for (const UnitDomain& domain : domains) {
    if (const UnitEntry* found = domain.Find(unit)) return found;
  }
  return nullptr;
}

const UnitsDatabase& LoadUnitsDatabase(GlobalSystem& system, std::string_view directory) {
  auto& database = DatabaseSlot(system);
  if (!database) {
    InstallAtEnd(system, [&system](int) { FreeUnitsDatabase(system); });
    database = ReadUnitsFile(system, directory);
  }
  return *database;
}

void FreeUnitsDatabase(GlobalSystem& system) { DatabaseSlot(system).reset(); }

bool UnitsInSameDomain(GlobalSystem& system, std::string_view a, std::string_view b) {
  // Looks at all domains, since a name may stand in several and the first match for each of the
  // two could lie in different ones.
  const auto holdsBoth = [&](const UnitDomain& domain) { return domain.Find(a) && domain.Find(b); };
  return a == b || std::ranges::any_of(LoadUnitsDatabase(system).domains, holdsBoth);
}

}  // namespace qel
