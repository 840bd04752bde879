#include "runtime/core/results_file.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <numeric>

#include "platform/c_locale.hpp"
#include "platform/clock.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/run_files.hpp"
#include "runtime/core/slave.hpp"

namespace qel {
namespace {

static_assert(std::endian::native == std::endian::little, "the file holds numbers as they are in memory");

constexpr std::int64_t fileSizeLimit = std::int64_t{1} << 31;
constexpr std::size_t countWords = 2;  // the record count and the variable word

const std::string& FileName(GlobalSystem& system) { return GetResultsFileName(system.runFiles); }

ResultsWriter* StoringWriter(const GlobalSystem& system) {
  ResultsWriter* writer = system.Find<ResultsWriter>();
  return writer != nullptr && !writer->noStore ? writer : nullptr;
}

bool SavesAll(const GlobalSystem& system, const ResultsWriter& writer) {
  return writer.savedVariables.size() == system.variables.size();
}

std::vector<std::int32_t> EmptyFileHeader(const GlobalSystem& system, const ResultsWriter& writer) {
  const auto saved = static_cast<std::int32_t>(writer.savedVariables.size());
  if (SavesAll(system, writer)) return {0, saved};
  std::vector<std::int32_t> header(countWords + saved);
  header[1] = -saved;
  std::ranges::copy(writer.savedVariables, header.begin() + countWords);
  return header;
}

// Where the file stands after that many doubles of records.
std::int64_t OffsetAfter(const GlobalSystem& system, const ResultsWriter& writer, std::int64_t doubles) {
  const std::size_t words = countWords + (SavesAll(system, writer) ? 0 : writer.savedVariables.size());
  return static_cast<std::int64_t>(words * sizeof(std::int32_t) + doubles * sizeof(double));
}

// The selection file has a line for each variable, with 0 for one that is not saved. Without the file all are.
std::vector<int> ReadSavedVariableFlags(GlobalSystem& system) {
  const int variableCount = static_cast<int>(system.variables.size());
  std::vector<int> saved;
  const File file(GetSsfFileName(system.runFiles), "r");
  if (!file) {
    saved.resize(variableCount);
    std::iota(saved.begin(), saved.end(), 0);
    return saved;
  }
  for (int variable = 0; variable < variableCount; ++variable) {
    const std::optional<std::string> line = ReadWholeLine(file.get());
    if (!line) break;
    if (const auto flag = platform::ScanInt(*line); flag && flag->value != 0) saved.push_back(variable);
  }
  return saved;
}

[[noreturn]] void RefusePreviousResults(const char* reason, const char* consequence) {
  MessageFprintf(stderr, "%s", reason);
  MessageFprintf(stderr, "%s", consequence);
  SystemExit(1);
}

// The old file's record count, or nothing if its header is cut short. A file of other variables is fatal.
std::optional<std::int32_t> ReadPreviousHeader(const platform::BinaryFile& file, std::span<const std::int32_t> expected,
                                               bool continuing) {
  std::int32_t counts[countWords];
  if (!file.ReadAt(0, std::as_writable_bytes(std::span(counts))) || counts[0] < 1 || counts[1] != expected[1]) {
    RefusePreviousResults("\nNumber of variables to be saved has changed,",
                          continuing ? "\ncannot perform continuation run.\n" : "\ncannot use old final values.\n");
  }
  std::vector<std::int32_t> indices(expected.size() - countWords);
  if (!file.ReadAt(sizeof counts, std::as_writable_bytes(std::span(indices)))) return std::nullopt;
  if (!std::ranges::equal(indices, expected.subspan(countWords))) {
    RefusePreviousResults("\nVariables to be saved are not the same as in the",
                          continuing ? "\nprevious run: cannot perform continuation run.\n"
                                     : "\nprevious run: cannot use old final values.\n");
  }
  return counts[0];
}

// Whether the state at the end of the old file was taken over. If not, nothing has changed.
bool ReadPreviousResults(GlobalSystem& system, ResultsWriter& writer, double& startTime) {
  platform::BinaryFile file = platform::BinaryFile::OpenExisting(FileName(system));
  if (!file.isOpen()) return false;
  const bool continuing = system.runFlags.isconrun();
  const std::optional<std::int32_t> records = ReadPreviousHeader(file, EmptyFileHeader(system, writer), continuing);
  if (!records) return false;

  std::vector<double> last(1 + system.variables.size());
  const std::int64_t doubles = *records * (1 + std::ssize(writer.savedVariables));
  const std::int64_t beforeLast = SavesAll(system, writer) ? doubles - std::ssize(last) : doubles;
  if (!file.ReadAt(OffsetAfter(system, writer, beforeLast), std::as_writable_bytes(std::span(last)))) return false;
  if (!std::isfinite(last[0])) return false;  // no run writes such a time, and none could start from it
  std::copy(last.begin() + 1, last.end(), system.variables.begin());
  if (!continuing) return true;

  startTime = last[0];
  if (const double finalTime = system.context.settings.GetFinalTime(); finalTime <= startTime) {
    MessageFprintf(stderr,
                   "\nWarning: continuation run with empty time interval\nstart time = %g s\nfinal time = %g s\n",
                   startTime, finalTime);
  }
  writer.recordCount = writer.flushedRecordCount = *records;
  writer.doublesWritten = doubles;
  if (!writer.noStore) writer.file = std::move(file);
  return true;
}

void CreateFile(GlobalSystem& system, ResultsWriter& writer) {
  const char* name = FileName(system).c_str();
  const std::vector<std::int32_t> header = EmptyFileHeader(system, writer);
  writer.file = platform::BinaryFile::Create(name);
  if (!writer.file.isOpen()) {
    SystemError(platform::Format("Cannot open results file '%s'", name));
  } else if (!writer.file.WriteAt(0, std::as_bytes(std::span(header)))) {
    SystemError(platform::Format("Cannot write to file '%s'", name));
  }
}

void PrintProgress(GlobalSystem& system, ResultsWriter& writer, double time) {
  const bool isExplicit = system.unknownCount == system.explicitStateCount;
  if (system.options.restartMessage == quietRestarts) return;
  if (isExplicit ? system.runFlags.isstabrun() : system.runFlags.staborcs()) return;
  MessagePrintf("Time = %g\n", time);
  if (const double now = platform::MonotonicSeconds(); now - writer.progressTime > 0.5) {
    std::fflush(stderr);
    std::fflush(stdout);
    writer.progressTime = now;
  }
}

// The new record takes the place of the full one that ended the buffer.
void AppendRecord(const GlobalSystem& system, ResultsWriter& writer, double time) {
  std::vector<double>& pending = writer.pending;
  pending.resize(writer.pendingSaved);
  pending.push_back(time);
  for (const int variable : writer.savedVariables) pending.push_back(system.variables[variable]);
  writer.pendingSaved = pending.size();
  ++writer.recordCount;
  if (SavesAll(system, writer)) return;
  pending.push_back(time);
  pending.insert(pending.end(), system.variables.begin(), system.variables.end());
}

void DropPending(ResultsWriter& writer) {
  writer.pending.clear();
  writer.pendingSaved = 0;
  writer.recordCount = writer.flushedRecordCount;
}

// Whether the file would reach its limit with the pending records, that many further doubles and a full state.
bool ReachesSizeLimit(const GlobalSystem& system, const ResultsWriter& writer, std::size_t further) {
  const std::size_t added = writer.pendingSaved + further + system.variables.size();
  return OffsetAfter(system, writer, writer.doublesWritten + static_cast<std::int64_t>(added)) >= fileSizeLimit;
}

// The count is written last, so that it never promises a record that is not there.
void WritePending(GlobalSystem& system, ResultsWriter& writer) {
  const bool written = writer.file.WriteAt(OffsetAfter(system, writer, writer.doublesWritten),
                                           std::as_bytes(std::span(writer.pending))) &&
                       writer.file.WriteAt(0, std::as_bytes(std::span(&writer.recordCount, 1)));
  if (written) {
    writer.doublesWritten += static_cast<std::int64_t>(writer.pendingSaved);
    writer.flushedRecordCount = writer.recordCount;
  }
  DropPending(writer);
  if (!written) SystemError(platform::Format("Cannot write to file `%s'", FileName(system).c_str()));
}

}  // namespace

void OpenResultsFile(GlobalSystem& system, double& startTime) {
  ResultsWriter& writer = system.Get<ResultsWriter>();
  writer = {.noStore = system.options.noResults, .savedVariables = ReadSavedVariableFlags(system)};
  RunFlags& flags = system.runFlags;
  if (flags.isconrun()) {
    if (ReadPreviousResults(system, writer, startTime)) return;
    flags.ClearContinuationRun();
  } else if (flags.isusefinval() && !ReadPreviousResults(system, writer, startTime)) {
    flags.ClearUseOldFinalValues();
  }
  if (!writer.noStore) CreateFile(system, writer);
}

void CloseResultsFile(GlobalSystem& system) {
  if (ResultsWriter* writer = system.Find<ResultsWriter>()) writer->file = {};
}

bool StoresResults(const GlobalSystem& system) { return StoringWriter(system) != nullptr; }

void WriteResultsRecord(GlobalSystem& system, double time) {
  ResultsWriter* writer = StoringWriter(system);
  if (writer == nullptr) return;
  writer->lastTime = time;
  PrintProgress(system, *writer, time);
  if (!writer->file.isOpen()) return;

  AppendRecord(system, *writer, time);
  if (!ReachesSizeLimit(system, *writer, writer->pending.size())) return WritePending(system, *writer);
  MessageFprintf(stderr, "The result file has reached the 2 Gigabytes limit\n");
  MessageFprintf(stderr, "and simulation results are no longer being stored.\n");
  MessageFprintf(stderr, "To avoid this problem, reduce the number of saved variables\n");
  MessageFprintf(stderr, "or increase the print interval.\n\n");
  DropPending(*writer);
  CloseResultsFile(system);
}

void OutputAtTimeFunction(GlobalSystem& system, double time, std::span<double> unknowns, std::span<double> derivatives,
                          CallFlag flag) {
  ResultsWriter* writer = StoringWriter(system);
  if (writer == nullptr) return;
  system.context.timer.CpuTimer(TimerMode::read);
  CallFlag result = flag;
  system.runFlags.SetInOutput();
  if (system.unknownCount == system.explicitStateCount && system.equations != nullptr) {
    system.equations->ModelCalc(system, derivatives, unknowns, time, result);
  } else {
    writer->residuals.resize(unknowns.size());
    system.implicitEquations->Residual(system, time, unknowns, derivatives, writer->residuals, result);
  }
  system.runFlags.ClearInOutput();
  if (result != flag) return;

  system.lastOutputTime = time;
  if (IsRunningAsSlave(system.context)) {
    BufferSlaveResultsRecord(system, time);
  } else {
    WriteResultsRecord(system, time);
  }
}

void BufferSlaveResultsRecord(GlobalSystem& system, double time) {
  ResultsWriter* writer = StoringWriter(system);
  if (writer == nullptr) return;
  writer->lastTime = time;
  AppendRecord(system, *writer, time);
}

void FlushSlaveResults(GlobalSystem& system) {
  ResultsWriter* writer = StoringWriter(system);
  if (writer == nullptr) return;
  if (!ReachesSizeLimit(system, *writer, writer->pendingSaved)) return WritePending(system, *writer);
  MessageFprintf(stderr, "The simulation has been stopped before\n");
  MessageFprintf(stderr, "the results file exceeds the 2 GigaBytes limit.\n");
  MessageFprintf(stderr, "To avoid this problem, reduce the number of saved variables\n");
  MessageFprintf(stderr, "or increase the communication interval.\n\n");
  SystemExit(1);
}

void DiscardSlaveResults(GlobalSystem& system) {
  if (ResultsWriter* writer = system.Find<ResultsWriter>()) DropPending(*writer);
}

void SaveSnapshot(GlobalSystem& system, double time, double nextOutputTime) {
  system.snapshot = {.time = time,
                     .nextOutputTime = nextOutputTime,
                     .lastOutputTime = system.lastOutputTime,
                     .unknowns = system.states,
                     .extraReals = system.extraReals,
                     .variables = {system.variables.begin(), system.variables.end()}};
}

double RestoreSnapshot(GlobalSystem& system) {
  const StateSnapshot& snapshot = CreateStateSnapshot(system);
  system.time = snapshot.time;
  system.lastOutputTime = snapshot.lastOutputTime;
  std::ranges::copy(snapshot.unknowns, system.states.begin());
  std::ranges::copy(snapshot.extraReals, system.extraReals.begin());
  std::ranges::copy(snapshot.variables, system.variables.begin());
  return snapshot.nextOutputTime;
}

void ServeSnapshotRequest(GlobalSystem& system, double time, double nextOutputTime) {
  Switches& switches = system.context.switches;
  if (!switches.IsSnapshotRequested() || !IsRunningAsSlave(system.context)) return;
  FlushSlaveResults(system);
  SaveSnapshot(system, time, nextOutputTime);
  switches.ClearSnapshotRequest();
}

}  // namespace qel
