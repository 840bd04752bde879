// An FMU, opened and loaded. Copies of a Unit, and its instances, share one library, which goes with the last of them.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/error.hpp"
#include "host/library.hpp"
#include "host/xml.hpp"

namespace host {

enum class Type { real, integer, string };

struct Variable {
  fmi2ValueReference reference;
  Type type;
};

class Unit {
 public:
  // Opens an archive, or the directory that one was unpacked to. Throws Error.
  // Each opening of an archive loads a library of its own, so even a unit that allows one instance per process can be
  // opened twice.
  explicit Unit(const std::filesystem::path& path);

  const std::string& name() const;
  const std::filesystem::path& directory() const;
  const XmlElement& description() const;
  const Library& library() const;
  const Fmi& fmi() const;

  // Throws Error when there is no such variable.
  Variable Find(std::string_view variableName) const;

 private:
  struct Contents;

  std::shared_ptr<const Contents> contents_;
};

// The units whose archives this build delivers to build/fmus/, as add_fmu records them: "Brisota", "Corvath", ...
std::vector<std::string> DeliveredUnits();

// Opens the archive that this build made, as in BuiltUnit("Wendrix"). Throws Error for a unit that this build does
// not deliver, even where an earlier build left its archive.
Unit BuiltUnit(std::string_view name);

}  // namespace host
