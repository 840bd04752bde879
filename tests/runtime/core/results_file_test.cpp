#include "runtime/core/results_file.hpp"

#include <cmath>
#include <filesystem>
#include <vector>

#include "runtime/core/slave.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::HasSubstr;

std::string FileOf(const std::vector<std::int32_t>& header, const std::vector<double>& records) {
  return std::string(reinterpret_cast<const char*>(header.data()), 4 * header.size()) +
         std::string(reinterpret_cast<const char*>(records.data()), 8 * records.size());
}

// The three variables are the time plus 10, 20 and 30.
class ResultsFile : public RuntimeTest, public Equations {
 protected:
  ResultsFile() : RuntimeTest({.explicitStates = 1, .variables = 3}) {
    system.equations = this;
    SetRunFileNames(system.runFiles, directory.Path("run"));
  }

  void ModelCalc(GlobalSystem&, std::span<double>, std::span<double>, double time, CallFlag& flag) override {
    EXPECT_TRUE(system.runFlags.IsInOutput());
    for (int i = 0; i < 3; ++i) system.variables[i] = time + 10 * (i + 1);
    if (time < 0) flag = CallFlag::discontinuity;
  }
  void ModelPartialCalc(GlobalSystem&, std::span<double>, std::span<double>, double, int) override {}

  // Gives the start time.
  double Open(int runType = 0) {
    std::ranges::fill(system.variables, 0);
    SetRunType(system, RunType::dynamic | runType);
    double startTime = 0;
    OpenResultsFile(system, startTime);
    return startTime;
  }
  void Output(double time) { OutputAtTimeFunction(system, time, system.states, system.derivatives); }
  void Select(const char* flags) { directory.Write("run.ssf", flags); }
  std::string Stored() const { return test::ReadFile(directory.Path("run.results")); }

  test::ScratchDirectory directory;
};

TEST_F(ResultsFile, HoldsAllVariablesAndIsContinued) {
  Open();
  Output(1);
  Output(-1);
  Output(2);
  CloseResultsFile(system);
  EXPECT_EQ(printed.output, "Time = 1\nTime = 2\n");

  context.settings.SetFinalTime(2);
  EXPECT_EQ(Open(RunType::continuation), 2);
  EXPECT_THAT(system.variables, ElementsAre(12, 22, 32));
  EXPECT_THAT(printed.errors, HasSubstr("continuation run with empty time interval"));
  Output(3);
  EXPECT_EQ(Stored(), FileOf({3, 3}, {1, 11, 21, 31, 2, 12, 22, 32, 3, 13, 23, 33}));
}

TEST_F(ResultsFile, OfSomeVariablesEndsWithAllOfThem) {
  Select("1\n0\n1\n1\n1\n");
  Open();
  Output(1);
  EXPECT_EQ(Open(RunType::continuation), 1);
  EXPECT_THAT(system.variables, ElementsAre(11, 21, 31));
  Output(2);
  EXPECT_EQ(Stored(), FileOf({2, -2, 0, 2}, {1, 11, 31, 2, 12, 32, 2, 12, 22, 32}));

  EXPECT_EQ(Open(RunType::useOldFinalValues), 0);
  EXPECT_THAT(system.variables, ElementsAre(12, 22, 32));
  EXPECT_EQ(Stored(), FileOf({0, -2, 0, 2}, {}));
}

TEST_F(ResultsFile, OfOtherVariablesCannotBeContinued) {
  Select("1\n0\n1\n");
  const std::pair<std::string, const char*> cases[] = {
      {"", "\nNumber of variables to be saved has changed,\ncannot perform continuation run.\n"},
      {FileOf({1, 3}, {1, 2, 3, 4}), "Number of variables"},
      {FileOf({1, -2, 0, 1}, {}), "not the same as in the\nprevious run: cannot perform continuation run.\n"},
      {FileOf({1, -2, 0, 1 << 30}, {}), "not the same"},
  };
  for (const auto& [bytes, message] : cases) {
    directory.Write("run.results", bytes);
    EXPECT_THAT(FatalMessageOf([&] { Open(RunType::continuation); }), HasSubstr(message));
    EXPECT_EQ(Stored(), bytes);
  }
}

TEST_F(ResultsFile, ThatIsCutShortOrEndsAtNoTimeIsIgnored) {
  for (const std::string& bytes : {FileOf({1, 3}, {5, 6, 7}), FileOf({1, 3}, {NAN, 6, 7, 8})}) {
    directory.Write("run.results", bytes);
    EXPECT_EQ(Open(RunType::continuation), 0);
    EXPECT_THAT(system.variables, ElementsAre(0, 0, 0));
    EXPECT_FALSE(system.runFlags.isconrun());
    EXPECT_EQ(Stored(), FileOf({0, 3}, {}));
  }
}

TEST_F(ResultsFile, OfAnImplicitSystemComesFromItsResidual) {
  struct : ImplicitEquations {
    void Residual(GlobalSystem& implicit, double, std::span<double> y, std::span<double> slopes,
                  std::span<double> residuals, CallFlag&) override {
      implicit.variables[0] = residuals[1] = y[1] + slopes[0];
    }
    void PartialResidual(GlobalSystem&, double, std::span<double>, std::span<double>, std::span<double>, int) override {
    }
  } equations;
  GlobalSystem implicit(context, {.explicitStates = 1, .variables = 1, .unknowns = 2});
  implicit.implicitEquations = &equations;
  implicit.runFiles = system.runFiles;
  implicit.states = {1, 2};
  implicit.derivatives = {30, 40};
  SetRunType(implicit, RunType::dynamic | RunType::useOldFinalValues);
  double start = 0;
  OpenResultsFile(implicit, start);
  EXPECT_FALSE(implicit.runFlags.isusefinval()) << "there was no old file";
  OutputAtTimeFunction(implicit, 5, implicit.states, implicit.derivatives);
  EXPECT_EQ(Stored(), FileOf({1, 1}, {5, 32}));
  EXPECT_THAT(implicit.derivatives, ElementsAre(30, 40));
}

TEST_F(ResultsFile, IsNotMadeWhenNoResultsAreWanted) {
  system.options.noResults = true;
  Open();
  Open();
  Output(1);
  EXPECT_THAT(system.variables, ElementsAre(0, 0, 0));
  EXPECT_TRUE(std::filesystem::is_empty(directory.path()));
}

TEST_F(ResultsFile, ThatCannotBeMadeIsFatal) {
  system.runFiles.resultsFile = directory.Path("absent/run.results");
  EXPECT_THAT(FatalMessageOf([&] { Open(); }), HasSubstr("Cannot open results file '"));
  system.runFiles.resultsFile = "/dev/full";
  EXPECT_EQ(FatalMessageOf([&] { Open(); }), "Cannot write to file '/dev/full'\n");
  EXPECT_EQ(FatalMessageOf([&] { Output(1); }), "Cannot write to file `/dev/full'\n");
}

TEST_F(ResultsFile, StopsGrowingAtTwoGigabytes) {
  Open();
  system.Get<ResultsWriter>().doublesWritten = (1 << 28) - 12;
  Output(1);
  EXPECT_THAT(printed.TakeErrors(), HasSubstr("reached the 2 Gigabytes limit"));
  Output(2);
  EXPECT_EQ(printed.errors, "");
  EXPECT_EQ(Stored(), FileOf({0, 3}, {}));
  EXPECT_THAT(FatalMessageOf([&] { BufferSlaveResultsRecord(system, 3), FlushSlaveResults(system); }),
              HasSubstr("exceeds the 2 GigaBytes limit"));
}

TEST_F(ResultsFile, OfASlaveTakesOnlyWhatItsMasterAccepted) {
  context.Get<SlaveState>().running = true;
  Select("0\n1\n");
  Open();
  Output(1);
  Output(2);
  EXPECT_EQ(Stored(), FileOf({0, -1, 1}, {}));
  system.states[0] = 5;
  context.switches.RequestSnapshot();
  ServeSnapshotRequest(system, 2, 2.5);
  EXPECT_FALSE(context.switches.IsSnapshotRequested());

  Output(9);
  system.states[0] = 6;
  DiscardSlaveResults(system);
  EXPECT_EQ(RestoreSnapshot(system), 2.5);
  EXPECT_EQ(system.states[0], 5);
  EXPECT_EQ(system.lastOutputTime, 2);
  Output(3);
  FlushSlaveResults(system);
  EXPECT_EQ(Stored(), FileOf({3, -1, 1}, {1, 21, 2, 22, 3, 23, 3, 13, 23, 33}));
}

}  // namespace
}  // namespace qel
