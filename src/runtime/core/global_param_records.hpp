// A global parameter as a file describes it. Records hold UTF-8; an empty text is an absent one.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/global_params.hpp"

namespace qel {

struct GlobalParamRecord {
  GlobalParamType type = GlobalParamType::none;
  std::string name;
  std::string title;  // of a hidden parameter: the hidden value
  std::string value;
  std::string unit;      // reals only
  std::string minValue;  // reals and integers only
  std::string maxValue;
  std::string defaultValue;
  std::string scopeId;  // "0" is no scope
  std::string dataPath;
  int evalOrder = -1;                    // -1 if not given
  std::vector<std::string> enumStrings;  // integers only

  bool operator==(const GlobalParamRecord&) const = default;
};

using GlobalParamRecordList = std::vector<GlobalParamRecord>;

// A record of the type with the given fields, less those that the type does not have; nothing without a name.
std::optional<GlobalParamRecord> GPCreateRealRecord(GlobalParamRecord fields);
std::optional<GlobalParamRecord> GPCreateIntegerRecord(GlobalParamRecord fields);
std::optional<GlobalParamRecord> GPCreateTextRecord(GlobalParamRecord fields);

// The fields that only some types have. A record of another type gives nothing, or false.
std::optional<std::string> GPGetUnit(const GlobalParamRecord& record);
std::optional<std::string> GPGetMinValue(const GlobalParamRecord& record);
std::optional<std::string> GPGetMaxValue(const GlobalParamRecord& record);
std::optional<std::vector<std::string>> GPGetEnumStrings(const GlobalParamRecord& record);
bool GPSetUnit(GlobalParamRecord& record, std::string_view unit);
bool GPSetMinValue(GlobalParamRecord& record, std::string_view limit);
bool GPSetMaxValue(GlobalParamRecord& record, std::string_view limit);
bool GPSetEnumStrings(GlobalParamRecord& record, std::span<const std::string> strings);

bool GPIsEnumeration(const GlobalParamRecord& record);
// Whether the record is hidden, or has a scope or a data path of its own. The files keep such records apart from the
// others, which are called plain.
bool GPIsExtended(const GlobalParamRecord& record);

// False if no record has the name.
bool GPListRemoveByName(GlobalParamRecordList& list, std::string_view name);

// To Latin-1; a character that it lacks becomes '?'.
std::string GPStringFromUtf8(std::string_view utf8);
// From Latin-1; the control characters 0x80 to 0x9F are dropped.
std::string GPStringToUtf8(std::string_view latin1);

}  // namespace qel
