// Global parameters: named reals, integers and texts that belong to the whole model. The model or a file declares them
// with value texts, the host may change them, and parameter values and expressions refer to them by name.
//
// The newer revision evaluates the value texts on request and remembers which values the host has set. The older one
// evaluates at declaration, and reads the global-parameter files when a value is first asked for.
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

struct RuntimeContext;
struct GlobalSystem;

// The expression evaluator. It lives in a higher layer, which installs it in each context.

enum class ExpressionParse {
  plain,    // as CreateExpression
  checked,  // as CreateCheckedExpression
};

struct ExpressionOutcome {
  bool parsed = false;
  std::optional<double> value;  // nothing if the text was not parsed or its evaluation failed
};

// Parses a text that has no variables of its own, evaluates it and frees it.
using GlobalParamEvaluator = ExpressionOutcome (*)(GlobalSystem& system, std::string_view text, ExpressionParse parse);

// Until this is called, no text parses.
void SetGlobalParamEvaluator(RuntimeContext& context, GlobalParamEvaluator evaluator);

// The table.

// Integers are kept among the reals, and are not rounded.
enum class GlobalParamType { none = 0, real = 1, integer = 2, text = 3 };

enum class GlobalParamState {
  declared,    // has no value yet
  evaluated,   // from its value text
  setByHost,   // so kept by HostValues::keep
  evaluating,  // also after an evaluation that failed
};

// Parallel arrays in the order of declaration.
template <class Value>
struct GlobalParamList {
  std::vector<std::string> names;
  std::vector<std::string> valueTexts;
  std::vector<GlobalParamState> states;
  std::vector<Value> values;
};

// A set of global-parameter files.
struct GlobalParamFileSet {
  std::string circuit;
  std::string directory;
  std::string extension;  // of the run: empty, or starting with a dot
};

struct GlobalParamTable {
  GlobalParamList<double> reals;
  GlobalParamList<std::string> texts;
  std::optional<GlobalParamFileSet> master;  // read before the run's own files
  bool read = false;                         // the table counts as filled, so no file is looked for
};

// Declaration and evaluation. Each clears the message, and leaves the reason there when it gives false.

// The first declaration of a name wins; later ones are ignored. A name that starts with "zz__HIDDEN_" stands for the
// name and the value text that its own value text hides.
bool AddGlobalParam(GlobalSystem& system, std::string_view name, std::string_view valueText, GlobalParamType type,
                    std::string& message);
bool IsHiddenGlobalParamName(std::string_view name);

enum class HostValues { overwrite, keep };

bool EvaluateGlobalParam(GlobalSystem& system, std::size_t index, GlobalParamType list, HostValues hostValues,
                         std::string& message);
// Every real and then every text, in the order of declaration. The message is that of the last one that failed.
bool EvaluateGlobalParams(GlobalSystem& system, HostValues hostValues, std::string& message);

// The host's changes. False if there is no such parameter and none was added. The newer revision adds no name that the
// other list holds.

bool ChangeOrAddRealGlobalParamValue(GlobalSystem& system, std::string_view name, double value, bool add);
bool ChangeOrAddIntGlobalParamValue(GlobalSystem& system, std::string_view name, int value, bool add);
bool ChangeOrAddTextGlobalParamValue(GlobalSystem& system, std::string_view name, std::string_view text, bool add);
// Overwrites the values of all reals; false if there are values, but not as many as there are reals.
bool SetGlobalParamValuesArray(GlobalSystem& system, std::span<const double> values);

// Views, which last until the next parameter is added.

std::span<const std::string> GetRealGlobalParamNames(GlobalSystem& system);
std::span<const double> GetRealGlobalParamValues(GlobalSystem& system);
std::span<const std::string> GetTextGlobalParamNames(GlobalSystem& system);
std::span<const std::string> GetTextGlobalParamValues(GlobalSystem& system);
std::size_t GetRealGlobalParamCount(GlobalSystem& system);

// Nothing for a parameter that is unknown or only declared.
std::optional<double> GetRealGlobalParamValue(GlobalSystem& system, std::string_view name);
std::optional<std::string_view> GetTextGlobalParamValue(GlobalSystem& system, std::string_view name);
// Whether an expression may use the parameter.
bool IsRealGlobalParamSet(const GlobalSystem& system, std::size_t index);

// Texts that refer to global parameters.

// Prints a message if the text cannot be parsed.
std::optional<double> EvaluateGlobalParamExpression(GlobalSystem& system, std::string_view text);
// Replaces each ${name} of a text parameter by its value, and likewise a text that is just such a name. Letter case is
// ignored. A reference that leads back to itself stays.
std::string ExpandGlobalParamText(GlobalSystem& system, std::string_view text);

// Files.

void SetGlobalParamsRead(GlobalSystem& system, bool read);
// The path is the master's base name; the extension, which may be empty, has no dot.
void DeclareMasterGPsToBeRead(GlobalSystem& system, std::string_view path, std::string_view extension);
// Unless the table counts as filled, declares the parameters of the master's files and then of the run's own, until
// the end of the run.
bool QelReadGPFile(GlobalSystem& system);

// Empties the table, which then no longer counts as filled.
void ResetGlobalParams(GlobalSystem& system);

}  // namespace qel
