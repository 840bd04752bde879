// The names of the files that a run reads and writes. They are built once, from a base name, an optional suffix and two
// directories; everything else asks for a name here instead of composing it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace qel {

// The file names are empty until BuildRunFileNames or SetRunFileNames has made them.
struct RunFileNames {
  std::string baseName;
  std::string circuitName;               // the file part of the base name
  std::optional<std::string> runSuffix;  // tells the runs of a batch apart

  std::string workingDirectory = ".";
  std::string resultsDirectory = ".";
  std::string dataDirectory = ".";  // relative names of data files are resolved here

  std::string resultsFile;
  std::string dataFile;  // parameter values
  std::string tempDataFile;
  std::string stateFile;  // state titles
  std::string errFile;    // step-control log
  std::string ssfFile;
  std::string simFile;  // run options
  std::string laFile;   // linear-analysis specification
  std::string jacFile;  // start of the names of the Jacobian files
  std::string paramFile;
  std::string perfFile;

  bool tempData = false;          // the data and global-parameter files are temporary copies
  bool resultsFileFixed = false;  // set by SetResultsFilePath, so not to be rebuilt
};

inline const std::string& GetFullCircuitName(const RunFileNames& files) { return files.baseName; }
inline const std::string& GetCircuitName(const RunFileNames& files) { return files.circuitName; }
inline const std::optional<std::string>& GetRunSuffix(const RunFileNames& files) { return files.runSuffix; }
inline const std::string& GetWorkingDirectory(const RunFileNames& files) { return files.dataDirectory; }
inline const std::string& GetResultsFileName(const RunFileNames& files) { return files.resultsFile; }
inline const std::string& GetStateFileName(const RunFileNames& files) { return files.stateFile; }
inline const std::string& GetErrFileName(const RunFileNames& files) { return files.errFile; }
inline const std::string& GetSsfFileName(const RunFileNames& files) { return files.ssfFile; }
inline const std::string& GetSimFileName(const RunFileNames& files) { return files.simFile; }
inline const std::string& GetLaFileName(const RunFileNames& files) { return files.laFile; }
inline const std::string& GetJacFileName(const RunFileNames& files) { return files.jacFile; }
inline const std::string& GetPerfFileName(const RunFileNames& files) { return files.perfFile; }
inline const std::string& GetParamOutFileName(const RunFileNames& files) { return files.paramFile; }
inline bool GetTempDataFlag(const RunFileNames& files) { return files.tempData; }

// The parameter data file, or its temporary copy while that is in use.
inline const std::string& GetParamFileName(const RunFileNames& files) {
  return files.tempData ? files.tempDataFile : files.dataFile;
}

// A base or circuit name without its last character, which in generated names is an underscore.
inline std::string_view CircuitStem(std::string_view name) { return name.substr(0, name.size() - 1); }

// Names in two directories. The setters rebuild nothing.

// Takes the file part of the name, less a final ".exe".
void SetRunBaseName(RunFileNames& files, std::string_view name, std::optional<std::string_view> suffix = {});
// An empty directory is ".". The working directory is the data directory too.
void SetWorkingDirectory(RunFileNames& files, std::string_view directory);
void SetResultsDirectory(RunFileNames& files, std::string_view directory);
// A results file that BuildRunFileNames leaves alone.
void SetResultsFilePath(RunFileNames& files, std::string_view path);
void SetResultsName(RunFileNames& files, std::string_view name);
void BuildRunFileNames(RunFileNames& files);

// All names at once, beside a base name that keeps its directory.
void SetRunFileNames(RunFileNames& files, std::string_view name, std::optional<std::string_view> suffix = {});

void ResetDataFileName(RunFileNames& files);

// Temporary copies of the data and global-parameter files.

inline void SetTempDataFlag(RunFileNames& files) { files.tempData = true; }
// What follows the kind of file in the names of this run's global-parameter files: "", ".3", ".rld" or ".3.rld".
std::string GetRunFileExtension(const RunFileNames& files);
void RemoveTempParamFiles(RunFileNames& files);

}  // namespace qel
