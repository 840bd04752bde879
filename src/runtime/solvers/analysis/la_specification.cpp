/*
 * Fills the linear-analysis specification kept in the runtime context, either from a model's ports
 * or from a file, and serves its times to the solvers. A file is read strictly in order: times,
 * fixed unknowns, controls, observers. Each reading step returns a complaint or nothing, and the
 * first complaint ends the reading and empties the specification. A file that is accepted and has
 * times clears away old Jacobian files and positions the schedule. The fixed unknowns are kept
 * sorted and distinct, which the search for free unknowns and the counting of them rely on.
 */
#include "runtime/solvers/analysis/la_specification.hpp"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <optional>

#include "platform/c_locale.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/core/line_io.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/core/param_values.hpp"

namespace qel {
namespace {

constexpr std::size_t longestLine = 2048;

// Why a file was rejected, if it was.
using Complaint = std::optional<const char*>;

constexpr const char* unreadable = "Can't read linear analysis file";
constexpr const char* badFixedStates = "Error in specification of fixed states in linear analysis file";
constexpr const char* badControl = "Error in specification of control variable in linear analysis file";
constexpr const char* badObserver = "Error in specification of observer variable in linear analysis file";
constexpr const char* nothingToCompute = "Arrays A, B, C and D are all null, can't do linear analysis\n";

void ClearSelection(LASpecification& specification) {
  specification.fixedUnknowns.clear();
  specification.controlVariables.clear();
  specification.observerVariables.clear();
}

// Turns positions into variable indices: with the table {7, 8, 9}, the choice {2, 0} gives {9, 7}.
// Repeats are accepted as long as the choice is no longer than the table. On failure the list may
// be partly filled, so the caller has to clear it.
bool ChooseVariables(PortChoice ports, std::vector<int>& variables) {
  for (const int position : ports.chosen) {
    if (position < 0 || position >= std::ssize(ports.variables)) return false;
    variables.push_back(ports.variables[position]);
  }
  return variables.size() <= ports.variables.size();
}

// The number that the next line starts with.
template <class Scan>
auto ReadLineOf(std::FILE* stream, Scan scan) {
  return scan(GetNonBlankLine(stream, longestLine).value_or(""));
}

// Lists grow as they are read, so that a wild count in the file allocates nothing.
Complaint ReadIndices(std::FILE* stream, int count, std::int64_t limit, const char* outOfRange,
                      std::vector<int>& list) {
  // A negative count is an error in the specification, whereas a list that ends too early is
  // reported as unreadable.
  if (count < 0) return outOfRange;
  // The index is appended in the loop's step, thus only after it has been read. The list's own
  // size is the progress, so it must arrive empty.
  for (int index = 0; std::ssize(list) < count; list.push_back(index)) {
    if (ReadIntsFromFile(stream, std::span(&index, 1)) != 1) return unreadable;
  }
  if (std::ranges::any_of(list, [limit](int index) { return index < 0 || index >= limit; })) return outOfRange;
  return std::nullopt;
}

// A count of zero or less leaves the list empty without a complaint, and the caller then reads no
// further. NaN is refused because it has no place in an ordering, and the sort and the later
// binary search need one.
Complaint ReadTimes(std::FILE* stream, std::vector<double>& times) {
  const auto count = ReadLineOf(stream, platform::ScanInt);
  if (!count) return unreadable;
  while (std::ssize(times) < count->value) {
    const auto time = ReadLineOf(stream, platform::ScanDouble);
    if (!time || std::isnan(time->value)) return unreadable;
    times.push_back(time->value);
  }
  std::ranges::sort(times);
  return std::nullopt;
}

std::int64_t UnknownCount(const LASpecification& specification) {
  // Added in 64 bits, since both counts can come from outside and their sum may exceed an int.
  return std::int64_t{specification.stateCount} + specification.implicitCount;
}

// The number after the words "fixed states", if the text starts with them.
std::optional<int> ImplicitCountIn(const std::string& text) {
  int words = 0;
  // The %n is reached only if both words have matched, so words stays 0 otherwise. For " fixed
  // states 4" it becomes 13, and the scan goes on from " 4".
  std::sscanf(text.c_str(), " fixed states%n", &words);
  const auto count = words > 0 ? platform::ScanInt(text.substr(words)) : std::nullopt;
  return count ? std::optional(count->value) : std::nullopt;
}

Complaint ReadFixedUnknowns(std::FILE* stream, LASpecification& specification) {
  const std::string line = GetNonBlankLine(stream, longestLine).value_or("");
  const auto count = platform::ScanInt(line);
  if (!count) return unreadable;
  // This must come before the unknowns are counted, because the implicit count read here widens
  // the range allowed for the indices below. Without one in the file, the earlier count stays.
  specification.implicitCount = ImplicitCountIn(line.substr(count->length)).value_or(specification.implicitCount);
  const std::int64_t unknowns = UnknownCount(specification);
  // More fixed unknowns than there are unknowns could not be distinct, so such a count is refused
  // before its list is read.
  if (specification.stateCount < 0 || specification.implicitCount < 0 || count->value > unknowns) return badFixedStates;
  std::vector<int>& fixed = specification.fixedUnknowns;
  if (const Complaint complaint = ReadIndices(stream, count->value, unknowns, badFixedStates, fixed)) return complaint;
  std::ranges::sort(fixed);
  // Sorting has brought equal indices together, so neighbours are enough to find a duplicate. A
  // duplicate would make the number of free unknowns come out too small.
  if (std::ranges::adjacent_find(fixed) != fixed.end()) return badFixedStates;
  return std::nullopt;
}

Complaint ReadVariables(std::FILE* stream, int variableCount, const char* outOfRange, std::vector<int>& variables) {
  const auto count = ReadLineOf(stream, platform::ScanInt);
  return count ? ReadIndices(stream, count->value, variableCount, outOfRange, variables) : unreadable;
}

Complaint ReadSpecification(const File& file, int variableCount, LASpecification& specification) {
  if (!file) return unreadable;
  std::FILE* stream = file.get();
  Complaint complaint = ReadTimes(stream, specification.times);
  // Without times the rest of the file is not looked at, and that is no error.
  if (complaint || specification.times.empty()) return complaint;
  complaint = ReadFixedUnknowns(stream, specification);
  if (!complaint) complaint = ReadVariables(stream, variableCount, badControl, specification.controlVariables);
  if (!complaint) complaint = ReadVariables(stream, variableCount, badObserver, specification.observerVariables);
  if (complaint) return complaint;

  // The fixed unknowns are distinct and in range here, so comparing the sizes tells whether one is
  // free. With 3 states all fixed and no implicit unknowns, the file passes only if it names both
  // a control and an observer.
  const bool hasFree = UnknownCount(specification) > std::ssize(specification.fixedUnknowns);
  const bool hasControls = !specification.controlVariables.empty();
  const bool hasObservers = !specification.observerVariables.empty();
  const bool hasElements =
      hasFree || (hasControls && hasObservers) || (specification.implicitCount > 0 && (hasControls || hasObservers));
  return hasElements ? Complaint() : nothingToCompute;
}

// Most runs have no such file, so a complaint is printed only where linearisations were plainly wanted.
void ResetLASpecification(LASpecification& specification, const char* complaint) {
  // The times read before the complaint still count here, so they must not be cleared until the
  // message has been decided on.
  if (specification.times.size() > 1 || IsALAActive(specification)) MessageFprintf(stderr, "%s\n", complaint);
  if (IsALAActive(specification)) {
    MessageFprintf(stderr, "Automated linearization has been disabled.\n");
    specification.automaticAnalysis = false;
  }
  specification.times.clear();
  ClearSelection(specification);
}

// Their names are the base name, ".jac", one or two characters and the run's suffix, if it has one.
void RemoveOldJacobianFiles(const RunFileNames& files) {
  const std::string stem = GetFullCircuitName(files) + ".jac";
  const std::size_t nameStart = stem.rfind('/') + 1;  // 0 without a directory
  const std::string directory = nameStart == 0 ? "./" : stem.substr(0, nameStart);
  const std::string head = stem.substr(nameStart);
  const std::optional<std::string>& suffix = GetRunSuffix(files);
  const std::string tail = suffix ? "." + *suffix : "";

  const std::unique_ptr<DIR, int (*)(DIR*)> listing(opendir(directory.c_str()), closedir);
  // A directory that cannot be listed leaves the old files where they are, and the run goes on.
  if (!listing) return;
  while (const dirent* entry = readdir(listing.get())) {
    const std::string name = entry->d_name;
    // Signed sizes let a name shorter than head and tail together come out negative instead of
    // wrapping round. For "m.jac12.r" with head "m.jac" and tail ".r" this is 9 - 5 - 2 = 2. A
    // positive result also means that head and tail do not overlap.
    const auto between = std::ssize(name) - std::ssize(head) - std::ssize(tail);
    if ((between == 1 || between == 2) && name.starts_with(head) && name.ends_with(tail)) {
      std::remove((directory + name).c_str());
    }
  }
}

}  // namespace

bool IsFreeUnknown(const LASpecification& specification, int unknown) {
  return !std::ranges::binary_search(specification.fixedUnknowns, unknown);
}

std::vector<int> FreeUnknowns(const LASpecification& specification, int unknownCount) {
  std::vector<int> free;
  for (int unknown = 0; unknown < unknownCount; ++unknown) {
    if (IsFreeUnknown(specification, unknown)) free.push_back(unknown);
  }
  return free;
}

bool SetLADetails(LASpecification& specification, int stateCount, int implicitCount, PortChoice inputs,
                  PortChoice outputs, const std::array<double, 3>& reals) {
  specification.stateCount = stateCount;
  specification.implicitCount = implicitCount;
  specification.reals = reals;
  ClearSelection(specification);
  const bool usable = ChooseVariables(inputs, specification.controlVariables) &&
                      ChooseVariables(outputs, specification.observerVariables) &&
                      UnknownCount(specification) + std::ssize(inputs.chosen) + std::ssize(outputs.chosen) != 0;
  // Drops what a failed choice has already stored. The counts and the reals keep their new values.
  if (!usable) ClearSelection(specification);
  return usable;
}

void ReadLASpecificationFile(GlobalSystem& system, const std::string& fileName, int stateCount, int variableCount,
                             double startTime, const std::array<double, 3>& reals) {
  LASpecification& specification = GetLASpecification(system);
  // Rebuilding the whole structure also resets the cursor, firstUse and scheduled. The right side
  // is complete before the assignment, so the implicit count and the automatic flag can be carried
  // over from the old contents.
  specification = {.stateCount = stateCount,
                   .implicitCount = specification.implicitCount,
                   .reals = reals,
                   .automaticAnalysis = specification.automaticAnalysis};
  if (const Complaint complaint = ReadSpecification(File(fileName, "r"), variableCount, specification)) {
    ResetLASpecification(specification, *complaint);
  }
  if (specification.times.empty()) return;
  specification.scheduled = true;
  RemoveOldJacobianFiles(system.runFiles);
  // As firstUse has just been reset, this call only positions the cursor, and ignoring its result
  // loses no time.
  NextLATime(system, startTime);
}

// With times {1, 2, 5} and a first call at 1.5, the cursor moves to 2 and nothing is served. Calls
// at 5 then give 2, 5 and noLinearisationTime, the last of which also ends the schedule. One call
// serves at most one time, so a caller has to repeat it to catch up.
double NextLATime(GlobalSystem& system, double t) {
  LASpecification& specification = GetLASpecification(system);
  const std::vector<double>& times = specification.times;
  std::size_t& cursor = specification.cursor;
  if (specification.firstUse != 0) {
    // Sets firstUse back to 1 at the end of the run, so that the next run positions the cursor
    // afresh.
    InstallIntRestore(system, specification.firstUse, 1);
    specification.firstUse = 0;
    // A time equal to t is not skipped; the next call serves it.
    cursor = std::ranges::lower_bound(times, t) - times.begin();
  } else if (cursor < times.size() && times[cursor] <= t) {
    return times[cursor++];
  }
  if (cursor >= times.size()) specification.scheduled = false;
  return noLinearisationTime;
}

}  // namespace qel
