// Where the solver spent its effort: the step-control log and the performance-analyzer file, which list the unknowns
// that limited the step and the components that caused discontinuities.
#pragma once

#include <cstdio>

#include "runtime/core/line_io.hpp"

namespace qel {

struct GlobalSystem;

// The automatic linear analysis, as the performance file sees it. It lives in a higher layer, and writes its own
// events to the file.
class PerfFileAnalysis {
 public:
  // Prepares for a run, and tells whether it is switched on.
  virtual bool Start(GlobalSystem& system, double startTime, double finalTime) = 0;
  virtual void WriteFooter(GlobalSystem& system, std::FILE* perfFile) = 0;

 protected:
  ~PerfFileAnalysis() = default;
};

struct DiagnosticsFiles {
  File stepLog;
  bool stepLogClosed = false;  // for the rest of the run
  File perfFile;
  PerfFileAnalysis* analysis = nullptr;
};

// Adds a line for the system's time, creating the log if need be. The log and the performance file report each change
// of a count once between them.
void WriteStepControlLog(GlobalSystem& system, bool thenClose);

// The file is closed at the end of the run at the latest. While it is not open, the other three do nothing.
void OpenPerfFile(GlobalSystem& system, double startTime, double finalTime);
void PerfLogStepControl(GlobalSystem& system);
// Writes the counts of the discontinuity log, and empties it.
void PerfLogDiscontinuities(GlobalSystem& system);
void ClosePerfFile(GlobalSystem& system);

// For each unknown, on stdout: how often it limited the step, and its title.
void PrintStepControlReport(const GlobalSystem& system);

}  // namespace qel
