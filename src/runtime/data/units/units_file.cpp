/*
 * Builds a units database from the lines of a units file. ParseUnitsFile cuts the lines into
 * blocks at the headers, AddDomain turns a block into a domain, and AddUnit turns each line after
 * the header into a unit, with its conversions evaluated as constant expressions. The first line
 * after a header describes the SI unit and is read by other rules than the rest. References stay
 * names until all blocks are read and only then become pointers, since a bridge may lead to a
 * later domain.
 */
#include "runtime/data/units/units_file.hpp"

#include <algorithm>
#include <cstdio>
#include <numbers>
#include <optional>
#include <utility>
#include <vector>

#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/core/text.hpp"
#include "runtime/data/expressions/expression.hpp"

namespace qel {
namespace {

constexpr std::size_t absent = std::string::npos;

// Conversion texts.

std::optional<double> EvaluateConstant(GlobalSystem& system, const std::string& text) {
  // The names given here and the values passed to Evaluate correspond by position, so the two
  // lists must change together.
  auto expression = Expression::Parse(system, text, {"M_PI"});
  double value = 0;
  if (expression && expression->Evaluate(system, std::span(&std::numbers::pi, 1), value) && !IsBadNumber(value)) {
    return value;
  }
  MessageFprintf(stderr, "\nUnable to evaluate expression '%s'", text.c_str());
  return std::nullopt;
}

// The first '+' or '-' that is not the sign of an exponent.
std::size_t FindOffsetSign(std::string_view text) {
  // In "*1.0e-5+3" the '-' at index 5 follows an 'e' and is skipped, so the result is 7.
  std::size_t sign = text.find_first_of("+-");
  while (sign != absent && sign > 0 && (text[sign - 1] == 'e' || text[sign - 1] == 'E')) {
    sign = text.find_first_of("+-", sign + 1);
  }
  return sign;
}

std::optional<Conversion> ParseConversionText(GlobalSystem& system, std::string_view written) {
  const std::string text = RemoveSpaces(written);
  if (text.find('(', 1) != absent) {
    MessageFprintf(stderr, "Sorry, parenthesis are not supported in unit conversion expression.");
    return std::nullopt;
  }
  const std::size_t scale = text.find_first_of("*/");
  const std::size_t sign = FindOffsetSign(text);
  // The text must start with '*' or '/', or else start with a sign and contain no '*' or '/' at
  // all. So "+5" passes, while "5", "+5*2" and an empty text are refused.
  if (scale != 0 && (sign != 0 || scale != absent)) {
    MessageFprintf(stderr, "'%s' is not a valid unit convertion factor. Check your units file.", text.c_str());
    return std::nullopt;
  }

  Conversion conversion;
  if (scale == 0) {
    const std::string part = text.substr(0, sign);
    // A divisor becomes a quotient: "/4" is evaluated as "1/4" and gives 0.25, whereas
    // "*101325.0/760.0" just loses its '*'. Without an offset, sign is npos and the part is the
    // whole text.
    const auto factor = EvaluateConstant(system, part.front() == '*' ? part.substr(1) : "1" + part);
    if (!factor) return std::nullopt;
    conversion.factor = *factor;
  }
  if (sign != absent) {
    const auto offset = EvaluateConstant(system, text.substr(sign + 1));
    if (!offset) return std::nullopt;
    conversion.offset = text[sign] == '-' ? -*offset : *offset;
  }
  return conversion;
}

// Unit lines.

// name -> target conversion => reference
struct UnitLine {
  enum Field : std::size_t { name, arrow, target, conversion, referenceArrow, reference, mostFields };

  // Keeps a reference to the line and views of its fields, not copies, so the string must outlive
  // this object.
  explicit UnitLine(const std::string& text) : text(text), fields(SplitString(text, " ")) {
    // Gives even an empty line one field, so that fields[name] exists below; AddUnit then refuses
    // the empty name.
    if (text.empty() || text.ends_with(' ')) fields.emplace_back();
    isDefault = fields[name].starts_with('<') && fields[name].ends_with('>');
    if (isDefault) fields[name] = fields[name].substr(1, fields[name].size() - 2);
  }

  // Being the last field also fixes the number of fields: a line that ends with the conversion has
  // 4, one that ends with the reference has 6.
  bool EndsWith(Field field) const { return fields.size() == field + 1; }
  bool HasConversion() const { return EndsWith(conversion) || EndsWith(reference); }
  bool LacksReferenceArrow() const { return EndsWith(reference) && fields[referenceArrow] != "=>"; }

  const std::string& text;
  std::vector<std::string_view> fields;
  bool isDefault;
};

// The number of fields decides the form. One or three fields give no bridge, and the last is the
// reference; a lone name thus refers to itself, which ResolveReference takes as no reference. Four
// fields give a bridge, six a bridge and a reference.
bool DescribeSiUnit(GlobalSystem& system, const UnitLine& line, UnitEntry& unit) {
  unit.isSi = true;
  if (line.EndsWith(UnitLine::name) || line.EndsWith(UnitLine::target)) {
    unit.referenceName = line.fields.back();
    return true;
  }
  if (!line.HasConversion() || line.LacksReferenceArrow()) return false;

  const auto bridge = ParseConversionText(system, line.fields[UnitLine::conversion]);
  if (!bridge) return false;
  unit.bridge = *bridge;
  unit.bridgeTarget = line.fields[UnitLine::target];
  if (line.EndsWith(UnitLine::reference)) unit.referenceName = line.fields.back();
  return true;
}

// Without a conversion, the line gives another name for the SI unit.
bool DescribeFurtherUnit(GlobalSystem& system, const UnitLine& line, UnitEntry& unit) {
  if (!line.HasConversion()) return true;
  if (line.fields[UnitLine::arrow] != "->") {
    MessageFprintf(stderr, "Warning in ExtractUnitsFieldsError.\nError in units file line is: %s", line.text.c_str());
    return false;
  }
  if (line.LacksReferenceArrow()) {
    MessageFprintf(stderr, "Warning in ExtractUnitsFields.\nError in units file line is: %s", line.text.c_str());
    return false;
  }

  const auto toSi = ParseConversionText(system, line.fields[UnitLine::conversion]);
  if (!toSi) return false;
  unit.toSi = *toSi;
  unit.conversionText = line.fields[UnitLine::conversion];
  // Without a reference of its own the unit names itself, which ResolveReference turns into a null
  // pointer.
  unit.referenceName = line.fields[line.EndsWith(UnitLine::reference) ? UnitLine::reference : UnitLine::name];
  return true;
}

void AddUnit(GlobalSystem& system, const UnitLine& line, bool isFirst, UnitDomain& domain) {
  if (line.fields.size() > UnitLine::mostFields || line.fields[UnitLine::name].empty()) {
    MessageFprintf(stderr, "Warning in ExtractUnitsFields.\nError in units file line is: '%s'", line.text.c_str());
    return;
  }
  UnitEntry unit{.name = std::string(line.fields[UnitLine::name]), .domain = &domain, .isDefault = line.isDefault};
  const bool isValid = isFirst ? DescribeSiUnit(system, line, unit) : DescribeFurtherUnit(system, line, unit);
  // The first unit of a name wins. A repeated line is still parsed in full, so it can still cause
  // messages.
  if (!isValid || domain.Find(unit.name)) return;

  // The domain points to its own elements from here on, so the container must not move them when
  // later units are added.
  const UnitEntry& added = domain.units.emplace_back(std::move(unit));
  if (added.isSi) domain.siUnit = &added;
  if (added.isDefault) domain.defaultUnit = &added;
}

// Domains.

UnitDomain ParseDomainHeader(const std::string& text) {
  const std::size_t bracket = text.find('[');
  if (bracket == absent) return {.name = text};

  Dimensions d{};
  const int count =
      std::sscanf(&text[bracket], "[%d,%d,%d,%d,%d,%d,%d]", &d[0], &d[1], &d[2], &d[3], &d[4], &d[5], &d[6]);
  // All the exponents must be read for the bracket to count; otherwise it stays part of the
  // domain's name. The comparison is by value because sscanf can return a negative count.
  if (std::cmp_equal(count, d.size())) return {.name = text.substr(0, bracket), .dimensions = d};
  MessageFprintf(stderr, "Unit base not decoded for domain '%s'.\n", text.c_str());
  return {.name = text};
}

// A block is a header and the unit lines up to the next. That of a domain already known is read, and then dropped.
void AddDomain(GlobalSystem& system, std::span<const std::string> block, UnitsDatabase& database) {
  // The domain is put in its final place before its units are read, because each unit stores the
  // domain's address.
  UnitDomain& domain = database.domains.emplace_back(ParseDomainHeader(block.front().substr(1)));
  for (std::size_t i = 1; i < block.size(); ++i) AddUnit(system, UnitLine(block[i]), i == 1, domain);
  // The new domain is already in the list and so counts itself; a count above 1 means an earlier
  // one has the name, and the last element is the one to drop.
  if (std::ranges::count(database.domains, domain.name, &UnitDomain::name) > 1) database.domains.pop_back();
}

// In the unit's own domain, or else in that to which its bridge leads.
const UnitEntry* ResolveReference(const UnitsDatabase& database, const UnitEntry& unit) {
  if (unit.referenceName == unit.name) return nullptr;
  if (const UnitEntry* neighbour = unit.domain->Find(unit.referenceName)) return neighbour;
  // Only the bridge of the domain's SI unit is followed, and only one step. For "Pa -> PaA
  // *1+1.013e5 => barA", barA is sought beside Pa first and then in the domain of PaA.
  const UnitEntry* target = unit.domain->siUnit ? database.Find(unit.domain->siUnit->bridgeTarget) : nullptr;
  return target ? target->domain->Find(unit.referenceName) : nullptr;
}

bool IsDomainHeader(const std::string& line) { return line.starts_with('#'); }

}  // namespace

UnitsDatabase ParseUnitsFile(GlobalSystem& system, const std::string& path, std::span<const std::string> lines) {
  UnitsDatabase database;
  if (!lines.empty() && !IsDomainHeader(lines.front())) {
    MessageFprintf(stderr, "Can't read file '%s'", path.c_str());
    return database;
  }
  // Each round starts on a header, which the check above ensures for the first one. The search
  // starts one line further on, so a block has at least its header and the loop always advances.
  for (auto header = lines.begin(); header != lines.end();) {
    const auto next = std::find_if(header + 1, lines.end(), IsDomainHeader);
    AddDomain(system, {header, next}, database);
    header = next;
  }
  for (UnitDomain& domain : database.domains) {
    for (UnitEntry& unit : domain.units) unit.reference = ResolveReference(database, unit);
  }
  return database;
}

}  // namespace qel
