// All that an instance's evaluations read and write. Assigning one such value to another of the same model copies in
// place: nothing is allocated and no array moves.
#pragma once

#include <memory_resource>
#include <vector>

#include "corvath/evaluation/evaluation_context.hpp"
#include "corvath/evaluation/model.hpp"

namespace corvath {

struct ModelValues {
  ModelValues(const ModelDimensions& size, std::pmr::memory_resource* memory)
      : x(size.nx, memory),
        xdot(size.nx, memory),
        nominals(size.nx, 1.0, memory),
        p(size.np, memory),
        u(size.nu, memory),
        y(size.ny, memory),
        w(size.nw, memory),
        z(2 * size.nrel, memory),
        stringValues(size.nstr, memory),
        instanceData(memory) {}

  EvaluationContext ContextFor(DemandCode demand, InstanceDataBlock& block) {
    return {demand, levelDone, time, x, u, p, xdot, y, w, z, stringValues, block};
  }
  EvaluationContext ContextFor(DemandCode demand) { return ContextFor(demand, instanceData); }

  SolverRealBlock& solverRealBlock() { return instanceData.solverRealBlock; }
  SolverIntBlock& solverIntBlock() { return instanceData.solverIntBlock; }

  double time = 0;
  EvaluationLevel levelDone = EvaluationLevel::nothing;

  // Integer and Boolean variables are held as doubles too.
  std::pmr::vector<double> x;     // continuous states
  std::pmr::vector<double> xdot;  // their derivatives
  std::pmr::vector<double> nominals;
  std::pmr::vector<double> p;  // parameters
  std::pmr::vector<double> u;  // inputs
  std::pmr::vector<double> y;  // outputs
  std::pmr::vector<double> w;  // auxiliary variables
  std::pmr::vector<double> z;  // event indicators
  std::pmr::vector<StringValue> stringValues;
  InstanceDataBlock instanceData;
};

}  // namespace corvath
