/*
 * Writes a model description as XML and reads it back with the host's parser, so that escaping and
 * number formatting are checked by what a reader gets and not by the exact text. A second group of
 * tests derives base units from unit symbols, and expects no result for a symbol that is unknown.
 */
#include "fmi/model_description.hpp"

#include <gmock/gmock.h>

#include <numbers>

#include "fmi/base_units.hpp"
#include "host/xml.hpp"
#include "tests/support/comma_locale.hpp"
#include "tests/support/scratch.hpp"

namespace fmi {
namespace {

using testing::DoubleEq;
using testing::FieldsAre;
using testing::Optional;

TEST(ModelDescription, TextsAndNumbersSurviveAParser) {
  // Covers markup characters, a quote, a line break, a tab and a two-byte UTF-8 character. An
  // attribute's raw line break or tab would come back as a space, so they must be written as
  // character references.
  const std::string awkward = "a < b & \"c\"\n\tcaf\xC3\xA9";
  const ModelDescription model{
      .modelIdentifier = "Sample",
      .coSimulation = CoSimulation{},
      .variables = {{"text", 1, awkward, Causality::parameter, Variability::fixed, String{awkward}},
                    {"sum", 2, "", Causality::input, Variability::continuous, Real{0.1 + 0.2}}}};
  const test::CommaLocale locale;
  const test::ScratchDirectory directory;

  const host::XmlElement root = host::ReadXml(directory.Write("modelDescription.xml", ToXml(model)));

  const auto variables = root.List("ModelVariables");
  ASSERT_EQ(variables.size(), 2);
  EXPECT_EQ(variables[0].Attribute("description"), awkward);
  EXPECT_EQ(variables[0].Child("String")->Attribute("start"), awkward);
  // The sum 0.1 + 0.2 is not the double nearest to 0.3; it takes 17 significant digits to read the
  // same value back.
  EXPECT_EQ(variables[1].Child("Real")->Attribute("start"), "0.30000000000000004");
  EXPECT_EQ(root.Child("UnitDefinitions"), nullptr);
}

TEST(ModelDescription, RefusesTheDerivativeOfNothing) {
  // The list holds a single variable, so 7 refers to nothing in it.
  EXPECT_THROW(ToXml({.variables = {{.name = "der(x)", .type = Real{.derivativeOf = 7}}}}), std::invalid_argument);
}

TEST(BaseUnits, FollowFromTheSymbols) {
  constexpr double rpm = std::numbers::pi / 30;
  EXPECT_THAT(FindBaseUnit("m/s/s"), Optional(FieldsAre(0, 1, -2, 0, 0, 0, 1, 0)));
  EXPECT_THAT(FindBaseUnit("rev/min"), Optional(FieldsAre(0, 0, -1, 0, 0, 1, DoubleEq(rpm), 0)));
  // The torque contributes kg 1, m 2 and s -2. Dividing by the square of rad/s adds 2 to the
  // seconds, which gives 0, and puts -2 on the radians; the factor is divided by rpm twice.
  EXPECT_THAT(FindBaseUnit("Nm/(rev/min)**2"), Optional(FieldsAre(1, 2, 0, 0, 0, -2, DoubleEq(1 / rpm / rpm), 0)));
  EXPECT_THAT(FindBaseUnit("degC"), Optional(FieldsAre(0, 0, 0, 0, 1, 0, 1, 273.15)));
  // The offset of 273.15 applies to a temperature alone. In a rate the zero point cancels out, so
  // it must be 0.
  EXPECT_THAT(FindBaseUnit("degC/s"), Optional(FieldsAre(0, 0, -1, 0, 1, 0, 1, 0)));
  EXPECT_EQ(FindBaseUnit("furlong/s"), std::nullopt);
}

}  // namespace
}  // namespace fmi
