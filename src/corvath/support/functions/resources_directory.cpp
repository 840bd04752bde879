#include "corvath/support/functions/resources_directory.hpp"

#include <atomic>
#include <optional>

#include "platform/library_path.hpp"

namespace corvath {
namespace {

constinit std::atomic<const char*> chosenDirectory = nullptr;

std::string OwnResourcesDirectory() {
  const std::optional<std::string> library = platform::OwnLibraryPath();
  return library ? ResourcesDirectoryOf(*library) : "QuorvelResources/";
}

}  // namespace

const char* getResourcesDirectory() {
  if (const char* chosen = chosenDirectory) return chosen;
  static const std::string own = OwnResourcesDirectory();
  return own.c_str();
}

void setResourcesDirectory(const char* directory) { chosenDirectory = directory; }

std::string ResourcesDirectoryOf(std::string_view libraryPath) {
  const auto parent = [](std::string_view path) { return path.substr(0, path.rfind('/')); };
  const std::string_view binaries = parent(parent(libraryPath));
  const std::size_t lastSlash = binaries.rfind('/');
  return std::string(lastSlash != binaries.npos ? binaries.substr(0, lastSlash + 1) : binaries) + "resources/";
}

}  // namespace corvath
