// File paths: taking them apart, expanding the names in them, and asking the file system about them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "runtime/core/run_files.hpp"

namespace qel {

// Paths may come from models made on Windows.
[[nodiscard]] std::string WithForwardSlashes(std::string_view path);

// Drops empty and "." components and a trailing '/', and cancels each ".." against the name before it. A leading "."
// stays, and nothing is cancelled once a ".." has met the root.
[[nodiscard]] std::string NormalizePath(std::string_view path);

// What follows the last '/', or the whole path.
[[nodiscard]] std::string_view BaseName(std::string_view path);
// What precedes the last '/', or ".".
[[nodiscard]] std::string_view DirName(std::string_view path);

// Cuts the name at the last '.' of its last component and returns the length of what followed the dot. A dot that
// opens the name starts no extension.
std::optional<std::size_t> StripExtension(std::string& name);

// Whether the path starts with '/', two backslashes or a drive.
[[nodiscard]] bool IsAbsolutePath(std::string_view path);

// A relative name, placed in the run's data directory.
[[nodiscard]] std::string MakeDataPath(const RunFileNames& files, std::string_view name);

// Replaces a leading "${full_circuit_name}", or else the first "${circuit_name}"; nothing if there is neither.
[[nodiscard]] std::optional<std::string> ExpandCircuitName(const RunFileNames& files, std::string_view path);

// Replaces a leading $NAME or %NAME% by the environment variable. Nothing if the path starts with neither, and nothing
// but a message if the variable is not set or the path is too long.
[[nodiscard]] std::optional<std::string> ExpandEnvVarInPath(std::string_view path);

// The circuit name and then the environment variable, each where it applies.
[[nodiscard]] std::string ExpandPath(const RunFileNames& files, std::string_view path);

// A plainer expansion that knows no closing '%' and is silent about an unset variable. Tells whether it applied.
bool ExpandEnvVarInPlace(std::string& path);

[[nodiscard]] bool IsFile(const std::string& path);
[[nodiscard]] bool IsDirectory(const std::string& path);
// Whether the path leads to something, links followed, that is not a directory.
[[nodiscard]] bool IsNonDirectory(const std::string& path);

// Creates a private directory whose name starts with the prefix, in the user's directory for temporary files.
std::optional<std::string> CreateTempDirectory(std::string_view prefix);

}  // namespace qel
