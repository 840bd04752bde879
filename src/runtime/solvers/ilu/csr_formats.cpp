/*
 * Moves CSR matrices to and from other storage forms, and finds their diagonals and bandwidths.
 * COOCSR, COICSR and CSRCSC2 share a counting sort: CountRowStarts sets the row starts, placing an
 * entry advances its row's start, and RewindRowStarts restores them. The dense, diagonal and band
 * arrays are cleared first, because only stored entries are written. CSRDIA and CSRBND turn to
 * INFDIA and GETBWD when the caller leaves the choice to them.
 */
#include "runtime/solvers/ilu/csr_formats.hpp"

#include <algorithm>
#include <numeric>

#include "runtime/solvers/ilu/reordering.hpp"

namespace qel {
namespace {

// A counting sort by row. While the entries are placed, starts[row] is that row's next free position.
void CountRowStarts(std::span<const int> rowOfEntry, int firstPosition, std::span<int> starts) {
  // The extra last element counts no row and ends as the total: rows 0, 2, 2 give counts 1, 0, 2,
  // 0 and, from position 0, starts 0, 1, 1, 3.
  std::ranges::fill(starts, 0);
  for (const int row : rowOfEntry) ++starts[row];
  std::exclusive_scan(starts.begin(), starts.end(), starts.begin(), firstPosition);
}

// Once all are placed, each row's start has moved on to that of the next.
void RewindRowStarts(int firstPosition, std::span<int> starts) {
  // Starts 0, 1, 1, 3 have become 1, 1, 3, 3 by the placing, and the shift brings them back.
  std::shift_right(starts.begin(), starts.end(), 1);
  starts.front() = firstPosition;
}

int ChooseFullestDiagonals(ConstCsr a, std::span<int> offsets, std::span<int> counts) {
  const int chosen = std::min(INFDIA(a, counts), static_cast<int>(offsets.size()));
  for (int& offset : offsets.first(chosen)) {
    const auto fullest = std::ranges::max_element(counts);
    // Index n - 1 is the main diagonal: for n = 3, index 0 is offset -2 and index 4 is offset 2.
    // The count is then cleared, so that the next pass finds another diagonal.
    offset = static_cast<int>(fullest - counts.begin()) - (a.rows() - 1);
    *fullest = 0;
  }
  return chosen;
}

void ClearColumns(std::span<double> array, int leadingDimension, int rows, int columns) {
  for (std::size_t j = 0; j < static_cast<std::size_t>(columns); ++j) {
    std::ranges::fill(array.subspan(j * leadingDimension, rows), 0.0);
  }
}

}  // namespace

void COOCSR(int count, const Coordinates& entries, Csr result) {
  CountRowStarts(entries.rows.first(count), 0, result.rowStarts);
  for (int k = 0; k < count; ++k) {
    result.Put(result.rowStarts[entries.rows[k]]++, entries.columns[k], entries.values[k]);
  }
  RewindRowStarts(0, result.rowStarts);
}

Csr COICSR(int count, const Coordinates& entries, std::span<int> work) {
  const std::span<int> destinations = entries.rows.first(count);
  CountRowStarts(destinations, 0, work);
  // Row numbers give way to destinations in the same array, so the row starts can go there only
  // after both permutations have used them.
  for (int& row : destinations) row = work[row]++;
  if (!entries.values.empty()) DVPERM(entries.values, destinations);
  IVPERM(entries.columns, destinations);
  RewindRowStarts(0, work);
  std::ranges::copy(work, entries.rows.begin());
  return {entries.values, entries.columns, entries.rows.first(work.size())};
}

int CSRCOO(ConstCsr a, const Coordinates& result) {
  if (a.nonzeros() > std::ssize(result.rows)) return 1;
  for (int i = 0; i < a.rows(); ++i) {
    for (const int k : a.positions(i)) {
      result.rows[k] = i;
      if (!result.columns.empty()) result.columns[k] = a.columns[k];
      if (!result.values.empty()) result.values[k] = a.values[k];
    }
  }
  return 0;
}

void CSRCSC2(int firstPosition, ConstCsr a, Csr result) {
  CountRowStarts(a.columns.first(a.nonzeros()).subspan(a.rowStarts.front()), firstPosition, result.rowStarts);
  for (int i = 0; i < a.rows(); ++i) {
    // Rows are taken in ascending order, so the columns in each row of the result ascend even
    // where A's do not.
    for (const int k : a.positions(i)) result.Put(result.rowStarts[a.columns[k]]++, i, a.ValueAt(k));
  }
  RewindRowStarts(firstPosition, result.rowStarts);
}

void CSRCOPY(ConstCsr a, Csr result) {
  std::ranges::copy(a.rowStarts, result.rowStarts.begin());
  for (int k = 0; k < a.nonzeros(); ++k) result.Put(k, a.columns[k], a.ValueAt(k));
}

int CSRDNS(int columnCount, ConstCsr a, std::span<double> dense, int leadingDimension) {
  ClearColumns(dense, leadingDimension, a.rows(), columnCount);
  for (int i = 0; i < a.rows(); ++i) {
    for (const int k : a.positions(i)) {
      // What earlier entries wrote stays in the array on this return.
      if (a.columns[k] >= columnCount) return i + 1;
      dense[static_cast<std::size_t>(a.columns[k]) * leadingDimension + i] = a.values[k];
    }
  }
  return 0;
}

int CSRDIA(DiagonalChoice choice, ConstCsr a, const Diagonals& result, Csr remainder, std::span<int> work) {
  const int count = choice == DiagonalChoice::fullest ? ChooseFullestDiagonals(a, result.offsets, work)
                                                      : static_cast<int>(result.offsets.size());
  const std::span<const int> offsets = result.offsets.first(count);
  ClearColumns(result.values, result.leadingDimension, a.rows(), count);

  const bool keepRemainder = !remainder.rowStarts.empty();
  int next = 0;
  if (keepRemainder) remainder.rowStarts[0] = 0;
  for (int i = 0; i < a.rows(); ++i) {
    for (const int k : a.positions(i)) {
      if (const auto found = std::ranges::find(offsets, a.columns[k] - i); found != offsets.end()) {
        result.values[(found - offsets.begin()) * result.leadingDimension + i] = a.values[k];
      } else if (keepRemainder) {
        remainder.Put(next++, a.columns[k], a.values[k]);
      }
    }
    // The remainder needs row starts of its own: in A's, this would change where the next row is
    // read.
    if (keepRemainder) remainder.rowStarts[i + 1] = next;
  }
  return count;
}

int CSRBND(ConstCsr a, std::span<double> band, int leadingDimension, int lowestRow, std::optional<Bandwidths>& widths) {
  if (!widths) widths = GETBWD(a);
  const int height = widths->lower + widths->upper + 1;
  if (lowestRow == 0) lowestRow = height;
  if (lowestRow < 0 || lowestRow > leadingDimension) return -1;
  if (lowestRow < height) return -2;

  ClearColumns(band.subspan(lowestRow - height), leadingDimension, height, a.rows());
  // With lower 1, upper 2 and lowest row 6, the height is 4 and the diagonal lies in row 4,
  // counted from 0; entry (0, 2) goes to row 2 and (1, 0) to row 5.
  const int diagonalRow = lowestRow - 1 - widths->lower;
  for (int i = 0; i < a.rows(); ++i) {
    for (const int k : a.positions(i)) {
      const int j = a.columns[k];
      // Given bandwidths may be narrower than A's; entries outside them are left out without an
      // error.
      if (i - j > widths->lower || j - i > widths->upper) continue;
      band[static_cast<std::size_t>(j) * leadingDimension + (diagonalRow + i - j)] = a.values[k];
    }
  }
  return 0;
}

Bandwidths GETBWD(ConstCsr a) {
  // Starting from 0 keeps the main diagonal in the band: a lone entry (0, 2) gives lower 0 and
  // upper 2.
  Bandwidths widths;
  for (int i = 0; i < a.rows(); ++i) {
    for (const int k : a.positions(i)) {
      widths.lower = std::max(widths.lower, i - a.columns[k]);
      widths.upper = std::max(widths.upper, a.columns[k] - i);
    }
  }
  return widths;
}

void DIAPOS(ConstCsr a, std::span<int> positions) {
  for (int i = 0; i < a.rows(); ++i) {
    positions[i] = absent;
    for (const int k : a.positions(i)) {
      // No order of the columns is assumed, and of duplicates the last one counts.
      if (a.columns[k] == i) positions[i] = k;
    }
  }
}

int INFDIA(ConstCsr a, std::span<int> counts) {
  std::ranges::fill(counts, 0);
  for (int i = 0; i < a.rows(); ++i) {
    for (const int k : a.positions(i)) ++counts[a.rows() - 1 + a.columns[k] - i];
  }
  return static_cast<int>(std::ranges::count_if(counts, [](int count) { return count != 0; }));
}

}  // namespace qel
