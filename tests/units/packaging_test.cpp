// What every archive must be, whatever model is in it.

#include <gmock/gmock.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <ostream>
#include <regex>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "host/instance.hpp"
#include "tests/support/scratch.hpp"
#include "tests/units/delivered_units.hpp"
#include "tests/units/unit_rows.hpp"

namespace {

using host::XmlElement;
using testing::AnyOf;
using testing::Contains;
using testing::Each;
using testing::HasSubstr;
using testing::Not;
using testing::SizeIs;
using testing::StartsWith;

// What the units of one template have in common, so that a row in units just names its template.
// The counts are exact, and a function added to or dropped from a template's exports has to be
// followed here.
struct Interface {
  int fmiExports;
  int qelExports;
  std::set<std::string> capabilities;  // those of Co-Simulation that are true
};

const Interface newer{
    34,
    0,
    {"canHandleVariableCommunicationStepSize", "canNotUseMemoryManagementFunctions", "providesDirectionalDerivative"}};
const Interface older{34,
                      37,
                      {"canHandleVariableCommunicationStepSize", "canNotUseMemoryManagementFunctions",
                       "canBeInstantiatedOnlyOncePerProcess"}};
// These units serve Model Exchange as well as Co-Simulation, which accounts for the ten fmi2
// functions beyond the 34 of the others.
const Interface bothTypes{44,
                          0,
                          {"canHandleVariableCommunicationStepSize", "canInterpolateInputs", "canGetAndSetFMUstate",
                           "providesDirectionalDerivative"}};

// The counts are those that the model description declares, not the size of the model: Pellaro has
// a torque state and still declares no derivative.
struct Packed {
  std::string name;
  Interface interface;
  int inputs;
  int outputs;
  int derivatives;
};

// What each delivered archive must declare. A unit without a row fails the tests that need it.
const std::vector<Packed> units = {
    // name, interface, inputs, outputs, derivatives
    {"Corvath", bothTypes, 0, 5, 4}, {"Pellaro", older, 4, 3, 0}, {"Quindle", older, 3, 4, 0},
    {"Tamrelo", newer, 4, 2, 1},     {"Varsk", older, 2, 2, 0},   {"Wendrix", newer, 3, 1, 2},
    {"Brisota", older, 2, 1, 0},     {"Hollind", older, 2, 2, 0}, {"Ulvenor", newer, 1, 3, 2},
};

// A failure lists the rows by their units, not as bytes.
void PrintTo(const Packed& row, std::ostream* stream) { *stream << row.name; }

// Throws with the name of the unit, so that an archive without a row fails its test with a reason
// and no row is read past the end.
const Packed& RowOf(const std::string& name) {
  const auto row = std::ranges::find(units, name, &Packed::name);
  if (row == units.end()) throw std::out_of_range(name + " has no row in the units of packaging_test.cpp");
  return *row;
}

// Runs the command in a shell and returns its standard output by lines, without the line ends. A
// command that fails is reported as a test failure, but the lines read so far are still returned.
std::vector<std::string> OutputLines(const std::string& command) {
  std::string output;
  std::FILE* pipe = popen(command.c_str(), "r");
  // The character is held in an int because EOF has to differ from every byte. Reading to the end
  // before pclose keeps the command from blocking on a full pipe.
  for (int c; (c = std::fgetc(pipe)) != EOF;) output += static_cast<char>(c);
  EXPECT_EQ(pclose(pipe), 0) << command;
  std::vector<std::string> lines;
  std::istringstream stream(output);
  for (std::string line; std::getline(stream, line);) lines.push_back(line);
  return lines;
}

// Keeps the order of the document, since the caller compares it and not just the set of numbers.
std::vector<int> Indices(std::span<const XmlElement> unknowns) {
  std::vector<int> indices;
  for (const XmlElement& unknown : unknowns) indices.push_back(std::stoi(unknown.Attribute("index")));
  return indices;
}

// The first child, such as Real or String, carries the start value, the unit and the derivative,
// while name and causality are on the variable itself. A variable without a child makes this
// throw.
const XmlElement& TypeOf(const XmlElement& variable) { return variable.children.at(0); }

// Runs every TEST_P below once for each delivered unit, with the unit's name as the parameter.
class Packaging : public testing::TestWithParam<std::string> {
 protected:
  // The argument goes into a shell command. The space sets it off from the options before it, and
  // the quotes keep a path with spaces in one piece.
  std::string LibraryArgument() const { return " '" + unit.library().path().string() + "'"; }

  // Counted from 1, as the description counts.
  template <class Predicate>
  std::vector<int> IndicesWhere(Predicate holds) const {
    std::vector<int> indices;
    // The indices come out in ascending order, and every user has to subtract 1 again to get back
    // to variables.
    for (int index = 1; index <= std::ssize(variables); ++index) {
      if (holds(variables[index - 1])) indices.push_back(index);
    }
    return indices;
  }

  std::vector<int> IndicesOf(const std::string& causality) const {
    return IndicesWhere([&](const XmlElement& variable) { return variable.Attribute("causality") == causality; });
  }

  const Packed& expected() const { return RowOf(GetParam()); }

  // The order of these three members matters: description refers into unit and variables is a view
  // into description, and members are initialised in the order of their declaration.
  const host::Unit unit = host::BuiltUnit(GetParam());
  const XmlElement& description = unit.description();
  const std::span<const XmlElement> variables = description.List("ModelVariables");
};

TEST_P(Packaging, ExportsExactlyItsInterface) {
  const Interface& interface = expected().interface;
  const auto exports = OutputLines(NM " --dynamic --defined-only --just-symbols" + LibraryArgument());
  EXPECT_THAT(exports, Contains(StartsWith("fmi2")).Times(interface.fmiExports));
  EXPECT_THAT(exports, Contains(StartsWith("QEL")).Times(interface.qelExports));
  // Together with the two counts above, the total leaves no room for a symbol with another prefix.
  // For an older unit it is 34 + 37 = 71.
  EXPECT_THAT(exports, SizeIs(interface.fmiExports + interface.qelExports));
  EXPECT_STREQ(unit.fmi().GetVersion(), "2.0");
  EXPECT_STREQ(unit.fmi().GetTypesPlatform(), "default");
}

TEST_P(Packaging, NeedsOnlyTheCLibrary) {
  if (SANITIZED) GTEST_SKIP() << "a sanitized library needs the sanitizers' runtimes";
  auto needed = OutputLines(READELF " --dynamic" + LibraryArgument());
  std::erase_if(needed, [](const std::string& line) { return line.find("(NEEDED)") == line.npos; });
  // The C library has to be found first, because Each also passes on an empty list, as it would be
  // if readelf printed its entries in another form.
  EXPECT_THAT(needed, Contains(HasSubstr("[libc.so")));
  EXPECT_THAT(needed, Each(AnyOf(HasSubstr("[libc.so"), HasSubstr("[libm.so"), HasSubstr("[ld-linux"))));
}

TEST_P(Packaging, UnloadsAfterARun) {
  std::string library;
  {
    // The instance uses a unit opened inside this block, as the fixture's own would outlive it and
    // could keep its library loaded.
    host::Instance instance(host::BuiltUnit(GetParam()));
    instance.Initialize();
    instance.Step(1e-3);
    library = instance.unit().library().path();
    // Finding the path while the library is loaded shows that the search works. Without this the
    // check after the block could pass for a path that is not listed in that form at all.
    ASSERT_THAT(test::ReadFile("/proc/self/maps"), HasSubstr(library));
  }
  EXPECT_THAT(test::ReadFile("/proc/self/maps"), Not(HasSubstr(library)));
}

TEST_P(Packaging, DeclaresWhatItCanDo) {
  std::set<std::string> capabilities;
  // Attributes that are not true or false, such as the model identifier, drop out by their value,
  // so a capability set to false counts the same as one left out.
  for (const auto& [name, value] : description.Child("CoSimulation")->attributes) {
    if (value == "true") capabilities.insert(name);
  }
  EXPECT_EQ(capabilities, expected().interface.capabilities);
  // The description and the library must agree: Model Exchange is declared exactly when the
  // library exports the function that returns the derivatives.
  EXPECT_EQ(description.Child("ModelExchange") != nullptr, unit.fmi().GetDerivatives != nullptr);
  EXPECT_EQ(unit.name(), GetParam());
  EXPECT_TRUE(is_directory(unit.directory() / "resources"));
  EXPECT_TRUE(description.Child("DefaultExperiment")->Has("stopTime"));
}

TEST_P(Packaging, VariablesKeepTheStandardsRules) {
  // causality, variability, initial and whether there is a start value
  const std::set<std::string> legal = {"parameter fixed exact start", "parameter tunable exact start",
                                       "input continuous  start",     "output continuous calculated",
                                       "local continuous calculated", "local continuous exact start"};
  std::set<std::string> definedUnits, names;
  for (const XmlElement& definition : description.List("UnitDefinitions")) {
    EXPECT_NE(definition.Child("BaseUnit"), nullptr) << definition.Attribute("name");
    definedUnits.insert(definition.Attribute("name"));
  }

  for (const XmlElement& variable : variables) {
    SCOPED_TRACE(variable.Attribute("name"));
    const XmlElement& type = TypeOf(variable);
    EXPECT_TRUE(names.insert(variable.Attribute("name")).second) << "the name is used twice";
    EXPECT_NE(variable.Attribute("description"), "");
    // An absent attribute reads as an empty text, which is why the legal entry for an input has
    // two spaces where initial would stand.
    EXPECT_THAT(legal, Contains(variable.Attribute("causality") + " " + variable.Attribute("variability") + " " +
                                variable.Attribute("initial") + (type.Has("start") ? " start" : "")));
    // In FMI only a Real may be continuous, so a String parameter has to be fixed or tunable.
    EXPECT_TRUE(type.name == "Real" || variable.Attribute("variability") != "continuous");
    EXPECT_TRUE(!type.Has("unit") || definedUnits.contains(type.Attribute("unit")));
  }
}

// The reals that the README names as those without a unit: all of Corvath's and, in the drive train, these.
const std::regex withoutAUnit(
    ".*gain@.*|ratio@reducer_1|efficiency@emd_TableMachine|restitution_coefficient@.*|value@constant.*|"
    "(minimum|maximum|initial_ipart)@pid_.*|stage[1-8]_(start|end)_value@.*|.*@global|tolerance@solver");

TEST_P(Packaging, EveryPortParameterAndSettingHasAUnitButThoseTheReadmeNames) {
  for (const XmlElement& variable : variables) {
    const XmlElement& type = TypeOf(variable);
    if (type.name != "Real" || variable.Attribute("causality") == "local") continue;
    const std::string name = variable.Attribute("name");
    // The two sides must differ, so this fails in both directions: for a real without a unit that
    // the list does not name, and for one that has a unit although it is listed. The pattern has
    // to match the whole name.
    EXPECT_NE(type.Has("unit"), GetParam() == "Corvath" || std::regex_match(name, withoutAUnit)) << name;
  }
}

TEST_P(Packaging, StructureListsEveryUnknown) {
  const auto outputs = IndicesOf("output");
  const auto derivatives = IndicesWhere([](const XmlElement& variable) { return TypeOf(variable).Has("derivative"); });
  EXPECT_THAT(IndicesOf("input"), SizeIs(expected().inputs));
  EXPECT_THAT(outputs, SizeIs(expected().outputs));
  EXPECT_THAT(derivatives, SizeIs(expected().derivatives));

  std::set<int> initialUnknowns(outputs.begin(), outputs.end());
  for (const int index : derivatives) {
    // The derivative attribute holds the index of the state, so both the derivative and its state
    // go in. With a derivative at index 7 that refers to 6, the set gains 6 and 7.
    initialUnknowns.insert({index, std::stoi(TypeOf(variables[index - 1]).Attribute("derivative"))});
  }
  // A value given exactly at the start is not computed during initialisation, so a state with an
  // exact start value is no initial unknown. The set keeps the rest sorted and free of duplicates,
  // as the list in the description must be.
  std::erase_if(initialUnknowns, [&](int index) { return variables[index - 1].Attribute("initial") == "exact"; });

  const XmlElement& structure = *description.Child("ModelStructure");
  EXPECT_EQ(Indices(structure.List("Outputs")), outputs);
  EXPECT_EQ(Indices(structure.List("Derivatives")), derivatives);
  EXPECT_THAT(Indices(structure.List("InitialUnknowns")), testing::ElementsAreArray(initialUnknowns));
}

TEST_P(Packaging, EveryVariableIsReadAndHasItsStartValue) {
  host::Instance instance(unit);
  // Values are read after initialisation, since the newer units refuse to read a parameter before
  // it.
  instance.Initialize();
  for (const XmlElement& variable : variables) {
    SCOPED_TRACE(variable.Attribute("name"));
    const XmlElement& type = TypeOf(variable);
    const host::Signal signal = instance[variable.Attribute("name")];
    if (type.name == "String") {
      EXPECT_EQ(signal.GetText(), type.Attribute("start"));
    } else if (const double value = signal.Get(); type.Has("start")) {
      // The comparison is exact, so the description must give a start value with enough digits to
      // yield the same double. A variable without a start value is read as well, and a reference
      // that cannot be read throws.
      EXPECT_EQ(value, std::stod(type.Attribute("start")));
    }
  }
}

// Many masters write every start value before they initialise.
TEST_P(Packaging, WritingTheStartValuesChangesNothing) {
  // The second instance gets a library of its own. In the older units instances of one library
  // share their parameters, and writing to one would then change the run it is compared with.
  host::Instance untouched(unit), written(host::BuiltUnit(GetParam()));
  for (const XmlElement& variable : variables) {
    const XmlElement& type = TypeOf(variable);
    const host::Signal signal = written[variable.Attribute("name")];
    if (type.name == "String") {
      signal.SetText(type.Attribute("start"));
    } else if (type.Has("start")) {
      signal.Set(std::stod(type.Attribute("start")));
    }
  }
  for (host::Instance* instance : {&untouched, &written}) {
    // Each input gets a value of its own, for example 0.003 for index 3, so that mixing up two
    // inputs would show. This comes after the start values, which would otherwise overwrite it.
    for (const int index : IndicesOf("input")) (*instance)[variables[index - 1].Attribute("name")].Set(1e-3 * index);
    instance->Initialize();
    instance->Step(1e-3);
  }
  for (const XmlElement& variable : variables) {
    const std::string name = variable.Attribute("name");
    if (TypeOf(variable).name == "String") continue;
    EXPECT_EQ(written[name].Get(), untouched[name].Get()) << name;
  }
}

// The suite needs no prefix, and the unit's name becomes the end of the test's name, which allows
// the tests of one unit to be selected.
INSTANTIATE_TEST_SUITE_P(, Packaging, testing::ValuesIn(test::DeliveredUnits()),
                         [](const auto& name) { return name.param; });

TEST(DeliveredUnits, EachHasARowAndEachRowAnArchive) { test::ExpectARowForEachDeliveredUnit(units, "units"); }

// Those that drive it, such as its physics against a closed form, are a suite named after it: TEST_F(Ulvenor, ...).
TEST(DeliveredUnits, EachHasTestsOfItsOwn) {
  const testing::UnitTest& program = *testing::UnitTest::GetInstance();
  std::set<std::string> suites;
  // All suites linked into the program are counted, including those that a filter leaves out, so
  // the check below also holds when just part of the tests is run.
  for (int i = 0; i < program.total_test_suite_count(); ++i) suites.insert(program.GetTestSuite(i)->name());
  for (const std::string& name : test::DeliveredUnits()) {
    EXPECT_TRUE(suites.contains(name)) << name << " has no tests of its own: no suite of units_test is named " << name;
  }
}

// An archive that an earlier build left behind would let a unit that is no longer built pass its own tests. Its name is
// not Pump, which a unit added as docs/architecture.md shows would take.
TEST(Master, RefusesAnArchiveThatNoUnitOfTheBuildDelivers) {
  // If a unit of this name were ever delivered, the copy below would overwrite its archive, so the
  // test stops before that.
  ASSERT_THAT(test::DeliveredUnits(), Not(Contains("Withdrawn")));
  // The path is a member with an initialiser, so it is set before the constructor copies to it.
  // The destructor takes the archive away even when the expectation fails, and overwriting copes
  // with one left by a run that was cut short.
  const struct Stale {
    Stale() { copy_file(UNITS_DIRECTORY "/Ulvenor.fmu", path, std::filesystem::copy_options::overwrite_existing); }
    ~Stale() { remove(path); }
    const std::filesystem::path path = UNITS_DIRECTORY "/Withdrawn.fmu";
  } stale;
  EXPECT_THAT(
      [] { host::BuiltUnit("Withdrawn"); },
      testing::ThrowsMessage<host::Error>(HasSubstr(stale.path.string() + " is delivered by no unit of this build")));
}

TEST(Master, SaysWhyAnArchiveCannotBeOpened) {
  const test::ScratchDirectory directory;
  // The third case is a directory, which needs no unpacking and gets as far as the search for its
  // model description.
  const std::pair<std::string, const char*> cases[] = {
      {directory.Path("absent.fmu"), "cannot unpack"},
      {directory.Write("text.fmu", "no archive"), "cannot unpack"},
      {directory.path(), "modelDescription.xml"},
  };
  for (const auto& [path, reason] : cases) {
    // The braces matter: with parentheses the statement would declare a variable named path and
    // not open the archive.
    EXPECT_THAT([&] { host::Unit{path}; }, testing::ThrowsMessage<host::Error>(HasSubstr(reason)));
  }
}

}  // namespace
