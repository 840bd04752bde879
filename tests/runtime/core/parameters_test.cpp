#include <array>

#include "runtime/core/at_end.hpp"
#include "runtime/core/hidden_values.hpp"
#include "runtime/core/param_registry.hpp"
#include "runtime/core/param_values.hpp"
#include "runtime/core/safer.hpp"
#include "tests/runtime/core/product_evaluator.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;

class ParametersTest : public RuntimeTest {
 protected:
  explicit ParametersTest(Revision revision = Revision::newer)
      : RuntimeTest({.explicitStates = 2, .variables = 3}, revision) {
    SetGlobalParamEvaluator(context, EvaluateProduct);
    SetRunFileNames(system.runFiles, scratch.Path("Plant_"));
  }

  bool Declare(std::string_view name, std::string_view text, GlobalParamType type = GlobalParamType::real) {
    return AddGlobalParam(system, name, text, type, message);
  }
  bool EvaluateAll(HostValues hostValues = HostValues::keep) {
    return EvaluateGlobalParams(system, hostValues, message);
  }
  std::optional<double> Real(std::string_view name) { return GetRealGlobalParamValue(system, name); }
  void WriteRealParams(const char* file, const std::string& lines) {
    scratch.Write(file, "# integer parameters\n# real parameters\n" + lines);
  }

  test::ScratchDirectory scratch;
  std::string message;
};

TEST_F(ParametersTest, TheFirstDeclarationOfANameWins) {
  EXPECT_TRUE(Declare("pitch", "7.6", GlobalParamType::integer) && Declare("pitch", "1") &&
              Declare("pitch", "x", GlobalParamType::text));
  EXPECT_EQ(Real("pitch"), std::nullopt);
  ASSERT_TRUE(EvaluateAll());
  EXPECT_THAT(GetRealGlobalParamValues(system), ElementsAre(7.6));
  EXPECT_THAT(GetTextGlobalParamNames(system), IsEmpty());
  EXPECT_FALSE(ChangeOrAddTextGlobalParamValue(system, "pitch", "x", true));
}

TEST_F(ParametersTest, AForwardReferenceFailsOnceAndItsMessageOutlastsLaterSuccesses) {
  Declare("area", "side*side");
  Declare("side", "3");
  EXPECT_FALSE(EvaluateAll());
  EXPECT_EQ(message, "Unable to evaluate expression 'side*side'\n");
  EXPECT_FALSE(IsRealGlobalParamSet(system, 0));
  EXPECT_TRUE(EvaluateAll());
  EXPECT_EQ(message, "");
  EXPECT_EQ(Real("area"), 9);
  EXPECT_FALSE(EvaluateGlobalParam(system, 2, GlobalParamType::real, HostValues::keep, message));
  EXPECT_EQ(message, "Global parameter index out of range.\n");
}

TEST_F(ParametersTest, AHostsValueIsKeptAndReachesItsDependants) {
  Declare("side", "3");
  Declare("area", "side*side");
  EXPECT_FALSE(ChangeOrAddRealGlobalParamValue(system, "new", 1, false));
  EXPECT_TRUE(ChangeOrAddIntGlobalParamValue(system, "side", 5, false));
  EvaluateAll();
  EXPECT_THAT(GetRealGlobalParamValues(system), ElementsAre(5, 25));
  EvaluateAll(HostValues::overwrite);
  EXPECT_THAT(GetRealGlobalParamValues(system), ElementsAre(3, 9));
}

TEST_F(ParametersTest, TextsReferToEarlierTexts) {
  const std::pair<const char*, const char*> texts[] = {{"a", "data"}, {"b", "${a}/map"}, {"c", "${A}${a}"},
                                                       {"d", "a"},    {"e", "${f}"},     {"f", "x${f}"}};
  for (const auto& [name, text] : texts) Declare(name, text, GlobalParamType::text);
  ASSERT_TRUE(EvaluateAll());
  EXPECT_THAT(GetTextGlobalParamValues(system), ElementsAre("data", "data/map", "datadata", "data", "${f}", "x${f}"));
  EXPECT_EQ(ExpandGlobalParamText(system, "${e}/${b}"), "${f}/data/map");
}

TEST_F(ParametersTest, TextsThatReferToEachOtherKeepTheReference) {
  const std::pair<const char*, const char*> texts[] = {
      {"a", "1${b}"}, {"b", "2${a}"}, {"c", "3"}, {"open", "${lo"}, {"loop", "${open}op}"}};
  for (const auto& [name, text] : texts) ChangeOrAddTextGlobalParamValue(system, name, text, true);
  EXPECT_EQ(ExpandGlobalParamText(system, "${a}/${c}"), "${a}/3");
  EXPECT_THAT(ExpandGlobalParamText(system, "${loop}"), HasSubstr("${"));
}

TEST_F(ParametersTest, AValueMayCompleteANameButNotGrowWithoutBound) {
  Declare("t0", "1", GlobalParamType::text);
  for (int i = 1; i < 60; ++i) {
    Declare("t" + std::to_string(i), platform::Format("${t%d}${t%d}", i - 1, i - 1), GlobalParamType::text);
  }
  ASSERT_TRUE(EvaluateAll());
  EXPECT_EQ(ExpandGlobalParamText(system, "${t${t0}}}"), "11}");
  EXPECT_EQ(GetTextGlobalParamValue(system, "t16"), std::string(32768, '1') + "${t15}");
  EXPECT_LE(GetTextGlobalParamValue(system, "t59").value().size(), 65536U);
}

TEST_F(ParametersTest, TheMastersFilesComeBeforeTheRunsOwnAndLastForOneRun) {
  WriteRealParams("master/Rig_.gp.7", "a t 1 0 9 0 m\n");
  WriteRealParams("Plant_.gp", "a t 2 0 9 0 m\nb t 3*a 0 9 0 m\n");
  DeclareMasterGPsToBeRead(system, scratch.Path("master\\Rig_"), "7");
  ASSERT_TRUE(QelReadGPFile(system) && EvaluateAll());
  EXPECT_THAT(GetRealGlobalParamValues(system), ElementsAre(1, 3));
  QelcallAtEnd(system, 0);
  EXPECT_EQ(GetRealGlobalParamCount(system), 0U);
}

TEST_F(ParametersTest, MissingFilesAreReportedOnce) {
  EXPECT_FALSE(QelReadGPFile(system));
  EXPECT_TRUE(QelReadGPFile(system));
  EXPECT_EQ(printed.errors, "####### ReadGlobalParamFile: Failed to read global parameters for '" + scratch.path() +
                                "' / 'Plant' ('')\nError in function QelReadGPFile\n\n");
}

class OlderParametersTest : public ParametersTest {
 protected:
  OlderParametersTest() : ParametersTest(Revision::older) {}
};

TEST_F(OlderParametersTest, EvaluatesAtDeclarationWithoutLookingForFiles) {
  EXPECT_TRUE(Declare("side", "3") && Declare("area", "side*side"));
  EXPECT_FALSE(Declare("bad", "later"));
  SetGlobalParamsRead(system, true);
  EXPECT_EQ(Real("area"), 9);
  EXPECT_TRUE(ChangeOrAddTextGlobalParamValue(system, "side", "left", true));
  EXPECT_EQ(GetTextGlobalParamValue(system, "side"), "left");

  EXPECT_FALSE(SetGlobalParamValuesArray(system, std::array{1.0, 2.0}));
  EXPECT_TRUE(SetGlobalParamValuesArray(system, std::array{1.0, 2.0, 3.0}));
  EXPECT_EQ(Real("area"), 2);
}

TEST_F(OlderParametersTest, ReadsTheFilesOnFirstUseAndCannotDoWithout) {
  EXPECT_TRUE(SetGlobalParamValuesArray(system, {}));
  EXPECT_THAT(FatalMessageOf([&] { GetRealGlobalParamNames(system); }),
              EndsWith("Error in function GetGlobalParamValues\n\n"));
  ResetGlobalParams(system);
  WriteRealParams("Plant_.gp",
                  "a t 2 0 9 0 m\nb t 3*a 0 9 0 m\nc t d 0 9 0 m\n# text parameters\nx t 1 0\ny t ${x}2 0\n");
  EXPECT_EQ(EvaluateGlobalParamExpression(system, "b*a"), 12);
  EXPECT_EQ(GetTextGlobalParamValue(system, "y"), "12");
  EXPECT_EQ(printed.errors, "\nUnable to evaluate expression 'd'\n\n");
}

class RegistryTest : public ParametersTest {
 protected:
  enum Index { gain, count, table, preload, angle };
  static constexpr ParamRegistryEntry entries[] = {
      {ParamType::real, 1},
      {ParamType::integer, 0, -1, 1},
      {ParamType::text, 0},
      {ParamType::fixedVariable, 2, 2},
      {ParamType::stateInitialValue, 1, 0},
  };

  RegistryTest() {
    registry.Bind(system.variables, system.states, {});
    ChangeOrAddRealGlobalParamValue(system, "p", 3, true);
    ChangeOrAddTextGlobalParamValue(system, "root", "/data", true);
  }

  ParamResult Fill() { return registry.FillParamsFromStrings(system, defaults, message); }
  double RealParam(int index) {
    double value = -1;
    EXPECT_EQ(registry.GetRealParam(index, value), ParamResult::ok);
    return value;
  }
  void HostSets(int index, double value) {
    EXPECT_EQ(registry.SetRealParam(index, value), ParamResult::ok);
    registry.MarkParamSet(index);
  }

  std::array<std::string_view, 5> defaults = {"2*p", "-2.9", "${root}/map", "2.5e+001", "p"};
  ParamRegistry registry{entries, {"GAIN instance 1", "STEP instance 2"}};
};

TEST_F(RegistryTest, FillsEveryKindOfEntryAndKeepsTheHostsValues) {
  ASSERT_EQ(Fill(), ParamResult::ok);
  EXPECT_THAT(registry.reals(), ElementsAre(0, 6));
  EXPECT_THAT(registry.integers(), ElementsAre(-2));
  EXPECT_THAT(registry.texts(), ElementsAre("/data/map"));
  EXPECT_THAT(system.variables, ElementsAre(0, 0, 25));
  EXPECT_THAT(system.states, ElementsAre(0, 3));

  HostSets(gain, 0.5);
  ChangeOrAddRealGlobalParamValue(system, "p", 4, false);
  Fill();
  EXPECT_EQ(RealParam(gain), 0.5);
  EXPECT_EQ(RealParam(angle), 4);
  registry.ResetReadStates();
  Fill();
  EXPECT_EQ(RealParam(gain), 8);
}

TEST_F(RegistryTest, AHostsInitialStateOutlivesTheRunAndTheSystem) {
  HostSets(angle, 7);
  system.states[1] = 99;
  EXPECT_EQ(RealParam(angle), 99);
  Fill();
  EXPECT_EQ(system.states[1], 7);

  system.states[1] = 99;
  registry.Bind({}, {}, {});
  EXPECT_EQ(RealParam(angle), 7);
  HostSets(preload, 8);
  std::array<double, 3> variables{};
  std::array<double, 2> states{};
  registry.Bind(variables, states, {});
  EXPECT_THAT(variables, ElementsAre(0, 0, 8));
  EXPECT_THAT(states, ElementsAre(0, 7));
}

TEST_F(RegistryTest, RefusesWrongIndicesAndTypes) {
  double real = 5;
  const char* text = nullptr;
  EXPECT_EQ(registry.GetRealParam(count, real), ParamResult::wrongType);
  EXPECT_EQ(registry.GetRealParam(5, real), ParamResult::invalidIndex);
  EXPECT_EQ(real, 5);
  EXPECT_EQ(registry.SetIntParam(gain, 1), ParamResult::wrongType);
  EXPECT_EQ(registry.SetTextParam(-1, ""), ParamResult::invalidIndex);
  EXPECT_EQ(registry.GetTextParam(table, text), ParamResult::ok);
  EXPECT_STREQ(text, "");

  int index = 0;
  ParamRole role{};
  EXPECT_EQ(registry.FindParamFromVariable(2, index, role), ParamResult::ok);
  EXPECT_EQ(std::pair(index, role), std::pair(int{preload}, ParamRole::fixedVariable));
  EXPECT_EQ(registry.FindParamFromVariable(1, index, role), ParamResult::invalidIndex);
  EXPECT_EQ(index, -1);
}

TEST_F(RegistryTest, AValueThatIsNoIntegerStopsTheFilling) {
  for (const char* text : {"1e10", "nan", "q"}) {
    defaults[count] = text;
    EXPECT_EQ(Fill(), ParamResult::cannotEvaluate) << text;
    EXPECT_EQ(message, "Check parameters of STEP instance 2.\n");
  }
  EXPECT_EQ(printed.errors, "\nUnable to interpret the value for expression 'q'.\n");
  EXPECT_EQ(RealParam(gain), 6);
  EXPECT_EQ(RealParam(preload), 0);
}

TEST_F(RegistryTest, EveryEntryConsumesOneLineOfAFile) {
  const std::string& name = GetParamFileName(system.runFiles);
  const ParamResult missing = registry.ReadParamsFromFile(system, name, message);
  EXPECT_EQ(GetParamErrorMessage(missing, system.runFiles), "Unable to open " + name + ".");
  HostSets(gain, 0.5);
  scratch.Write("Plant_.data", "1\n 2*p \r\nmap\n");
  EXPECT_EQ(registry.ReadParamsFromFile(system, name, message), ParamResult::cannotRead);
  EXPECT_EQ(RealParam(gain), 0.5);
  EXPECT_THAT(registry.integers(), ElementsAre(6));
  EXPECT_THAT(registry.texts(), ElementsAre("map"));

  scratch.Write("Plant_.data", "1\n2\n\n4\n5");
  EXPECT_EQ(registry.ReadParamsFromFile(system, name, message), ParamResult::ok);
  EXPECT_EQ(RealParam(angle), 5);
}

TEST_F(RegistryTest, ReadsValuesFromAFile) {
  const File file(scratch.Write("values", "2*p\n2.9\n\n${root}\n\n ${root}\n1 2 x 4"), "r");
  std::array<double, 1> reals{};
  std::array<int, 4> ints{};
  std::array<std::string, 2> texts;
  EXPECT_TRUE(ReadRealsAndIntsAsExpressions(system, file.get(), reals, std::span(ints).first(1)));
  EXPECT_EQ(std::pair(reals[0], ints[0]), std::pair(6.0, 2));
  EXPECT_TRUE(ReadTextValues(system, file.get(), texts));
  EXPECT_THAT(texts, ElementsAre("", "/data"));
  EXPECT_TRUE(ReadTextLines(file.get(), std::span(texts).first(1)));
  EXPECT_EQ(texts[0], "${root}");
  EXPECT_EQ(ReadIntsFromFile(file.get(), ints), 2U);
  EXPECT_EQ(FatalMessageOf([&] { ReadTextLines(file.get(), texts, "too short"); }), "too short\n");
}

TEST_F(RegistryTest, ReadsValuesFromStringsPastOneThatFails) {
  const std::string_view strings[] = {"q", "p", "4.5", "${root}"};
  std::size_t position = 0;
  std::array reals = {1.0, 1.0};
  std::array<int, 1> ints{};
  std::array<std::string, 1> texts;
  EXPECT_FALSE(ReadRealsAndIntsFromStrings(system, strings, position, reals, ints));
  ReadTextsFromStrings(system, strings, position, texts);
  EXPECT_THAT(reals, ElementsAre(1, 3));
  EXPECT_EQ(ints[0], 4);
  EXPECT_EQ(texts[0], "/data");
}

constexpr SaferBlock counting = {1, 2, 3, 4, 5, 6, 7, 8};

TEST(Safer, GivesThePublishedCipherTexts) {
  EXPECT_THAT(SaferEncryptBlock(SaferExpandKey(counting, {}, 10, true), counting),
              ElementsAre(0xff, 0x78, 0x11, 0xe4, 0xb3, 0xa7, 0x2e, 0x71));
  EXPECT_THAT(SaferEncryptBlock(SaferExpandKey({}, counting, 10, true), counting),
              ElementsAre(0x49, 0xc9, 0x9d, 0x98, 0xa5, 0xbc, 0x59, 0x08));
}

class HiddenValuesTest : public ParametersTest {
 protected:
  static std::string Hide(int format, std::string plain) {
    const SaferKey key = format == 0 ? SaferExpandKey(counting, {}, 10, true) : SaferExpandKey({0xab}, {}, 10, true);
    const std::size_t chunkLength = format == 0 ? 80 : 24;
    plain.resize((plain.size() + chunkLength - 1) / chunkLength * chunkLength);
    std::string text = "$" + std::to_string(format);
    SaferBlock block = counting;
    const auto write = [&] {
      for (const int byte : block) text += platform::Format("%02x", byte);
    };
    for (std::size_t start = 0; start < plain.size(); start += block.size()) {
      if (start % chunkLength == 0) write();
      block = SaferEncryptBlock(key, block);
      for (std::size_t i = 0; i < block.size(); ++i) block[i] ^= plain[start + i];
      write();
    }
    return text;
  }

  test::ScopedVariable key0{"QEL_HIDDEN_KEY0", "01020304050607080000000000000000"};
  test::ScopedVariable key1{"QEL_HIDDEN_KEY1", "AB000000000000000000000000000000"};
};

TEST_F(HiddenValuesTest, DecodesWholeChunksOnly) {
  const std::string plain = std::string(100, 'x') + "end";
  for (const int format : {0, 1}) {
    const std::string text = Hide(format, plain);
    EXPECT_EQ(DecodeHiddenValue("@#" + text), plain);
    EXPECT_EQ(hidden::DecodeHiddenValue(text.substr(0, 2 + 96)), std::nullopt);
  }
  for (const char* literal : {"@#", "@#1", "@#$2", "$0"}) EXPECT_EQ(DecodeHiddenValue(literal), literal);
  std::string capitals = Hide(1, "1.5");
  for (char& digit : capitals) digit = static_cast<char>(std::toupper(digit));
  EXPECT_NE(hidden::DecodeHiddenValue(capitals).value(), "1.5");
}

TEST_F(HiddenValuesTest, AFileDeclaresAHiddenParameterThroughItsTitle) {
  WriteRealParams("Plant_.gp2", "zz__HIDDEN_1 " + Hide(1, "ratio 2*4") + " 0 0 0 0 m\n");
  ASSERT_TRUE(QelReadGPFile(system) && EvaluateAll());
  EXPECT_THAT(GetRealGlobalParamNames(system), ElementsAre("ratio"));
  EXPECT_EQ(Real("ratio"), 8);
}

TEST_F(HiddenValuesTest, WithoutItsKeyAValueStaysHidden) {
  const std::string value = "@#" + Hide(0, "2.5");
  const std::string_view strings[] = {value};
  ParamRegistry registry(std::array{ParamRegistryEntry{}}, {"GAIN instance 1"});
  EXPECT_EQ(registry.FillParamsFromStrings(system, strings, message), ParamResult::ok);
  EXPECT_THAT(registry.reals(), ElementsAre(2.5));

  for (const auto& setting : {std::optional<std::string>(), {"0102"}, {std::string(32, 'g')}}) {
    const test::ScopedVariable key("QEL_HIDDEN_KEY0", setting);
    EXPECT_EQ(registry.FillParamsFromStrings(system, strings, message), ParamResult::cannotEvaluate);
    EXPECT_EQ(printed.TakeErrors(), "\nUnable to interpret the value for expression '" + value + "'.\n");
    EXPECT_FALSE(Declare("zz__HIDDEN_1", Hide(0, "ratio 2")));
  }
}

}  // namespace
}  // namespace qel
