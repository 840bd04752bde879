/*
 * Runs small systems whose eigenvalues are known by hand under the automatic analysis, and
 * compares its jobs and its report with them. PerfFileOf() sets the analysis, opens the
 * performance file, lets the test drive a solver and gives back the text of the closed file, while
 * JobTimes() reads the jobs from the system's ALAData. The last tests call the single job, the
 * roll-back and the step watch directly, without a solver.
 */
#include "runtime/solvers/analysis/automatic_analysis.hpp"

#include <cmath>
#include <numbers>

#include "runtime/solvers/analysis/la_specification.hpp"
#include "tests/runtime/solvers/dae/dassl_run.hpp"
#include "tests/support/comma_locale.hpp"

namespace qel {
namespace {

using testing::DoubleNear;
using testing::ElementsAre;
using testing::HasSubstr;
using testing::IsSupersetOf;
using testing::Not;

// The performance file of a run to t = 1 under the analysis.
std::string PerfFileOf(GlobalSystem& system, bool eigenvalues, double interval, const std::function<void()>& run) {
  // Declared first and so destroyed last, after the file's text has been read into the result.
  const test::ScratchDirectory directory;
  SetRunFileNames(system.runFiles, directory.Path("run"));
  // A positive interval lays a grid of job times; with zero the jobs follow the matrices that the
  // solver evaluates.
  LASetParam(system, 1, eigenvalues, interval);
  OpenPerfFile(system, 0, 1);
  run();
  ClosePerfFile(system);
  return test::ReadFile(GetPerfFileName(system.runFiles));
}

// The number that follows the first occurrence of the text.
double NumberAfter(const std::string& file, const std::string& text) {
  return std::stod(file.substr(file.find(text) + text.size()));
}

std::vector<double> JobTimes(GlobalSystem& system) {
  std::vector<double> times;
  for (const ALAJob& job : system.Get<ALAData>().jobs) times.push_back(job.time);
  return times;
}

// Its eigenvalues are -3 +- 4i.
void Oscillator(const Point& p) {
  p.dy[0] = p.y[1];
  p.dy[1] = -25 * p.y[0] - 6 * p.y[1];
}

TEST(AutomaticAnalysis, ReportsTheModesOfAnExplicitRunInAnyLocale) {
  Problem problem({1, 0}, Oscillator);
  const std::string file = PerfFileOf(problem.system, true, 0.3, [&] {
    // In force while the rows of the run are written. A decimal comma in a row would stop the
    // sscanf below after the digits before it, with one number instead of four.
    const test::CommaLocale comma;
    ASSERT_TRUE(problem.Run(1));
    EXPECT_THAT(JobTimes(problem.system), ElementsAre(0.3, 0.6, DoubleNear(0.9, 1e-15)));
  });
  EXPECT_THAT(problem.printed.errors, HasSubstr("Automatic linearization is active"));
  EXPECT_THAT(file, HasSubstr("<event_desc id=\"LA\">"));

  double time = 0, frequency = 0, largest = 0, damping = 0;
  ASSERT_EQ(std::sscanf(&file[file.find("\nLA;")], " LA;%lf;%lf;%lf;%lf", &time, &frequency, &largest, &damping), 4);
  EXPECT_EQ(time, 0.3);
  // The eigenvalues have the magnitude sqrt(3^2 + 4^2) = 5, which gives 5 / (2 pi) = 0.796; the
  // damping is 3 / 5 = 0.6.
  EXPECT_NEAR(frequency, 5 / (2 * std::numbers::pi), 1e-6);
  EXPECT_EQ(largest, frequency);
  EXPECT_NEAR(damping, 0.6, 1e-6);
  // An explicit Euler step h is stable while |1 + h lambda| <= 1, so up to 2 * 3 / 5^2 = 0.24.
  EXPECT_NEAR(NumberAfter(file, "valid</euler_step_computation>\n      <max_euler_step>"), 0.24, 1e-6);
  EXPECT_THAT(file,
              HasSubstr(">no</numerical_instability>\n      <number_of_la>3</number_of_la>\n      <eigenvalues>"));
  EXPECT_NEAR(NumberAfter(file, "<point x=\""), -3, 1e-6);
  EXPECT_NEAR(NumberAfter(file, "\" y=\""), 4, 1e-6);
  EXPECT_THAT(file, testing::EndsWith("      </eigenvalues>\n   </footer>\n</qelperf>\n"));
}

// The slope does not depend on y, so the single eigenvalue is 0: nothing decays, the damping is
// given as -1 and no Euler step is valid.
TEST(AutomaticAnalysis, CallsAModeThatDoesNotDecayUnstable) {
  Problem problem({1}, [](const Point& p) { p.dy[0] = 1; });
  const std::string file = PerfFileOf(problem.system, false, 0.4, [&] { ASSERT_TRUE(problem.Run(1)); });
  EXPECT_THAT(file, HasSubstr(";-00001.00000000000000e+00\n"));
  EXPECT_THAT(file, HasSubstr(">invalid</euler_step_computation>\n      <numerical_instability>yes<"));
  EXPECT_THAT(file, Not(HasSubstr("<eigenvalues>")));
}

TEST(AutomaticAnalysis, FollowsAStiffRunMatrixByMatrixAndAtScheduledTimesWithoutDisturbingIt) {
  const RightSide stiff = [](const Point& p) {
    p.dy[0] = -p.y[0];
    p.dy[1] = 1000 * (p.y[0] - p.y[1]);
  };
  Problem undisturbed({1, 0}, stiff);
  ASSERT_TRUE(undisturbed.Run(0.9));

  Problem problem({1, 0}, stiff);
  // The schedule must be in place before NextLATime() looks for the first time in it after 0.
  GetLASpecification(problem.system) = {.times = {0.5}, .scheduled = true};
  NextLATime(problem.system, 0);
  const std::string file = PerfFileOf(problem.system, false, 0, [&] {
    ASSERT_TRUE(problem.Run(0.9));
    EXPECT_THAT(JobTimes(problem.system), testing::Contains(0.5));
    // One job for each matrix, and one more for the scheduled time 0.5.
    EXPECT_EQ(JobTimes(problem.system).size(), 1 + problem.system.statistics.jacobianEvaluations);
  });
  EXPECT_GT(problem.system.statistics.jacobianEvaluations, 0u);
  // Compared exactly: a job that left a perturbed state behind or changed a step would show in the
  // last bits.
  EXPECT_EQ(problem.system.states, undisturbed.system.states);
  // The eigenvalues are -1 and -1000, and the fast one limits the Euler step to 2 / 1000.
  EXPECT_NEAR(NumberAfter(file, "<max_euler_step>"), 0.002, 1e-9);
}

// The sensor gives y1 = 2 y0, so y0' = -y0 - 3 * 2 y0 = -7 y0. The starting derivatives -7 and -14
// agree with that, and the one mode has the frequency 7 / (2 pi).
ImplicitCase LagWithSensor() {
  return {{1, 2},
          {-7, -14},
          [](const ImplicitPoint& p) {
            p.r[0] = -p.y[0] - 3 * p.y[1] - p.yp[0];
            p.r[1] = 2 * p.y[0] - p.y[1];
          },
          1};
}

TEST(AutomaticAnalysis, FollowsDasslOnTheGridOrMatrixByMatrixWithoutDisturbingIt) {
  DasslRun undisturbed(LagWithSensor());
  undisturbed.To(0.8);
  const std::vector<double> y = undisturbed.y;
  for (const double interval : {0.25, 0.0}) {
    DasslRun run(LagWithSensor());
    const std::string file = PerfFileOf(run.system, false, interval, [&] {
      ASSERT_EQ(run.To(0.8), DaeStatus::targetReached);
      ALA_ReportJobs(run.system);
      if (interval > 0) {
        EXPECT_THAT(JobTimes(run.system), IsSupersetOf({0.25, 0.5, 0.75}));
      } else {
        // Without a grid the count of jobs may differ from that of matrices, by up to two for each
        // step that failed its error test.
        EXPECT_NEAR(JobTimes(run.system).size(), run.work.matrices, 2 * run.work.errorTestFailures);
      }
    });
    EXPECT_EQ(run.y, y);
    EXPECT_NEAR(run.system.Get<ALAData>().largestFrequency, 7 / (2 * std::numbers::pi), 1e-6);
    EXPECT_THAT(file, HasSubstr(">not_available</euler_step_computation>\n      <number_of_la>"));
  }
}

TEST(AutomaticAnalysis, RecordsNoJobOfAMatrixThatIsNotFiniteAndRefusesAWrongMode) {
  Problem problem({1}, [](const Point& p) { p.dy[0] = NAN; });
  // The difference quotients of a slope that is not a number are not numbers either, so there are
  // no eigenvalues to record.
  ALA_RunJob(problem.system, {.time = 0, .unknowns = problem.system.states});
  EXPECT_THAT(JobTimes(problem.system), testing::IsEmpty());
  EXPECT_THAT(problem.FatalMessageOf([&] { LASetParam(problem.system, 2, false, 1); }), HasSubstr("Invalid value"));
}

TEST(AutomaticAnalysis, RollsBackItsJobsAndItsGrid) {
  ALAData data{.interval = 1, .nextTime = 4, .jobs = {{0.5}, {1}, {2}, {3}}};
  ALA_RollBack(data, 1.5);
  EXPECT_EQ(data.jobs.size(), 2);
  // The jobs at 0.5 and 1 stay, and the grid of spacing 1 goes on at its first time after 1.5.
  EXPECT_EQ(data.nextTime, 2);
  data.interval = 0;
  ALA_RollBack(data, 0);
  // Both remaining jobs are later than 0, yet one of them is kept.
  EXPECT_EQ(data.jobs.size(), 1);
}

TEST(AutomaticAnalysis, WatchesTheStartAndThenOnlyShortSteps) {
  TestRuntime runtime;
  ALAData& data = runtime.system.Get<ALAData>();
  for (const auto& [end, interval, maxJobs] : {std::tuple{10, 1.0, 100}, {100, 0.5, 400}}) {
    LASetParam(runtime.system, 1, false, interval);
    ALA_Init(runtime.system, 0, end);
    // A run of 10 intervals may have 100 jobs, one of 100 / 0.5 = 200 intervals 400.
    EXPECT_EQ(data.watch.maxJobs, maxJobs);
  }
  std::vector<int> started;
  for (int call = 0; call < 45; ++call) {
    // Up to call 24 the times are 1 apart, from call 25 at 25.025 they are 0.001 apart. Every
    // second call starts a job until call 10; after that nothing starts until nine short steps
    // have passed, at call 34.
    if (ALA_StepWatch(data, call < 25 ? call : 25 + 1e-3 * call)) started.push_back(call);
  }
  EXPECT_THAT(started, ElementsAre(0, 2, 4, 6, 8, 10, 34, 39, 40));
}

}  // namespace
}  // namespace qel
