// What the two DAE solvers do alike around their steps: check a call's input, size the first step, decide when to
// return, and say why they failed.
#pragma once

#include <cstddef>
#include <optional>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/solvers/dae/bdf_work.hpp"
#include "runtime/solvers/work_array.hpp"

namespace qel {

// The first nine words of the option vector, which mean the same to both solvers.
struct BdfOptions {
  std::span<int> info;

  int& mode = info[0];  // a CallMode
  int& toleranceArrays = info[1];
  int& returnEveryStep = info[2];
  int& hasStopTime = info[3];
  int& givenJacobian = info[4];
  int& banded = info[5];
  int& hasMaxStep = info[6];
  int& hasFirstStep = info[7];
  int& hasMaxOrder = info[8];
};

// Input checks. Each one that fails has printed why.

// Prints the message on stderr, and gives false.
[[gnu::format(printf, 1, 2)]] bool RefuseInput(const char* format, ...);
bool RefuseOptions();
bool RefuseTargetBehind(double t, double tout);
bool RefuseStopTimeBehind(double t, double stopTime);
bool RefuseFirstStep();
// For a continuation without a history: after a first call that took no step, or with the work's orders spoilt.
bool RefuseUnstartedIntegration();

bool AreSwitches(std::span<const int> words);  // each 0 or 1; prints nothing
// Also stores the default maximum order if none is given.
bool CheckSizeAndOrder(const BdfOptions& options, const BdfWork& work, std::size_t unknowns);
// Also stores the matrix type.
bool CheckMatrixShape(const BdfOptions& options, const BdfWork& work, std::size_t unknowns);
bool CheckMaxStep(const BdfOptions& options, const BdfWork& work);
// Neither tout nor the stop time may lie behind.
bool CheckContinuationTimes(const BdfOptions& options, const BdfWork& work, double t, double tout);

bool CheckWorkLengths(WorkLengths given, WorkLengths needed);

// For the work's matrix type: the doubles of the matrix, and those that its differencing needs after them.
std::size_t MatrixLength(const BdfWork& work, std::size_t unknowns);
std::size_t DifferencingLength(const BdfWork& work, std::size_t unknowns);

// Step sizes.

// Any shorter step is lost to rounding between these times.
double SmallestStep(const BdfWork& work, double t, double tout);
// A thousandth of the way, or less so as to move y by half a tolerance; slopeNorm is the weighted norm of y'.
double EstimateFirstStep(double t, double tout, double slopeNorm);
// These shorten the work's step, if the options set that limit.
void LimitToMaxStep(const BdfOptions& options, const BdfWork& work);
void LimitToStopTime(const BdfOptions& options, const BdfWork& work);

// Returns.

// Whether the history is at that time or beyond it.
inline bool HasReached(const BdfWork& work, double t) { return (work.time - t) * work.step >= 0; }
// Whether an event at that time comes no later than tout.
inline bool IsDue(double event, const BdfWork& work, double tout) { return (tout - event) * work.step >= 0; }
// To within rounding; false if there is none.
bool IsAtStopTime(const BdfOptions& options, const BdfWork& work);

struct Delivery {
  double time;
  DaeStatus status;
};

// What a continuation call from t can answer without a step.
std::optional<Delivery> DueBeforeStepping(const BdfOptions& options, const BdfWork& work, double t, double tout);
std::optional<Delivery> DueAfterStep(const BdfOptions& options, const BdfWork& work, double tout);

// Failures. The solver is named in the heading.

void PrintFailureHeading(const char* solver);
// For a call that follows a failed one.
void PrintLastFailure(const char* solver, DaeStatus last);
// For the statuses from tooManySteps to singularMatrix; false, with nothing printed, for any other.
bool PrintStepFailure(GlobalSystem& system, const char* solver, DaeStatus status, const BdfWork& work, double tout);

}  // namespace qel
