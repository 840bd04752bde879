#include "fmi/base_units.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace fmi {
namespace {

struct Symbol {
  std::string_view name;
  BaseUnit unit;
};

constexpr Symbol symbols[] = {
    {"1", {}},
    {"null", {}},
    {"%", {.factor = 0.01}},
    {"kg", {.kg = 1}},
    {"m", {.m = 1}},
    {"cm", {.m = 1, .factor = 1e-2}},
    {"mm", {.m = 1, .factor = 1e-3}},
    {"s", {.s = 1}},
    {"min", {.s = 1, .factor = 60}},
    {"Hz", {.s = -1}},
    {"A", {.ampere = 1}},
    {"K", {.kelvin = 1}},
    {"degC", {.kelvin = 1, .offset = 273.15}},
    {"rad", {.rad = 1}},
    {"degree", {.rad = 1, .factor = std::numbers::pi / 180}},
    {"rev", {.rad = 1, .factor = 2 * std::numbers::pi}},
    {"N", {.kg = 1, .m = 1, .s = -2}},
    {"Nm", {.kg = 1, .m = 2, .s = -2}},
    {"J", {.kg = 1, .m = 2, .s = -2}},
    {"W", {.kg = 1, .m = 2, .s = -3}},
    {"V", {.kg = 1, .m = 2, .s = -3, .ampere = -1}},
};

// left * right^exponent. An offset has no meaning in a product, which therefore speaks of differences.
BaseUnit Product(const BaseUnit& left, const BaseUnit& right, int exponent) {
  return {.kg = left.kg + exponent * right.kg,
          .m = left.m + exponent * right.m,
          .s = left.s + exponent * right.s,
          .ampere = left.ampere + exponent * right.ampere,
          .kelvin = left.kelvin + exponent * right.kelvin,
          .rad = left.rad + exponent * right.rad,
          .factor = left.factor * std::pow(right.factor, exponent)};
}

// The last "*" or "/" outside parentheses that is no part of a "**".
std::size_t LastOperator(std::string_view name) {
  std::size_t last = name.npos;
  int depth = 0;
  for (std::size_t i = 0; i < name.size(); ++i) {
    depth += (name[i] == '(') - (name[i] == ')');
    if (name.substr(i).starts_with("**")) {
      ++i;
    } else if (depth == 0 && (name[i] == '*' || name[i] == '/')) {
      last = i;
    }
  }
  return last;
}

}  // namespace

std::optional<BaseUnit> FindBaseUnit(std::string_view name) {
  if (const std::size_t split = LastOperator(name); split != name.npos) {
    const auto left = FindBaseUnit(name.substr(0, split));
    const auto right = FindBaseUnit(name.substr(split + 1));
    if (!left || !right) return std::nullopt;
    return Product(*left, *right, name[split] == '*' ? 1 : -1);
  }
  // The square belongs to the metre alone.
  if (name == "kgm**2") return BaseUnit{.kg = 1, .m = 2};
  if (name.ends_with("**2")) {
    const auto base = FindBaseUnit(name.substr(0, name.size() - 3));
    return base ? std::optional(Product({}, *base, 2)) : std::nullopt;
  }
  if (name.starts_with('(') && name.ends_with(')')) return FindBaseUnit(name.substr(1, name.size() - 2));
  const auto* symbol = std::ranges::find(symbols, name, &Symbol::name);
  return symbol != std::end(symbols) ? std::optional(symbol->unit) : std::nullopt;
}

}  // namespace fmi
