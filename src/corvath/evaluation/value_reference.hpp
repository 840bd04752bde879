// A value reference tells where a variable is and when it is up to date: level << 28 | category << 24 | index.
#pragma once

#include <cstdint>

#include "corvath/evaluation/evaluation_context.hpp"

namespace corvath {

enum class VariableCategory : std::uint32_t {
  parameter = 1,
  state = 2,
  derivative = 3,
  output = 4,
  input = 5,
  auxiliary = 6,
  string = 8,
};

struct ValueReference {
  static constexpr ValueReference Decode(std::uint32_t bits) {
    return {static_cast<EvaluationLevel>(bits >> 28), static_cast<VariableCategory>(bits >> 24 & 0xF), bits & 0xFFFFFF};
  }

  constexpr std::uint32_t Encode() const {
    return static_cast<std::uint32_t>(level) << 28 | static_cast<std::uint32_t>(category) << 24 | index;
  }

  EvaluationLevel level;  // that an evaluation must have reached before the value is current
  VariableCategory category;
  std::uint32_t index;  // in the array of the category
};

}  // namespace corvath
