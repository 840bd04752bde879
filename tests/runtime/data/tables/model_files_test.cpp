/*
 * Feeds small texts to the readers of response surfaces and linear models and checks the structure
 * they return or the message they print. A test writes its text to a scratch file, hands the path
 * to the reader and compares the result field by field. Faulty texts go in lists through one
 * shared helper, which needs a reader whose result tests false on refusal. The one fault that is
 * fatal is caught apart from them.
 */
#include <climits>

#include "runtime/data/tables/linear_model_files.hpp"
#include "runtime/data/tables/response_surface_file.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::FieldsAre;
using testing::HasSubstr;
using testing::IsEmpty;

class ModelFiles : public RuntimeTest {
 protected:
  // The name is fixed, so each text replaces the one before and has to be read first.
  std::string Write(const std::string& text) const { return scratch.Write("model", text); }

  // Each text is refused with a message that holds the one beside it.
  void ExpectRefusals(auto read, std::initializer_list<std::pair<std::string, std::string>> cases) {
    for (const auto& [text, message] : cases) {
      EXPECT_FALSE(read(Write(text))) << text;
      // Taking the errors empties them for the next case. An empty expected message matches
      // whatever was printed, so such a case checks the refusal alone.
      EXPECT_THAT(printed.TakeErrors(), HasSubstr(message)) << text;
    }
  }

  test::ScratchDirectory scratch;
};

TEST(RsmMonomialCount, IsABinomialCoefficientThatNeverOverflows) {
  // C(2 + 3, 2) - 1 = 9. C(33, 16) - 1 = 1166803109 still fits an int, while C(34, 17) =
  // 2333606220 does not and gives no value, which is not the same as a count of 0.
  EXPECT_EQ(RsmMonomialCount(2, 3), 9);
  EXPECT_EQ(RsmMonomialCount(3, 2), 9);
  EXPECT_EQ(RsmMonomialCount(7, 0), 0);
  EXPECT_EQ(RsmMonomialCount(0, INT_MAX), 0);
  EXPECT_EQ(RsmMonomialCount(16, 17), 1166803109);
  EXPECT_FALSE(RsmMonomialCount(17, 17));
  EXPECT_FALSE(RsmMonomialCount(INT_MAX, INT_MAX));
}

TEST_F(ModelFiles, ResponseSurfaceSectionsAreRead) {
  // Three unused inputs are announced, but only the line with an equals sign becomes one, and the
  // factor header after them is still recognised. A factor's name ends at the first space. One
  // factor makes each matrix 2 by 2, with one matrix per response, and the last may lack its END.
  const auto data =
      rsmread(Write("A title\nType of RSM: First Order Mix response Surface\n3 unused input(s):\nT = 25\nremark\n"
                    "1 factor(s):\n  \n speed in rpm\n2 response variable(s):\nloss\nheat\n"
                    "START\n1 ; 2 ;\n3;4;\nEND\nSTART\n5 ; 6 ;\n7 ; 8 ;\n"));
  ASSERT_TRUE(data);
  EXPECT_THAT(*data, FieldsAre(1, 1, ElementsAre(ElementsAre(1, 2, 3, 4), ElementsAre(5, 6, 7, 8)),
                               ElementsAre("speed"), ElementsAre("loss", "heat"), ElementsAre(FieldsAre("T", "25"))));
  EXPECT_THAT(printed.output, HasSubstr("' : 1 factor(s) and 2 response(s).\n"));
}

TEST_F(ModelFiles, MalformedResponseSurfacesAreRefused) {
  const std::string factor = "1 factor(s):\nx\n";
  const std::string response = "1 response variable(s):\ny\n";
  const std::string block = "START\n1;2;\n3;4;\n";
  const std::string badMatrix = "An error occurs while reading quadratic matrix in";
  // Among the bad matrices are a factor count and an order that follow a matrix already read. With
  // two factors, order 99999 would need C(100001, 2) - 1 = 5000049999 monomials, more than an int
  // holds.
  ExpectRefusals(rsmread, {
                              {"2000000000 factor(s):\nx\n", "Error occured while reading factor names"},
                              {"2 response variable(s):\ny\n", "Error occured while reading response names"},
                              {"2 unused input(s):\na = 1\n", "Error occured while reading unused input names"},
                              {"-1 factor(s):\n", "read_error"},
                              {"1 factors\n", "read_error"},
                              {response + response, "Multi definition of Responses."},
                              {factor + block, "Responses undefined or more matrices than responses"},
                              {factor + response + block + block, "Responses undefined or more matrices"},
                              {factor + response + "START\n1;2;\n3;\n", "Bad number format"},
                              {factor + response + "START\n1;2;\n3;4\n", "Bad number format"},
                              {factor + response + "START\n1;2;\n", badMatrix},
                              {factor + "2 response variable(s):\ny\nz\n" + block, badMatrix},
                              {response + "START\n1;\n", badMatrix},
                              {factor + response + block + "2 factor(s):\nu\nv\n", badMatrix},
                              {factor + response + block + "Type of RSM: order : 3\n", badMatrix},
                              {"Type of RSM: order : 2000000000\n" + factor + response + block, badMatrix},
                              {"Type of RSM: order : 99999\n2 factor(s):\nu\nv\n" + response + block, badMatrix},
                          });
  EXPECT_FALSE(rsmread(scratch.path()));
  EXPECT_THAT(printed.errors, HasSubstr("Unable to open"));
}

// Two states, one input and one output give 4, 2, 2 and 1 values, so the numbers 1 to 9 in file
// order fill the four matrices.
auto IsTwoStateModel(auto vector) {
  return testing::Optional(
      FieldsAre(2, 1, 1, ElementsAre(1, 2, 3, 4), ElementsAre(5, 6), ElementsAre(7, 8), ElementsAre(9), vector));
}

TEST_F(ModelFiles, LinearAnalysisFileHasAVectorOnlyIfItIsWhole) {
  const std::string model = "\n2 1 1 0.5\r\n1 2\r\n3 4 5\r\n6 7 8 9\r\n";
  // Matrix values run on across line ends, while the vector takes the first number of each line
  // that is not blank. It needs exactly two, one per state; otherwise the model is still read and
  // the vector left empty.
  EXPECT_THAT(qelreadjac(system, Write(model + "10 x\n\n11\n")), IsTwoStateModel(ElementsAre(10, 11)));
  for (const char* rest : {"", "10\n", "10\nx\n", "10\n11\n12\n"}) {
    EXPECT_THAT(qelreadjac(system, Write(model + rest)), IsTwoStateModel(IsEmpty())) << rest;
  }

  // A matrix size must fit an int: 65536 states would need 65536 * 65536 = 4294967296 values.
  ExpectRefusals([&](const std::string& path) { return qelreadjac(system, path); },
                 {
                     {"\n", "Unable to read '"},
                     {"2 1\n", ""},
                     {"2 -1 1\n", "negative or nul dimensions"},
                     {"65536 1 1\n", "machine limits"},
                     {model + "Index of nilpotency\n", "seems to come from a DAE system"},
                 });
  // 2000000000 values are within that limit, so the fault shows only when the numbers for B run
  // out, and then it is fatal.
  EXPECT_THAT(FatalMessageOf([&] { qelreadjac(system, Write("1 2000000000 1\n1 2\n")); }),
              HasSubstr("Unable to read B matrix."));
}

TEST_F(ModelFiles, StateSpaceDimensionsGoByNameOrByPosition) {
  const std::string matrices = "1 a11\n2\n3\n4\n5\n6\n7\n8\n9\n";
  const std::string named = "STATSP\n1 number of outputs\n2 number of states\n1 number of inputs\n";
  // Named dimensions need not begin with the states, as bare numbers do.
  EXPECT_THAT(qelreadssp(system, Write(named + matrices + "10\n11\n")), IsTwoStateModel(ElementsAre(10, 11)));
  EXPECT_THAT(qelreadssp(system, Write("STATSP\n2\n1\n1\n" + matrices + "10\n")), IsTwoStateModel(IsEmpty()));

  // With one state, 65536 inputs and outputs overflow only the last matrix, so checking the number
  // of states is not enough.
  ExpectRefusals([&](const std::string& path) { return qelreadssp(system, path); },
                 {
                     {"TRANSF\n", "contains a transfer function"},
                     {"other\n", "some nul dimensions"},
                     {"STATSP\n-2\n1\n1\n", "negative or nul dimensions"},
                     {"STATSP\n1\n65536\n65536\n", "machine limits"},
                     {named + "1\n2\n", ""},
                     {named + "x\n" + matrices, "Unable to read '"},
                 });
}

}  // namespace
}  // namespace qel
