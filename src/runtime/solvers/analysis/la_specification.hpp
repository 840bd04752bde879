// What a linearisation is taken over, and when: the unknowns held fixed, the variables that act as its inputs
// (controls) and outputs (observers), and the times at which the solvers are to write one.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

#include "runtime/core/global_system.hpp"

namespace qel {

inline constexpr double noLinearisationTime = 1e30;

// Kept in a slot of the runtime context. As constructed, every unknown is free and nothing is scheduled.
struct LASpecification {
  int stateCount = 0;
  int implicitCount = 0;
  std::vector<int> fixedUnknowns;     // ascending
  std::vector<int> controlVariables;  // indices of model variables
  std::vector<int> observerVariables;
  std::array<double, 3> reals{};  // the caller's; nothing here reads them

  std::vector<double> times;  // ascending
  std::size_t cursor = 0;     // of the next time to be served
  int firstUse = 1;           // until the schedule has been positioned in this run
  bool scheduled = false;

  bool automaticAnalysis = false;  // eigenvalues are computed as the run goes
};

inline LASpecification& GetLASpecification(GlobalSystem& system) { return system.context.Get<LASpecification>(); }

inline bool IsLAScheduled(const LASpecification& specification) { return specification.scheduled; }
inline bool IsALAActive(const LASpecification& specification) { return specification.automaticAnalysis; }

bool IsFreeUnknown(const LASpecification& specification, int unknown);
// Those among that many unknowns, ascending.
std::vector<int> FreeUnknowns(const LASpecification& specification, int unknownCount);

// Some of a model's inputs, or of its outputs.
struct PortChoice {
  std::span<const int> chosen;     // positions in the table
  std::span<const int> variables;  // for each port, the index of its variable
};

// Frees every unknown and takes these controls and observers; the schedule stays. False, with none taken, for a choice
// outside its table, or when there would be nothing to linearise.
bool SetLADetails(LASpecification& specification, int stateCount, int implicitCount, PortChoice inputs,
                  PortChoice outputs, const std::array<double, 3>& reals);

// Reads the whole specification from a ".la" file, removes the run's old Jacobian files and starts the schedule.
// A faulty file leaves nothing specified and switches automatic analysis off.
//
//   <count>                            then a line for each time
//   <count> fixed states <implicit>    then the fixed unknowns; the number of implicit unknowns may be left out
//   <count>                            then the control variables
//   <count>                            then the observer variables
void ReadLASpecificationFile(GlobalSystem& system, const std::string& fileName, int stateCount, int variableCount,
                             double startTime, const std::array<double, 3>& reals);

// Takes from the schedule the next time that t has reached, or gives noLinearisationTime. The first call of a run only
// skips the times before t.
double NextLATime(GlobalSystem& system, double t);

// Calls linearise(time) for each scheduled time up to the limit.
template <class Linearise>
void ForEachDueLATime(GlobalSystem& system, const LASpecification& specification, double limit, Linearise linearise) {
  while (IsLAScheduled(specification)) {
    const double time = NextLATime(system, limit);
    if (time == noLinearisationTime) return;
    linearise(time);
  }
}

}  // namespace qel
