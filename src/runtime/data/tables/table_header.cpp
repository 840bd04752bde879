#include "runtime/data/tables/table_header.hpp"

#include <string>
#include <string_view>

#include "platform/c_locale.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/text.hpp"

namespace qel {
namespace {

// The next line that is not blank, without its '#'. A line that does not start with one stays in the stream.
std::optional<std::string> ReadHeaderLine(std::FILE* stream) {
  int first = std::getc(stream);
  while (first == ' ' || first == '\r' || first == '\n') first = std::getc(stream);
  if (first == '#') return ReadWholeLine(stream).value_or("");
  std::ungetc(first, stream);
  return std::nullopt;
}

std::optional<int> LeadingInteger(std::string_view text) {
  const auto scanned = platform::ScanInt(text);
  return scanned ? std::optional(scanned->value) : std::nullopt;
}

// The number in a key such as "axis2_unit".
std::optional<int> AxisNumber(std::string_view key, std::string_view suffix) {
  constexpr std::string_view prefix = "axis";
  if (!key.starts_with(prefix)) return std::nullopt;
  const auto number = platform::ScanInt(key.substr(prefix.size()));
  if (!number || !key.substr(prefix.size() + number->length).starts_with(suffix)) return std::nullopt;
  return number->value;
}

class HeaderParser {
 public:
  // False after a message.
  bool Parse(std::string_view line) {
    const auto mentions = [&](std::string_view word) { return line.find(word) != std::string_view::npos; };
    if (mentions(formatKey)) {
      ParseTableFormatLine(TrimWhitespace(line));
    } else if (mentions("rows")) {
      header_.rows = LeadingInteger(line);
    } else if (mentions("columns")) {
      header_.columns = LeadingInteger(line);
    } else if (mentions("_unit")) {
      return RequireFormat("unit") && ParseUnitLine(line);
    } else if (mentions("_token")) {
      return RequireFormat("token") && ParseTokenLine(line);
    }
    return true;
  }

  const TableHeader& header() const { return header_; }

 private:
  static constexpr std::string_view formatKey = "Table format:";

  int axisCount() const { return TableFormatAxisCount(header_.format); }
  // An XY table has as many columns as it likes, and no values beside them.
  bool isXy() const { return header_.format == TableFormat::xy; }

  void ParseTableFormatLine(std::string_view line) {
    const std::string_view keyword = line.starts_with(formatKey) ? TrimWhitespace(line.substr(formatKey.size())) : "";
    hasFormat_ = !keyword.empty();
    header_.format = TableFormatOfKeyword(keyword);
  }

  bool ParseUnitLine(std::string_view line) {
    const auto assignment = ParseAssignment(line);
    if (!assignment) return true;
    if (assignment->key == "table_unit" && !isXy()) header_.labels.units.Set(0, assignment->value);
    const auto axis = AxisNumber(assignment->key, "_unit");
    return !axis || SetSlot(header_.labels.units, *axis, isXy() ? 1 : 0, assignment->value, "unit");
  }

  bool ParseTokenLine(std::string_view line) {
    const auto assignment = ParseAssignment(line);
    if (!assignment) return true;
    if (!isXy()) header_.labels.tokens.GrowTo(axisCount());
    const auto axis = AxisNumber(assignment->key, "_token");
    return !axis || SetSlot(header_.labels.tokens, *axis, 1, assignment->value, "token");
  }

  bool RequireFormat(const char* item) const {
    if (!hasFormat_) MessageFprintf(stderr, "\nTrying to extract %s data with undefined table format.\n", item);
    return hasFormat_;
  }

  bool SetSlot(TextSlots& slots, int axis, int axisOfFirstSlot, std::string_view text, const char* item) const {
    if (axis < axisOfFirstSlot || (!isXy() && axis > axisCount())) {
      MessageFprintf(stderr, "\nTrying to set axis %d %s on table having only %d axes.\n", axis, item, axisCount());
      return false;
    }
    slots.Set(axis - axisOfFirstSlot, text);
    return true;
  }

  TableHeader header_;
  bool hasFormat_ = false;  // a keyword has been read, known or not
};

}  // namespace

std::optional<Assignment> ParseAssignment(std::string_view line) {
  const std::size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const auto left = SplitWords(line.substr(0, equals));
  const auto right = SplitWords(line.substr(equals + 1));
  if (left.size() != 1 || right.empty()) return std::nullopt;
  return Assignment{left.front(), right.front()};
}

std::optional<TableHeader> ReadTableHeader(std::FILE* stream) {
  HeaderParser parser;
  while (const auto line = ReadHeaderLine(stream)) {
    if (!parser.Parse(*line)) return std::nullopt;
  }
  return parser.header();
}

}  // namespace qel
