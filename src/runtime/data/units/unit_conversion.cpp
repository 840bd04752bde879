/*
 * Finds the linear conversion between two units and applies it to table values in place. Each unit
 * is reduced to its step to SI, and the two steps are combined: by equal dimensions, or over a
 * bridge when both units are listed but share no domain. The combination divides by the target's
 * factor, so a zero there is refused first. A failure leaves the values as they were.
 */
#include "runtime/data/units/unit_conversion.hpp"

#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/data/units/unit_expression.hpp"

namespace qel {
namespace {

// Applies first, then second. Factor 2 and offset 3, followed by factor 5 and offset 1, give
// factor 10 and offset 5 * 3 + 1 = 16.
Conversion Chain(const Conversion& first, const Conversion& second) {
  return {first.factor * second.factor, second(first.offset)};
}

// Through a unit to which both convert.
Conversion Between(const Conversion& from, const Conversion& to) {
  // The second step runs backwards. From factor 10 and offset 4 to factor 2 and offset 6 gives
  // factor 5 and offset -1: 3 becomes 34 in the common unit, then (34 - 6) / 2 = 14.
  return {from.factor / to.factor, (from.offset - to.offset) / to.factor};
}

void ReportFailure(const std::string& from, const std::string& to) {
  MessageFprintf(stderr, "\nUnable to convert from unit '%s' to unit '%s'\n", from.c_str(), to.c_str());
}

bool RequireScale(const std::string& unit, const Conversion& toSi) {
  if (toSi.factor == 0) MessageFprintf(stderr, "\nNull scale factor to convert unit '%s' to SI units.\n", unit.c_str());
  return toSi.factor != 0;
}

std::optional<Conversion> ConvertAcrossBridge(const UnitEntry& from, const UnitEntry& to) {
  const UnitEntry* si = from.domain->siUnit;
  // The bridge is looked up from the source's side, so the opposite direction needs one of its
  // own. A target also proves that si is not null below.
  const UnitEntry* target = si ? to.domain->Find(si->bridgeTarget) : nullptr;
  if (!target) {
    MessageFprintf(stderr, "No bridge from domains '%s' to '%s'\n", from.domain->name.c_str(), to.domain->name.c_str());
    return std::nullopt;
  }
  if (!RequireScale(to.name, to.toSi)) return std::nullopt;
  return Between(Chain(Chain(from.toSi, si->bridge), target->toSi), to.toSi);
}

std::optional<Conversion> ConvertByDimensions(GlobalSystem& system, const std::string& from, const std::string& to) {
  const auto source = GetConvFact(system, from);
  // Skipped if the source failed, so that one expression is complained of, not two.
  const auto target = source ? GetConvFact(system, to) : std::nullopt;
  if (!source || !target) {
    ReportFailure(from, to);
  } else if (source->dimensions != target->dimensions) {
    MessageFprintf(stderr, "\nUnits '%s' and '%s' seem to be incompatible. Conversion impossible.\n", from.c_str(),
                   to.c_str());
  } else if (RequireScale(to, target->toSi)) {
    return Between(source->toSi, target->toSi);
  }
  return std::nullopt;
}

bool IsNoUnit(std::string_view unit) { return unit.empty() || unit == "null"; }

}  // namespace

std::optional<Conversion> ConvertUnit(GlobalSystem& system, const std::string& from, const std::string& to) {
  const UnitEntry* source = FindUnit(system, from);
  const UnitEntry* target = FindUnit(system, to);
  const bool needsBridge = source && target && !UnitsInSameDomain(system, from, to);
  const auto conversion = needsBridge ? ConvertAcrossBridge(*source, *target) : ConvertByDimensions(system, from, to);
  if (conversion && (IsBadNumber(conversion->factor) || IsBadNumber(conversion->offset))) {
    ReportFailure(from, to);
    return std::nullopt;
  }
  return conversion;
}

ValueConversion ConvertTableValues(GlobalSystem& system, std::string_view tableUnit, std::string_view requestedUnit,
                                   std::span<double> values, std::string_view label, bool report) {
  const std::size_t differenceMark = requestedUnit.find(" is_difference");
  const std::string from(tableUnit);
  const std::string to(requestedUnit.substr(0, differenceMark));
  // Equal names pass before any lookup, so a unit that the database lacks is no error if both
  // sides use it.
  if (values.empty() || IsNoUnit(from) || IsNoUnit(to) || from == to) return ValueConversion::unchanged;

  const std::string what = label.empty() ? "values" : std::string(label) + " values";
  auto conversion = ConvertUnit(system, from, to);
  if (!conversion) {
    MessageFprintf(stderr, "\nUnable to convert %s from '%s' to '%s'\n", what.c_str(), from.c_str(), to.c_str());
    return ValueConversion::failed;
  }
  if (*conversion == Conversion{}) return ValueConversion::unchanged;

  // A reading of 10 degC is 283.15 K, but a difference of 10 degC is 10 K.
  if (differenceMark != std::string_view::npos) conversion->offset = 0;
  for (double& value : values) value = (*conversion)(value);
  if (report) MessageFprintf(stdout, "\nConverted %s from '%s' to '%s'\n", what.c_str(), from.c_str(), to.c_str());
  return ValueConversion::converted;
}

}  // namespace qel
