// Runs the example programs, and holds what they write to the figures of an independent model of the same equations.

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch.hpp"

namespace {

using Row = std::vector<double>;  // the time, the position, and the other columns

struct Output {
  std::string printed;  // on standard output
  std::vector<Row> rows;
};

// Each run gets a scratch directory of its own, in which the program writes its CSV file and its
// redirected output. Both are read before the function returns, while the directory still exists.
// A failing exit code is recorded without stopping, so callers have to check the number of rows
// before they use any.
Output RunExample(const std::string& name) {
  const test::ScratchDirectory directory;
  EXPECT_EQ(std::system(("cd '" + directory.path() + "' && '" EXAMPLES "/" + name + "' >printed").c_str()), 0);

  std::istringstream file(test::ReadFile(directory.Path(name + ".csv")));
  Output output{.printed = test::ReadFile(directory.Path("printed"))};
  std::vector<Row>& rows = output.rows;
  std::string line;
  // The getline in the loop's initialiser drops the header line; the one in the condition then
  // reads one row at a time.
  for (std::getline(file, line); std::getline(file, line);) {
    std::istringstream cells(line);
    Row& row = rows.emplace_back();
    for (std::string cell; std::getline(cells, cell, ',');) row.push_back(std::strtod(cell.c_str(), nullptr));
  }
  return output;
}

const Row& RowAt(const std::vector<Row>& rows, double time) {
  // Takes the nearest row instead of an equal time, so rounding in the printed times does no harm.
  // The result of min_element is dereferenced unchecked, so the rows must not be empty.
  return *std::ranges::min_element(rows, {}, [time](const Row& row) { return std::abs(row[0] - time); });
}

// The figures have four decimals at most, hence the floor under the tolerance.
void ExpectRow(const std::vector<Row>& rows, const Row& expected, double relativeTolerance) {
  // The first expected figure selects the row, the second is held to a fixed 0.001, and the rest
  // to the relative tolerance. The row needs at least as many columns as the expectation.
  const Row& row = RowAt(rows, expected[0]);
  EXPECT_NEAR(row[1], expected[1], 0.001) << "at " << expected[0];
  for (std::size_t k = 2; k < expected.size(); ++k) {
    // At 5 %, an expected 0.0024 allows 0.00012, while an expected 0.0000 would allow nothing
    // without the floor of half a unit in the fourth decimal.
    EXPECT_NEAR(row[k], expected[k], std::max(relativeTolerance * std::abs(expected[k]), 5e-5))
        << "column " << k << " at " << expected[0];
  }
}

double ArrivalTime(const std::vector<Row>& rows) {
  // Without an arrival the result is infinite, which no finite expectation comes near, so the
  // comparison fails as it should.
  const auto arrived = std::ranges::find_if(rows, [](const Row& row) { return row[1] >= 0.99; });
  return arrived == rows.end() ? HUGE_VAL : arrived->front();
}

TEST(Examples, TheElevatorRestsAndThenReachesItsSetPoint) {
  const std::vector<Row> rows = RunExample("elevator").rows;
  // Has to be an ASSERT: it ends the test before RowAt can search an empty table.
  ASSERT_EQ(rows.size(), 1201U);
  // Just before 0.5 each column but the time must still be exactly zero. The motion then matches
  // the position loop's about half a second later: 9998 at 0.75 here, at 0.25 there.
  EXPECT_THAT(RowAt(rows, 0.499), testing::ElementsAre(testing::_, 0, 0, 0, 0, 0));
  ExpectRow(rows, {0.75, 0.4991, 9998, 1.293, 6.265, -5.729}, 0.01);
  ExpectRow(rows, {1.0, 0.9766, 2805, 0.372, 0.506, -11.264}, 0.01);
  ExpectRow(rows, {1.2, 0.99986, 18.4, 0.0024, 0.0000, -11.535}, 0.05);
  EXPECT_NEAR(ArrivalTime(rows), 1.034, 0.0015);
}

// The master keeps the units' messages to itself; what the older units print on standard output passes it by.
TEST(Examples, BeforeItsTableTheElevatorShowsOnlyTheLineOfEachOlderUnitsFirstInstantiation) {
  const std::string printed = RunExample("elevator").printed;
  // The cut falls before the newline that precedes the title. As the expected text ends in a
  // newline too, an empty line must separate it from the title.
  EXPECT_EQ(printed.substr(0, printed.find("\nelevator\n")),
            "Instantiating a system with 1 unknowns.\n"    // Varsk
            "Instantiating a system with 2 unknowns.\n"    // Brisota
            "Instantiating a system with 1 unknowns.\n"    // Pellaro
            "Instantiating a system with 1 unknowns.\n"    // Quindle
            "Instantiating a system with 2 unknowns.\n");  // Hollind
}

TEST(Examples, ThePositionLoopReachesItsReference) {
  const std::vector<Row> rows = RunExample("position_loop").rows;
  ASSERT_EQ(rows.size(), 701U);
  ExpectRow(rows, {0.25, 0.4998, 9998, 62819}, 0.01);
  ExpectRow(rows, {0.5, 0.9768, 2782, 17466}, 0.01);
  ExpectRow(rows, {0.7, 0.99986, 18.2, 114}, 0.05);
  EXPECT_NEAR(ArrivalTime(rows), 0.533, 0.0015);
}

TEST(Examples, TheTwoMassesFollowTheMatrixExponential) {
  const std::vector<Row> rows = RunExample("two_masses").rows;
  ASSERT_EQ(rows.size(), 1001U);
  // Pointwise also demands equal lengths, so a row must have exactly these five columns, the time
  // among them.
  EXPECT_THAT(RowAt(rows, 1), testing::Pointwise(testing::DoubleNear(1e-5),
                                                 {1.0, 0.2413174015, -3.6097076483, 0.2564067725, 3.1170785481}));
}

}  // namespace
