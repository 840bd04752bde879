/*
 * Linearises a model given by a residual F(t, x, x') = 0 around a point. Columns perturbs one
 * unknown, derivative or control at a time and gathers the matrices of E x' = A x + B u and y = C
 * x + D u + F x'. LinearizeAndReduce turns these into an explicit state-space model, which the
 * public functions return or write to a file. The solvers' own matrices come from the same Columns
 * class but skip the reduction.
 */
#include "runtime/solvers/analysis/implicit_linearisation.hpp"

#include <cstdio>
#include <utility>
#include <vector>

#include "platform/scope_exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/linalg/sparse_lu.hpp"
#include "runtime/solvers/analysis/jacobian_file.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/analysis/linearisation_columns.hpp"

namespace qel {
namespace {

constexpr const char* indexLine = "Index of nilpotency is %d\n";

// Each in a slot of the runtime context.
struct ImplicitPerturbation : Perturbation {};
// The number of the next model file is kept in the context, so it carries on from one call to the
// next.
struct LinearModelFileCounter {
  int next = 0;
};

using Matrix = std::unique_ptr<SparseMatrix>;

// Its rows and columns are the free unknowns, controls and observers that the linear analysis asks for.
class Columns {
 public:
  Columns(GlobalSystem& system, SolutionPoint point, const LASpecification& specification,
          std::optional<MatrixKind> kind = std::nullopt)
      : system_(system),
        point_(point),
        controls_(specification.controlVariables),
        observers_(specification.observerVariables),
        free_(FreeUnknowns(specification, static_cast<int>(point.unknowns.size()))),
        kind_(kind.value_or(KindForOrder(static_cast<int>(free_.size())))),
        residuals_(point.unknowns.size()) {}

  // Linearising F = 0 gives -dF/dx' x' = dF/dx x + dF/du u, hence the minus sign here and the plus
  // sign for A and B.
  Matrix LinearizeE() { return ByElement(point_.derivatives, Residuals(-1)); }
  Matrix LinearizeImplicitA(double sign = 1) { return ByElement(point_.unknowns, Residuals(sign)); }
  Matrix LinearizeImplicitB() { return ByControl(Residuals(1)); }
  Matrix LinearizeImplicitC() { return ByElement(point_.unknowns, Observers()); }
  Matrix LinearizeImplicitD() { return ByControl(Observers()); }
  Matrix LinearizeImplicitF() { return ByElement(point_.derivatives, Observers()); }

  // One evaluation refreshes both possible sources of rows: the residuals held here, and the
  // model's variables from which the observers are read.
  void EvaluateResidualForLinearization(CallFlag flag) {
    system_.implicitEquations->Residual(system_, point_.time, point_.unknowns, point_.derivatives, residuals_, flag);
  }

 private:
  // Those elements of an array that an evaluation fills, times the sign.
  struct Rows {
    // This is a view of residuals_ or of the system's variables, so its contents change with each
    // evaluation.
    std::span<const double> array;
    std::span<const int> indices;
    double sign;
  };
  Rows Residuals(double sign) const { return {residuals_, free_, sign}; }
  Rows Observers() const { return {system_.variables, observers_, 1}; }

  Matrix Build(Rows rows, std::span<const int> columns, auto column) {
    // The matrix need not be square: the perturbed quantities are its columns and the gathered
    // elements its rows.
    Matrix matrix = GetSparseMatrixPtr(static_cast<int>(columns.size()), static_cast<int>(rows.indices.size()), kind_);
    const Response response = [&](CallFlag flag, std::span<double> values) {
      EvaluateResidualForLinearization(flag);
      Gather(rows.array, rows.indices, values);
      for (double& value : values) value *= rows.sign;
    };
    // If no matrix was obtained, the null pointer is returned and the model is not evaluated.
    if (matrix) FillColumns(*matrix, columns, [&](int index) { return column(index, response); });
    return matrix;
  }

  // Derivatives are picked by the indices of the free unknowns as well, so the columns of E and A
  // refer to the same unknowns.
  Matrix ByElement(std::span<double> elements, Rows rows) {
    return Build(rows, free_, [&](int unknown, const Response& response) {
      return ColumnForElement(system_, elements[unknown], CallFlag::perturbation, rows.indices.size(), response);
    });
  }

  Matrix ByControl(Rows rows) {
    // The request lives in the slot that PerturbImplicitVariable reads, because a control is a
    // model variable and not an element of the solution that could be moved from outside.
    Perturbation& request = system_.context.Get<ImplicitPerturbation>();
    return Build(rows, controls_, [&](int variable, const Response& response) {
      return ColumnForControl(system_, variable, CallFlag::perturbation, request, rows.indices.size(), response);
    });
  }

  GlobalSystem& system_;
  SolutionPoint point_;
  std::vector<int> controls_;
  std::vector<int> observers_;
  std::vector<int> free_;
  MatrixKind kind_;
  std::vector<double> residuals_;
};

// A last evaluation leaves the model's variables at the point.
std::optional<ImplicitLinearSystem> LinearizeAndReduce(GlobalSystem& system, SolutionPoint point,
                                                       const LASpecification& specification) {
  system.runFlags.SetLinearizationRunning(true);
  // The flag is cleared on each way out, including the early return when the reduction fails.
  const platform::ScopeExit finish([&] { system.runFlags.SetLinearizationRunning(false); });
  Columns columns(system, point, specification);
  // All six matrices are taken at the same point before the reduction changes any of them. Only
  // order 0 of b and d is filled here.
  ImplicitLinearSystem model{.e = columns.LinearizeE(),
                             .a = columns.LinearizeImplicitA(),
                             .b = {columns.LinearizeImplicitB()},
                             .c = columns.LinearizeImplicitC(),
                             .d = {columns.LinearizeImplicitD()},
                             .f = columns.LinearizeImplicitF()};
  columns.EvaluateResidualForLinearization(CallFlag::locked);
  if (!ReduceImplicitSystem(model)) return std::nullopt;
  SubstituteOutputs(model);
  return model;
}

void WriteModel(std::FILE* stream, const ImplicitLinearSystem& model) {
  for (const Matrix* matrix : {&model.a, &model.b[0], &model.c, &model.d[0]}) WriteMatrixRows(stream, matrix->get());
  std::fprintf(stream, indexLine, model.index);
  for (int order = 1; order < ImplicitLinearSystem::controlOrders; ++order) {
    // The higher orders follow the index line, so a reader meets the ordinary model first.
    WriteMatrixRows(stream, model.b[order].get());
    WriteMatrixRows(stream, model.d[order].get());
  }
}

}  // namespace

// Adds the requested offset to a control during an evaluation. With value 2, sign -1 and amount
// 0.001 the variable becomes 1.999. The flag turns to locked only if the offset was really added;
// without a request, or while the variable is still unset, both stay as they were.
void PerturbImplicitVariable(GlobalSystem& system, CallFlag& flag) {
  const Perturbation& request = system.context.Get<ImplicitPerturbation>();
  if (!request.variable || system.variables[*request.variable] == unsetVariable) return;
  system.variables[*request.variable] += request.sign * request.amount;
  flag = CallFlag::locked;
}

std::optional<LinearSystem> GetImplicitLinearSystemMatrices(GlobalSystem& system, SolutionPoint point) {
  std::optional<ImplicitLinearSystem> model = LinearizeAndReduce(system, point, GetLASpecification(system));
  if (!model) return std::nullopt;
  MessagePrintf(indexLine, model->index);
  // Only the order 0 parts of b and d are handed on. The index message is the caller's sole hint
  // that higher orders may exist.
  return LinearSystem{std::move(model->a), std::move(model->b[0]), std::move(model->c), std::move(model->d[0])};
}

std::unique_ptr<SparseMatrix> LinearizeReducedA(GlobalSystem& system, SolutionPoint point) {
  // The default specification stands in for the system's own, so the controls and observers chosen
  // there do not affect the eigenvalues.
  std::optional<ImplicitLinearSystem> model = LinearizeAndReduce(system, point, {});
  return model ? std::move(model->a) : nullptr;
}

void WriteImplicitLinearAnalysisFile(GlobalSystem& system, SolutionPoint point) {
  const std::string name = NextJacobianFileName(system, system.context.Get<LinearModelFileCounter>().next);
  File file = CreateJacobianFile(name);
  if (!file) return;
  const LASpecification& specification = GetLASpecification(system);
  // The file was created before the linearisation, so a failure has to remove it again.
  if (const std::optional<ImplicitLinearSystem> model = LinearizeAndReduce(system, point, specification)) {
    WriteJacobianHeader(file.get(), specification, static_cast<int>(point.unknowns.size()), point.time);
    WriteModel(file.get(), *model);
    WriteFreeUnknownValues(file.get(), specification, point.unknowns);
  } else {
    // Some platforms refuse to remove a file that is still open, so it is closed first.
    file.Close();
    std::remove(name.c_str());
    MessageFprintf(stderr, "Linearization at time %e unsuccessful\n", point.time);
  }
}

StartingJacobians BuildStartingJacobians(GlobalSystem& system, SolutionPoint point, MatrixKind kind) {
  Columns columns(system, point, {}, kind);
  // Both matrices are negated derivatives of the residual. For the residual x' + 2x they hold -1
  // and -2.
  return {columns.LinearizeE(), columns.LinearizeImplicitA(-1)};
}

int IterationMatrixByColumns(GlobalSystem& system, SparseMatrix& p, SolutionPoint point, double cj) {
  // The storage kind is read from p before p is replaced below.
  Columns columns(system, point, {}, p.kind);
  const Matrix e = columns.LinearizeE();
  p = std::move(*columns.LinearizeImplicitA());
  ForEachEntry(*e, [&](int row, int column, double value) {
    // Since e holds -dF/dx', subtracting cj times it yields dF/dx + cj dF/dx'. For x' + 2x and cj
    // = 10 that is 2 + 10 = 12.
    SetSparseMatrixElement(p, row, column, GetSparseMatrixElement(p, row, column) - cj * value);
  });
  // The whole matrix counts as one Jacobian evaluation, however many residuals its columns took.
  system.statistics.CountJacobianEvaluation();
  return FactorMatrix(p);
}

}  // namespace qel
