// The runtime's settings for DASKR, the solver of the "iterative" method.
#pragma once

#include <cstddef>
#include <span>

#include "runtime/solvers/dae/daskr/work.hpp"

namespace qel {

// Fills the options and the preconditioner's parameters, and gives the lengths of the work arrays.
//
// The Krylov method is prepared but not switched on: the solver factors a full matrix, and the lengths are for that.
WorkLengths SetupDaeSolverInfo(const RunFlags& flags, IluParameters& ilu, const DaskrOptions& options,
                               std::size_t unknowns);

// Fills the work arrays' inputs. An unknown after the states is algebraic if its flag is not 0.
void SetupDaeSolverWork(const RunFlags& flags, const IluParameters& ilu, const DaskrWork& work,
                        const DaskrOptions& options, std::span<const int> algebraic, std::size_t unknowns,
                        std::size_t states);

}  // namespace qel
