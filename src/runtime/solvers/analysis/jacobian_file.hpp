// The parts of the numbered text files that linearisations are written to.
#pragma once

#include <cstdio>
#include <span>
#include <string>

#include "runtime/core/line_io.hpp"
#include "runtime/linalg/sparse_matrix.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"

namespace qel {

// The name with the counter's number. The counter goes up, and returns to 0 at the end of the run.
std::string NextJacobianFileName(GlobalSystem& system, int& counter);

// A failure is reported, and gives a file that is not open.
File CreateJacobianFile(const std::string& name);

// The numbers of free unknowns, controls and observers, and the time.
void WriteJacobianHeader(std::FILE* stream, const LASpecification& specification, int unknownCount, double t);

// A line for each row; nothing for a null matrix.
void WriteMatrixRows(std::FILE* stream, const SparseMatrix* matrix);

void WriteFreeUnknownValues(std::FILE* stream, const LASpecification& specification, std::span<const double> unknowns);

}  // namespace qel
