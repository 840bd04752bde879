// The preconditioner of the Krylov DAE method: the iteration matrix P = dF/dy + cj dF/dy' by difference quotients,
// scaled, reordered and factored incompletely. All that it keeps between calls is in the caller's two work arrays.
#pragma once

#include <cstddef>
#include <span>

#include "runtime/core/global_system.hpp"
#include "runtime/solvers/difference_matrix.hpp"
#include "runtime/solvers/ilu/csr_arithmetic.hpp"
#include "runtime/solvers/ilu/csr_formats.hpp"
#include "runtime/solvers/ilu/incomplete_lu.hpp"
#include "runtime/solvers/work_array.hpp"

namespace qel {

// Only the first two have a factorisation.
enum class IluMethod { ILUT = 1, ILUTP = 2, ILU0 = 3, MILU0 = 4 };

// In the order of DSPSETUP's codes. The switches are 0 or 1.
struct IluParameters {
  Bandwidths band;    // columns further apart than the band is wide are differenced together
  int LENPFAC = 0;    // P may have so many entries for each unknown,
  int LENPLUFAC = 0;  // and its factors so many more
  IluMethod method = IluMethod::ILUT;
  int LFILILUT = 0;    // entries kept in a row of L, and of U
  int reordering = 0;  // reverse Cuthill-McKee
  int rowScaling = 0;
  RowNorm rowNorm = RowNorm::maximum;
  int jacobianOutput = 0;  // stops the solver once P is scaled and reordered; nothing is written
  int columnScaling = 0;   // by the error weights
  int outputUnit = 0;
  double dropTolerance = 0;
  double permutationTolerance = 0;

  int residualEvaluations = 0;  // counted up by DJACILU
};

WorkLengths NeededIluWork(std::size_t neq, const IluParameters& parameters);

struct IluCheck {
  // 1 to 12 for the first illegal field up to the output unit (a band counts as two), 21 and 22 for the tolerances,
  // 30 and 31 for too little real and integer work; else 0.
  int error = 0;
  WorkLengths needed;  // as far as the check came
};

// The other routines trust the parameters.
IluCheck DSPSETUP(int neq, WorkLengths available, const IluParameters& parameters);

struct IluOutcome {
  int error = 0;      // 1 from DJCAL or the Jacobian output, a row of P that is zero, or an IluStatus
  bool stop = false;  // a smaller step would not help
};

// Builds and factors P at the point. The right side is changed only by the Jacobian output, which scales and reorders
// it like the rows of P. Work has an element for each unknown.
IluOutcome DJACILU(GlobalSystem& system, const DifferencePoint& point, std::span<const double> reciprocalWeights,
                   std::span<double> rightSide, std::span<double> work, std::span<double> wp, std::span<int> iwp,
                   IluParameters& parameters);

// b = P⁻¹ b. The weights are the reciprocal error weights divided by the root of their number.
void DPSOLILU(std::span<const double> weights, std::span<double> wp, std::span<int> iwp, std::span<double> b,
              const IluParameters& parameters);

}  // namespace qel
