// What one evaluation of a model works on: the contract between the FMI layer, the evaluation driver and the equations.
#pragma once

#include <array>
#include <span>
#include <string_view>

#include "corvath/support/runtime/instance_data.hpp"

namespace corvath {

// What the caller wants. Each of the first levels includes those below it.
enum class DemandCode : int {
  initialization = 0,
  outputs = 1,
  derivatives = 2,
  auxiliaries = 3,
  eventIndicators = 4,
  eventIteration = 5,
  terminalSection = 7,
};

// How much is up to date for the present time and values: the demand that was served last. Any level above those
// named here covers them all.
enum class EvaluationLevel : int {
  uninitialized = -1,
  nothing = 0,
  outputs = 1,
  derivatives = 2,
  auxiliaries = 3,
  eventIndicators = 4,
};

constexpr EvaluationLevel LevelOf(DemandCode demand) { return static_cast<EvaluationLevel>(demand); }
constexpr DemandCode DemandFor(EvaluationLevel level) { return static_cast<DemandCode>(level); }

// The value of a String variable, at most 500 characters. The master may keep the pointer to it.
class StringValue {
 public:
  StringValue& operator=(std::string_view text) {
    characters_[text.copy(characters_.data(), characters_.size() - 1)] = '\0';
    return *this;
  }
  const char* c_str() const { return characters_.data(); }

 private:
  std::array<char, 501> characters_{};
};

struct EvaluationContext {
  DemandCode demand;
  EvaluationLevel& levelDone;
  double time;
  std::span<double> states;  // only an event may change them
  std::span<const double> inputs;
  std::span<const double> parameters;
  std::span<double> derivatives;
  std::span<double> outputs;
  std::span<double> auxiliaries;
  std::span<double> eventIndicators;  // relation i, counted from 1, owns 2i - 2 and 2i - 1
  std::span<StringValue> strings;
  InstanceDataBlock& block;  // with the two solver blocks
  QiErr qiErr = QiErr::ok;
};

}  // namespace corvath
