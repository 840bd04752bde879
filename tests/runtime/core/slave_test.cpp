/*
 * Runs the host's side of a co-simulation against real child processes and raw pipes. A test picks
 * the slave's behaviour through the first integer of the setup, starts it, exchanges inputs for
 * outputs step by step and then collects the last outputs. Failures are recognized by the text
 * printed before the fatal exit. The system's at-end work ends what a test has started, so the
 * fixture runs it last and then checks that no process and no descriptor file remain.
 */
#include "runtime/core/slave.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <filesystem>

#include "runtime/core/at_end.hpp"
#include "runtime/core/paths.hpp"
#include "runtime/core/slave_master.hpp"
#include "tests/runtime/core/gain_slave.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::EndsWith;
using testing::HasSubstr;

class SlaveTest : public RuntimeTest {
 protected:
  // waitpid returns -1 here when the process has no children; 0 would mean one still running, a
  // positive number a zombie just collected. The at-end work comes first, while the system in the
  // base class still exists.
  ~SlaveTest() override {
    QelcallAtEnd(system, 0);
    EXPECT_EQ(waitpid(-1, nullptr, WNOHANG), -1) << "a child or a zombie is left";
    EXPECT_FALSE(IsFile(slaveDescriptorFile));
  }

  SlavePipes Start(SlaveConduct conduct, std::string_view path = GAIN_SLAVE) {
    ints[0] = static_cast<int>(conduct);
    return StartSlaveWithDescriptorFile(system, owner, path, setup);
  }

  // The status of the master's evaluation afterwards.
  CallFlag Step(const SlavePipes& pipes, std::array<double, 2> inputs, CallFlag mode = CallFlag::recording) {
    // Set back first, so that the status returned comes from this exchange: after a step that
    // reports a discontinuity, the next can yield recording again.
    system.discontinuity.SetDisconModeAndStatus(CallFlag::recording);
    MasterSendStep(pipes, inputs, mode);
    MasterReadStepResult(system, pipes, outputs);
    return system.discontinuity.GetDisconStatus();
  }

  test::WorkingDirectory scratch;
  ComponentName owner{"COSIM", 4};
  std::array<double, 1> reals = {2.5};
  std::array<int, 1> ints{};
  // Two inputs and one output, as in the arrays that Step passes. Members are initialized in order
  // of declaration, so this must follow reals and ints.
  SlaveSetup setup{reals, ints, 2, 1};
  std::array<double, 1> outputs{};
};

// The expected outputs are the sum of the inputs times reals[0]: (1 - 3) * 2.5 = -5, then (-1 - 3)
// * 2.5 = -10.
TEST_F(SlaveTest, ExchangesValuesAndDiscontinuities) {
  const SlavePipes pipes = Start(SlaveConduct::endsWell);
  EXPECT_THAT(printed.TakeErrors(), testing::MatchesRegex("Child is [0-9]+\n"));
  EXPECT_EQ(Step(pipes, {1, -3}), CallFlag::discontinuity);
  EXPECT_EQ(outputs[0], -5);
  EXPECT_EQ(Step(pipes, {-1, -3}, CallFlag::locked), CallFlag::recording);
  EXPECT_EQ(outputs[0], -10);
  ProcessSlaveAtEnd(system, pipes, outputs);
  EXPECT_EQ(printed.output + printed.errors, "");
}

TEST_F(SlaveTest, AnExchangeIsBareDoublesAndA32BitFlagEachWay) {
  platform::Pipe down = platform::CreatePipe().value();
  platform::Pipe up = platform::CreatePipe().value();
  const auto bytesOf = [](double value, std::int32_t flag) {
    return std::string(reinterpret_cast<const char*>(&value), 8) + std::string(reinterpret_cast<const char*>(&flag), 4);
  };
  // The reply is put into the pipe beforehand, since in a single thread the exchange would
  // otherwise wait for it forever.
  ASSERT_EQ(write(up.writeEnd.number(), bytesOf(7.5, 0).data(), 12), 12);
  MasterExchange(system, {owner, std::move(down.writeEnd), std::move(up.readEnd)}, std::array{1.5}, outputs,
                 CallFlag::recording);
  EXPECT_EQ(outputs[0], 7.5);
  // One byte more than the 12 expected, so that a longer message would show.
  std::string sent(13, '\0');
  sent.resize(read(down.readEnd.number(), sent.data(), sent.size()));
  EXPECT_EQ(sent, bytesOf(1.5, 2));
}

TEST_F(SlaveTest, TakesTheLastOutputsOfASlaveThatEndsBadly) {
  const SlavePipes pipes = Start(SlaveConduct::endsBadly);
  for (int step = 0; step < 2; ++step) EXPECT_EQ(Step(pipes, {1, 1}), CallFlag::recording);
  ProcessSlaveAtEnd(system, pipes, outputs);
  EXPECT_EQ(outputs[0], 2.5);
  EXPECT_EQ(printed.output, "ProcessSlaveAtEnd: Slave did not terminate successfully.\n");
}

TEST_F(SlaveTest, RefusesASlaveOfAnotherShape) {
  setup.inputCount = 3;
  EXPECT_THAT(FatalMessageOf([&] { Start(SlaveConduct::endsWell); }),
              EndsWith("COSIM instance 4 number of inputs is wrong\nFatal\n"
                       "Executable " GAIN_SLAVE " expects 2.\nCOSIM instance 4 expects 3\n\n"));
}

TEST_F(SlaveTest, ReportsAProgramThatIsNoSlave) {
  // The last program does start, but exits without answering, so its failure shows at the first
  // read.
  const std::pair<std::string, const char*> cases[] = {
      {scratch.Path("missing"), "missing does not exist.\nFatal.\n\n"},
      {scratch.Write("text", "text"), "is not executable or has invalid executable-file format\nCan't start"},
      {"/bin/true", "COSIM instance 4 cannot read from pipe\nFatal\n\n"},
  };
  for (const auto& [path, complaint] : cases) {
    EXPECT_THAT(FatalMessageOf([&] { Start(SlaveConduct::endsWell, path); }), HasSubstr(complaint));
  }
}

TEST_F(SlaveTest, ReportsASlaveThatStopsOrDies) {
  const SlavePipes stopping = Start(SlaveConduct::stops);
  EXPECT_EQ(FatalMessageOf([&] { Step(stopping, {}); }),
            "Slave associated with COSIM instance 4 has stopped running.\n");

  const SlavePipes dying = Start(SlaveConduct::diesInStep);
  EXPECT_EQ(FatalMessageOf([&] { Step(dying, {}); }), "COSIM instance 4 cannot read output from pipe\n");
  ProcessSlaveAtEnd(system, dying, outputs);
  EXPECT_THAT(printed.errors, EndsWith("A continuation run might not be possible.\n"));
}

// Writing to a pipe without a reader raises SIGPIPE, which by default kills the process; reaching
// the message shows that the failed write is reported instead.
TEST_F(SlaveTest, ABrokenPipeDoesNotSignalTheHost) {
  const SlavePipes pipes = Start(SlaveConduct::closesItsInput);
  ProcessSlaveAtEnd(system, pipes, outputs);  // returns once the slave has closed it
  EXPECT_EQ(FatalMessageOf([&] { Step(pipes, {}); }), "COSIM instance 4 cannot write inputs to pipe\n");
}

TEST_F(SlaveTest, ASubsystemGetsACommandLineAndItsOutputGoesToTheHostsHook) {
  // Static because the hook is a lambda without captures; the index is the stream number.
  static std::array<platform::Descriptor, 3> captured;
  const PipeReadingHook hook = [](int descriptor, int stream) { captured[stream] = platform::Descriptor(descriptor); };
  system.namedObjects.StoreNamedObject(pipeReadingHookName, 0, hook);
  // The name "models/Gain" leads to this link: its directory is dropped and "_.exe" is added.
  std::filesystem::create_directory("Rig_.slaves_dir");
  std::filesystem::create_symlink(GAIN_SLAVE, "Rig_.slaves_dir/Gain_.exe");
  ints[0] = static_cast<int>(SlaveConduct::lingers);
  const auto start = [&] { StartSlaveSubsystem(system, owner, "models/Gain", setup, "Rig_"); };

  system.runFiles.runSuffix = "";
  EXPECT_EQ(FatalMessageOf(start), "Batch run has invalid extension. \n");
  system.runFiles.runSuffix = "3; x";
  start();
  // Once the lingering slave has ended, its ends of the pipes are closed, so the read of stderr
  // returns 0 for end of file instead of waiting.
  QelcallAtEnd(system, 0);
  std::array<char, 64> text{};
  EXPECT_EQ(read(captured[STDERR_FILENO].number(), text.data(), text.size() - 1), 0);
  EXPECT_GT(read(captured[STDOUT_FILENO].number(), text.data(), text.size() - 1), 0);
  EXPECT_STREQ(text.data(), "-batch 3; x ");
}

TEST_F(SlaveTest, RunsAProgramToItsEndWithoutAShell) {
  // A shell would split "a; b" at the semicolon; here it arrives as one argument and names one
  // file.
  RunExecutable(owner, "touch", std::array<std::string, 2>{"touch", "a; b"}, true);
  EXPECT_TRUE(IsFile("a; b"));
  EXPECT_THAT(FatalMessageOf([&] { RunExecutable(owner, "touch", {}, false); }),
              EndsWith("File 'touch' does not exist or is not an executable.\nFatal.\n\n"));
  EXPECT_THAT(FatalMessageOf([&] { RunExecutable(owner, "no such program", {}, true); }),
              HasSubstr("Can't start no such program\n\n"));
}

TEST_F(SlaveTest, ASlaveChoosesBetweenTheMastersRunParametersAndItsOwn) {
  // The first element chooses: 0 takes the values from these two arrays, 1 takes those stored in
  // the settings, which is fatal until some have been stored.
  std::array settings = {0, 2, 1, 0, 1, 1, 1, 0, 1, 0, 42};
  constexpr std::array reals = {0.1, 1e-6, 5.0};
  const SlaveRunParameters own = GetMasterRunParameters(context.settings, settings, reals);
  EXPECT_EQ(std::tuple(own.errorTestType, own.restartOutput, own.statistics, own.stepLimit, own.runType),
            std::tuple(ErrorTestType::relative, 1, 1, 0, 8 + 1 + 256));
  EXPECT_EQ(std::tuple(own.printInterval, own.tolerance, own.maxStep, own.lastSetting), std::tuple(0.1, 1e-6, 5, 42));

  settings[0] = 1;
  EXPECT_THAT(FatalMessageOf([&] { GetMasterRunParameters(context.settings, settings, reals); }),
              HasSubstr("Impossible to load master run parameters"));
  context.settings.SetRunParameters({.tolerance = 1e-4, .runType = RunType::stabilizing | RunType::dynamic});
  const SlaveRunParameters masters = GetMasterRunParameters(context.settings, settings, reals);
  EXPECT_EQ(std::pair(masters.tolerance, masters.runType), std::pair(1e-4, 8));
}

}  // namespace
}  // namespace qel
