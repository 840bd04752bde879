// Automatic linear analysis watches a run from inside the solvers. At chosen times it linearises the system and
// computes the eigenvalues, and reports the fastest mode, its damping and the largest stable explicit Euler step in the
// performance file.
//
// The solvers know it only as a step observer, so LAPACK's eigenvalue driver is linked only where LASetParam is called.
#pragma once

#include <array>
#include <complex>
#include <cstdio>
#include <vector>

#include "runtime/core/global_system.hpp"
#include "runtime/solvers/step_observer.hpp"

namespace qel {

struct ALAJob {
  double time;
  std::vector<std::complex<double>> eigenvalues;
  bool reported = false;
};

// Kept in a slot of the system.
struct ALAData {
  enum class Kind { none, explicitSystem, implicitSystem };

  // Picks times for further jobs: early in the run, and where the steps have become short.
  struct Watch {
    static constexpr int window = 10;

    std::array<double, window> times{};  // a ring
    int calls = 0;
    int maxJobs = 0;
    int jobs = 0;
    int shortSteps = 0;
  };

  bool eigenvalueReport = false;  // the footer lists every eigenvalue
  double interval = 0;
  double nextTime = 0;
  double finalTime = 0;
  bool inEvaluation = false;  // a driver is computing starting values, and no job is started
  Watch watch;

  Kind kind = Kind::none;  // of the last job
  std::vector<ALAJob> jobs;
  bool instability = false;  // an explicit system has had a mode that does not decay
  double largestEulerStep = 1e20;
  double largestFrequency = 0;  // in Hz
};

// Mode 1 switches the analysis on and 0 off; any other is fatal. A job is run at every multiple of the interval after
// the start. Without an interval, there is one for every new iteration matrix.
void LASetParam(GlobalSystem& system, int mode, bool eigenvalueReport, double interval);

// Prepares for a run, if the analysis is on. Opening the performance file does this, and closing it writes the footer.
void ALA_Init(GlobalSystem& system, double startTime, double finalTime);
void WriteALAFooter(GlobalSystem& system, std::FILE* perfFile);

inline void ALA_SetInEvaluation(GlobalSystem& system) { system.Get<ALAData>().inEvaluation = true; }
inline void ALA_ClearInEvaluation(GlobalSystem& system) { system.Get<ALAData>().inEvaluation = false; }

inline bool ALA_IsPeriodicOff(const ALAData& data) { return data.interval < 1e-10; }
bool ALA_IsTimeToLinearize(const ALAData& data, double t);
// To be called with the time of each new iteration matrix. True if a job is to be run there.
bool ALA_StepWatch(ALAData& data, double t);

// The system is implicit if the point has derivatives. No job is recorded if any stage fails.
void ALA_RunJob(GlobalSystem& system, SolutionPoint point);

// Takes the new jobs into the summary, and writes a line for each to the performance file if that is open.
void ALA_ReportJobs(GlobalSystem& system);

// Forgets the jobs from that time on, except the run's first.
void ALA_RollBack(ALAData& data, double t);

}  // namespace qel
