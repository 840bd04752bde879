#include "runtime/core/diagnostics.hpp"

#include <string>

#include "platform/c_locale.hpp"
#include "runtime/core/at_end.hpp"
#include "runtime/core/global_system.hpp"
#include "runtime/core/messages.hpp"

namespace qel {
namespace {

// Whoever follows the run reads these files while they grow.
void WriteNow(const File& file, const std::string& text) {
  std::fputs(text.c_str(), file.get());
  std::fflush(file.get());
}

// The format takes the number of an unknown and its count.
std::string TakeChangedStepCounts(GlobalSystem& system, const char* format) {
  std::string pairs;
  for (int i = 0; i < system.unknownCount; ++i) {
    const int count = system.controlledStepCounts[i];
    if (std::exchange(system.reportedStepCounts[i], count) != count) pairs += platform::Format(format, i + 1, count);
  }
  return pairs;
}

struct EventProperty {
  const char* key;
  const char* type;
};

std::string EventDescription(const char* id, std::initializer_list<EventProperty> afterTime) {
  constexpr const char* format = "            <property index=\"%d\" key=\"%s\" type=\"%s\"/>\n";
  int index = 1;
  std::string text = platform::Format("         <event_desc id=\"%s\">\n", id);
  text += platform::Format(format, index, "time", "double");
  for (const auto [key, type] : afterTime) text += platform::Format(format, ++index, key, type);
  return text + "         </event_desc>\n";
}

std::string PerfHeader(bool linearAnalysis, bool discontinuities) {
  std::string header =
      "<qelperf>\n"
      "   <header run_analysis=\"true\" doc_version=\"1\">\n"
      "      <events_desc separator=\";\">\n";
  header += EventDescription("SC", {{"var_id_counts", "string"}});
  if (linearAnalysis) {
    header += EventDescription(
        "LA", {{"instantaneous_freq", "double"}, {"maximum_freq", "double"}, {"instantaneous_damping", "double"}});
  }
  if (discontinuities) header += EventDescription("DISC", {{"submodelname_counts", "string"}});
  return header + "      </events_desc>\n   </header>\n";
}

void WriteEvent(const GlobalSystem& system, const char* id, const std::string& details) {
  WriteNow(system.diagnostics.perfFile,
           platform::Format("%s;%025.14e;%s\n", id, system.discontinuity.GetDisconTime(), details.c_str()));
}

std::string DiscontinuityCount(const RuntimeContext& context, const DiscLogEntry& entry) {
  if (entry.type == DisconMessageType::inputChange) return platform::Format("DYNAMIC_INPUT_CHANGE,%d ", entry.count);
  const ComponentName component{entry.name, entry.instance};
  const ComponentName shown = FindAlias(context, component).value_or(component);
  return platform::Format("%s-%d,%d ", shown.code.c_str(), shown.instance, entry.count);
}

}  // namespace

void WriteStepControlLog(GlobalSystem& system, bool thenClose) {
  DiagnosticsFiles& files = system.diagnostics;
  if (files.stepLogClosed) return;
  if (!files.stepLog) {
    files.stepLog = File(GetErrFileName(system.runFiles), "w");
    if (!files.stepLog) return;
    InstallAtEnd(system, [&files](int) {
      files.stepLog.Close();
      files.stepLogClosed = false;
    });
    WriteNow(files.stepLog, "#2.0 11.0.0\n");
  }
  WriteNow(files.stepLog, platform::Format("%25.14f", system.time) + TakeChangedStepCounts(system, " %d,%d") + "\n");
  if (thenClose) {
    files.stepLog.Close();
    files.stepLogClosed = true;
  }
}

void OpenPerfFile(GlobalSystem& system, double startTime, double finalTime) {
  DiagnosticsFiles& files = system.diagnostics;
  InstallAtEnd(system, [&system](int) { ClosePerfFile(system); });
  const bool linearAnalysis = files.analysis != nullptr && files.analysis->Start(system, startTime, finalTime);
  system.discLog.ClearDiscLogTable();
  files.perfFile = File(GetPerfFileName(system.runFiles), "w");
  if (files.perfFile) {
    WriteNow(files.perfFile, PerfHeader(linearAnalysis, system.discLog.IsDiscLogOn()));
  } else {
    MessagePrintf("\nUnable to open the performance analyzer file \n");
  }
}

void PerfLogStepControl(GlobalSystem& system) {
  if (system.diagnostics.perfFile) WriteEvent(system, "SC", TakeChangedStepCounts(system, "%d,%d "));
}

void PerfLogDiscontinuities(GlobalSystem& system) {
  DiscLogTable& log = system.discLog;
  if (!system.diagnostics.perfFile || !log.IsDiscLogOn() || log.entries().empty()) return;
  std::string counts;
  for (const DiscLogEntry& entry : log.entries()) counts += DiscontinuityCount(system.context, entry);
  WriteEvent(system, "DISC", counts);
  log.ClearDiscLogTable();
}

void ClosePerfFile(GlobalSystem& system) {
  DiagnosticsFiles& files = system.diagnostics;
  if (!files.perfFile) return;
  system.discLog.ClearDiscLogTable();
  if (files.analysis != nullptr) files.analysis->WriteFooter(system, files.perfFile.get());
  WriteNow(files.perfFile, "</qelperf>\n");
  files.perfFile.Close();
}

void PrintStepControlReport(const GlobalSystem& system) {
  const File titles(GetStateFileName(system.runFiles), "r");
  MessagePrintf("\n");
  for (int i = 0; i < system.unknownCount; ++i) {
    MessagePrintf("State %2d controlled step %5d times\n", i + 1, system.controlledStepCounts[i]);
    if (const auto title = titles ? ReadWholeLine(titles.get()) : std::nullopt) {
      MessagePrintf("    %s", title->c_str());
    } else {
      MessagePrintf("\n");
    }
  }
}

}  // namespace qel
