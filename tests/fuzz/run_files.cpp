// The files that steer a run. The input is read as run options and as locked states; then its first line selects the
// saved variables, one digit for each, and the rest is the results file that a run continues.
#include "runtime/core/exit.hpp"
#include "runtime/core/results_file.hpp"
#include "runtime/core/state_status.hpp"
#include "tests/fuzz/harness.hpp"

namespace qel {
namespace {

void Continue(GlobalSystem& system) try {
  SetRunType(system, RunType::dynamic | RunType::continuation);
  double start = 0;
  OpenResultsFile(system, start);
  system.variables[0] = 7;
  WriteResultsRecord(system, 5);
  system.variables[0] = 0;

  SetRunType(system, RunType::dynamic | RunType::continuation);
  OpenResultsFile(system, start);
  fuzz::Require(start == 5 && system.variables[0] == 7, "a run can be continued from its last record");
} catch (const FatalExit&) {
  fuzz::Require(system.variables[0] == 0 && !system.Get<ResultsWriter>().file.isOpen(), "a refusal changes nothing");
}

void Read(std::string_view input) {
  RuntimeContext context;
  GlobalSystem system(context, {.explicitStates = 4, .variables = 3});
  std::string message;
  ReadSimFile(system.options, fuzz::AsFile(input, "run.sim"), message);
  std::string baseName = fuzz::AsFile(input, "run.lock");
  baseName.resize(baseName.rfind('.'));
  ReadLockedStates(system, baseName);

  std::string selection;
  for (const char flag : fuzz::TakeLine(input)) selection += {flag, '\n'};
  fuzz::AsFile(selection, "run.ssf");
  fuzz::AsFile(input, "run.results");
  SetRunFileNames(system.runFiles, baseName);
  Continue(system);
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(input); }
