/*
 * Opens a unit and loads its library. An archive is unpacked first, while a directory is used in
 * place; the model description found there then gives the model identifier, the table of variables
 * and, through the identifier, the library to load. All this sits in one Contents that copies of a
 * Unit share and that is not changed after it is built.
 */
#include "host/unit.hpp"

#include <algorithm>
#include <map>
#include <sstream>

#include "host/unpacked_archive.hpp"

namespace host {
namespace {

using Variables = std::map<std::string, Variable, std::less<>>;

// A unit that offers both interfaces is taken by its Co-Simulation identifier, as that name is
// tried first.
std::string ModelIdentifier(const XmlElement& description) {
  for (const char* name : {"CoSimulation", "ModelExchange"}) {
    if (const XmlElement* interface = description.Child(name)) return interface->Attribute("modelIdentifier");
  }
  throw Error("modelDescription.xml offers neither Co-Simulation nor Model Exchange");
}

Variables ListVariables(const XmlElement& description) {
  constexpr std::pair<const char*, Type> types[] = {
      {"Real", Type::real}, {"Integer", Type::integer}, {"String", Type::string}};
  Variables variables;
  for (const XmlElement& variable : description.List("ModelVariables")) {
    const auto reference = static_cast<fmi2ValueReference>(std::stoul(variable.Attribute("valueReference")));
    for (const auto& [element, type] : types) {
      // A variable of another type, such as Boolean, matches no entry and is left out, so Find
      // reports it as missing. For a repeated name the first entry stays.
      if (variable.Child(element)) variables.emplace(variable.Attribute("name"), Variable{reference, type});
    }
  }
  return variables;
}

}  // namespace

// Each member is built from those above it, so their order matters. Destruction runs backwards:
// the library is closed before the archive removes the directory it was loaded from.
struct Unit::Contents {
  explicit Contents(const std::filesystem::path& path)
      : archive(is_directory(path) ? nullptr : std::make_unique<UnpackedArchive>(path)),
        directory(archive ? archive->directory() : absolute(path)) {}

  // Null when a directory was opened, which is then left in place at the end.
  std::unique_ptr<UnpackedArchive> archive;
  std::filesystem::path directory;
  XmlElement description = ReadXml(directory / "modelDescription.xml");
  std::string name = ModelIdentifier(description);
  Variables variables = ListVariables(description);
  // The identifier Corvath leads to binaries/linux64/Corvath.so.
  Library library{directory / "binaries" / "linux64" / (name + ".so")};
  Fmi fmi{library};
};

Unit::Unit(const std::filesystem::path& path) : contents_(std::make_shared<Contents>(path)) {}

const std::string& Unit::name() const { return contents_->name; }
const std::filesystem::path& Unit::directory() const { return contents_->directory; }
const XmlElement& Unit::description() const { return contents_->description; }
const Library& Unit::library() const { return contents_->library; }
const Fmi& Unit::fmi() const { return contents_->fmi; }

Variable Unit::Find(std::string_view variableName) const {
  const auto found = contents_->variables.find(variableName);
  if (found == contents_->variables.end()) throw Error(name() + " has no variable " + std::string(variableName));
  return found->second;
}

std::vector<std::string> DeliveredUnits() {
  std::vector<std::string> names;
  std::istringstream list(DELIVERED_UNITS);
  // "Brisota,Corvath" gives two names; spaces around a comma would become part of a name.
  for (std::string name; std::getline(list, name, ',');) names.push_back(name);
  return names;
}

Unit BuiltUnit(std::string_view name) {
  const std::string path = UNITS_DIRECTORY "/" + std::string(name) + ".fmu";
  const std::vector<std::string> delivered = DeliveredUnits();
  if (std::ranges::find(delivered, name) == delivered.end())
    throw Error(path + " is delivered by no unit of this build");
  return Unit(path);
}

}  // namespace host
