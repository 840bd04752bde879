// The main program of the benchmarks. It takes Google Benchmark's options, such as --benchmark_filter=Tamrelo.
#include <cstdio>
#include <string>

#include "bench/ratios.hpp"
#include "platform/c_locale.hpp"

namespace {

// Holds the table back until the end, as some units write to standard output when they are loaded.
class RatioTable : public benchmark::BenchmarkReporter {
 public:
  bool ReportContext(const Context& context) override {
    PrintBasicContext(&GetErrorStream(), context);
    return true;
  }

  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration) AddRow(run);
    }
  }

  void Finalize() override {
    std::printf("\n%-44s %12s %12s %10s %8s\n%s", "work", "ns", "reference ns", "ratio", "at most", rows_.c_str());
  }

  bool failed() const { return failed_; }

 private:
  void AddRow(const Run& run) {
    rows_ += platform::Format("%-44s ", run.run_name.function_name.c_str());
    if (run.error_occurred) {
      rows_ += run.error_message + "\n";
      failed_ = true;
      return;
    }
    const auto counter = [&](const char* name) { return run.counters.at(name).value; };
    rows_ += platform::Format("%12.1f %12.1f %10.2f %8g%s\n", counter("ns"), counter("reference ns"), counter("ratio"),
                              counter("limit"), counter("ratio") > counter("limit") ? "  missed" : "");
  }

  std::string rows_;
  bool failed_ = false;
};

}  // namespace

// A missed limit is shown, but is no failure: a busy machine can cause one.
int main(int argc, char** argv) try {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioTable table;
  benchmark::RunSpecifiedBenchmarks(&table);
  return table.failed() ? 1 : 0;
} catch (const std::exception& error) {
  std::fprintf(stderr, "%s\n", error.what());
  return 1;
}
