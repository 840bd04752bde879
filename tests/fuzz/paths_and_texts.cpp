// Names that are expanded. The first line is a path and a text; each pair of lines after it declares a text parameter.
#include "runtime/core/global_system.hpp"
#include "runtime/core/paths.hpp"
#include "tests/fuzz/harness.hpp"

namespace qel {
namespace {

void Read(std::string_view input) {
  static const test::ScopedVariable root("Q", std::string(500, 'q'));
  RuntimeContext context;
  GlobalSystem system(context, {});
  std::string path(fuzz::TakeLine(input));

  std::string message;
  while (!input.empty()) {
    const std::string_view name = fuzz::TakeLine(input);
    SetRunFileNames(system.runFiles, name);
    AddGlobalParam(system, name, fuzz::TakeLine(input), GlobalParamType::text, message);
  }
  EvaluateGlobalParams(system, HostValues::keep, message);
  ExpandGlobalParamText(system, path);

  const std::string normal = NormalizePath(path);
  fuzz::Require(NormalizePath(normal) == normal, "a normal path stays as it is");
  fuzz::Require(normal.starts_with('/') == path.starts_with('/'), "a path stays absolute or relative");
  path = MakeDataPath(system.runFiles, ExpandPath(system.runFiles, path));
  ExpandEnvVarInPlace(path);
  StripExtension(path);
}

}  // namespace
}  // namespace qel

void fuzz::FuzzOne(std::string_view input) { qel::Read(input); }
