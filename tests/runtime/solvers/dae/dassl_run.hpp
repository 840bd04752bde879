// An implicit problem with all that a caller of DASSL keeps.
#pragma once

#include "runtime/solvers/dae/dassl.hpp"
#include "tests/runtime/solvers/dae/implicit_problem.hpp"

namespace qel {

struct DasslRun : ImplicitProblem {
  explicit DasslRun(ImplicitCase problem, double relative = 1e-7, double absolute = 1e-7,
                    MatrixKind kind = MatrixKind::dense)
      : ImplicitProblem(std::move(problem)),
        matrix(GetSparseMatrixPtr(system.unknownCount, system.unknownCount, kind)),
        rtol(y.size(), relative),
        atol(y.size(), absolute) {}

  // Calls in a row continue the same integration, since t, y, yp, info and both work arrays carry
  // over from one to the next.
  DaeStatus To(double target) {
    tout = target;
    RunStatistics& s = system.statistics;
    ddassl(system, *matrix, t, y, yp, tout, info, rtol, atol, idid, rwork, iwork,
           {s.driverMinStep, s.driverMaxStep, s.bdfSteps}, algebraic, {leftTime, leftY, leftYp});
    return idid;
  }

  void Restart() {
    EvaluateFreely(t);
    // Marks the next To as a first call, which starts anew from the t, y and yp held by then.
    info[0] = CallMode::first;
  }

  std::unique_ptr<SparseMatrix> matrix;
  std::vector<double> rtol, atol;
  std::vector<int> info = std::vector<int>(DasslOptions::words);
  std::vector<double> rwork = std::vector<double>(DasslWorkLengths(y.size()).real);
  std::vector<int> iwork = std::vector<int>(DasslWorkLengths(y.size()).integer);
  // Refers into rwork and iwork, so it must be declared after them, and a word set through it is
  // what ddassl reads.
  DasslWork work{rwork, iwork};
  double t = 0, tout = 0, leftTime = 0;
  std::vector<double> leftY = y, leftYp = y;
  DaeStatus idid{};
};

}  // namespace qel
