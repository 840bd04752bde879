// Reading and writing a global-parameter file as lines of words.
#include <algorithm>
#include <array>

#include "runtime/core/global_param_formats.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/text.hpp"

namespace qel {
namespace {

using Record = GlobalParamRecord;
using Column = std::string Record::*;

constexpr std::array realColumns = {&Record::name,     &Record::title,        &Record::value, &Record::minValue,
                                    &Record::maxValue, &Record::defaultValue, &Record::unit};
constexpr std::array textColumns = {&Record::name, &Record::title, &Record::value, &Record::defaultValue};

// A line holds one word for each column of its section, and then these two tagged words, which may be missing.
constexpr std::string_view scopeTag = "Param_Id=";
constexpr std::string_view pathTag = "Data_Path=";

struct Section {
  GlobalParamType type;
  std::string_view heading;
  std::span<const Column> columns;
};

constexpr Section sections[] = {
    {GlobalParamType::integer, "integer parameters", std::span(realColumns).first(realColumns.size() - 1)},
    {GlobalParamType::real, "real parameters", realColumns},
    {GlobalParamType::text, "text parameters", textColumns},
};

bool Opens(std::string_view line, const Section& section) {
  return line.find(section.heading) != std::string_view::npos;
}

// The first section is opened by the first line only.
const Section* LaterSectionOpenedBy(std::string_view line) {
  for (const Section& section : std::span(sections).subspan(1)) {
    if (Opens(line, section)) return &section;
  }
  return nullptr;
}

// A scope counts only with a data path after it.
void ScanTags(std::span<const std::string_view> words, Record& record) {
  const bool scoped = !words.empty() && words.front().starts_with(scopeTag);
  const std::size_t pathPosition = scoped ? 1 : 0;
  if (words.size() <= pathPosition || !words[pathPosition].starts_with(pathTag)) return;
  record.dataPath = GPStringToUtf8(words[pathPosition].substr(pathTag.size()));
  if (scoped) record.scopeId = GPStringToUtf8(words.front().substr(scopeTag.size()));
}

GlobalParamFileEntry ScanLine(std::string_view line, const Section& section, int evalOrder) {
  const std::vector<std::string_view> words = SplitWords(line);
  const std::size_t columnCount = section.columns.size();
  GlobalParamFileEntry entry{.record = {.type = section.type, .evalOrder = evalOrder},
                             .complete = words.size() >= columnCount};
  for (std::size_t i = 0; i < std::min(words.size(), columnCount); ++i) {
    entry.record.*section.columns[i] = GPStringToUtf8(words[i]);
  }
  ReplaceChar(entry.record.title, '_', ' ');
  if (entry.complete) ScanTags(std::span(words).subspan(columnCount), entry.record);
  return entry;
}

std::string ColumnWord(const Record& record, Column column) {
  std::string word = GPStringFromUtf8(record.*column);
  if (column == &Record::title) ReplaceChar(word, ' ', '_');
  return column == &Record::name || column == &Record::unit ? word : RemoveSpaces(word);
}

std::string TaggedWord(std::string_view tag, std::string_view text, bool evenEmpty = false) {
  return text.empty() && !evenEmpty ? "" : std::string(tag) + GPStringFromUtf8(text);
}

bool IsOneWord(std::string_view text) { return SplitWords(text) == std::vector{text}; }

std::optional<std::string> FormatLine(const Record& record, const Section& section) {
  std::string line;
  for (const Column column : section.columns) {
    const std::string word = ColumnWord(record, column);
    if (!IsOneWord(word)) return std::nullopt;
    line += word + " ";
  }
  const std::string scope = TaggedWord(scopeTag, record.scopeId);
  // The reader takes a scope only from before a data path's tag, which is therefore written even with no path.
  const std::string path = TaggedWord(pathTag, record.dataPath, !scope.empty());
  if (!(scope.empty() || IsOneWord(scope)) || !(path.empty() || IsOneWord(path))) return std::nullopt;
  line += scope + " " + path + "\n";
  if (LaterSectionOpenedBy(line) != nullptr) return std::nullopt;
  return line;
}

}  // namespace

std::optional<GlobalParamFileEntries> ReadTextParamFile(const std::string& path) {
  File file(path, "r");
  const Section* section = &sections[0];
  if (!file || !Opens(ReadWholeLine(file.get()).value_or(""), *section)) return std::nullopt;

  GlobalParamFileEntries entries;
  while (const auto line = ReadWholeLine(file.get())) {
    if (const Section* opened = LaterSectionOpenedBy(*line)) {
      section = opened;
    } else {
      entries.push_back(ScanLine(*line, *section, static_cast<int>(entries.size()) + 1));
    }
  }
  if (!file.Close()) return std::nullopt;
  return entries;
}

std::optional<std::string> FormatTextParamFile(std::span<const GlobalParamRecord> records) {
  std::string text;
  std::size_t written = 0;
  for (const Section& section : sections) {
    text += "# " + std::string(section.heading) + "\n";
    for (const Record& record : records) {
      if (record.type != section.type) continue;
      const auto line = FormatLine(record, section);
      if (!line) return std::nullopt;
      text += *line;
      ++written;
    }
  }
  if (written != records.size()) return std::nullopt;  // some record has no type
  return text;
}

}  // namespace qel
