/*
 * Makes two passes over the blocks: the first finds the shortest call and the number of calls, and
 * the second logs a row for each called block with that overhead taken off.
 */
#include "corvath/results/block_profiling.hpp"

namespace corvath {

void printBlockProfiling(std::span<const BlockProfile> profiles, InstanceLogger& logger) {
  constexpr double microseconds = 1e6;  // per second

  double overhead = 0;
  double totalCalls = 0;
  for (const BlockProfile& block : profiles) {
    if (block.calls <= 0) continue;
    // A total of 0 marks the first called block, whose minimum has to replace the initial 0.
    if (totalCalls == 0 || overhead > block.minTime) overhead = block.minTime;
    totalCalls += block.calls;
  }
  if (totalCalls == 0) return;

  logger.Trace(
      "\nProfiling information for the blocks.\nEstimated overhead per call %11.2f[us] total %12.3f[s]\n"
      "the estimated overhead has been subtracted below.\n"
      "Name of block   , Block, Total CPU[s], Mean[us]    ( Min[us]    to Max[us]    ),   Called\n",
      overhead * microseconds, overhead * totalCalls);
  for (int index = 0; index < std::ssize(profiles); ++index) {
    const BlockProfile& block = profiles[index];
    if (block.calls <= 0) continue;
    // With an overhead of 2 us, 10 calls that took 50 us count as 30 us, a mean of 3 us.
    const double netTime = block.totalTime - overhead * block.calls;
    logger.logInstanceMessage("", fmi2OK, "%-16.16s: %5d, %12.3f, %11.2f (%11.2f to %11.2f), %8d\n", block.name, index,
                              netTime, netTime / block.calls * microseconds, (block.minTime - overhead) * microseconds,
                              (block.maxTime - overhead) * microseconds, block.calls);
  }
}

}  // namespace corvath
