// DASKR's options and the layout of its work arrays, which hold the state of an integration between calls.
#pragma once

#include <cstddef>
#include <functional>
#include <span>

#include "runtime/solvers/dae/bdf_call.hpp"
#include "runtime/solvers/dae/daskr/root_search.hpp"
#include "runtime/solvers/ilu/gmres.hpp"
#include "runtime/solvers/ilu/preconditioner.hpp"

namespace qel {

// Each is needed only by the option that asks for it.
struct DaskrFunctions {
  // Fills dF/dy + cj dF/dy' into a matrix of zeros: full by columns, or in the storage of a BandMatrix.
  std::function<void(double t, std::span<const double> y, std::span<const double> yp, std::span<double> matrix,
                     double cj)>
      jacobian;
  // For a Krylov method without set-up: overwrites b with an approximate solution for that matrix. False gives up the
  // integration. If there is none, b is left as it is.
  std::function<bool(double t, std::span<const double> y, std::span<const double> yp, double cj, std::span<double> b)>
      precondition;
  RootFunctions roots;
};

struct Constraints {
  enum : int { none = 0, onInitialValues = 1, nonNegative = 2, both = 3 };
};

struct InitialValues {
  enum : int {
    consistent = 0,
    fromDifferentialUnknowns = 1,  // their derivatives and the algebraic unknowns are computed
    fromDerivatives = 2,           // y is computed
  };
};

// The elements of DaskrVectors::roles.
struct UnknownRole {
  enum : int { algebraic = -1, differential = 1 };
};

struct DaskrOptions : BdfOptions {
  static constexpr std::size_t words = 18;

  int& constraints = info[9];
  int& initialValues = info[10];
  int& krylov = info[11];
  int& hasKrylovLimits = info[12];
  int& returnInitialValues = info[13];
  int& setsUpPreconditioner = info[14];  // the incomplete LU
  int& excludesAlgebraic = info[15];     // from the error test
  int& hasInitialControls = info[16];
  int& printLevel = info[17];  // of the line search, from 0 to 2

  bool hasSigns() const { return (constraints & Constraints::onInitialValues) != 0; }
  bool hasRoles() const { return initialValues == InitialValues::fromDifferentialUnknowns || excludesAlgebraic != 0; }
};

struct DaskrWork : BdfWork {
  // The words with names. DaskrVectors come after them.
  static constexpr std::size_t realWords = 60;
  static constexpr std::size_t integerWords = 40;

  DaskrWork(std::span<double> reals, std::span<int> integers) : BdfWork{reals, integers, 20} {}

  double& linearTolerance = rwork[9];  // over that of the Newton iteration
  double& rootOfCount = rwork[10];     // of the unknowns
  double& reciprocalRootOfCount = rwork[11];
  double& newtonTolerance = rwork[12];
  double& leastInitialStep = rwork[13];  // of the line search, in tolerances
  double& initialTolerance = rwork[14];  // over that of the Newton iteration
  double& rootsSearchedTo = rwork[50];
  double& lastReturnTime = rwork[51];

  int& linearFailures = iwork[15];
  int& neededIntegers = iwork[16];
  int& neededReals = iwork[17];
  int& newtonIterations = iwork[18];
  int& linearIterations = iwork[19];
  int& preconditionerSolves = iwork[20];
  int& matrixLength = iwork[21];  // or that of all the Krylov method's reals
  int& linearMethod = iwork[22];
  int& krylovDimension = iwork[23];
  int& krylovOrthogonalTo = iwork[24];
  int& krylovRestarts = iwork[25];
  int& preconditionerReals = iwork[26];
  int& preconditionerIntegers = iwork[27];
  int& preconditionerRealsAt = iwork[28];     // within the matrix's reals, from 1
  int& preconditionerIntegersAt = iwork[29];  // or the pivots; within iwork, from 1
  int& printLevel = iwork[30];
  int& initialIterations = iwork[31];  // for each matrix
  int& initialMatrices = iwork[32];    // for each try
  int& initialTries = iwork[33];       // each with a shorter step
  int& lineSearchOff = iwork[34];
  int& rootEvaluations = iwork[35];
  int& returnedAtRoot = iwork[36];

  KrylovLimits krylovLimits() const { return {krylovDimension, krylovOrthogonalTo, krylovRestarts}; }
};

// The rest of the work arrays, in order. One that the options do not need is empty.
struct DaskrVectors {
  DaskrVectors(const DaskrOptions& options, const DaskrWork& work, std::size_t unknowns, std::size_t rootCount);

  std::span<double> delta;
  std::span<double> residuals;  // that the Krylov method differences against
  std::span<double> correction;
  std::span<double> weights;           // reciprocals of the errors tolerated
  std::span<double> errorTestWeights;  // the same, or a copy with zeros for the algebraic unknowns
  std::span<double> phi;
  std::span<double> rootValues;  // three for each function
  std::span<double> matrix;      // or GMRES's work and then the preconditioner's

  // 2, 1, -1 and -2 ask for y > 0, y >= 0, y <= 0 and y < 0 in the initial values, and 0 for nothing.
  std::span<int> signs;
  std::span<int> roles;
  std::span<int> pivots;  // or the preconditioner's integers
};

// Checks all that a first call can be checked for without its tolerances, and stores the defaults and the lengths.
// False when it has printed what is wrong.
bool PrepareFirstCall(const DaskrOptions& options, const DaskrWork& work, std::span<const double> y,
                      std::size_t rootCount, const IluParameters& ilu);

}  // namespace qel
