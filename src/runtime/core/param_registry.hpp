// The table through which every parameter of a model is reached by one index. An entry says where its value lives,
// whether the host has set it, and which component instance owns it.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "runtime/core/run_files.hpp"

namespace qel {

struct GlobalSystem;

// The first three live in the registry's own arrays, the others in the arrays that it is bound to.
enum class ParamType { integer, real, text, fixedVariable, stateInitialValue, extraReal };

// The numbers of the next three are what a host sees.
enum class ParamTypeClass { integer = 0, real = 1, text = 2 };
enum class ParamRole { parameter = 0, stateInitialValue = 1, fixedVariable = 2 };
enum class ParamResult {
  ok = 1,
  cannotOpen = -1,
  cannotRead = -2,
  invalidIndex = -3,
  wrongType = -4,
  cannotEvaluate = -5,
};

struct ParamRegistryEntry {
  ParamType type = ParamType::real;
  int valueIndex = 0;      // in the array of its type
  int variableIndex = -1;  // the variable that a fixed variable or an initial value sets
  int instanceIndex = 0;   // the owner, among the instance names
};

// Only an operation that gives ParamResult::ok has changed anything, its results included.
class ParamRegistry {
 public:
  // The three value arrays are as long as the entries need, and never move. Values start as 0 or empty.
  ParamRegistry(std::span<const ParamRegistryEntry> entries, std::vector<std::string> instanceNames);

  int size() const { return static_cast<int>(entries_.size()); }
  std::span<const int> integers() const { return integers_; }
  std::span<const double> reals() const { return reals_; }
  std::span<const std::string> texts() const { return texts_; }

  // From now on the entries of the last three types are the live elements of these arrays, which at once receive the
  // values that the host has set. An entry whose array is empty reads as the value that it was last given.
  void Bind(std::span<double> variables, std::span<double> states, std::span<double> extraReals);

  ParamResult GetIntParamSlot(int index, int*& slot);
  ParamResult GetRealParamSlot(int index, double*& slot);
  ParamResult GetTextParamSlot(int index, std::string*& slot);

  ParamResult GetIntParam(int index, int& value);
  ParamResult GetRealParam(int index, double& value);
  // The registry's own text, which lasts until the entry is next set.
  ParamResult GetTextParam(int index, const char*& text);

  ParamResult SetIntParam(int index, int value);
  ParamResult SetRealParam(int index, double value);
  ParamResult SetTextParam(int index, std::string_view text);
  // Evaluates or expands the text over the system's global parameters. An integer is truncated.
  ParamResult SetParamFromText(GlobalSystem& system, int index, std::string_view text);

  // Makes the entry's present value the host's, which every later filling keeps.
  ParamResult MarkParamSet(int index);
  // Lets the next filling overwrite every entry again.
  void ResetReadStates();

  ParamResult GetParamTypeClass(int index, ParamTypeClass& typeClass) const;
  // The first entry that sets the variable. If there is none, the index becomes -1.
  ParamResult FindParamFromVariable(int variableIndex, int& index, ParamRole& role) const;

  // Filling, from one value text or one line for each entry. An entry that the host has set gets the host's value
  // again, which a run may have moved on from. The first that fails ends the filling; the message names its owner.
  ParamResult FillParamsFromStrings(GlobalSystem& system, std::span<const std::string_view> valueTexts,
                                    std::string& message);
  ParamResult ReadParamsFromFile(GlobalSystem& system, const std::string& fileName, std::string& message);

 private:
  struct Entry : ParamRegistryEntry {
    bool setByHost = false;
    double givenValue = 0;  // of the bound types: outlives the array, and what a run does to it
  };

  bool Contains(int index) const { return index >= 0 && index < size(); }
  ParamResult CheckAccess(int index, ParamTypeClass typeClass) const;
  double& RealSlot(Entry& entry);
  void RestoreHostValue(Entry& entry);
  ParamResult FillEntry(GlobalSystem& system, int index, std::string_view text, std::string& message);

  std::vector<Entry> entries_;
  std::vector<std::string> instanceNames_;
  std::vector<int> integers_;
  std::vector<double> reals_;
  std::vector<std::string> texts_;
  std::span<double> variables_;
  std::span<double> states_;
  std::span<double> extraReals_;
};

// Some of the texts name the run's parameter data file.
std::string GetParamErrorMessage(ParamResult result, const RunFileNames& files);

}  // namespace qel
