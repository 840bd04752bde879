/*
 * Builds the matrices A, B, C and D of an explicit model column by column, and writes them to a
 * numbered file. A short-lived object holds the operating point, the list of free unknowns and a
 * buffer for the derivatives. Each column perturbs one unknown or control, evaluates the model
 * with its branches locked, and picks the wanted rows from the derivatives or from the model's
 * variables. Because the columns leave the variables perturbed, the public functions finish with
 * one evaluation at the restored point.
 */
#include "runtime/solvers/analysis/linearisation.hpp"

#include <functional>
#include <vector>

#include "runtime/solvers/analysis/jacobian_file.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/analysis/linearisation_columns.hpp"

namespace qel {
namespace {

// The run counts as linearising for as long as this lives.
class Linearisation {
 public:
  // Members are initialised in the order of their declaration, so specification_ has to stay
  // declared before free_, which is computed from it.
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
  // A copy would clear the running flag at its own end, while the first object was still at work.
  Linearisation(const Linearisation&) = delete;
  Linearisation& operator=(const Linearisation&) = delete;

  std::unique_ptr<SparseMatrix> LinearizeA() { return Build(free_, free_, &Linearisation::DerivativeColumnForState); }
  std::unique_ptr<SparseMatrix> LinearizeB() {
    return Build(free_, controls(), &Linearisation::DerivativeColumnForControl);
  }
  std::unique_ptr<SparseMatrix> LinearizeC() {
    return Build(observers(), free_, &Linearisation::ObserverColumnForState);
  }
  std::unique_ptr<SparseMatrix> LinearizeD() {
    return Build(observers(), controls(), &Linearisation::ObserverColumnForControl);
  }

  void Evaluate(CallFlag flag) { system_.equations->ModelCalc(system_, derivatives_, unknowns_, t_, flag); }

 private:
  using Column = std::vector<double>;
  using Indices = std::span<const int>;

  Indices controls() const { return specification_.controlVariables; }
  Indices observers() const { return specification_.observerVariables; }

  // The matrix takes its column count first, then its rows. The kind follows from the number of
  // free unknowns alone, so all four matrices agree in it whatever their own shapes. A null matrix
  // means there is nothing to fill, and no evaluation is made for it.
  std::unique_ptr<SparseMatrix> Build(Indices rows, Indices columns, Column (Linearisation::*column)(int)) {
    auto matrix = GetSparseMatrixPtr(static_cast<int>(columns.size()), static_cast<int>(rows.size()),
                                     KindForOrder(static_cast<int>(free_.size())));
    if (matrix) FillColumns(*matrix, columns, std::bind_front(column, this));
    return matrix;
  }

  Column DerivativeColumnForState(int unknown) { return ByState(unknown, derivatives_, free_); }
  Column DerivativeColumnForControl(int variable) { return ByControl(variable, derivatives_, free_); }
  Column ObserverColumnForState(int unknown) { return ByState(unknown, system_.variables, observers()); }
  Column ObserverColumnForControl(int variable) { return ByControl(variable, system_.variables, observers()); }

  Column ByState(int unknown, std::span<const double> array, Indices rows) {
    // The element is passed by reference into the caller's own array, which is also what the
    // evaluation reads.
    return ColumnForElement(system_, unknowns_[unknown], CallFlag::locked, rows.size(), Reading(array, rows));
  }

  Column ByControl(int variable, std::span<const double> array, Indices rows) {
    return ColumnForControl(system_, variable, CallFlag::locked, system_.context.perturbation, rows.size(),
                            Reading(array, rows));
  }

  // Those elements of an array that the evaluation fills.
  Response Reading(std::span<const double> array, Indices rows) {
    // The spans are captured by value but still point at the live arrays, so gathering after the
    // evaluation sees the new results.
    return [this, array, rows](CallFlag flag, std::span<double> values) {
      Evaluate(flag);
      Gather(array, rows, values);
    };
  }

  GlobalSystem& system_;
  const LASpecification& specification_;
  double t_;
  std::span<double> unknowns_;
  std::vector<int> free_;
  std::vector<double> derivatives_;
};

// Lives in the runtime context, so each system numbers its own files.
struct JacobianFileCounter {
  int next = 0;
};

}  // namespace

LinearSystem GetLinearSystemMatrices(GlobalSystem& system, double t, std::span<double> unknowns) {
  Linearisation around(system, t, unknowns);
  // Braced initialisers are evaluated from left to right, so the matrices are built one after
  // another. They share the unknowns and the derivative buffer.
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
  // The number is used up even if the file cannot be created.
  const File file = CreateJacobianFile(NextJacobianFileName(system, system.context.Get<JacobianFileCounter>().next));
  if (!file) return;
  const LASpecification& specification = GetLASpecification(system);
  WriteJacobianHeader(file.get(), specification, static_cast<int>(unknowns.size()), t);
  const auto [a, b, c, d] = GetLinearSystemMatrices(system, t, unknowns);
  // Null matrices print nothing, so a reader must take the layout from the header. With 2 free
  // unknowns, 1 control and no observer there are two rows of A, two of B, and then the unknowns.
  for (const SparseMatrix* matrix : {a.get(), b.get(), c.get(), d.get()}) WriteMatrixRows(file.get(), matrix);
  WriteFreeUnknownValues(file.get(), specification, unknowns);
}

}  // namespace qel
