/*
 * Runs eigenvalue jobs during a simulation and condenses them into a summary. LASetParam stores
 * the settings and attaches the observer, whose callbacks then decide when ALA_RunJob appends to
 * the job list in ALAData. ALA_ReportJobs later folds the unreported jobs into the summary, and
 * WriteALAFooter prints it and empties the list. ALAData carries this state between callbacks, so
 * ALA_Init has to come before a run's first step and the footer after its last report.
 */
#include "runtime/solvers/analysis/automatic_analysis.hpp"

#include <algorithm>
#include <numbers>
#include <utility>

#include "platform/c_locale.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/numbers.hpp"
#include "runtime/solvers/analysis/eigenvalues.hpp"
#include "runtime/solvers/analysis/implicit_linearisation.hpp"
#include "runtime/solvers/analysis/la_specification.hpp"
#include "runtime/solvers/analysis/linearisation.hpp"

namespace qel {
namespace {

// A mode decays if its real part is below this.
constexpr double slowestDecay = -1e-12;

// The explicit Euler method is stable while |1 + h lambda| < 1.
void SummariseStability(ALAData& data, const ALAJob& job) {
  for (const std::complex<double> lambda : job.eigenvalues) {
    if (lambda.real() < slowestDecay) {
      // Solving |1 + h lambda|^2 < 1 for h gives h < -2 Re(lambda) / |lambda|^2, and std::norm is
      // already the squared magnitude. For lambda = -100 the bound is 200 / 10000 = 0.02. The
      // smallest bound over all modes and jobs is kept.
      data.largestEulerStep = std::min(data.largestEulerStep, -2 * lambda.real() / std::norm(lambda));
    } else {
      data.instability = true;
    }
  }
}

void ALA_ReportJob(ALAData& data, const ALAJob& job, const File& perfFile) {
  if (data.kind == ALAData::Kind::explicitSystem) SummariseStability(data, job);
  // The fastest mode is the eigenvalue of largest magnitude. For -3+4i the magnitude is 5, so the
  // frequency is 5 / (2 pi), about 0.796 Hz, and the damping 3 / 5 = 0.6. A zero eigenvalue would
  // divide by zero and is given the damping -1.
  const auto fastest =
      std::ranges::max(job.eigenvalues, {}, [](std::complex<double> lambda) { return std::abs(lambda); });
  const double frequency = std::abs(fastest) / (2 * std::numbers::pi);
  const double damping = fastest == 0.0 ? -1 : -fastest.real() / std::abs(fastest);
  data.largestFrequency = std::max(data.largestFrequency, frequency);
  // The summary is already up to date here, so the footer's figures do not depend on the file
  // having been open.
  if (!perfFile) return;
  // The global locale could otherwise put a decimal comma into the numbers.
  const platform::ScopedCLocale cLocale;
  std::fprintf(perfFile.get(), "LA;%025.14e;%025.14e;%025.14e;%025.14e\n", job.time, frequency, data.largestFrequency,
               damping);
  std::fflush(perfFile.get());
}

void WriteEulerSummary(const ALAData& data, std::FILE* file) {
  constexpr const char* computation = "      <euler_step_computation>%s</euler_step_computation>\n";
  if (data.kind == ALAData::Kind::implicitSystem) std::fprintf(file, computation, "not_available");
  if (data.kind != ALAData::Kind::explicitSystem) return;
  // The step starts at 1e20 and is only ever lowered, so a value still this large means that no
  // decaying mode has set a useful bound.
  const bool valid = data.largestEulerStep < 1e10;
  std::fprintf(file, computation, valid ? "valid" : "invalid");
  if (valid) std::fprintf(file, "      <max_euler_step>%025.14e</max_euler_step>\n", data.largestEulerStep);
  std::fprintf(file, "      <numerical_instability>%s</numerical_instability>\n", data.instability ? "yes" : "no");
}

void WriteEigenvalues(const ALAData& data, std::FILE* file) {
  std::fputs("      <eigenvalues>\n", file);
  for (const ALAJob& job : data.jobs) {
    std::fprintf(file, "         <eigenvalue t=\"%025.14e\">\n", job.time);
    for (const std::complex<double> lambda : job.eigenvalues) {
      std::fprintf(file, "            <point x=\"%025.14e\" y=\"%025.14e\"/>\n", lambda.real(), lambda.imag());
    }
    std::fputs("         </eigenvalue>\n", file);
  }
  std::fputs("      </eigenvalues>\n", file);
}

// Once attached it stays so, and does nothing while the analysis is off.
class EigenvalueObserver final : public StepObserver, public PerfFileAnalysis {
  static ALAData* IfActive(GlobalSystem& system) {
    return IsALAActive(GetLASpecification(system)) ? &system.Get<ALAData>() : nullptr;
  }

  void AfterNewMatrix(GlobalSystem& system, DenseOutput& solution, double time) override {
    ALAData* data = IfActive(system);
    // Without an interval the first test succeeds and the watch is not consulted. With one, the
    // watch is asked before the final time is checked, so that it also records the times of
    // matrices beyond the end.
    if (data && (ALA_IsPeriodicOff(*data) || ALA_StepWatch(*data, time)) && time <= data->finalTime) {
      ALA_RunJob(system, solution.At(time));
    }
  }

  void AfterAdvance(GlobalSystem& system, DenseOutput& solution, double time) override {
    ALAData* data = IfActive(system);
    if (!data || !ALA_IsTimeToLinearize(*data, time)) return;
    // The reference advances nextTime itself, so a grid time is used once. With nextTime 1,
    // interval 1 and an advance to 2.5, jobs run at 1 and 2 and nextTime is left at 3. A grid time
    // equal to the time reached waits for a later advance.
    for (double& next = data->nextTime; next < time && next <= data->finalTime; next += data->interval) {
      ALA_RunJob(system, solution.At(next));
    }
  }

  void AfterScheduledLinearisation(GlobalSystem& system, SolutionPoint point) override {
    if (IfActive(system)) ALA_RunJob(system, point);
  }

  void AfterRollBack(GlobalSystem& system, double time) override {
    if (ALAData* data = IfActive(system)) ALA_RollBack(*data, time);
  }

  // Reporting waits until here, so a job that a roll-back has erased in the meantime leaves no
  // line in the performance file.
  void AfterSolverCall(GlobalSystem& system) override {
    if (IfActive(system)) ALA_ReportJobs(system);
  }

  bool Start(GlobalSystem& system, double startTime, double finalTime) override {
    // The initialisation comes first because it resets the data that the later callbacks work on.
    ALA_Init(system, startTime, finalTime);
    return IfActive(system) != nullptr;
  }

  void WriteFooter(GlobalSystem& system, std::FILE* perfFile) override {
    if (IfActive(system)) WriteALAFooter(system, perfFile);
  }
};

}  // namespace

void LASetParam(GlobalSystem& system, int mode, bool eigenvalueReport, double interval) {
  if (mode != 0 && mode != 1) {
    MessageFprintf(stderr, "Invalid value for Automatic Linear analysis mode in LASetParam\n");
    SystemExit(1);
  }
  GetLASpecification(system).automaticAnalysis = mode == 1;
  // Switching off leaves the observer attached and the settings as they were; IfActive then makes
  // its callbacks do nothing.
  if (mode == 0) return;
  ALAData& data = system.Get<ALAData>();
  data.eigenvalueReport = eigenvalueReport;
  data.interval = interval;

  EigenvalueObserver& observer = system.Get<EigenvalueObserver>();
  system.Get<StepObservers>().Attach(observer);
  system.diagnostics.analysis = &observer;
}

void ALA_Init(GlobalSystem& system, double startTime, double finalTime) {
  if (!IsALAActive(GetLASpecification(system))) return;
  MessageFprintf(stderr, "Automatic linearization is active and this will slow down the simulation.\n");
  ALAData& data = system.Get<ALAData>();
  // The two settings from LASetParam survive, and everything left unnamed returns to its default,
  // including the jobs and the summary of an earlier run. The right-hand side is complete before
  // the assignment, so reading the old data in it is sound.
  data = {.eigenvalueReport = data.eigenvalueReport,
          .interval = data.interval,
          .nextTime = startTime + data.interval,
          .finalTime = finalTime};
  if (ALA_IsPeriodicOff(data)) return;
  // The watch may add about two jobs per interval, with a floor of 100: a run of 10 with interval
  // 1 gives 20 and hence 100. The return above keeps a vanishing interval out of the division.
  data.watch.maxJobs = std::max(TruncateToInt(2 * std::trunc((finalTime - startTime) / data.interval)), 100);
}

void WriteALAFooter(GlobalSystem& system, std::FILE* perfFile) {
  ALAData& data = system.Get<ALAData>();
  // Jobs are stored in the order they ran. One for a new matrix can precede a grid job with an
  // earlier time, so the list is put in time order for output.
  std::ranges::stable_sort(data.jobs, {}, &ALAJob::time);
  const platform::ScopedCLocale cLocale;
  std::fputs("   <footer>\n", perfFile);
  WriteEulerSummary(data, perfFile);
  std::fprintf(perfFile, "      <number_of_la>%zu</number_of_la>\n", data.jobs.size());
  if (data.eigenvalueReport) WriteEigenvalues(data, perfFile);
  std::fputs("   </footer>\n", perfFile);
  data.jobs.clear();
}

bool ALA_IsTimeToLinearize(const ALAData& data, double t) {
  return !data.inEvaluation && !ALA_IsPeriodicOff(data) && (data.nextTime <= t || t == data.finalTime);
}

bool ALA_StepWatch(ALAData& data, double t) {
  ALAData::Watch& watch = data.watch;
  constexpr int window = ALAData::Watch::window;
  const int call = watch.calls++;
  // The time is recorded before any return, so the ring has no gaps when jobs become possible
  // again.
  watch.times[call % window] = t;
  if (data.inEvaluation || ALA_IsPeriodicOff(data) || watch.jobs > watch.maxJobs) return false;

  // Calls 0, 2, 4, 6, 8 and 10 start jobs, which covers the beginning of the run.
  bool starts = call <= window && call % 2 == 0;
  // The whole window has taken less than half of what one call takes on average.
  if (call > window && t / (call + 1) * 0.5 > t - watch.times[(call + 1) % window]) {
    // The counter runs from 1 to 6 and then restarts, and a job starts at 1 and at 6. Two of every
    // six short calls therefore start one.
    starts = ++watch.shortSteps % 5 == 1;
    if (watch.shortSteps == 6) watch.shortSteps = 0;
  }
  if (starts) ++watch.jobs;
  return starts;
}

void ALA_RunJob(GlobalSystem& system, SolutionPoint point) {
  ALAData& data = system.Get<ALAData>();
  const bool isExplicit = point.derivatives.empty();
  data.kind = isExplicit ? ALAData::Kind::explicitSystem : ALAData::Kind::implicitSystem;
  const auto a = isExplicit ? LinearizeA(system, point.time, point.unknowns) : LinearizeReducedA(system, point);
  if (auto eigenvalues = a ? Eigenvalues(*a) : std::nullopt) data.jobs.push_back({point.time, std::move(*eigenvalues)});
}

void ALA_ReportJobs(GlobalSystem& system) {
  ALAData& data = system.Get<ALAData>();
  for (ALAJob& job : data.jobs) {
    // The mark is set even if no file is open, so a job enters the summary once.
    if (!std::exchange(job.reported, true)) ALA_ReportJob(data, job, system.diagnostics.perfFile);
  }
}

void ALA_RollBack(ALAData& data, double t) {
  std::vector<ALAJob>& jobs = data.jobs;
  if (jobs.empty()) return;
  // The first job is skipped by the search, which is why the list must not be empty here.
  jobs.erase(std::remove_if(jobs.begin() + 1, jobs.end(), [t](const ALAJob& job) { return job.time >= t; }),
             jobs.end());
  if (ALA_IsPeriodicOff(data)) return;
  // The grid times whose jobs have gone are due again.
  while (data.nextTime - data.interval >= t && data.nextTime - data.interval > jobs.front().time) {
    // With interval 1, nextTime 5, a roll-back to 2.5 and the first job at 1, nextTime goes to 4
    // and then 3, and stops because 2 lies before the roll-back.
    data.nextTime -= data.interval;
  }
}

}  // namespace qel
