// Where model code finds the unit's resource files.
#pragma once

#include <string>
#include <string_view>

namespace corvath {

// The text that was set, or else the directory that belongs to this library, with a closing slash. Whether it exists
// is not tested.
const char* getResourcesDirectory();

// The text is not copied, and must last while it is set. Null removes it.
void setResourcesDirectory(const char* directory);

// An unpacked unit has its library in <root>/binaries/<platform>/ and its resources in <root>/resources/.
std::string ResourcesDirectoryOf(std::string_view libraryPath);

}  // namespace corvath
