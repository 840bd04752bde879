// The registry of one kind of one-dimensional spline. Using an invalid index ends the run; freeing one only warns.
#pragma once

#include <cstdio>

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/data/handle_table.hpp"

namespace qel {

// Spline::kindName is how messages call the kind.
template <class Spline>
class CurveRegistry : public HandleTable<Spline, HandleReuse::highestOnly> {
 public:
  // The reference is valid until the spline is freed or the table is cleared. The failing path
  // ends in SystemExit and so returns nothing.
  Spline& Require(const char* routine, int index) const {
    if (Spline* spline = this->Find(index)) return *spline;
    MessageFprintf(stderr, "\n\nCall to %s with invalid index %d\n", routine, index);
    // A freed index keeps its slot only as a gap below others. Of 0, 1 and 2, freeing 1 leaves
    // such a gap, while freeing 2 removes its slot.
    if (this->InRange(index)) {
      MessageFprintf(stderr, "This %s spline has been freed.\n", Spline::kindName);
    } else {
      ReportNeverCreated();
    }
    MessageFprintf(stderr, "Terminating program.\n\n");
    SystemExit(1);
  }

  void FreeOrWarn(const char* routine, int index) {
    if (!this->Find(index)) {
      if (this->InRange(index)) {
        MessageFprintf(stderr, "\n\nWarning.\n\nCall to %s with index %d\n", routine, index);
        MessageFprintf(stderr, "This %s spline has already been freed.\n", Spline::kindName);
      } else {
        MessageFprintf(stderr, "\n\nWarning.\n\nCall to %s with invalid index %d\n", routine, index);
        ReportNeverCreated();
      }
      MessageFprintf(stderr, "Non-fatal error.\n\n");
    }
    // Also reached after a warning. An index out of range changes nothing, but a gap that has
    // meanwhile become the last slot is removed.
    this->Free(index);
  }

 private:
  static void ReportNeverCreated() {
    MessageFprintf(stderr, "No %s spline with this index has been created.\n", Spline::kindName);
  }
};

}  // namespace qel
