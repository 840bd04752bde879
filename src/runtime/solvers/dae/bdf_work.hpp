// What the two solvers of implicit systems F(t, y, y') = 0 have in common with their callers: the status of a call, and
// the leading words of the work arrays, in which the state of the integration lies between calls.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "runtime/linalg/band_lu.hpp"
#include "runtime/solvers/step_support.hpp"

namespace qel {

enum class DaeStatus {
  stepTaken = 1,
  stopTimeReached = 2,
  targetReached = 3,
  discontinuity = 4,
  rootFound = 5,

  tooManySteps = -1,
  tooMuchAccuracy = -2,
  badWeight = -3,
  errorTestFailed = -6,
  noConvergence = -7,
  singularMatrix = -8,
  stepTooSmall = -11,
  noInitialValues = -12,
  illegalInput = -33,

  // DASKR's own. It gives two of the codes above a meaning of its own.
  initialValuesFound = 4,
  preconditionerSetUpFailed = -5,
  correctorAndErrorTestFailed = -9,
  unrecoverable = -11,
  preconditionerSolveFailed = -13,
  noLinearConvergence = -14,
};

inline bool IsFailure(DaeStatus status) { return status < DaeStatus::stepTaken; }

// The values of three of the integer words.

struct CallMode {
  enum : int { failed = -1, first = 0, continuation = 1 };
};

struct MatrixType {
  enum : int { givenFull = 1, differencedFull = 2, none = 3, givenBand = 4, differencedBand = 5 };
};

struct MatrixStatus {
  enum : int { stale = -1, fresh = 0, old = 1 };
};

// Names for the words of the caller's arrays. The solvers differ in where the method's coefficients begin.
struct BdfWork {
  static constexpr std::size_t coefficientCount = maxBdfOrder + 1;
  using Coefficients = std::span<double, coefficientCount>;

  std::span<double> rwork;
  std::span<int> iwork;
  std::size_t coefficientsAt;

  double& stopTime = rwork[0];
  double& maxStep = rwork[1];
  double& step = rwork[2];               // the next to be tried
  double& time = rwork[3];               // that the history has reached
  double& cj = rwork[4];                 // dy'/dy along the corrector formula
  double& matrixCj = rwork[5];           // cj when the iteration matrix was made
  double& lastStep = rwork[6];           // that was accepted
  double& convergenceFactor = rwork[7];  // the error left after a Newton iteration, over that iteration's change
  double& roundoff = rwork[8];

  Coefficients alpha = Block(0);
  Coefficients beta = Block(1);
  Coefficients gamma = Block(2);
  Coefficients psi = Block(3);  // the distances to the earlier points of the history
  Coefficients sigma = Block(4);

  int& lowerWidth = iwork[0];
  int& upperWidth = iwork[1];
  int& maxOrder = iwork[2];
  int& matrixType = iwork[3];
  int& matrixStatus = iwork[4];
  int& phase = iwork[5];  // 0 at the start, while every step doubles the size and raises the order
  int& order = iwork[6];
  int& lastOrder = iwork[7];  // 0 until a step has been accepted
  int& constantSteps = iwork[8];
  int& stepsBeforeCall = iwork[9];
  int& steps = iwork[10];
  int& residuals = iwork[11];
  int& matrices = iwork[12];
  int& errorTestFailures = iwork[13];
  int& correctorFailures = iwork[14];

  Coefficients Block(std::size_t index) const {
    return rwork.subspan(coefficientsAt + index * coefficientCount).first<coefficientCount>();
  }

  BandMatrix BandOver(std::span<double> elements, std::size_t unknowns) const {
    return {.elements = elements, .order = static_cast<int>(unknowns), .lower = lowerWidth, .upper = upperWidth};
  }
};

// The caller's record of the accepted steps.
struct StepTally {
  double& minStep;
  double& maxStep;
  std::span<std::uint64_t, maxBdfOrder> stepsByOrder;
};

// Where the caller wants the last point before a discontinuity.
struct LeftSide {
  double& time;
  std::span<double> y;
  std::span<double> yp;
};

}  // namespace qel
