// The two formats of a global-parameter file: XML in UTF-8, and lines of words in Latin-1.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/global_param_records.hpp"

namespace qel {

// One parameter of a file, in the order of the file.
struct GlobalParamFileEntry {
  GlobalParamRecord record;
  bool complete = true;             // a line with too few words gives no more than a name
  bool hasDataPathElement = false;  // XML only; the element may be empty
};

using GlobalParamFileEntries = std::vector<GlobalParamFileEntry>;

// Nothing if the file cannot be opened or is not of the format. A fault in the XML is told on the process's standard
// error.
std::optional<GlobalParamFileEntries> ReadXmlParamFile(const std::string& path);
std::optional<GlobalParamFileEntries> ReadTextParamFile(const std::string& path);

// The contents of a file; nothing if the format cannot hold one of the records so that it could be read again.
std::optional<std::string> FormatXmlParamFile(std::span<const GlobalParamRecord> records);
std::optional<std::string> FormatTextParamFile(std::span<const GlobalParamRecord> records);

std::string EscapeXml(std::string_view text);

}  // namespace qel
