// What the two drivers of implicit systems share: the choice of a solver, its arrays, and the calls to it and to the
// search for starting values.
#pragma once

#include <array>
#include <memory>
#include <span>
#include <vector>

#include "runtime/solvers/dae/starting_values.hpp"
#include "runtime/solvers/ilu/preconditioner.hpp"

namespace qel {

// The caller's side of an integration of the system's implicit equations.
struct DaeProblem {
  int stateCount;  // the explicit states, which are the first unknowns
  std::span<double> y;
  std::span<double> yp;
  std::span<const int> algebraic;  // for each unknown: not 0 for an algebraic variable
  double maxStep = 1e30;
  int stabilisingOptions = 0;
  bool minimalDisconHandling = false;
  bool printAtDiscontinuities = false;  // a record on either side
  int restartMessage = 0;               // with them, the cause is printed unless this is quietRestarts
};

class DAEWorkspace {
 public:
  // Of an interval: a print time that near to another time is taken to be at it.
  static constexpr double negligibleShare = 1e-6;

  DAEWorkspace(GlobalSystem& system, std::size_t unknowns);

  // For a run from t, whose first integration ends at tout. Takes DASKR if the run flags ask for the iterative method,
  // and else DASSL.
  void Begin(const DaeProblem& problem, double t, double tout);

  // The run's starting values, and its first record.
  StartResult Initialise(const DaeProblem& problem, double t);
  // Writes the linear model, if one is scheduled for the starting time; true if it was.
  bool LineariseAtStart(const DaeProblem& problem) const;
  // Consistent values at a later time, from which the solver starts afresh.
  StartResult MakeConsistent(const DaeProblem& problem, double t);

  // One call of the solver, to the next print time but not beyond the stop time. A target alone would not
  // do: a solver that serves a component's samples writes the records among them itself, and moves its target on.
  DaeStatus Advance(const DaeProblem& problem, double& t, double stopTime);

  // Brings the model's variables to y and y'.
  void Evaluate(const DaeProblem& problem, double t);
  void Output(const DaeProblem& problem, double t) const;
  // A record, after which the next is due an interval later.
  void OutputAtPrintTime(const DaeProblem& problem, double t);

  // The two halves of passing the discontinuity that Advance has stopped at.
  void RecordDiscontinuity(const DaeProblem& problem);
  void RestartAfterDiscontinuity(const DaeProblem& problem, double t);

  // Reads the print interval, which a component may have changed. One that is not positive is fatal.
  void RefreshInterval(double t);

  std::vector<double> absoluteTolerances;
  std::vector<double> relativeTolerances;
  double interval = 0;
  double nextPrintTime = 0;

 private:
  StartResult FindStartingValues(const DaeProblem& problem, double t, bool first);
  DaeStatus CallSolver(const DaeProblem& problem, double& t, double& target, double stopTime);

  GlobalSystem& system_;
  std::unique_ptr<SparseMatrix> matrix_;
  std::array<int, 20> info_{};
  std::vector<double> residuals_;
  std::vector<double> rwork_;
  std::vector<int> iwork_;
  IluParameters ilu_;
  bool iterative_ = false;
  bool needsFreshStart_ = true;  // until the solver has taken a step from the present values

  double startTime_ = 0;
  double span_ = 0;
  int rejectedIterations_ = 0;

  double leftTime_ = 0;  // the last point before a discontinuity
  std::vector<double> leftY_;
  std::vector<double> leftYp_;
};

}  // namespace qel
