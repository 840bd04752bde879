// What DASKR prints when it fails, and when its Krylov method does badly.
#pragma once

#include "runtime/solvers/dae/daskr/work.hpp"

namespace qel {

inline constexpr const char* daskrName = "DASKR";

void PrintDaskrFailure(GlobalSystem& system, DaeStatus status, const DaskrWork& work, double tout);

// Watches the counts of one call, from when it is made.
class KrylovPerformance {
 public:
  explicit KrylovPerformance(const DaskrWork& work) : work_(work) {}

  void WarnIfPoor();

 private:
  const DaskrWork& work_;
  const int newtonIterationsBefore_ = work_.newtonIterations;
  const int linearIterationsBefore_ = work_.linearIterations;
  const int correctorFailuresBefore_ = work_.correctorFailures;
  const int linearFailuresBefore_ = work_.linearFailures;
  int warnings_ = 0;
};

}  // namespace qel
