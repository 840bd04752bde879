/*
 * Writes matrix files in text and binary form and judges them by reading them back, by comparing
 * exact bytes or by running a Python script on them. Write and ReadAll both follow the fixture's
 * path, so changing it redirects them. A handle is opened, takes whole matrices or the rows of one
 * growing matrix, and is closed. Several tests read the file while the handle is still open,
 * because finished rows must already be visible on disk.
 */
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <numeric>
#include <thread>

#include "corvath/support/matfile/trajectory.hpp"
#include "tests/corvath/support/matfile/matrices.hpp"
#include "tests/support/comma_locale.hpp"
#include "tests/support/file_size_limit.hpp"

namespace corvath {
namespace {

using testing::ElementsAre;
using testing::IsNan;

// Gives each data matrix the two samples 0 and 1 in one column and keeps the name trajInit chose.
// EXPECT is used because ASSERT cannot leave a function that returns a value.
TrajectoryRecord TimeTrajectory(int nData = 2) {
  TrajectoryRecord traj;
  EXPECT_EQ(trajInit(traj, nData, realMatrix), 0);
  traj.name.nrow = traj.description.nrow = traj.dataInfo.nrow = 1;
  traj.name.data = Texts{"Time"};
  traj.description.data = Texts{"Time in seconds"};
  traj.dataInfo.data = Integers{0, 1, 0, -1};
  for (Mat4Matrix& data : traj.dataMatrices) data = {data.name, 2, 1, Floats{0, 1}};
  return traj;
}

TEST_F(MatrixFiles, AgreeBothWaysWithSciPy) {
  for (const auto& [layout, name] : {std::pair(binNormal, "binNormal.mat"), std::pair(binTrans, "binTrans.mat")}) {
    path = scratch.Path(name);
    Write(binary, layout, {integers, floats, doubles, floatRows, doubleRows, texts});
  }
  Mat4File file;
  ASSERT_EQ(trajPutOpen(scratch.Path("trajectory.mat"), TimeTrajectory(), 1, binary, file), 0);
  for (const float time : {0.5F, 0.75F}) trajPutRow(file, {&time, 1});

  // The trajectory handle is still open, so the script sees its rows before any close. A nonzero
  // exit stops the test before it reads scipy.mat, which no call above writes.
  ASSERT_EQ(std::system(("'" SYSTEM_PYTHON "' '" SCIPY_PEER "' '" + scratch.path() + "'").c_str()), 0);

  path = scratch.Path("scipy.mat");
  const Mat4Matrix realPart = {"complex", 2, 3, doubles.data};
  EXPECT_THAT(ReadAll("NoClass"), ElementsAre(realPart, texts, integers, floats, doubles));
}

TEST_F(MatrixFiles, ALargeMatrixIsTransposedWhole) {
  Integers values(100 * 90);
  std::iota(values.begin(), values.end(), 0);
  const Matrices large = {{"large", 100, 90, values}};
  Write(binary, binTrans, large);
  EXPECT_EQ(ReadAll(), large);
}

TEST_F(MatrixFiles, TextLayout) {
  const test::CommaLocale locale;
  Mat4File file;
  ASSERT_EQ(mat4PutOpen(path, text, binNormal, {"Test"}, file), 0);
  const Texts notes = {"a\\b\nc", "d"};
  mat4PutMatrixComment(file, {"i", 2, 3, Integers{1, 40, -20, 5, 3, 600}}, {"# about", notes, 4});
  mat4PutMatrixComment(file, {"eight", 1, 8, Integers(8)}, {.rowComments = notes});
  mat4PutMatrixPlain(file, {"f", 1, 6, Floats{1234.5, -0.0, 1e5, 100001, INFINITY, 2}});
  mat4PutMatrixPlain(file, {"d", 2, 5, Doubles{9999999, 3, 1e7, 2, 0.25, 1, -1.5, 1, 7, -8}});
  mat4PutMatrixPlain(file, {"none", 0, 7, Texts{}});
  ASSERT_EQ(mat4PutClose(file), 0);

  // Lines break after seven integers, five floats or four doubles. Whole numbers print plainly up
  // to a bound: 100000 but not 100001 as floats, 9999999 but not 1e7 as doubles. Infinity becomes
  // the largest float, -0.0 loses its sign, and the matrix without rows reports zero columns
  // although 7 were given.
  EXPECT_EQ(test::ReadFile(path),
            "#1\nchar Aclass(3,4)\nTest\n \n \n\n"
            "# about\nint i(2,3)\n"
            "    1  -20    3   # a\\\\b\\nc\n"
            "   40    5  600   # d\n\n"
            "int eight(1,8)\n 0 0 0 0 0 0 0\n     0a\\b\nc\n\n"
            "float f(1,6)\n"
            " 1.2345000E+003       0         100000        1.0000100E+005 3.4028235E+038\n"
            "           2       \n\n"
            "double d(2,5)\n"
            "  9999999 1.0000000000000000E+007 2.5000000000000000E-001 -1.5000000000000000E+000\n"
            "  7\n"
            "        3       2                       1                       1                \n"
            " -8\n\n"
            "char none(0,0)\n\n");
}

TEST_F(MatrixFiles, TextRoundTripsUnderACommaLocale) {
  const test::CommaLocale locale;
  // Five columns is the length of the longest texts; the first is a, backslash, n, b and newline,
  // so a literal backslash must stay distinct from an escaped newline.
  const Matrices exact = {{"i", 1, 3, Integers{INT32_MIN, INT32_MAX, 0}},
                          {"d", 2, 2, Doubles{0.1, -1.0 / 3, DBL_TRUE_MIN, DBL_MAX}},
                          {"escapes", 4, 5, Texts{"a\\nb\n", "", "# no ", "\\\\\\\\\\"}}};
  Write(text, binNormal, exact);
  EXPECT_EQ(ReadAll(), exact);

  // Infinities are clamped, except in rows of doubles.
  Write(text, binNormal,
        {{"f", 1, 3, Floats{NAN, -INFINITY, 2}}, {"d", 1, 4, std::vector<Doubles>{{NAN, -INFINITY, INFINITY, 2}}}});
  const Matrices read = ReadAll();
  // Both matrices must exist before they are indexed. NaN is unequal to itself, so elements are
  // matched singly instead of comparing whole matrices.
  ASSERT_EQ(read.size(), 2);
  EXPECT_THAT(std::get<Floats>(read[0].data), ElementsAre(IsNan(), -FLT_MAX, 2));
  EXPECT_THAT(std::get<Doubles>(read[1].data), ElementsAre(IsNan(), -INFINITY, INFINITY, 2));
}

TEST_F(MatrixFiles, AGrowingMatrixIsReadableAfterEveryRow) {
  for (const Mat4Format format : {text, binary}) {
    for (const Mat4Type type : {realMatrix, doubleRowMatrix}) {
      Mat4File file;
      ASSERT_EQ(mat4PutOpen(path, format, binTrans, {"Test"}, file), 0);
      ASSERT_EQ(mat4PutRinit(file, "rows", 6, type), 0);
      Mat4Matrix expected;
      // Eleven rows take the row count from one digit to two, which lengthens it in a text header.
      for (int nrow = 1; nrow <= 11; ++nrow) {
        ASSERT_EQ(mat4PutRrow(file, Floats(6, nrow + 0.5F)), 0);
        Floats values;
        // Row r holds r + 0.5 throughout and storage runs down the columns, so two rows give 1.5,
        // 2.5, 1.5, 2.5 and so on.
        for (int k = 0; k < 6 * nrow; ++k) values.push_back(k % nrow + 1.5F);
        expected = {"rows", nrow, 6, values};
        if (type != realMatrix) expected.data = Doubles(values.begin(), values.end());
        ASSERT_THAT(ReadAll(), ElementsAre(expected));
      }
      EXPECT_EQ(mat4PutRrow(file, Floats(5)), 1);
      EXPECT_EQ(mat4PutRclose(file), 0);
      EXPECT_EQ(mat4PutMatrixPlain(file, integers), 0);
      EXPECT_EQ(mat4PutClose(file), 0);
      EXPECT_THAT(ReadAll(), ElementsAre(expected, integers));
    }
  }
}

TEST_F(MatrixFiles, ARowThatFitsOnlyInPartLeavesNoTrace) {
  for (const Mat4Format format : {text, binary}) {
    Mat4File file;
    mat4PutOpen(path, format, binTrans, {"Test"}, file);
    mat4PutRinit(file, "float", 3, realMatrix);
    mat4PutRrow(file, Floats{1, 2, 3});
    const std::string before = test::ReadFile(path);

    // A binary row of three floats takes 12 bytes, so six let the write break off inside the row.
    // The limit must be gone before the retry below, which has to grow the file.
    std::optional<test::FileSizeLimit> limit(before.size() + 6);
    const int code = mat4PutRrow(file, Floats{7, 8, 9});
    limit.reset();

    EXPECT_EQ(code, 1);
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr("Error when writing row 2 of matrix \"float\""));
    EXPECT_EQ(test::ReadFile(path), before);
    EXPECT_EQ(mat4PutRrow(file, Floats{4, 5, 6}), 0);
    EXPECT_THAT(ReadAll(), ElementsAre(floats));
  }
}

TEST_F(MatrixFiles, AFullDeviceFailsTheWrite) {
  for (const Mat4Format format : {text, binary}) {
    // Opening /dev/full succeeds but writing fails. A small matrix can wait in the stream's buffer
    // until the flush or close, whereas the 10000 doubles below, 80000 bytes in binary, can fail
    // during the write itself.
    EXPECT_EQ(mat4WriteMatrixFile("/dev/full", format, doubles), 1);
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr("No space left"));
    EXPECT_EQ(mat4WriteMatrixFile("/dev/full", format, {"big", 100, 100, Doubles(10000)}), 1);
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr("\"big(100,100)\""));
    Mat4File file;
    EXPECT_EQ(mat4PutOpen("/dev/full", format, binNormal, {"Test", "1", std::string(10000, 'x')}, file), 1);
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr("class description of class \"Test\""));
    for (const int iRowWise : {-1, 1}) {
      EXPECT_EQ(trajPutOpen("/dev/full", TimeTrajectory(), iRowWise, format, file), 1);
      EXPECT_FALSE(file.fp);
    }
  }
}

TEST_F(MatrixFiles, RefusalsWriteNothingAndLeaveTheirThreadAMessage) {
  Mat4File file;
  const auto expectRefusal = [](int code, const char* message) {
    EXPECT_EQ(code, 1);
    EXPECT_THAT(mat4ErrorMessage(), HasSubstr(message));
  };
  expectRefusal(mat4PutOpen(scratch.Path("no/such"), binary, binNormal, {}, file), "Error opening file");
  EXPECT_EQ(mat4PutMatrixPlain(file, doubles), 4);
  ASSERT_EQ(mat4PutOpen(path, binary, binNormal, {}, file), 0);
  expectRefusal(mat4PutMatrixPlain(file, {"A", 1, 1}), "(matrix.type = voidMatrix).\n");
  expectRefusal(mat4PutMatrixPlain(file, {"A", 2, 2, Doubles(3)}), "do not fit");
  // The file is binNormal, so this call and the next both break the layout rule. The type is
  // examined first, and only a permitted type brings the complaint about binTrans.
  expectRefusal(mat4PutRinit(file, "A", 1, charMatrix), "Wrong argument \"type\" (= 4)");
  expectRefusal(mat4PutRinit(file, "A", 1, realMatrix), "\"bstruct = binTrans\"");
  TrajectoryRecord traj = TimeTrajectory();
  expectRefusal(trajResize(traj, 1, realMatrix), "traj->nData (=2) of function trajResize must be zero.\n");
  expectRefusal(trajInit(traj, -1, realMatrix), "Input argument nData=-1 of function trajInit must be >= 0.\n");
  EXPECT_EQ(mat4PutClose(file), 0);
  EXPECT_EQ(test::ReadFile(path), "");
  // Messages belong to a thread, so a new one starts with the neutral text despite the refusals
  // above.
  std::thread([] { EXPECT_STREQ(mat4ErrorMessage(), "No message."); }).join();
}

TEST_F(MatrixFiles, StandardOutputStaysOpen) {
  testing::internal::CaptureStdout();
  Mat4File file;
  mat4PutOpen("", text, binTrans, {}, file);
  // The result is checked only after the capture ends, since a failure report would itself go to
  // standard output.
  const int growing = mat4PutRinit(file, "A", 1, realMatrix);
  mat4PutClose(file);
  std::fputs("host", stdout);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "#1\nhost");
  EXPECT_EQ(growing, 1);
}

TEST_F(MatrixFiles, ATrajectoryGrowsByFourBytesPerSample) {
  TrajectoryRecord traj = TimeTrajectory();
  Mat4File file;
  ASSERT_EQ(trajPutOpen(path, traj, 1, binary, file), 0);
  for (int n = 0; n < 3; ++n) {
    // The growing data_2 starts with zero rows, not with the two samples prepared for it. Each row
    // adds one four-byte float, so two rows make 254 + 8 = 262.
    EXPECT_EQ(test::ReadFile(path).size(), 254 + 4 * n);
    EXPECT_EQ(ReadAll("Atrajectory").back(), (Mat4Matrix{"data_2", n, 1, Floats(n, 0.5F)}));
    EXPECT_EQ(trajPutRow(file, Floats{0.5}), 0);
  }
  EXPECT_EQ(trajPutClose(file, traj, 1), 0);
  EXPECT_EQ(traj.dataMatrices[0], Mat4Matrix{"data_1"});
}

TEST_F(MatrixFiles, ATrajectoryHoldsAllItsMatricesWhicheverGrows) {
  for (const int iRowWise : {-1, 0, 1, 3}) {
    TrajectoryRecord traj = TimeTrajectory(3);
    // Copied first because trajPutClose can empty a data matrix. The rows 0 and 1 written below
    // equal the prepared samples, so the expectation holds for any index, even -1 and 3, which
    // select none of the three matrices.
    const Matrices data = traj.dataMatrices;
    Mat4File file;
    ASSERT_EQ(trajPutOpen(path, traj, iRowWise, text, file), 0);
    for (const float time : {0.0F, 1.0F}) trajPutRow(file, {&time, 1});
    EXPECT_EQ(trajPutClose(file, traj, iRowWise), 0);

    EXPECT_THAT(ReadAll("Atrajectory"), ElementsAre(testing::_, testing::_, traj.dataInfo, data[0], data[1], data[2]));
    EXPECT_THAT(test::ReadFile(path), HasSubstr("of time range.\n#\nint dataInfo(1,4)\n  0  1  0 -1   # Time\n"));
  }
}

}  // namespace
}  // namespace corvath
