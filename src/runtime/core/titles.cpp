#include "runtime/core/titles.hpp"

#include <string>
#include <vector>

#include "runtime/core/at_end.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

using Lines = std::vector<std::string>;

struct VariableTitles {
  Lines lines;
};

std::optional<Lines> ReadAllLines(const std::string& path) {
  const File file(path, "r");
  if (!file) return std::nullopt;
  Lines lines;
  while (auto line = ReadWholeLine(file.get())) lines.push_back(std::move(*line));
  return lines;
}

const Lines& VariableLines(GlobalSystem& system) {
  Lines& cached = system.Get<VariableTitles>().lines;
  if (!cached.empty()) return cached;
  const std::string& path = GetSsfFileName(system.runFiles);
  if (auto lines = ReadAllLines(path)) {
    cached = std::move(*lines);
    InstallAtEnd(system, [&cached](int) { cached.clear(); });
  } else {
    MessageFprintf(stderr, "Unable to open '%s'\n", path.c_str());
  }
  return cached;
}

}  // namespace

void PrintStateTitle(const GlobalSystem& system, std::FILE* stream, int state) {
  if (state < 1 || state > system.unknownCount) {
    MessageFprintf(stderr, "Call to PrintStateTitle ignored.\n");
    MessageFprintf(stderr, "State number %d should be in the range 1 to %d\n", state, system.unknownCount);
    return;
  }
  const std::string& path = GetStateFileName(system.runFiles);
  const std::optional<Lines> titles = ReadAllLines(path);
  if (!titles) {
    MessageFprintf(stderr, "Can't open file %s\n", path.c_str());
  } else if (state <= std::ssize(*titles)) {
    MessageFprintf(stream, " %s\n", (*titles)[state - 1].c_str());
  }
}

std::optional<int> FindVariableRank(GlobalSystem& system, std::string_view code, int instance, std::string_view title) {
  const std::string wanted =
      " " + std::string(code) + " instance " + std::to_string(instance) + " " + std::string(title) + " ";
  const Lines& lines = VariableLines(system);
  for (int rank = 0; rank < std::ssize(lines); ++rank) {
    if (lines[rank].find(wanted) != std::string::npos) return rank;
  }
  MessageFprintf(stderr, "\nUnable to find rank of variable '%s'\n", wanted.c_str());
  return std::nullopt;
}

}  // namespace qel
