#include "runtime/data/tables/table_files.hpp"

#include <utility>
#include <vector>

#include "runtime/core/messages.hpp"
#include "runtime/core/paths.hpp"

namespace qel {
namespace {

struct TableCacheSwitch {
  bool enabled = true;
};

// The file may be anything, even endless, so a long line counts as several.
bool StartsLikeResponseSurface(std::FILE* stream) {
  constexpr int linesSearched = 10;
  constexpr std::size_t lineSize = 2048;
  if (std::fseek(stream, 0, SEEK_SET) != 0) return false;
  for (int count = 0; count < linesSearched; ++count) {
    const auto line = ReadLineOrBlank(stream, lineSize);
    if (line && line->find(responseSurfaceMark) != std::string::npos) return true;
  }
  return false;
}

TableFormat FormatOnDisk(const GlobalSystem& system, const std::string& name) {
  const File file = OpenTableFile(system, name);
  if (!file) return TableFormat::missing;
  const auto header = ReadHeaderOfFile(name, file.get());
  if (header && header->format != TableFormat::unknown) return header->format;
  return StartsLikeResponseSurface(file.get()) ? TableFormat::responseSurface : TableFormat::unknown;
}

std::optional<TableFormat> EmbeddedFormat(GlobalSystem& system, const std::string& name) {
  if (rtablemd_is_embedded(system, name)) return TableFormat::t1d;
  if (rtablem3d_is_embedded(system, name)) return TableFormat::t3d;
  if (rtable0d_is_embedded(system, name)) return TableFormat::list0d;
  if (rtablexy_is_embedded(system, name)) return TableFormat::xy;
  if (const auto axisCount = rtablend_is_embedded(system, name)) return TableFormatOfDimension(*axisCount);
  return std::nullopt;
}

void WarnUnopened(const std::string& path, const platform::OpenFailure& failure) {
  if (failure.IsAbsence()) return;
  if (failure.notRegular) {
    MessageFprintf(stderr, "\nWarning: file '%s' exists but cannot be read; it is passed over.\n", path.c_str());
  } else {
    MessageFprintf(stderr, "\nWarning: file '%s' cannot be read (%s); it is passed over.\n", path.c_str(),
                   failure.Text());
  }
}

TextLines ReadLines(std::FILE* stream) {
  TextLines lines;
  while (auto line = ReadNextLine(stream)) lines.push_back(std::move(*line));
  return lines;
}

}  // namespace

File OpenTableFile(const GlobalSystem& system, const std::string& name, const char* mode, IfUnopened ifUnopened) {
  constexpr int longestName = 512;
  if (name.size() > longestName) {
    MessageFprintf(stderr, "\nFilename '%s' is too long\n(exceeds %d characters).\n", name.c_str(), longestName);
    return {};
  }

  const std::string path = WithForwardSlashes(name);
  const std::string expanded = ExpandPath(system.runFiles, path);
  std::vector paths{expanded};
  const std::string& directory = GetWorkingDirectory(system.runFiles);
  if (expanded == path && !directory.empty()) paths.push_back(directory + "/" + path);
  std::vector<platform::OpenFailure> failures;
  for (const std::string& tried : paths) {
    File file(tried, mode);
    if (file) return file;
    failures.push_back(file.failure());
  }
  if (ifUnopened == IfUnopened::staySilent) return {};
  for (std::size_t i = 0; i < paths.size(); ++i) WarnUnopened(paths[i], failures[i]);
  return {};
}

std::optional<TableHeader> ReadHeaderOfFile(const std::string& name, std::FILE* stream) {
  auto header = ReadTableHeader(stream);
  if (!header) MessageFprintf(stderr, "\nCheck header of file '%s'.\n", name.c_str());
  return header;
}

TableFormat GetTableFileFormat(GlobalSystem& system, const std::string& name) {
  TableFormat format = FormatOnDisk(system, name);
  if (format == TableFormat::unknown || format == TableFormat::missing) {
    format = EmbeddedFormat(system, name).value_or(format);
  }
  if (format == TableFormat::missing) ReportMissingTable(name);
  return format;
}

std::optional<TextSlots> GetTableFileTokens(GlobalSystem& system, const std::string& name) {
  if (auto tokens = rtable_get_tokens(system, name, TableOrigin::cached)) return tokens;
  const File file = OpenTableFile(system, name);
  if (!file) return rtable_get_tokens(system, name, TableOrigin::embedded);
  const auto header = ReadHeaderOfFile(name, file.get());
  return header ? std::optional(header->labels.tokens) : std::nullopt;
}

void rtable_cache_mode(GlobalSystem& system, bool enabled) { system.context.Get<TableCacheSwitch>().enabled = enabled; }

bool IsTableCacheEnabled(GlobalSystem& system) { return system.context.Get<TableCacheSwitch>().enabled; }

void ReportMissingTable(const std::string& name) {
  MessageFprintf(stderr, "\nImpossible to open file '%s'.\n", name.c_str());
}

void ReportFaultyFile(const std::string& name) { MessageFprintf(stderr, "\nCheck data of file '%s'.\n", name.c_str()); }

void ReportMissingTableInLine(const std::string& name) {
  MessageFprintf(stderr, "Impossible to open file '%s'.", name.c_str());
}

std::optional<TextLines> rtableml(GlobalSystem& system, const std::string& name, CommentLines comments,
                                  IfMissing ifMissing) {
  const auto fetch = [&](TableOrigin origin) { return TableRegistry<TextLines>::Fetch(system, name, origin); };
  const auto reportMissing = [&] {
    if (ifMissing == IfMissing::report) ReportMissingTableInLine(name);
  };
  const auto allLines = LookUpTable<TextLines>(system, name, fetch, ReadLines, reportMissing);
  if (!allLines) return std::nullopt;

  TextLines lines = CopyStringList(*allLines, comments);
  if (lines.empty()) MessageFprintf(stderr, "The file '%s' is empty.", name.c_str());
  return lines;
}

}  // namespace qel
