/*
 * Linearises the system at its present point and picks single partial derivatives out of the
 * result. setLADetailsFromIO has to run first, since it tells the analysis which states, inputs
 * and outputs take part; getPartialDerivatives then computes the matrices, and PartialDerivative
 * reads one element.
 */
#include "fmu/newer/partial_derivatives.hpp"

#include <algorithm>
#include <numeric>
#include <vector>

#include "fmu/common/guard.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"

namespace qel {
namespace {

struct AllPorts {
  explicit AllPorts(std::span<const Port> ports) : positions(ports.size()), variables(ports.size()) {
    std::iota(positions.begin(), positions.end(), 0);
    std::ranges::transform(ports, variables.begin(), &Port::variable);
  }

  PortChoice choice() const { return {positions, variables}; }

  std::vector<int> positions;
  std::vector<int> variables;
};

// Puts an array's values back when it goes.
class Restorer {
 public:
  explicit Restorer(std::span<double> array) : array_(array), values_(array.begin(), array.end()) {}
  ~Restorer() { std::ranges::copy(values_, array_.begin()); }
  Restorer(const Restorer&) = delete;
  Restorer& operator=(const Restorer&) = delete;

 private:
  std::span<double> array_;
  std::vector<double> values_;
};

}  // namespace

bool setLADetailsFromIO(Simulation& simulation) {
  const ModelDefinition& definition = simulation.model->definition();
  GlobalSystem& system = *simulation.system;
  // Both AllPorts are temporaries that live to the end of this full expression, so their vectors
  // outlast the call.
  return SetLADetails(GetLASpecification(system), system.explicitStateCount, 0, AllPorts(definition.inputs).choice(),
                      AllPorts(definition.outputs).choice(), {1.0, 1.0, 0.1});
}

std::optional<LinearSystem> getPartialDerivatives(GlobalSystem& system) {
  if (system.time <= timeBeforeStart) return std::nullopt;
  // The copies are taken before the evaluation and written back as the function returns, whether
  // or not the model exited.
  const Restorer states(system.states), variables(system.variables), outputs(system.outputs);
  LinearSystem matrices;
  if (Guard(&system, __func__, [&] { matrices = GetLinearSystemMatrices(system, system.time, system.states); })) {
    return std::nullopt;
  }
  return matrices;
}

double PartialDerivative(const LinearSystem& matrices, ValueReference unknown, ValueReference known) {
  const bool ofOutput = unknown.valueClass() == ValueReferenceClass::output;
  const bool byInput = known.valueClass() == ValueReferenceClass::input;
  // Rows follow the unknown and columns the known: output 2 by state 0 is element (2, 0) of C, and
  // derivative 1 by input 3 is element (1, 3) of B.
  const SparseMatrix& matrix = ofOutput ? *(byInput ? matrices.d : matrices.c) : *(byInput ? matrices.b : matrices.a);
  return GetSparseMatrixElement(matrix, unknown.index(), known.index());
}

}  // namespace qel
