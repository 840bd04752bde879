/*
 * Works out the sizes of promoted and concatenated arrays, leaving the elements to the templates
 * that call it.
 */
#include "corvath/support/arrays/construction.hpp"

namespace corvath {

Dims PromotedDims(Dims dims, int ndims) {
  runtimeAssert(ndims >= std::ssize(dims), "n>=a.ndims", "Promote cannot decrease number of dimensions");
  const std::span<int> promoted = allocSizes(ndims);
  // Sizes {3} promoted to three dimensions become {3, 1, 1}.
  std::fill(std::ranges::copy(dims, promoted.begin()).out, promoted.end(), 1);
  return promoted;
}

void AddToCatDims(std::span<int> dims, int dimension, Dims next) {
  runtimeAssert(next.size() == dims.size(), "a.ndims==first.ndims", "Number of dimensions must match for cat");
  for (int j = 0; j < std::ssize(dims); ++j) {
    if (j == dimension - 1) {
      // Only the joined dimension grows; 64 bits hold the sum until it is checked.
      dims[j] = CheckedSize(std::int64_t{dims[j]} + next[j]);
    } else {
      runtimeAssert(dims[j] == next[j], "first.dims[j]==a.dims[j]", "Sizes must match for cat");
    }
  }
}

}  // namespace corvath
