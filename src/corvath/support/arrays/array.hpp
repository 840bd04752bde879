// The modelling language's arrays: Real, Integer (also Boolean) and String values of any number of dimensions.
//
// An array owns nothing. Its sizes and elements lie on the storage stacks, or with the caller, and copying the array
// shares them. The last subscript varies fastest, and subscripts and dimension numbers count from 1. A failed check is
// a runtime error. Each operation is one template; families.hpp gives the names that model code calls them by.
#pragma once

#include <algorithm>
#include <concepts>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string_view>

#include "corvath/support/runtime/messages.hpp"
#include "corvath/support/runtime/storage.hpp"

namespace corvath {

// A span that an argument in braces can make. Such a one lasts only for the call.
template <class T>
struct List : std::span<const T> {
  List() = default;
  List(std::initializer_list<T> items) : std::span<const T>(items) {}
  template <std::convertible_to<std::span<const T>> Range>
  List(const Range& items) : std::span<const T>(items) {}
};

using Dims = std::span<const int>;

template <class T>
struct Array {
  Dims dims;          // none for a scalar
  std::span<T> data;  // as many as the product of the sizes

  int ndims() const { return static_cast<int>(dims.size()); }
};

using RealArray = Array<double>;
using IntegerArray = Array<int>;
using StringArray = Array<const char*>;  // holds the pointers, never the texts

template <class T>
struct ElementTraits;

template <>
struct ElementTraits<double> {
  static constexpr std::string_view family = "Real";
  static constexpr auto& Alloc = RealAlloc;
  static constexpr auto& AllocNon = RealAllocNon;
  using Arithmetic = double;
};

template <>
struct ElementTraits<int> {
  static constexpr std::string_view family = "Integer";
  static constexpr auto& Alloc = IntegerAlloc;
  static constexpr auto& AllocNon = IntegerAllocNon;
  using Arithmetic = unsigned;  // wraps
};

template <>
struct ElementTraits<const char*> {
  static constexpr std::string_view family = "String";
  static constexpr auto& Alloc = StringAlloc;
  static constexpr auto& AllocNon = StringAllocNon;
};

// The type in which elements of type T are added and multiplied.
template <class T>
using Arithmetic = typename ElementTraits<T>::Arithmetic;

// The product of the sizes, which must be neither negative nor beyond 32 bits.
std::size_t ElementCount(Dims dims);

// A size that was counted in 64 bits.
int CheckedSize(std::int64_t size);

// The sizes, one list after the other, on the thread's stack.
std::span<int> StoreDims(List<int> leading, List<int> trailing = {});
Dims StoreDimsNon(List<int> sizes);

// Where the element with these subscripts lies.
std::size_t arrayElementIndex(Dims dims, List<int> subscripts);

// runtimeAssert for a condition text in which each '@' stands for the family's word.
[[noreturn]] void FailFamilyAssertion(std::string_view family, std::string_view conditionText,
                                      std::string_view message);

template <class T>
void FamilyAssert(bool condition, std::string_view conditionText, std::string_view message) {
  if (!condition) FailFamilyAssertion(ElementTraits<T>::family, conditionText, message);
}

template <class T>
int NrElements(Array<T> a) {
  return static_cast<int>(a.data.size());
}

template <class T>
bool MatchingSizes(Array<T> a, Array<T> b) {
  return std::ranges::equal(a.dims, b.dims);
}

// New elements under sizes that are already stored. Like all new elements, they are not initialised.
template <class T>
Array<T> NewElements(Dims dims) {
  return {dims, ElementTraits<T>::Alloc(ElementCount(dims))};
}

template <class T>
Array<T> NewArray(List<int> sizes) {
  return NewElements<T>(StoreDims(sizes));
}

// One that outlives the evaluation.
template <class T>
Array<T> NewArrayNon(List<int> sizes) {
  const std::size_t count = ElementCount(sizes);
  return {StoreDimsNon(sizes), ElementTraits<T>::AllocNon(count)};
}

template <class T>
Array<T> ArrayAllocLike(Array<T> a) {
  return NewArray<T>(a.dims);
}

template <class T>
Array<T> MatrixAlloc(int rows, int columns) {
  return NewArray<T>({rows, columns});
}

template <class T>
Array<T> VectorAlloc(int size) {
  return NewArray<T>({size});
}

// As many of the caller's elements as the sizes ask for.
template <class T>
std::span<T> LeadingElements(std::span<T> elements, Dims sizes) {
  const std::size_t count = ElementCount(sizes);
  runtimeAssert(count <= elements.size(), "count<=size(data)", "Array sizes exceed the elements given");
  return elements.first(count);
}

// An array over the caller's elements.
template <class T>
Array<T> ArrayWrap(std::span<T> elements, List<int> sizes) {
  return {StoreDims(sizes), LeadingElements(elements, sizes)};
}

// One whose sizes outlive the evaluation.
template <class T>
Array<T> ArrayWrapNon(std::span<T> elements, List<int> sizes) {
  return {StoreDimsNon(sizes), LeadingElements(elements, sizes)};
}

template <class T>
Array<T> DuplicateArray(Array<T> a) {
  const Array<T> copy = ArrayAllocLike(a);
  std::ranges::copy(a.data, copy.data.begin());
  return copy;
}

template <class T>
T* ElementAddress(Array<T> a, List<int> subscripts) {
  return &a.data[arrayElementIndex(a.dims, subscripts)];
}

template <class T>
T GetElement(Array<T> a, List<int> subscripts) {
  return *ElementAddress(a, subscripts);
}

template <class T>
void SetElement(T value, Array<T> a, List<int> subscripts) {
  *ElementAddress(a, subscripts) = value;
}

template <class T>
int Size(Array<T> a, int dimension) {
  runtimeAssert(dimension >= 1 && dimension <= a.ndims(), "(i>=1)&&(i<=a.ndims)",
                "Size must be between 1 and ndims of array");
  return a.dims[dimension - 1];
}

template <class T>
Array<T> VectorFromScalars(List<T> values) {
  const Array<T> vector = VectorAlloc<T>(CheckedSize(values.size()));
  std::ranges::copy(values, vector.data.begin());
  return vector;
}

template <class T>
IntegerArray Sizes(Array<T> a) {
  return VectorFromScalars<int>(a.dims);
}

template <class T>
void Assign(Array<T> target, Array<T> source) {
  FamilyAssert<T>(MatchingSizes(target, source), "@MatchingSizes(a,b)", "Array dimensions did not match");
  for (std::size_t i = 0; i < target.data.size(); ++i) target.data[i] = source.data[i];  // the two may be one
}

template <class T>
Array<T> ArrayFill(Array<T> a, T value) {
  std::ranges::fill(a.data, value);
  return a;
}

}  // namespace corvath
