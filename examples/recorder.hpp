// Keeps the response of an example: every row goes to <name>.csv in the working directory, and a few to the screen.
#pragma once

#include <chrono>
#include <string>
#include <vector>

#include "host/instance.hpp"

namespace example {

struct Column {
  std::string title;
  host::Signal signal;
};

class Recorder {
 public:
  Recorder(std::string name, double interval, std::vector<Column> columns);

  // Takes a row if the next multiple of the interval has been reached.
  void Sample(double time);

  // Writes the file, and prints the rows at the multiples of the given interval, the last row and the wall time.
  void Report(double printInterval) const;

 private:
  using Row = std::vector<double>;  // the time, then the columns

  void WriteCsv(const std::string& fileName) const;

  std::string name_;
  double interval_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
};

}  // namespace example
