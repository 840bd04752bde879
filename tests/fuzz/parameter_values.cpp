// A parameter data file, through the registry and through each of the value readers, with the hidden values' keys set.
#include <array>

#include "runtime/core/exit.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/param_registry.hpp"
#include "runtime/core/param_values.hpp"
#include "runtime/data/expressions/global_param_evaluator.hpp"
#include "tests/fuzz/harness.hpp"

namespace qel {
namespace {

constexpr ParamRegistryEntry entries[] = {
    {ParamType::text}, {ParamType::real}, {ParamType::integer}, {ParamType::stateInitialValue, 0, 0}};

void Read(std::string_view input) try {
  // Static, so the keys are set once and stay set for all inputs of the process.
  static const test::ScopedVariable key0("QEL_HIDDEN_KEY0", std::string(32, '1'));
  static const test::ScopedVariable key1("QEL_HIDDEN_KEY1", std::string(32, '2'));
  RuntimeContext context;
  GlobalSystem system(context, {.explicitStates = 1});
  SetGlobalSystem(&system);
  SetRunType(system, RunType::dynamic);
  InstallGlobalParamEvaluator(context);
  ChangeOrAddRealGlobalParamValue(system, "p", 3, true);
  // The text refers to its own parameter, so expanding it until no reference is left would never
  // end.
  ChangeOrAddTextGlobalParamValue(system, "t", "${t}/a", true);

  const std::string path = fuzz::AsFile(input);
  std::string message;
  // Reads the file by its path with one entry for each of four parameter types; the readers
  // further down take an open stream instead.
  ParamRegistry(entries, {"GAIN instance 1"}).ReadParamsFromFile(system, path, message);
  // The first line also serves as the value of a hidden parameter. It is taken off only after the
  // whole input has been written to the file.
  AddGlobalParam(system, "zz__HIDDEN_1", fuzz::TakeLine(input), GlobalParamType::real, message);

  const File file(path, "r");
  std::array<std::string, 1> texts;
  std::array<double, 1> reals{};
  std::array<int, 2> ints{};
  // The readers share one stream, so each is handed it where the one before left off, and their
  // order decides which part of the file each gets to see.
  ReadTextValues(system, file.get(), texts);
  ReadRealsAndIntsAsExpressions(system, file.get(), reals, ints);
  ReadIntsFromFile(file.get(), ints);
  ReadTextLines(file.get(), texts);
} catch (const FatalExit&) {
  return;  // an expression may end the run
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(input); }
