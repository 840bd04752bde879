/*
 * Lets callers use expressions through integer handles, kept in a registry that belongs to the
 * runtime context. Two functions parse a text and store what comes of it; the others look up the
 * handle and pass the call on to the expression. Where values are passed, their number is checked
 * first. A handle that is not found gives a message and a failure result, except in
 * EvaluateExpression, which ends the program.
 */
#include "runtime/data/expressions/expression_registry.hpp"

#include <cstdio>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/data/argument_count.hpp"
#include "runtime/data/handle_table.hpp"

namespace qel {
namespace {

using ExpressionRegistry = HandleTable<Expression, HandleReuse::lowestFree>;

ExpressionRegistry& GetExpressionRegistry(GlobalSystem& system) { return system.context.Get<ExpressionRegistry>(); }

Expression* Find(GlobalSystem& system, const char* routine, int handle) {
  Expression* expression = GetExpressionRegistry(system).Find(handle);
  if (!expression) {
    MessageFprintf(stderr, "Call to %s with invalid index %d\n", routine, handle);
    MessageFprintf(stderr, "No binary tree created with this index\n");
  }
  return expression;
}

// Evaluation indexes the values by variable number with no check of its own, so too short a span
// must be stopped here. Null stands for a bad handle as well as for too few values.
Expression* FindForValues(GlobalSystem& system, const char* routine, int handle, std::size_t valueCount) {
  Expression* expression = Find(system, routine, handle);
  return expression && HasEnough(routine, "inputs", valueCount, expression->variableCount()) ? expression : nullptr;
}

}  // namespace

int CheckExpression(GlobalSystem& system, std::string_view text, const VariableNames& names,
                    const ParseOptions& options) {
  return GetExpressionRegistry(system).AddIfMade(system, Expression::Parse(system, text, names, options));
}

// Only the derivative is stored; the parsed original is dropped on return. With names x and y,
// variables 1 and 1 give the second derivative in x.
int CreateDerivativeExpression(GlobalSystem& system, std::string_view text, const VariableNames& names,
                               std::span<const int> variables) {
  const auto expression = Expression::Parse(system, text, names);
  return expression ? GetExpressionRegistry(system).AddIfMade(system, expression->Differentiated(system, variables))
                    : -1;
}

// A plain double leaves no room to report a bad handle, hence the exit. An arithmetic fault does
// not end the program: Value returns the substitute.
double EvaluateExpression(GlobalSystem& system, int handle, std::span<const double> values) {
  if (Expression* expression = FindForValues(system, "EvaluateExpression", handle, values.size())) {
    return expression->Value(system, values);
  }
  MessageFprintf(stderr, "Terminating Program\n");
  SystemExit(1);
}

bool expeval(GlobalSystem& system, int handle, std::span<const double> values, double& result) {
  Expression* expression = FindForValues(system, "expeval", handle, values.size());
  // When the lookup fails, the caller's result is left untouched.
  return expression && expression->Evaluate(system, values, result);
}

bool expevald(GlobalSystem& system, int handle, int variable, std::span<const double> values, double& result) {
  Expression* expression = FindForValues(system, "expevald", handle, values.size());
  return expression && expression->Derivative(system, variable, values, result);
}

bool expevald2(GlobalSystem& system, int handle, int first, int second, std::span<const double> values,
               double& result) {
  Expression* expression = FindForValues(system, "expevald2", handle, values.size());
  return expression && expression->SecondDerivative(system, first, second, values, result);
}

std::optional<int> EvaluateUnitPowers(GlobalSystem& system, int handle, std::span<const int> powers) {
  const Expression* expression = FindForValues(system, "EvaluateUnitPowers", handle, powers.size());
  return expression ? expression->UnitPower(powers) : std::nullopt;
}

// With flag 0 the branches follow the operands even while discontinuities are locked, so no change
// is flagged by comparisons. The setting covers the derivatives too, as they run through the same
// expression.
bool exphandledisc(GlobalSystem& system, int handle, int flag) {
  Expression* expression = Find(system, "exphandledisc", handle);
  if (!expression) return false;
  if (flag != 0 && flag != 1) {
    MessageFprintf(stderr, "Call to exphandledisc with invalid argument\n");
    MessageFprintf(stderr, "handle_disc flag must be 1 or 0 and is %d.\n", flag);
    return false;
  }
  expression->SetHandleDisc(flag == 1);
  return true;
}

// The lookup comes first so that a bad handle is reported instead of freed. The kept derivatives
// go with the expression.
bool expfree(GlobalSystem& system, int handle) {
  if (!Find(system, "expfree", handle)) return false;
  GetExpressionRegistry(system).Free(handle);
  return true;
}

}  // namespace qel
