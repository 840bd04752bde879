/*
 * Checks unit conversions against the embedded units file and against small units files written
 * for a test. A conversion is a factor and an offset, applied as value * factor + offset. It is
 * found for listed units, for names with prefixes or run together, and for expressions worked out
 * from their parts. The two larger tests compare the embedded list with itself, reaching one
 * factor in two ways. The database stays loaded in the system until QelcallAtEnd drops it, so a
 * new file counts only after that call.
 */
#include <cmath>
#include <numbers>

#include "runtime/core/at_end.hpp"
#include "runtime/data/units/embedded_units.hpp"
#include "runtime/data/units/unit_conversion.hpp"
#include "runtime/data/units/unit_expression.hpp"
#include "tests/runtime/core/runtime_fixture.hpp"
#include "tests/support/scratch.hpp"

namespace qel {
namespace {

using std::numbers::pi;
using testing::ElementsAre;
using testing::HasSubstr;

class Units : public RuntimeTest {
 protected:
  Units() { RegisterEmbeddedUnitsFile(system); }

  void ExpectConversion(const std::string& from, const std::string& to, double factor, double offset = 0) {
    SCOPED_TRACE(from + " to " + to);
    const auto conversion = ConvertUnit(system, from, to);
    ASSERT_TRUE(conversion) << printed.TakeErrors();
    // The tolerances are relative, so "factor" must be positive, and an expected offset of 0
    // allows no deviation at all.
    EXPECT_NEAR(conversion->factor, factor, 1e-12 * factor);
    EXPECT_NEAR(conversion->offset, offset, 1e-12 * std::abs(offset));
  }

  // The installed file takes the place of the embedded one.
  const UnitsDatabase& Load(std::string_view text) {
    // Without this the database already loaded would be returned and the new text not read.
    QelcallAtEnd(system, 0);
    RegisterEmbeddedUnitsFile(system);
    scratch.Write("QEL.units", text);
    return LoadUnitsDatabase(system);
  }

  test::ScratchDirectory scratch;
  test::ScopedVariable installation{"QEL", scratch.path()};
};

TEST_F(Units, EmbeddedFileLoadsWhole) {
  const UnitsDatabase& database = LoadUnitsDatabase(system);
  std::size_t unitCount = 0;
  for (const UnitDomain& domain : database.domains) unitCount += domain.units.size();
  EXPECT_EQ(printed.errors, "");
  // Both counts pin the embedded list, so they have to follow when a domain or unit is added.
  EXPECT_EQ(database.domains.size(), 67);
  EXPECT_EQ(unitCount, 442);
  EXPECT_EQ(database.Find("rev/min")->domain->name, "frequency");
  EXPECT_EQ(database.Find("Pa")->domain->defaultUnit, database.Find("bar"));
  EXPECT_EQ(database.Find("Pa")->reference, database.Find("barA"));
}

// In brackets a name is not looked up as a whole, but worked out from its parts.
std::string SpeltOut(const UnitEntry& unit) {
  // Without "/mol" find gives npos and the name is kept whole. In "kgm**2" the g stands at 1, so
  // the star goes in at 2.
  std::string name = unit.name.substr(0, unit.name.find("/mol"));  // the mole is not listed
  if (unit.domain->name.ends_with("moment of inertia")) name.insert(name.find_first_of("gb") + 1, "*");  // "kg*m**2"
  return "(" + name + ")";
}

TEST_F(Units, CompoundUnitsAgreeWithTheirParts) {
  int compared = 0;
  for (const UnitDomain& domain : LoadUnitsDatabase(system).domains) {
    for (const UnitEntry& unit : domain.units) {
      // The first part of these names is no listed unit; the next test checks one of each kind
      // against a known factor.
      const bool hasUnlistedPart = unit.name.starts_with("fins/") || unit.name.starts_with("dyn/");
      if (unit.name.find_first_of("*/") == std::string::npos || hasUnlistedPart) continue;
      const auto parts = GetConvFactor(system, SpeltOut(unit));
      ASSERT_TRUE(parts) << unit.name;
      EXPECT_NEAR(unit.toSi.factor / parts->factor, 1, 1e-12) << unit.name;
      ++compared;
    }
  }
  // Keeps the test from passing when the filter above skips nearly everything.
  EXPECT_GT(compared, 200);
}

TEST_F(Units, NamedUnitsAgreeWithTheirDefinitions) {
  // Each entry reads as one unit = factor * other. The dots in 5. / 9 and 1. / 16 matter, as
  // integer division would give 0.
  const std::tuple<const char*, double, const char*> definitions[] = {
      {"in", 25.4, "mm"},
      {"ft", 12, "in"},
      {"yd", 3, "ft"},
      {"mi", 1760, "yd"},
      {"lb", 453.59237, "g"},
      {"oz", 1. / 16, "lb"},
      {"stone", 14, "lb"},
      {"lbf", 1, "lb*gn"},
      {"ozf", 1, "oz*gn"},
      {"kp", 1, "kg*gn"},
      {"slug", 1, "lbf/(ft/s/s)"},
      {"psi", 1, "lbf/in/in"},
      {"reyn", 1, "psi*s"},
      {"hp", 550, "ft*lbf/s"},
      {"hph", 1, "hp*h"},
      {"Btu/lb", 5. / 9, "cal/g"},
      {"therm", 1e5, "Btu"},
      {"USgal", 231, "in**3"},
      {"USgal", 8, "USpt"},
      {"USpt", 16, "USfloz"},
      {"UKgal", 4.54609, "L"},
      {"UKpt", 20, "UKfloz"},
      {"gpm", 1, "USgal/min"},
      {"knot", 1, "NM/h"},
      {"mph", 1, "mi/h"},
      {"year", 12, "month"},
      {"week", 168, "h"},
      {"Hz", 60, "rpm"},
      {"rev", 400, "grad"},
      {"degree", 3600, "arcsec"},
      {"ha", 1, "hm**2"},
      {"Mx", 1, "Gs*cm**2"},
      {"P", 1, "g/cm/s"},
      {"St", 100, "cSt"},
      {"kWh", 1, "kW*h"},
      {"lbfin", 1, "lbf*in"},
      {"Oe", 250 / pi, "A/m"},
      {"inHg", 25.4, "mmHg"},
      {"degR", 5. / 9, "K"},
      {"Ah", 1, "A*h"},
      {"dyn/cm**2", 0.1, "Pa"},
      {"fins/m", 0.0254, "fins/in"},
  };
  for (const auto& [unit, factor, other] : definitions) ExpectConversion(unit, other, factor);
}

TEST_F(Units, BridgesPrefixesAndExpressionsConvert) {
  ExpectConversion("rev/min", "rad/s", pi / 30);
  ExpectConversion("km/h", "m/s", 1 / 3.6);
  ExpectConversion("degC", "K", 1, 273.15);
  // 0 degF is 459.67 * 5 / 9 = 255.372... K, while on the way back the offset is in degF.
  ExpectConversion("degF", "K", 5. / 9, 255.3722222222222);
  ExpectConversion("K", "degF", 1.8, -459.67);
  ExpectConversion("Pa", "barA", 1e-5, 1.013);
  ExpectConversion("bar", "barA", 1, 1.013);
  ExpectConversion("kN*m", "Nm", 1000);
  ExpectConversion("GW", "W", 1e9);
  ExpectConversion("hm", "dam", 10);
  // Prefixes may stack, here 1000 * 1000, and names may run together: hrA is hr times A, which
  // makes 3600 C.
  ExpectConversion("kkm", "m", 1e6);
  ExpectConversion("hrA", "C", 3600);
  ExpectConversion("VAs", "J", 1);
  ExpectConversion("kg*m*s**-2", "N", 1);
  ExpectConversion("MW/mW", "fraction", 1e9);
  ExpectConversion("mm/mm", "percent", 100);
  EXPECT_EQ(printed.errors, "");
}

TEST_F(Units, ImpossibleConversionsSayWhy) {
  // Equal dimensions are not enough: Nm and J lie in domains without a bridge. km**100 is 1e300
  // and mm**100 is 1e-300, both within a double, but their quotient 1e600 is not; km**400
  // overflows by itself. With 63 letters m before the q, a search that tried each cut would not
  // end in useful time.
  const std::tuple<std::string, std::string, std::string> cases[] = {
      {"Nm", "J", "No bridge from domains 'rotary torque' to 'work or energy or heat'\n"},
      {"m", "m/s**3", "\nUnits 'm' and 'm/s**3' seem to be incompatible. Conversion impossible.\n"},
      {"1/min", "rev/min", "seem to be incompatible"},
      {"VAs", "s", "seem to be incompatible"},
      {"qux", "m", "factor for token 'qux'\nUnable to convert from unit 'qux' to unit 'm'\n"},
      {"m", "m2/m", "\nToken 'm2' is invalid in expression: 'm2/m'"},
      {"-(m)", "m", "\nToken '-' is invalid"},
      {"km**100", "mm**100", "\nUnable to convert from unit 'km**100'"},
      {"1", "m", "\nUnable to extract any token from '1'"},
      {"(m", "m", "\nUnable to parse expression '(m'"},
      {"km**400", "m", "\nUnable to evaluate expression 'km**400'\nUnable to convert"},
      {std::string(63, 'm') + "q", "m", "factor for token"},  // 2^62 ways to cut it
      {std::string(65, 'm'), "m", "factor for token"},
  };
  for (const auto& [from, to, message] : cases) {
    EXPECT_FALSE(ConvertUnit(system, from, to)) << from;
    EXPECT_THAT(printed.TakeErrors(), HasSubstr(message));
  }
}

TEST_F(Units, DifferencesTakeNoOffset) {
  std::vector<double> values = {0, 100};
  for (const char* same : {"", "null", "degC", "degC is_difference"}) {
    EXPECT_EQ(ConvertTableValues(system, "degC", same, values, "axis"), ValueConversion::unchanged);
  }
  // The names differ but the factor is 1, so there is nothing to change.
  EXPECT_EQ(ConvertTableValues(system, "rpm", "rev/min", values, "axis"), ValueConversion::unchanged);
  // As a difference, degC to K has factor 1 and no offset, so the values stay although the result
  // says converted. For plain K, further down, they gain 273.15.
  EXPECT_EQ(ConvertTableValues(system, "degC", "K is_difference", values, "axis"), ValueConversion::converted);
  EXPECT_THAT(values, ElementsAre(0, 100));
  EXPECT_EQ(printed.output, "\nConverted axis values from 'degC' to 'K'\n");
  ConvertTableValues(system, "degC", "K", values, "");
  EXPECT_THAT(values, ElementsAre(273.15, 373.15));
}

TEST_F(Units, InstalledFileReplacesTheEmbeddedOne) {
  // Loads the embedded file first, so that the loss of kg below shows that it was replaced.
  ASSERT_TRUE(FindUnit(system, "kg"));
  // The first definition of a unit wins, so mm stays 1/1000 m, and the second #length adds neither
  // a domain nor units. The unit level goes through mm: a factor of 1000 mm and an offset of 500
  // mm become 1 and 0.5 in m.
  const UnitsDatabase& database = Load(
      "#length[1,0,0,0,0,0,0]\r\nm\r\nmetre\r\nmm -> m /1e+3\r\nmm -> m *7\r\nshifted -> m -2*2\r\nq -> m "
      "*2e-1+M_PI\r\n"
      "void -> m *0\r\n#length\r\nunreachable\r\n#height\r\nlevel -> mm *1000+500\r\n");
  EXPECT_EQ(database.domains.size(), 2);
  EXPECT_FALSE(FindUnit(system, "kg"));
  EXPECT_FALSE(FindUnit(system, "unreachable"));
  EXPECT_EQ(printed.errors, "'-2*2' is not a valid unit convertion factor. Check your units file.");
  ExpectConversion("metre", "mm", 1000);
  ExpectConversion("q", "m", 0.2, pi);
  ExpectConversion("level", "m", 1, 0.5);
  printed.errors.clear();
  // A factor of 0 is accepted on loading and refused on conversion, where it would be the divisor.
  for (const char* from : {"m", "level"}) {
    EXPECT_FALSE(ConvertUnit(system, from, "void"));
    EXPECT_EQ(printed.TakeErrors(), "\nNull scale factor to convert unit 'void' to SI units.\n");
  }

  // vv is v times v, whose exponent 2 * 2147483647 does not fit an int, so it stops at the largest
  // one.
  Load("#vast[2147483647,0,0,0,0,0,0]\nv");
  EXPECT_EQ(GetTokenConvFact(system, "vv")->dimensions[0], 2147483647);
}

TEST_F(Units, FaultyLinesAreReportedAndSkipped) {
  // No text may leave a unit x behind. In the first a unit stands before any domain, and the file
  // as a whole is reported. An empty message means that only the absence of x is checked. The
  // literal 1e999 is beyond a double.
  const std::pair<std::string, std::string> cases[] = {
      {"x\n#d\nx", "Can't read file '$QEL/QEL.units'"},
      {"#d[1,2]", "Unit base not decoded for domain 'd[1,2]'.\n"},
      {"#d\nx y", ""},
      {"#d\nx -> y *1 = z", ""},
      {"#d\nm\n<>", "Warning in ExtractUnitsFields.\nError in units file line is: '<>'"},
      {"#d\nm\nx -> m *2 => m ", "Warning in ExtractUnitsFields.\nError in units file line is: 'x -> m *2 => m '"},
      {"#d\nm\nx = m *2", "Warning in ExtractUnitsFieldsError.\nError in units file line is: x = m *2"},
      {"#d\nm\nx -> m *2 = m", "Warning in ExtractUnitsFields.\nError in units file line is: x -> m *2 = m"},
      {"#d\nm\nx -> m 2", "'2' is not a valid unit convertion factor."},
      {"#d\nm\nx -> m *(2)", "Sorry, parenthesis are not supported"},
      {"#d\nm\nx -> m *two", "\nUnable to evaluate expression 'two'"},
      {"#d\nm\nx -> m *2+1e999", "\nUnable to evaluate expression '1e999'"},
  };
  for (const auto& [text, message] : cases) {
    EXPECT_FALSE(Load(text).Find("x")) << text;
    EXPECT_THAT(printed.TakeErrors(), HasSubstr(message));
  }
}

}  // namespace
}  // namespace qel
