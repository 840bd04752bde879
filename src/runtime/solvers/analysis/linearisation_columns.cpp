/*
 * Turns a change of one model argument into a column of derivatives. Both kinds of column go
 * through one helper, which remembers the present value, raises the Jacobian flag and passes a
 * probe to the difference routine. The probe either moves the element itself or asks the model to
 * move it during the evaluation. Value and flag are put back on leaving the helper.
 */
#include "runtime/solvers/analysis/linearisation_columns.hpp"

#include <algorithm>
#include <cmath>

#include "platform/scope_exit.hpp"
#include "runtime/solvers/analysis/difference_column.hpp"

namespace qel {
namespace {

// The column of a probe that moves the element from its present value.
std::vector<double> FlaggedColumn(GlobalSystem& system, double& element, std::size_t length, const Probe& probe) {
  const double base = element;
  system.context.switches.SetLinearAnalysisJacobianFlag();
  // Set up before the first probe, so that an exit out of the model's evaluation also restores the
  // element and the flag.
  const platform::ScopeExit restore([&] {
    element = base;
    system.context.switches.ClearLinearAnalysisJacobianFlag();
  });
  return DifferenceColumn(length, base, probe);
}

}  // namespace

std::vector<double> ColumnForElement(GlobalSystem& system, double& element, CallFlag flag, std::size_t length,
                                     const Response& response) {
  // The base is captured as a copy, so each offset counts from the original value and not from the
  // last perturbed one.
  return FlaggedColumn(system, element, length, [&, base = element](double offset, std::span<double> values) {
    element = base + offset;
    response(flag, values);
  });
}

std::vector<double> ColumnForControl(GlobalSystem& system, int variable, CallFlag flagWhenFixed, Perturbation& request,
                                     std::size_t length, const Response& response) {
  // An earlier column has left the variable's value perturbed.
  std::vector<double> unused(length);
  // This evaluation recomputes the variable, so that the base value read below belongs to the
  // operating point. Its response is thrown away.
  response(CallFlag::locked, unused);

  double& control = system.variables[variable];
  if (IsFixedVariable(system, variable)) return ColumnForElement(system, control, flagWhenFixed, length, response);

  // A request left standing would perturb later evaluations as well.
  const platform::ScopeExit withdraw([&] { request = {}; });
  return FlaggedColumn(system, control, length, [&](double offset, std::span<double> values) {
    control = unsetVariable;
    // The request keeps size and direction apart: an offset of -0.01 becomes amount 0.01 with sign
    // -1.
    request = {.variable = variable, .amount = std::abs(offset), .sign = offset > 0 ? 1.0 : -1.0};
    response(CallFlag::perturbation, values);
  });
}

void Gather(std::span<const double> all, std::span<const int> indices, std::span<double> selected) {
  std::ranges::transform(indices, selected.begin(), [all](int index) { return all[index]; });
}

void FillColumns(SparseMatrix& matrix, std::span<const int> indices,
                 const std::function<std::vector<double>(int index)>& column) {
  // Columns are numbered by position in the list, not by index: the indices {4, 7} fill columns 0
  // and 1.
  for (int c = 0; const int index : indices) IncludeExpandedColumnToSparseMatrix(matrix, column(index), c++);
}

}  // namespace qel
