/*
 * Stops a run whose screw ratio has come too close to zero to divide by, holding the message and
 * the exit back until a free evaluation.
 */
#include "components/mechanical.hpp"

#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

void RefuseVanishingRatio(const Evaluation& evaluation, const Instance& screw) {
  if (evaluation.IsFree()) {
    MessageFprintf(stderr, "\n\nWTX02 instance %d\n", screw.number);
    MessageFprintf(stderr, "The absolute value of the input signal is\n");
    MessageFprintf(stderr, "less than 1.0e-10. Terminating the simulation.\n");
    SystemExit(1);
  }
  evaluation.discontinuity().ReportDisconChange(true);
}

}  // namespace qel
