// Overwriting initial states by label. While the components initialise, some offer their states under labels and others
// ask for a label to be given a value; then every request is applied to every state of its label. All of it is
// forgotten at the end of the run.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

namespace qel {

struct GlobalSystem;

struct SetFlags {
  bool exclusive = false;  // it is an error for the state to be set twice, or for the request to set two states
  bool required = false;   // it is an error for the request to set none
};

// The free texts only appear in the report. An address that is not a state's is ignored.
void RegisterInitialState(GlobalSystem& system, std::string label, const double* state, SetFlags flags,
                          std::string freeText);
void AddSetRequest(GlobalSystem& system, std::string label, double value, SetFlags flags, std::string freeText);

// The callback gets the new values of the states, if a request with one of the labels has set any state at all. An
// address that is not a state's gives it 0.
using InitCallback = std::function<void(std::span<const double> values)>;
void RegisterInitCallback(GlobalSystem& system, std::vector<std::string> labels, InitCallback callback,
                          std::span<const double* const> states);

// Conflicting or unmet requests end the run with code 0, after a report on stdout.
void ApplySetRequests(GlobalSystem& system, std::span<double> stateValues, bool alwaysReport = false);

}  // namespace qel
