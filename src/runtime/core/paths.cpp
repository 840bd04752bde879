#include "runtime/core/paths.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "runtime/core/messages.hpp"
#include "runtime/core/text.hpp"

namespace qel {
namespace {

constexpr std::size_t pathLimit = 512;

void ReportTooLong(std::string_view path) {
  MessageFprintf(stderr, "Filename '%s' too long (exceeds %d characters).\n", std::string(path).c_str(),
                 static_cast<int>(pathLimit));
  MessageFprintf(stderr, "Unable to interpret environment variable.\n");
}

std::size_t FirstSeparator(std::string_view path) { return std::min(path.find_first_of("/\\", 1), path.size()); }

// The path with the value in place of its first component.
std::optional<std::string> WithFirstComponent(std::string_view path, std::string value) {
  value += path.substr(FirstSeparator(path));
  if (value.size() < pathLimit) return value;
  ReportTooLong(path);
  return std::nullopt;
}

std::optional<mode_t> FileType(const std::string& path) {
  struct stat status {};
  if (stat(path.c_str(), &status) != 0) return std::nullopt;
  return status.st_mode & S_IFMT;
}

std::string TempBaseDirectory() {
  struct Place {
    const char* variable;
    const char* below;
  };
  for (const auto [variable, below] : {Place{"TEMP", ""}, {"TMP", ""}, {"USERPROFILE", "/AppData/Local/Temp"}}) {
    const char* value = std::getenv(variable);
    if (value == nullptr) continue;
    if (std::string directory = std::string(value) + below; IsDirectory(directory)) return directory;
  }
  return ".";
}

}  // namespace

std::string WithForwardSlashes(std::string_view path) {
  std::string copy(path);
  ReplaceChar(copy, '\\', '/');
  return copy;
}

std::string NormalizePath(std::string_view path) {
  const bool absolute = path.starts_with('/');
  std::vector<std::string_view> kept;
  if (path.starts_with("./")) kept.emplace_back(".");
  for (const std::string_view component : SplitString(path, "/")) {
    if (component.empty() || component == ".") continue;
    const bool followsName = !kept.empty() && kept.back() != "." && kept.back() != "..";
    const bool metRoot = absolute && !kept.empty() && kept.front() == "..";
    if (component == ".." && followsName && !metRoot) {
      kept.pop_back();
    } else {
      kept.push_back(component);
    }
  }

  if (kept.empty()) return absolute ? "/" : path.empty() ? "" : ".";
  std::string normal;
  for (const std::string_view component : kept) {
    if (absolute || !normal.empty()) normal += '/';
    normal += component;
  }
  return normal;
}

std::string_view BaseName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::string_view DirName(std::string_view path) {
  const std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? "." : path.substr(0, slash);
}

std::optional<std::size_t> StripExtension(std::string& name) {
  const std::size_t dot = name.find_last_of("./");
  if (dot == std::string::npos || dot == 0 || name[dot] != '.') return std::nullopt;
  const std::size_t length = name.size() - dot - 1;
  name.resize(dot);
  return length;
}

bool IsAbsolutePath(std::string_view path) {
  return path.starts_with('/') || path.starts_with("\\\\") || (path.size() > 1 && path[1] == ':');
}

std::string MakeDataPath(const RunFileNames& files, std::string_view name) {
  const std::string& directory = GetWorkingDirectory(files);
  if (directory == "." || IsAbsolutePath(name)) return std::string(name);
  return directory + "/" + std::string(name);
}

std::optional<std::string> ExpandCircuitName(const RunFileNames& files, std::string_view path) {
  constexpr std::string_view fullName = "${full_circuit_name}";
  std::string expanded(path);
  const bool replaced = path.starts_with(fullName)
                            ? ReplaceSubstring(expanded, fullName, CircuitStem(GetFullCircuitName(files)))
                            : ReplaceSubstring(expanded, "${circuit_name}", CircuitStem(GetCircuitName(files)));
  if (!replaced) return std::nullopt;
  return expanded;
}

std::optional<std::string> ExpandEnvVarInPath(std::string_view path) {
  if (!path.starts_with('$') && !path.starts_with('%')) return std::nullopt;
  if (path.size() > pathLimit) {
    ReportTooLong(path);
    return std::nullopt;
  }

  const std::size_t separator = FirstSeparator(path);
  std::string name(path.substr(1, separator - 1));
  if (path.starts_with('%') && separator < path.size() && !name.empty()) name.pop_back();  // the closing '%'
  const char* value = std::getenv(name.c_str());
  if (value == nullptr) {
    MessageFprintf(stderr, "Cannot interpret path of file %s. %s is not a known ", std::string(path).c_str(),
                   name.c_str());
    MessageFprintf(stderr, "environment variable.\n");
    return std::nullopt;
  }
  const bool hasSlash = path.find('/') != std::string_view::npos;
  return WithFirstComponent(hasSlash ? WithForwardSlashes(path) : std::string(path), value);
}

std::string ExpandPath(const RunFileNames& files, std::string_view path) {
  const std::string named = ExpandCircuitName(files, path).value_or(std::string(path));
  return ExpandEnvVarInPath(named).value_or(named);
}

bool ExpandEnvVarInPlace(std::string& path) {
  if (path.find_first_of("$%") == std::string::npos) return false;
  const char* value = std::getenv(path.substr(1, FirstSeparator(path) - 1).c_str());
  if (value == nullptr) return false;
  const auto expanded = WithFirstComponent(path, value);
  if (expanded) path = *expanded;
  return expanded.has_value();
}

bool IsFile(const std::string& path) { return FileType(path) == S_IFREG; }

bool IsDirectory(const std::string& path) { return FileType(path) == S_IFDIR; }

bool IsNonDirectory(const std::string& path) {
  const auto type = FileType(path);
  return type && *type != S_IFDIR;
}

std::optional<std::string> CreateTempDirectory(std::string_view prefix) {
  std::string name = TempBaseDirectory() + "/" + std::string(prefix) + "XXXXXX";
  if (mkdtemp(name.data()) == nullptr) return std::nullopt;
  return name;
}

}  // namespace qel
