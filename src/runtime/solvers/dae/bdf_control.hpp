// The order and the size of the next BDF step, as pure functions of the error estimates of the last.
//
// Orders are compared by the terms of the solution's Taylor series that they leave out, which is an order's error
// times that order plus one. While those terms do not fall off, the order is too high for the step to be stable.
#pragma once

#include <optional>

namespace qel {

// The local errors that the step would have had at its own order and at the neighbouring ones, in tolerances.
struct OrderErrors {
  int order;
  double atOrder;
  double oneLower = 0;  // from order 2 on
  double twoLower = 0;  // from order 3 on
  std::optional<double> oneHigher;
};

struct BdfChoice {
  int order;
  double ratio;  // of the new step to the old
};

// Whether the lower orders alone speak for lowering.
bool LowerOrderIsBetter(const OrderErrors& errors);

// The step is doubled, kept or cut by up to a half: one that stays the same keeps its iteration matrix.
BdfChoice ChooseAfterAcceptance(const OrderErrors& errors);

// The count is that of this step's failures, the last included.
BdfChoice ChooseAfterErrorTestFailure(const OrderErrors& errors, int failures);

}  // namespace qel
