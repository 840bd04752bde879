// The six kinds of table, as the readers return them and the registry holds them.
#pragma once

#include <algorithm>
#include <cstddef>
#include <initializer_list>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace qel {

// Numbered texts, any of which may be missing. Only those that are set take memory, since a file may name any slot.
class TextSlots {
 public:
  TextSlots() = default;
  TextSlots(std::initializer_list<std::string_view> texts) {
    for (const std::string_view text : texts) Set(size_, text);
  }

  std::size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // Empty for a slot that is not set or does not exist.
  std::string_view operator[](std::size_t slot) const {
    const auto found = texts_.find(slot);
    return found == texts_.end() ? std::string_view() : found->second;
  }

  void GrowTo(std::size_t size) { size_ = std::max(size_, size); }
  void Set(std::size_t slot, std::string_view text) {
    GrowTo(slot + 1);
    texts_[slot] = text;
  }

  bool operator==(const TextSlots&) const = default;

 private:
  std::map<std::size_t, std::string> texts_;
  std::size_t size_ = 0;
};

// What a table says about its numbers.
struct TableLabels {
  TextSlots units;   // of the values, then of each axis; in an XY table, of each column
  TextSlots tokens;  // for each axis or column, the name of the caller's variable that feeds it

  bool operator==(const TableLabels&) const = default;
};

// A list of values.
struct Table0d {
  std::vector<double> values;
  TableLabels labels;

  bool operator==(const Table0d&) const = default;
};

// Values on a grid. The first axis varies fastest: with axes of s1, s2, ... points, the value at the points
// (i1, i2, i3, ...) stands at i1 + s1 (i2 + s2 (i3 + ...)).
struct TableNd {
  std::vector<std::vector<double>> axes;
  std::vector<double> values;
  TableLabels labels;

  bool operator==(const TableNd&) const = default;
};

// A family of curves over x, each for one y and with points of its own.
struct TableT1d {
  std::vector<int> pointsPerCurve;
  std::vector<double> x;       // curve after curve
  std::vector<double> y;       // one for each curve
  std::vector<double> values;  // one for each x
  TableLabels labels;

  bool operator==(const TableT1d&) const = default;
};

// Families of curves, each family (a "part") for one z. The curves are listed part after part.
struct TableT3d {
  std::vector<int> pointsPerCurve;
  std::vector<int> curvesPerPart;
  std::vector<double> x;
  std::vector<double> y;
  std::vector<double> z;  // one for each part
  std::vector<double> values;
  TableLabels labels;

  bool operator==(const TableT3d&) const = default;
};

// Columns of equal length.
struct TableXy {
  std::size_t rows = 0;
  std::size_t columns = 0;
  std::vector<double> values;  // column after column
  TableLabels labels;

  bool operator==(const TableXy&) const = default;
};

using TextLines = std::vector<std::string>;

}  // namespace qel
