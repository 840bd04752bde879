#include "runtime/core/initial_states.hpp"

#include <algorithm>
#include <optional>

#include "platform/c_locale.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

struct LabelledValue {
  std::string label;
  double value;
  SetFlags flags;
  std::string freeText;
};

using SetRequest = LabelledValue;

// Its value is the one from before the requests.
struct RegisteredState : LabelledValue {
  int index;
};

struct RegisteredCallback {
  std::vector<std::string> labels;
  InitCallback call;
  std::vector<std::optional<int>> states;
};

struct InitialStateRegister {
  std::vector<RegisteredState> states;
  std::vector<SetRequest> requests;
  std::vector<RegisteredCallback> callbacks;
};

constexpr int registerSlot = QelGetPropertyIndex("INITIAL_STATE_REGISTER");

InitialStateRegister& GetInitialStateRegister(GlobalSystem& system) {
  std::any& slot = system.propertySlots[registerSlot];
  if (!slot.has_value()) {
    slot = InitialStateRegister();
    InstallAtEnd(system, [&slot](int) { slot.reset(); });
  }
  return std::any_cast<InitialStateRegister&>(slot);
}

// One request applied to one registered state.
struct Assignment {
  const SetRequest* request;
  const RegisteredState* target;
};

using Assignments = std::vector<Assignment>;

Assignments Assign(InitialStateRegister& registered, std::span<double> values) {
  for (RegisteredState& state : registered.states) state.value = values[state.index];
  Assignments assignments;
  for (const SetRequest& request : registered.requests) {
    for (const RegisteredState& state : registered.states) {
      if (state.label != request.label) continue;
      values[state.index] = request.value;
      assignments.push_back({&request, &state});
    }
  }
  return assignments;
}

void ApplyInitCallbacks(const InitialStateRegister& registered, const Assignments& assignments,
                        std::span<const double> values) {
  const auto wasSet = [&](const std::string& label) {
    return std::ranges::any_of(assignments, [&](const Assignment& made) { return made.request->label == label; });
  };
  for (const RegisteredCallback& callback : registered.callbacks) {
    if (std::ranges::none_of(callback.labels, wasSet)) continue;
    std::vector<double> own;
    own.reserve(callback.states.size());
    for (const std::optional<int> index : callback.states) own.push_back(index ? values[*index] : 0);
    callback.call(own);
  }
}

class Report {
 public:
  Report(const InitialStateRegister& registered, const Assignments& assignments, std::span<const double> values)
      : assignments_(assignments) {
    DescribeSetStates(values);
    for (const SetRequest& request : registered.requests) CheckRequest(request);
    DescribeUnsetStates(registered.states);
  }

  bool foundProblems() const { return foundProblems_; }

  void Print() const {
    for (const std::string& line : lines_) MessagePrintf("%s\n", line.c_str());
    if (!foundProblems_) return;
    MessageFprintf(stderr, "problems were found while overwriting some initial states,\n");
    MessageFprintf(stderr, "see log window for details.\n");
  }

 private:
  static constexpr const char* rule = "==================================";

  void Add(std::initializer_list<std::string> lines) { lines_.insert(lines_.end(), lines); }

  void Add(const LabelledValue& item) {
    Add({platform::Format("[%s] = %lf   %s", item.label.c_str(), item.value, item.freeText.c_str())});
  }

  template <class Condition>
  Assignments Where(Condition condition) const {
    Assignments found;
    std::ranges::copy_if(assignments_, std::back_inserter(found), condition);
    return found;
  }

  void DescribeSetStates(std::span<const double> values) {
    if (assignments_.empty()) return;
    Add({rule, "succesfully applied set requests", "original initial values visible in Tarnwick", "->",
         "have been replaced with new initial values", "[LABEL] = value   freeText"});
    std::vector<bool> described(values.size());
    for (const Assignment& first : assignments_) {
      const int index = first.target->index;
      if (described[index]) continue;
      described[index] = true;
      DescribeState(Where([&](const Assignment& made) { return made.target->index == index; }), values[index]);
    }
    Add({rule});
  }

  void DescribeState(const Assignments& toState, double finalValue) {
    const bool setRepeatedly = toState.size() > 1;
    if (!setRepeatedly) {
      Add({"----------------------------------"});
    } else if (std::ranges::any_of(toState, [](const Assignment& made) { return made.target->flags.exclusive; })) {
      Add({"xxxxxx erroneous multiple affectations xxxxxx"});
    }
    for (const Assignment& made : toState) Add(*made.target);
    Add({"->"});
    for (const Assignment& made : toState) Add(*made.request);
    if (setRepeatedly) Add({platform::Format("final value %lf", finalValue)});
    foundProblems_ |= setRepeatedly;
  }

  void CheckRequest(const SetRequest& request) {
    const Assignments matches = Where([&](const Assignment& made) { return made.request == &request; });
    const bool tooMany = matches.size() > 1 && request.flags.exclusive;
    const bool tooFew = matches.empty() && request.flags.required;
    if (!tooMany && !tooFew) return;
    foundProblems_ = true;
    Add({tooMany ? "multiple targets matched (error)" : "no target found (error)"});
    Add(request);
    for (const Assignment& made : matches) Add({made.target->freeText});
  }

  void DescribeUnsetStates(std::span<const RegisteredState> states) {
    const auto isUnset = [&](const RegisteredState& state) {
      return std::ranges::count(assignments_, &state, &Assignment::target) == 0;
    };
    if (std::ranges::none_of(states, isUnset)) return;
    Add({rule, "registered variables that were not the target", "of a set request (this is probably normal)"});
    for (const RegisteredState& state : states) {
      if (isUnset(state)) Add(state);
    }
    Add({rule});
  }

  const Assignments& assignments_;
  std::vector<std::string> lines_;
  bool foundProblems_ = false;
};

}  // namespace

void RegisterInitialState(GlobalSystem& system, std::string label, const double* state, SetFlags flags,
                          std::string freeText) {
  if (const auto index = StateIndexOfPointer(system, state)) {
    GetInitialStateRegister(system).states.push_back({{std::move(label), 0, flags, std::move(freeText)}, *index});
  }
}

void AddSetRequest(GlobalSystem& system, std::string label, double value, SetFlags flags, std::string freeText) {
  GetInitialStateRegister(system).requests.push_back({std::move(label), value, flags, std::move(freeText)});
}

void RegisterInitCallback(GlobalSystem& system, std::vector<std::string> labels, InitCallback callback,
                          std::span<const double* const> states) {
  RegisteredCallback registered{std::move(labels), std::move(callback), {}};
  for (const double* state : states) registered.states.push_back(StateIndexOfPointer(system, state));
  GetInitialStateRegister(system).callbacks.push_back(std::move(registered));
}

void ApplySetRequests(GlobalSystem& system, std::span<double> stateValues, bool alwaysReport) {
  if (!system.propertySlots[registerSlot].has_value()) return;
  // A copy, as a callback may register more.
  InitialStateRegister registered = GetInitialStateRegister(system);
  const Assignments assignments = Assign(registered, stateValues);
  ApplyInitCallbacks(registered, assignments, stateValues);

  const Report report(registered, assignments, stateValues);
  if (alwaysReport || report.foundProblems()) report.Print();
  if (!report.foundProblems()) return;
  MessageFprintf(stderr, "Error encountered while processing set value requests.\n");
  MessageFprintf(stderr, "Terminating.\n");
  SystemExit(0);
}

}  // namespace qel
