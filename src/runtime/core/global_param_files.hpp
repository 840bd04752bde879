// The global-parameter files of a circuit. A set is either one XML file, ".qelgp", or two text files: ".gp" for the
// plain records and ".gp2" for the extended ones. Where there are both, the XML file counts.
//
// A reader gives nothing if there is no file for it, or if a file is malformed; where it reads both text files, only
// the ".gp2", which it reads last, decides that, and a malformed ".gp" adds no records. A writer that gives false has
// left the files as they were.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/global_param_records.hpp"

namespace qel {

// The kind is the file's own extension, such as ".gp".
std::string BuildGPFileName(const GlobalParamFileSet& set, std::string_view kind);

// The plain records come first.
std::optional<GlobalParamRecordList> GPReadAll(const GlobalParamFileSet& set);
// Also finds a text file whose name lacks the underscore.
std::optional<GlobalParamRecordList> GPReadPlain(const GlobalParamFileSet& set);
std::optional<GlobalParamRecordList> GPReadExtended(const GlobalParamFileSet& set);
// One file of either format.
std::optional<GlobalParamRecordList> GPReadFile(const std::string& path);

// For these, an XML record is extended if it has a DATA_PATH element, and every line of a text file gives a name.
std::optional<std::vector<std::string>> GPReadAllNames(const GlobalParamFileSet& set);
std::optional<std::vector<std::string>> GPReadPlainNames(const GlobalParamFileSet& set);
std::optional<std::vector<std::string>> GPReadExtendedNames(const GlobalParamFileSet& set);

bool GPWriteXml(const GlobalParamFileSet& set, std::span<const GlobalParamRecord> records);
// XML if the circuit has an XML file of its own or of a first run, else text.
bool GPWrite(const GlobalParamFileSet& set, std::span<const GlobalParamRecord> records);
// Writes the records of the source's text files as the target's XML file.
bool GPConvertToXml(const GlobalParamFileSet& source, const GlobalParamFileSet& target);

}  // namespace qel
