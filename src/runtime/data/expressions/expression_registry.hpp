// Expressions addressed by integer handles, which are valid until they are freed or the run ends.
//
// Creation gives -1 when the text is refused. An invalid handle is reported and makes the call fail; only in
// EvaluateExpression does it end the run.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "runtime/core/global_system.hpp"
#include "runtime/data/expressions/expression.hpp"

namespace qel {

int CheckExpression(GlobalSystem& system, std::string_view text, const VariableNames& names,
                    const ParseOptions& options);

inline int CreateExpression(GlobalSystem& system, std::string_view text, const VariableNames& names, bool checkNames) {
  return CheckExpression(system, text, names, {.checkNames = checkNames});
}

inline int CreateCheckedExpression(GlobalSystem& system, std::string_view text, const VariableNames& names) {
  return CheckExpression(system, text, names, {});
}

inline int TryCreateExpression(GlobalSystem& system, std::string_view text, const VariableNames& names, bool quiet) {
  return CheckExpression(system, text, names, {.quiet = quiet});
}

// Registers the text's derivative by each of the variables, numbered from 1, in turn.
int CreateDerivativeExpression(GlobalSystem& system, std::string_view text, const VariableNames& names,
                               std::span<const int> variables);

double EvaluateExpression(GlobalSystem& system, int handle, std::span<const double> values);
bool expeval(GlobalSystem& system, int handle, std::span<const double> values, double& result);
bool expevald(GlobalSystem& system, int handle, int variable, std::span<const double> values, double& result);
bool expevald2(GlobalSystem& system, int handle, int first, int second, std::span<const double> values, double& result);
std::optional<int> EvaluateUnitPowers(GlobalSystem& system, int handle, std::span<const int> powers);

// The flag, 0 or 1, says whether the expression keeps its branches while discontinuities are locked.
bool exphandledisc(GlobalSystem& system, int handle, int flag);

bool expfree(GlobalSystem& system, int handle);

}  // namespace qel
