#include "runtime/core/run_files.hpp"

#include <cstdio>

#include "runtime/core/paths.hpp"

namespace qel {
namespace {

constexpr const char* tempExtension = ".rld";

std::string_view WithoutExe(std::string_view name) {
  constexpr std::string_view exe = ".exe";
  if (name.size() > exe.size() && name.ends_with(exe)) name.remove_suffix(exe.size());
  return name;
}

std::string DirectoryName(std::string_view directory) {
  if (directory.empty()) return ".";
  std::string name = WithForwardSlashes(directory);
  if (name.ends_with('/')) name.pop_back();
  return name;
}

std::string DottedSuffix(const RunFileNames& files) { return files.runSuffix ? "." + *files.runSuffix : ""; }

// The two stems are the base name as it stands in the working and in the results directory.
void NameFiles(RunFileNames& files, const std::string& working, const std::string& results, bool keepResultsFile) {
  files.stateFile = working + ".state";
  files.ssfFile = working + ".ssf";
  files.simFile = working + ".sim";
  files.laFile = working + ".la";
  files.jacFile = results + ".jac";

  const std::string suffix = DottedSuffix(files);
  files.paramFile = working + ".param" + suffix;
  files.dataFile = working + ".data" + suffix;
  files.tempDataFile = files.dataFile + tempExtension;
  files.errFile = results + ".err" + suffix;
  files.perfFile = results + ".qelperf" + suffix;
  if (!keepResultsFile) files.resultsFile = results + ".results" + suffix;
}

}  // namespace

void SetRunBaseName(RunFileNames& files, std::string_view name, std::optional<std::string_view> suffix) {
  files.baseName = WithoutExe(BaseName(WithForwardSlashes(name)));
  files.circuitName = files.baseName;
  files.runSuffix = suffix;
}

void SetWorkingDirectory(RunFileNames& files, std::string_view directory) {
  files.workingDirectory = DirectoryName(directory);
  files.dataDirectory = files.workingDirectory;
}

void SetResultsDirectory(RunFileNames& files, std::string_view directory) {
  files.resultsDirectory = DirectoryName(directory);
}

void SetResultsFilePath(RunFileNames& files, std::string_view path) {
  files.resultsFile = WithForwardSlashes(path);
  files.resultsFileFixed = true;
}

void SetResultsName(RunFileNames& files, std::string_view name) { files.resultsFile = name; }

void BuildRunFileNames(RunFileNames& files) {
  NameFiles(files, files.workingDirectory + "/" + files.baseName, files.resultsDirectory + "/" + files.baseName,
            files.resultsFileFixed);
}

void SetRunFileNames(RunFileNames& files, std::string_view name, std::optional<std::string_view> suffix) {
  files.baseName = WithForwardSlashes(WithoutExe(name));
  files.runSuffix = suffix;
  files.circuitName = BaseName(files.baseName);
  files.dataDirectory = DirName(files.baseName);
  NameFiles(files, files.baseName, files.baseName, false);
}

void ResetDataFileName(RunFileNames& files) { files.dataFile = files.baseName + ".data"; }

std::string GetRunFileExtension(const RunFileNames& files) {
  return DottedSuffix(files) + (files.tempData ? tempExtension : "");
}

void RemoveTempParamFiles(RunFileNames& files) {
  if (!files.tempData) return;
  std::remove(files.tempDataFile.c_str());
  std::remove((files.baseName + ".qelgp" + GetRunFileExtension(files)).c_str());
  files.tempData = false;
}

}  // namespace qel
