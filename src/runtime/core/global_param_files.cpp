#include "runtime/core/global_param_files.hpp"

#include <algorithm>
#include <iterator>
#include <utility>

#include "platform/staged_file.hpp"
#include "runtime/core/global_param_formats.hpp"
#include "runtime/core/line_io.hpp"

namespace qel {
namespace {

constexpr std::string_view xmlKind = ".qelgp";
constexpr std::string_view plainKind = ".gp";
constexpr std::string_view extendedKind = ".gp2";

enum class Group { plain, extended, all };

using Entries = std::optional<GlobalParamFileEntries>;
using ExtendedTest = bool (*)(const GlobalParamFileEntry&);

bool IsExtendedRecord(const GlobalParamFileEntry& entry) { return GPIsExtended(entry.record); }
bool IsExtendedName(const GlobalParamFileEntry& entry) { return entry.hasDataPathElement; }

bool CanOpen(const std::string& path) { return static_cast<bool>(File(path, "r")); }

Entries ReadXmlGroup(const std::string& path, Group group, ExtendedTest isExtended) {
  const Entries entries = ReadXmlParamFile(path);
  if (!entries) return std::nullopt;
  GlobalParamFileEntries chosen;
  if (group != Group::extended) std::ranges::remove_copy_if(*entries, std::back_inserter(chosen), isExtended);
  if (group != Group::plain) std::ranges::copy_if(*entries, std::back_inserter(chosen), isExtended);
  return chosen;
}

// Either file may be missing, but not both. Of two, the last one read decides whether there is a result.
Entries ReadTextGroup(const GlobalParamFileSet& set, Group group) {
  const std::string plainPath = BuildGPFileName(set, plainKind);
  const std::string extendedPath = BuildGPFileName(set, extendedKind);
  if (group == Group::plain || (group == Group::all && !CanOpen(extendedPath))) return ReadTextParamFile(plainPath);
  if (group == Group::extended || !CanOpen(plainPath)) return ReadTextParamFile(extendedPath);

  Entries plain = ReadTextParamFile(plainPath);
  Entries extended = ReadTextParamFile(extendedPath);
  if (!plain || !extended) return extended;
  plain->insert(plain->end(), extended->begin(), extended->end());
  return plain;
}

Entries ReadGroup(const GlobalParamFileSet& set, Group group, ExtendedTest isExtended) {
  const std::string xmlPath = BuildGPFileName(set, xmlKind);
  return CanOpen(xmlPath) ? ReadXmlGroup(xmlPath, group, isExtended) : ReadTextGroup(set, group);
}

std::optional<GlobalParamRecordList> Records(Entries entries) {
  if (!entries) return std::nullopt;
  GlobalParamRecordList records;
  for (GlobalParamFileEntry& entry : *entries) {
    if (entry.complete) records.push_back(std::move(entry.record));
  }
  return records;
}

std::optional<std::vector<std::string>> ReadNames(const GlobalParamFileSet& set, Group group) {
  const Entries entries = ReadGroup(set, group, IsExtendedName);
  if (!entries) return std::nullopt;
  std::vector<std::string> names;
  for (const GlobalParamFileEntry& entry : *entries) names.push_back(entry.record.name);
  return names;
}

bool WriteTextFiles(const GlobalParamFileSet& set, std::span<const GlobalParamRecord> records) {
  GlobalParamRecordList plain;
  GlobalParamRecordList extended;
  for (const GlobalParamRecord& record : records) (GPIsExtended(record) ? extended : plain).push_back(record);
  const auto plainText = FormatTextParamFile(plain);
  const auto extendedText = FormatTextParamFile(extended);
  if (!plainText || !extendedText) return false;

  platform::StagedFile plainFile(BuildGPFileName(set, plainKind));
  platform::StagedFile extendedFile(BuildGPFileName(set, extendedKind));
  return plainFile.Write(*plainText) && extendedFile.Write(*extendedText) && plainFile.Commit() &&
         extendedFile.Commit();
}

}  // namespace

std::string BuildGPFileName(const GlobalParamFileSet& set, std::string_view kind) {
  return set.directory + "/" + set.circuit + "_" + std::string(kind) + set.extension;
}

std::optional<GlobalParamRecordList> GPReadAll(const GlobalParamFileSet& set) {
  return Records(ReadGroup(set, Group::all, IsExtendedRecord));
}

std::optional<GlobalParamRecordList> GPReadPlain(const GlobalParamFileSet& set) {
  if (CanOpen(BuildGPFileName(set, xmlKind)) || CanOpen(BuildGPFileName(set, plainKind))) {
    return Records(ReadGroup(set, Group::plain, IsExtendedRecord));
  }
  return Records(ReadTextParamFile(set.directory + "/" + set.circuit + std::string(plainKind) + set.extension));
}

std::optional<GlobalParamRecordList> GPReadExtended(const GlobalParamFileSet& set) {
  return Records(ReadGroup(set, Group::extended, IsExtendedRecord));
}

std::optional<GlobalParamRecordList> GPReadFile(const std::string& path) {
  if (auto records = Records(ReadTextParamFile(path))) return records;
  return Records(ReadXmlGroup(path, Group::all, IsExtendedRecord));
}

std::optional<std::vector<std::string>> GPReadAllNames(const GlobalParamFileSet& set) {
  return ReadNames(set, Group::all);
}

std::optional<std::vector<std::string>> GPReadPlainNames(const GlobalParamFileSet& set) {
  return ReadNames(set, Group::plain);
}

std::optional<std::vector<std::string>> GPReadExtendedNames(const GlobalParamFileSet& set) {
  return ReadNames(set, Group::extended);
}

bool GPWriteXml(const GlobalParamFileSet& set, std::span<const GlobalParamRecord> records) {
  const auto xml = FormatXmlParamFile(records);
  platform::StagedFile file(BuildGPFileName(set, xmlKind));
  return xml && file.Write(*xml) && file.Commit();
}

bool GPWrite(const GlobalParamFileSet& set, std::span<const GlobalParamRecord> records) {
  const std::string circuitXml = BuildGPFileName({set.circuit, set.directory, ""}, xmlKind);
  return CanOpen(circuitXml) || CanOpen(circuitXml + ".1") ? GPWriteXml(set, records) : WriteTextFiles(set, records);
}

bool GPConvertToXml(const GlobalParamFileSet& source, const GlobalParamFileSet& target) {
  const auto records = Records(ReadTextGroup(source, Group::all));
  return records && GPWriteXml(target, *records);
}

}  // namespace qel
