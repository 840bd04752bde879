// What a factorisation with a condition estimate reports, for dense and sparse matrices alike.
#pragma once

namespace qel {

struct ConditionEstimate {
  double rcond;  // the reciprocal of the condition number in the 1-norm; 0 when a pivot is zero
  int info;      // 0 for a regular matrix, else a column counted from 1
};

}  // namespace qel
