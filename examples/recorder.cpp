/*
 * Keeps the sampled rows in memory during a run and writes them out when Report is called. Report
 * picks rows by counting, not by time, so row i has to be the one at i intervals. Sampling
 * therefore starts at time 0 and comes at least once per interval.
 */
#include "examples/recorder.hpp"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace example {

Recorder::Recorder(std::string name, double interval, std::vector<Column> columns)
    : name_(std::move(name)), interval_(interval), columns_(std::move(columns)) {}

// With an interval of 0.01 and three rows held, time 0.02 gives 2 and is skipped, while
// 0.0299999999 gives 2.99999999, above 2.999999, and becomes the fourth row.
void Recorder::Sample(double time) {
  // The sum of many steps falls short of a multiple by rounding.
  if (time / interval_ < static_cast<double>(rows_.size()) - 1e-6) return;
  Row& row = rows_.emplace_back(1, time);
  for (const Column& column : columns_) row.push_back(column.signal.Get());
}

void Recorder::Report(double printInterval) const {
  const std::chrono::duration<double> wallTime = std::chrono::steady_clock::now() - start_;
  const std::string fileName = name_ + ".csv";
  WriteCsv(fileName);

  std::printf("\n%s\n%15s", name_.c_str(), "time");
  for (const Column& column : columns_) std::printf("%17s", column.title.c_str());
  // Printing every 1 s from rows 0.01 s apart gives a stride of 100.
  const std::size_t stride = std::lround(printInterval / interval_);
  for (std::size_t i = 0; i < rows_.size(); ++i) {
    if (i % stride != 0 && i + 1 != rows_.size()) continue;
    std::printf("\n%15.3f", rows_[i][0]);
    for (std::size_t k = 1; k < rows_[i].size(); ++k) std::printf("%17.6g", rows_[i][k] + 0.0);  // no negative zero
  }
  std::printf("\n%.3g s of wall time; %zu rows in %s\n", wallTime.count(), rows_.size(), fileName.c_str());
}

void Recorder::WriteCsv(const std::string& fileName) const {
  std::ofstream file(fileName);
  file.precision(10);
  file << "time";
  for (const Column& column : columns_) file << ',' << column.title;
  for (const Row& row : rows_) {
    for (std::size_t k = 0; k < row.size(); ++k) file << (k == 0 ? '\n' : ',') << row[k];
  }
  // A failed stream stays failed, so this one check after the flush also catches a file that did
  // not open.
  if (!(file << '\n').flush()) throw std::runtime_error("cannot write " + fileName);
}

}  // namespace example
