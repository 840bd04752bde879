#include "runtime/solvers/analysis/linearisation.hpp"

#include <vector>

#include "runtime/solvers/analysis/jacobian_file.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/analysis/linearisation_columns.hpp"

namespace qel {
namespace {

// The run counts as linearising for as long as this lives.
class Linearisation {
 public:
  Linearisation(GlobalSystem& system, double t, std::span<double> unknowns)
      : system_(system),
        specification_(GetLASpecification(system)),
        t_(t),
        unknowns_(unknowns),
        free_(FreeUnknowns(specification_, static_cast<int>(unknowns.size()))),
        derivatives_(unknowns.size()) {
    system_.runFlags.SetLinearizationRunning(true);
  }
  ~Linearisation() { system_.runFlags.SetLinearizationRunning(false); }
  Linearisation(const Linearisation&) = delete;
  Linearisation& operator=(const Linearisation&) = delete;

  std::unique_ptr<SparseMatrix> LinearizeA() { return ByState(derivatives_, free_); }
  std::unique_ptr<SparseMatrix> LinearizeB() { return ByControl(derivatives_, free_); }
  std::unique_ptr<SparseMatrix> LinearizeC() { return ByState(system_.variables, specification_.observerVariables); }
  std::unique_ptr<SparseMatrix> LinearizeD() { return ByControl(system_.variables, specification_.observerVariables); }

  void Evaluate(CallFlag flag) { system_.equations->ModelCalc(system_, derivatives_, unknowns_, t_, flag); }

 private:
  // The matrix whose rows are those elements of the array that an evaluation fills.
  template <class Column>
  std::unique_ptr<SparseMatrix> Build(std::span<const double> array, std::span<const int> rows,
                                      std::span<const int> columns, Column column) {
    auto matrix = GetSparseMatrixPtr(static_cast<int>(columns.size()), static_cast<int>(rows.size()),
                                     KindForOrder(static_cast<int>(free_.size())));
    const Response response = [&](CallFlag flag, std::span<double> values) {
      Evaluate(flag);
      Gather(array, rows, values);
    };
    if (matrix) FillColumns(*matrix, columns, [&](int index) { return column(index, response); });
    return matrix;
  }

  std::unique_ptr<SparseMatrix> ByState(std::span<const double> array, std::span<const int> rows) {
    return Build(array, rows, free_, [&](int unknown, const Response& response) {
      return ColumnForElement(system_, unknowns_[unknown], CallFlag::locked, rows.size(), response);
    });
  }

  std::unique_ptr<SparseMatrix> ByControl(std::span<const double> array, std::span<const int> rows) {
    return Build(array, rows, specification_.controlVariables, [&](int variable, const Response& response) {
      return ColumnForControl(system_, variable, CallFlag::locked, system_.context.perturbation, rows.size(), response);
    });
  }

  GlobalSystem& system_;
  const LASpecification& specification_;
  double t_;
  std::span<double> unknowns_;
  std::vector<int> free_;
  std::vector<double> derivatives_;
};

struct JacobianFileCounter {
  int next = 0;
};

}  // namespace

LinearSystem GetLinearSystemMatrices(GlobalSystem& system, double t, std::span<double> unknowns) {
  Linearisation around(system, t, unknowns);
  LinearSystem matrices{around.LinearizeA(), around.LinearizeB(), around.LinearizeC(), around.LinearizeD()};
  around.Evaluate(CallFlag::locked);
  return matrices;
}

std::unique_ptr<SparseMatrix> LinearizeA(GlobalSystem& system, double t, std::span<double> unknowns) {
  Linearisation around(system, t, unknowns);
  std::unique_ptr<SparseMatrix> a = around.LinearizeA();
  around.Evaluate(CallFlag::locked);
  return a;
}

void WriteLinearAnalysisFile(GlobalSystem& system, double t, std::span<double> unknowns) {
  const File file = CreateJacobianFile(NextJacobianFileName(system, system.context.Get<JacobianFileCounter>().next));
  if (!file) return;
  const LASpecification& specification = GetLASpecification(system);
  WriteJacobianHeader(file.get(), specification, static_cast<int>(unknowns.size()), t);
  const auto [a, b, c, d] = GetLinearSystemMatrices(system, t, unknowns);
  for (const SparseMatrix* matrix : {a.get(), b.get(), c.get(), d.get()}) WriteMatrixRows(file.get(), matrix);
  WriteFreeUnknownValues(file.get(), specification, unknowns);
}

}  // namespace qel
