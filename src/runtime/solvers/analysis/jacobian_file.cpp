/*
 * Prints the parts of a linearisation's text file, which callers put together in their own order:
 * a numbered name, a header line, matrices by rows and a column of unknowns. Nothing is kept here,
 * since the counter behind the names belongs to the caller.
 */
#include "runtime/solvers/analysis/jacobian_file.hpp"

#include "platform/c_locale.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

// The C locale is set around the print so that the decimal separator is a point, whatever locale
// the host program has chosen.
void WriteNumber(std::FILE* stream, double value, char separator) {
  const platform::ScopedCLocale cLocale;
  std::fprintf(stream, "%25.14e%c", value, separator);
}

}  // namespace

std::string NextJacobianFileName(GlobalSystem& system, int& counter) {
  // The restore is registered while the counter still stands at 0, so the run's later files do not
  // register it again.
  if (counter == 0) InstallIntRestore(system, counter, 0);
  const std::string name = GetJacFileName(system.runFiles) + std::to_string(counter++);
  const std::optional<std::string>& suffix = GetRunSuffix(system.runFiles);
  return suffix ? name + "." + *suffix : name;
}

File CreateJacobianFile(const std::string& name) {
  File file(name, "w");
  if (!file) MessageFprintf(stderr, "\n\nUnable to open file for linear analysis results.\n\n");
  return file;
}

void WriteJacobianHeader(std::FILE* stream, const LASpecification& specification, int unknownCount, double t) {
  std::fprintf(stream, "%zu %zu %zu ", FreeUnknowns(specification, unknownCount).size(),
               specification.controlVariables.size(), specification.observerVariables.size());
  WriteNumber(stream, t, '\n');
}

// Sparse matrices are written out in full too, so each line has ncols numbers.
void WriteMatrixRows(std::FILE* stream, const SparseMatrix* matrix) {
  if (matrix == nullptr) return;
  for (int r = 0; r < matrix->nrows; ++r) {
    for (int c = 0; c < matrix->ncols; ++c) {
      WriteNumber(stream, GetSparseMatrixElement(*matrix, r, c), c + 1 < matrix->ncols ? ' ' : '\n');
    }
  }
}

void WriteFreeUnknownValues(std::FILE* stream, const LASpecification& specification, std::span<const double> unknowns) {
  for (const int unknown : FreeUnknowns(specification, static_cast<int>(unknowns.size()))) {
    WriteNumber(stream, unknowns[unknown], '\n');
  }
}

}  // namespace qel
