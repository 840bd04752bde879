// The binary file in which a run stores its variables at output times, and from which a later run may continue.
//
//   int32       the number of records, rewritten after each
//   int32       n if all n variables are saved, else -m
//   m int32     only with -m: the indices of the saved variables, ascending
//   records     each the time and the saved values, as doubles
//   one record  only with -m: the time and all n values of the last record, so that a run can always be continued
//
// An FMI master asks for no results, and then nothing here touches a file or evaluates the model.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "platform/binary_file.hpp"
#include "runtime/core/global_system.hpp"

namespace qel {

// One for each system, in its slots, from the first OpenResultsFile on.
struct ResultsWriter {
  bool noStore = false;
  std::vector<int> savedVariables;  // ascending
  platform::BinaryFile file;
  std::int32_t recordCount = 0;
  std::int64_t doublesWritten = 0;  // in the file's records, without the full one at the end
  double lastTime = timeBeforeStart;
  double progressTime = 0;  // on the wall clock, when the output streams were last flushed

  // Records on their way to the file. A slave holds them back until its master accepts the step.
  std::vector<double> pending;
  std::size_t pendingSaved = 0;  // how many of those doubles come before the full record
  std::int32_t flushedRecordCount = 0;

  std::vector<double> residuals;  // work space of an implicit system's output evaluation
};

// Prepares for a run. A continuation run takes its start time and its variables from the old file and appends to it; a
// run on old final values takes the variables only. Either starts afresh if there is no old file to be read.
void OpenResultsFile(GlobalSystem& system, double& startTime);
void CloseResultsFile(GlobalSystem& system);

// Whether output times matter in this run.
bool StoresResults(const GlobalSystem& system);

// The progress line, and a record of the variables as they are.
void WriteResultsRecord(GlobalSystem& system, double time);

// Evaluates the model for an output time and stores a record, unless the evaluation changes the flag. An explicit
// system writes the derivatives; an implicit one reads them.
void OutputAtTimeFunction(GlobalSystem& system, double time, std::span<double> unknowns, std::span<double> derivatives,
                          CallFlag flag = CallFlag::locked);

// For a slave process.

void BufferSlaveResultsRecord(GlobalSystem& system, double time);
void FlushSlaveResults(GlobalSystem& system);
void DiscardSlaveResults(GlobalSystem& system);

// Each driver keeps its own next output time, which goes into the snapshot and comes back from it.
void SaveSnapshot(GlobalSystem& system, double time, double nextOutputTime);
double RestoreSnapshot(GlobalSystem& system);

// If this is a slave whose master has asked for a snapshot: flushes the records, saves it and clears the request.
void ServeSnapshotRequest(GlobalSystem& system, double time, double nextOutputTime);

}  // namespace qel
