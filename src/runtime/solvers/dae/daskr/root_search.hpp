// Finds where the caller's functions of the solution change sign, on the interpolant of the solver's last step.
#pragma once

#include <functional>
#include <span>

#include "runtime/solvers/step_observer.hpp"

namespace qel {

using RootFunctions =
    std::function<void(double t, std::span<const double> y, std::span<const double> yprime, std::span<double> values)>;

// What the search keeps from call to call. Each array has an element for each function.
struct RootRecord {
  double& searchedTo;  // the root, when one has been found
  int& evaluations;
  std::span<double> left;  // the values at searchedTo
  std::span<double> right;
  std::span<double> trial;
  std::span<int> directions;  // +1 for a function that rises through the root, -1 for one that falls, else 0
};

enum class RootOutcome { none, found, illDefined };

class RootSearch {
 public:
  // The solver stands at tn, after a step of h.
  RootSearch(const RootFunctions& functions, const RootRecord& record, DenseOutput& solution, double tn, double h);

  // The three jobs of the root check: at the start, on going on from a root, and over what has been integrated since.

  // A function that is zero at the start has no root there, but it must leave zero.
  RootOutcome Start();
  // So must one whose root was last reported. Another may reach zero meanwhile.
  RootOutcome LeaveRoot();
  // Looks for the first root up to this time.
  RootOutcome DRCHEK(double end);

 private:
  void Evaluate(double t, std::span<double> values);
  double DROOTS(double end);

  const RootFunctions& functions_;
  RootRecord record_;
  DenseOutput& solution_;
  double h_;
  double resolution_;
};

}  // namespace qel
