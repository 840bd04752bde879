/*
 * Holds the array operations that need no template: scaling by a divisor, a relative difference,
 * logic on Integer arrays and the edge test of a `when`. The logical ones write to new arrays,
 * while the edge test changes the caller's `armed` elements in place.
 */
#include "corvath/support/arrays/elementwise.hpp"

#include <cmath>

namespace corvath {
namespace {

template <class Operation>
IntegerArray Combine(IntegerArray a, IntegerArray b, Operation operation, std::string_view mismatch) {
  const IntegerArray result = ArrayAllocLike(a);
  RequireMatchingOperands(a, b, mismatch);
  std::ranges::transform(a.data, b.data, result.data.begin(), operation);
  return result;
}

}  // namespace

RealArray RealScaleDiv(RealArray a, double divisor) {
  runtimeAssert(divisor != 0, "t!=0", "Division by zero in function RealScaleDiv");
  return Scale(a, 1 / divisor);
}

double RealDiff(RealArray a, RealArray b) {
  runtimeAssert(a.data.size() == b.data.size(), "max_elem==RealNrElements(b)", "Diff");
  double sum = 0;
  // The added 1 keeps the divisor from being 0. For 99 and 89 the term is 10 / 100 = 0.1.
  for (std::size_t i = 0; i < a.data.size(); ++i) sum += std::abs((a.data[i] - b.data[i]) / (std::abs(a.data[i]) + 1));
  return sum;
}

IntegerArray IntegerNot(IntegerArray a) {
  const IntegerArray result = ArrayAllocLike(a);
  std::ranges::transform(a.data, result.data.begin(), std::logical_not());
  return result;
}

IntegerArray IntegerAnd(IntegerArray a, IntegerArray b) {
  return Combine(a, b, std::logical_and(), "and of arrays require arguments of matching size");
}

IntegerArray IntegerOr(IntegerArray a, IntegerArray b) {
  return Combine(a, b, std::logical_or(), "or of arrays require arguments of matching size");
}

bool IntegerArrayWhen(IntegerArray conditions, IntegerArray eval, IntegerArray armed, bool enable, bool& fired) {
  constexpr std::string_view mismatch = "Internal error in array when.";
  runtimeAssert(MatchingSizes(conditions, eval), "IntegerMatchingSizes(cond,eval)", mismatch);
  // `armed` may be longer than the conditions; its further elements stay untouched.
  runtimeAssert(NrElements(armed) >= NrElements(conditions), "IntegerNrElements(armed)>=IntegerNrElements(cond)",
                mismatch);
  bool any = false;
  for (std::size_t i = 0; i < conditions.data.size(); ++i) {
    if (!conditions.data[i]) {
      // Arming ignores `enable`, so a condition that turns false while disabled can still fire
      // later.
      armed.data[i] = 1;
    } else if (enable && eval.data[i]) {
      armed.data[i] = 0;
      // `fired` is set but not cleared here, so one flag can gather several calls, while `any`
      // covers this call alone.
      any = fired = true;
    }
  }
  return any;
}

}  // namespace corvath
