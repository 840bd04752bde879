/*
 * Turns lists of sizes into checked element counts, stored sizes and storage offsets for the array
 * templates. Counting runs in 64 bits and must end within an int, so later casts to int lose
 * nothing.
 */
#include "corvath/support/arrays/array.hpp"

#include <climits>
#include <string>

namespace corvath {

int CheckedSize(std::int64_t size) {
  runtimeAssert(size >= 0, "size>=0", "Array sizes must not be negative");
  runtimeAssert(size <= INT_MAX, "size<=2147483647", "Array has too many elements");
  return static_cast<int>(size);
}

std::size_t ElementCount(Dims dims) {
  // The product saturates just beyond the limit, where a later size of 0 can still bring it back.
  std::int64_t count = 1;
  // Neither factor exceeds 2^31, so the 64-bit product cannot overflow. Sizes {65536, 65536, 0}
  // give 65536, then 2147483648, then 0, which passes.
  for (const int size : dims) count = std::min(count * CheckedSize(size), std::int64_t{INT_MAX} + 1);
  return CheckedSize(count);
}

std::span<int> StoreDims(List<int> leading, List<int> trailing) {
  const std::span<int> dims = allocSizes(leading.size() + trailing.size());
  // The inner copy runs first and returns the position where the trailing sizes go on.
  std::ranges::copy(trailing, std::ranges::copy(leading, dims.begin()).out);
  return dims;
}

Dims StoreDimsNon(List<int> sizes) {
  const std::span<int> dims = SizeAllocNon(sizes.size());
  std::ranges::copy(sizes, dims.begin());
  return dims;
}

std::size_t arrayElementIndex(Dims dims, List<int> subscripts) {
  runtimeAssert(subscripts.size() == dims.size(), "nargs==a.ndims",
                "An element needs one subscript for each dimension");
  std::size_t index = 0;
  for (std::size_t k = 0; k < dims.size(); ++k) {
    runtimeAssert(subscripts[k] >= 1 && subscripts[k] <= dims[k], "(j>=1)&&(j<=dim)", "Index out of bounds");
    // For sizes {2, 3}, subscripts {2, 1} give 1, then 1 * 3 + 0 = 3.
    index = index * dims[k] + (subscripts[k] - 1);
  }
  return index;
}

void FailFamilyAssertion(std::string_view family, std::string_view conditionText, std::string_view message) {
  std::string text;
  for (const char& character : conditionText) text += character == '@' ? family : std::string_view(&character, 1);
  FailAssertion(text, message);
}

}  // namespace corvath
