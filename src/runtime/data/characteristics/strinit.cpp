/*
 * Makes an object for str_objects.hpp from a text, which is first parsed as an expression and, if
 * that fails, taken as the name of a table. strinitu works through Request, which supports many
 * table formats, input names matched to axes and a choice of interpolation; InterpretExpression
 * works through SimpleRequest, for one or two inputs in fixed order. On either way a table is
 * read, made into a spline and handed to ExpressInit, whose index is the result. Failures give -1.
 * Both request types mostly hold references to the caller's arguments, so they must not outlive
 * the call.
 */
#include "runtime/data/characteristics/strinit.hpp"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <map>
#include <numeric>
#include <optional>
#include <utility>

#include "platform/c_locale.hpp"
#include "runtime/core/messages.hpp"
#include "runtime/data/argument_count.hpp"
#include "runtime/data/characteristics/response_surface_registry.hpp"
#include "runtime/data/splines/refusal.hpp"
#include "runtime/data/tables/table_files.hpp"

namespace qel {
namespace {

constexpr std::size_t maxExpressionVariables = 512;

// Serves the tables of rtablemdu and rtablem3du alike, since both have these four fields.
template <class Table>
CurveFamilyView CurvesOf(const Table& table) {
  return {table.pointsPerCurve, table.x, table.y, table.values};
}

std::optional<Expression> TryExpression(GlobalSystem& system, const std::string& text, const VariableNames& names) {
  // Quiet, because failing here is no error yet: the text may still name a table.
  return Expression::Parse(system, text, names, {.quiet = true});
}

// The text may have been meant as an expression after all.
void ExplainWhyNoExpression(GlobalSystem& system, const std::string& text, const VariableNames& names) {
  // Parses once more for the messages alone and drops the result.
  Expression::Parse(system, text, names);
}

bool CheckTokens(const TextSlots& tokens) {
  std::map<std::string_view, int> uses;
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (tokens[i].empty()) return Refuse("\nError in strinit(u): the token %zu is empty.\n", i + 1);
    // The keys are views of the tokens' text, so tokens must stay unchanged while the map is in
    // use.
    ++uses[tokens[i]];
  }
  // Goes through the list again instead of the map, so that the repeated token named is the first
  // in the caller's order. For u, w, u the count of u is 2 and the message names u.
  for (std::size_t i = 0; i < tokens.size(); ++i) {
    if (uses[tokens[i]] == 1) continue;
    // A view need not end in a null character, which %s relies on, hence the copy.
    return Refuse("\nError in strinit(u): the token '%s' appears twice in the list of tokens.\n",
                  std::string(tokens[i]).c_str());
  }
  return true;
}

// For each axis, the last input that bears its token as name, or else the input at its own position.
std::vector<std::size_t> MapInputs(std::size_t axisCount, const TextSlots& tokens, const VariableNames& names) {
  // Names {w, u} with tokens {u, w} give {1, 0}. A token that matches no name leaves its axis at
  // its own position, and no tokens at all give 0, 1, 2 and so on. There must not be more tokens
  // than axes, as each one may write its entry.
  std::vector<std::size_t> map(axisCount);
  std::iota(map.begin(), map.end(), 0);
  for (std::size_t axis = 0; axis < tokens.size(); ++axis) {
    for (std::size_t input = 0; input < names.size(); ++input) {
      if (names[input] == tokens[axis]) map[axis] = input;
    }
  }
  return map;
}

// The arguments of strinitu, and the ways in which they become an object.
struct Request {
  GlobalSystem& system;
  const std::string& text;
  // Both an argument and a result. FromGrid and SettingsOfFamily store the table's number of axes
  // here, which const methods can do because the member is a reference; an expression or a
  // response surface leaves it alone.
  int& dimension;
  const VariableNames& names;
  Interpolation interpolation;
  const SplineSettings& settings;
  RequestedUnits units;

  int FromExpression(Expression expression) const {
    if (names.size() > maxExpressionVariables) {
      return Fail("the number of variables in the expression is limited to %zu.\n", maxExpressionVariables);
    }
    // Any flag but 0 counts as set here, whereas FromGrid accepts just 0 and 1.
    expression.SetHandleDisc(settings.discontinuityFlag != 0);
    return ExpressInit(system, {.inputCount = names.size(), .source = std::move(expression)});
  }

  int FromTable() const {
    TableFormat format = GetTableFileFormat(system, text);
    // The caller's dimension decides only when the file does not tell its own format.
    if (format == TableFormat::unknown) format = TableFormatOfDimension(dimension);
    const auto tokens = GetTableFileTokens(system, text);
    // No list is a failure, but an empty list is fine: it passes CheckTokens, and the axes then
    // take the inputs by position.
    if (!tokens) return Fail("unable to get list of tokens.\n");
    if (!CheckTokens(*tokens)) return RefuseFile();

    // Grid formats of any number of axes go one way, so the switch deals with the others.
    if (IsGridFormat(format)) return FromGrid(*tokens);
    switch (format) {
      case TableFormat::t1d:
        return FromCurveFamily(*tokens);
      case TableFormat::t3d:
        return FromCurveStack(*tokens);
      case TableFormat::responseSurface:
        return FromResponseSurface();
      case TableFormat::xy:
        Fail("XY table format not handled yet.\n");
        return RefuseFormat();
      case TableFormat::unknown:
        Fail("unable to determine table format.\n");
        return RefuseFormat();
      case TableFormat::missing:
        // The text has failed both as a file and as an expression, so the reasons for both are
        // printed before the verdict.
        Fail("unable to open file '%s'.\n", text.c_str());
        ExplainWhyNoExpression(system, text, names);
        return Fail("unable to interpret the string '%s' as an expression or a filename.\n", text.c_str());
      default:
        return -1;
    }
  }

  int FromGrid(const TextSlots& tokens) const {
    if (settings.discontinuityFlag != 0 && settings.discontinuityFlag != 1) {
      return Fail("discontinuity flag must be in range [0,1].\n");
    }
    const auto table = rtablendu(system, text, dimension, units);
    if (!table) return -1;
    // Stored before the spline is made, so the caller's variable has changed even if that step
    // fails.
    dimension = static_cast<int>(table->axes.size());
    auto spline = CreateSpline({table->axes, table->values});
    // This message names the file itself, so RefuseFile is not needed.
    if (!spline) return Fail("unable to create spline.\n\nPlease check data from file '%s'\n", text.c_str());
    return AddTable(std::move(*spline), table->axes.size(), tokens);
  }

  std::optional<SplineNd> CreateSpline(const GridView& grid) const {
    switch (interpolation) {
      case Interpolation::constant:
        return SplineNd::Constant(grid, settings);
      case Interpolation::linear:
        return SplineNd::Linear(grid, settings);
      case Interpolation::cubic:
        return SplineNd::Cubic(grid, settings, system.context.revision);
    }
    // Reached when the caller has converted some other integer to Interpolation, since each named
    // value returns above.
    MessageFprintf(stderr, "\nAllowed values for interpolation type are %d,%d or %d.\n", 1, 2, 3);
    return std::nullopt;
  }

  int FromCurveFamily(const TextSlots& tokens) const {
    const auto family = SettingsOfFamily(MultipleSpline::dimension);
    // The file is read only when the settings are accepted. Otherwise the table stays empty, and
    // one test covers both failures.
    const auto table = family ? rtablemdu(system, text, units) : std::nullopt;
    if (!table || table->y.empty()) return -1;
    auto spline = CreateMultipleSpline(CurvesOf(*table), *family);
    if (!spline) {
      Fail("unable to create multi 1D spline.\n");
      return RefuseFile();
    }
    return AddTable(std::move(*spline), MultipleSpline::dimension, tokens);
  }

  int FromCurveStack(const TextSlots& tokens) const {
    const auto family = SettingsOfFamily(MultipleSpline3d::dimension);
    const auto table = family ? rtablem3du(system, text, units) : std::nullopt;
    if (!table || table->y.empty()) return -1;
    // The curves are passed as for a plain family, with the third axis and the division of the
    // curves along it added.
    auto spline = CreateMultipleSpline3d({CurvesOf(*table), table->curvesPerPart, table->z}, *family);
    if (!spline) {
      Fail("unable to create 3D multi 1D spline.\n");
      return RefuseFile();
    }
    return AddTable(std::move(*spline), MultipleSpline3d::dimension, tokens);
  }

  // Nothing if the caller has not provided for a family of that many axes.
  std::optional<FamilySettings> SettingsOfFamily(int axisCount) const {
    // A negative dimension accepts any table and is then replaced: -1 becomes 2 for a family of
    // two axes, while 3 is refused for it.
    if (dimension >= 0 && dimension != axisCount) {
      Fail("table dimension (%d) does not correspond to input value (dim=%d).\n", axisCount, dimension);
      RefuseFile();
      return std::nullopt;
    }
    dimension = axisCount;
    const std::vector<int>& indicators = settings.boundaryIndicators;
    // Checked before the list is indexed. The order is left and right end of the curves, then top
    // and bottom of the family, as in SimpleRequest.
    if (!HasEnough("strinitu", "boundary indicators", indicators.size(), 4)) return std::nullopt;
    FamilySettings family{{indicators[0]}, {indicators[1]}, indicators[2], indicators[3]};
    // Other interpolations need nothing more, so their callers may leave the extrapolation modes
    // and boundary values empty.
    if (interpolation != Interpolation::cubic) return family;

    if (!HasEnough("strinitu", "extrapolation modes", settings.extrapolationModes.size(), 2) ||
        !HasEnough("strinitu", "boundary values", settings.boundaryValues.size(), 2)) {
      return std::nullopt;
    }
    // For cubic curves the extrapolation mode takes the first place, where the indicator stood,
    // and the indicator becomes the kind of end condition that goes with the boundary value.
    family.left = {settings.extrapolationModes[0], CubicEnd{indicators[0]}, settings.boundaryValues[0]};
    family.right = {settings.extrapolationModes[1], CubicEnd{indicators[1]}, settings.boundaryValues[1]};
    family.splineType = 1;
    return family;
  }

  int FromResponseSurface() const {
    auto data = rsmread(text);
    if (!data) return -1;
    // Initialisers in braces are evaluated from left to right, so both counts are read before the
    // data is moved into the registry. The number of coefficient sets has to equal the number of
    // responses, because streval asks for all of them. Tokens play no part: the factors take the
    // inputs by position.
    return ExpressInit(system, {.inputCount = static_cast<std::size_t>(data->factorCount),
                                .outputCount = data->coefficients.size(),
                                .source = ResponseSurfaceIndex{rsminit(system, std::move(*data))}});
  }

  int AddTable(StrObject::Source source, std::size_t axisCount, const TextSlots& tokens) const {
    // Has to come before MapInputs, which writes one entry of the map for each token.
    if (tokens.size() > axisCount) return Fail("%zu tokens for a table of %zu axes.\n", tokens.size(), axisCount);
    std::vector<std::size_t> map = MapInputs(axisCount, tokens, names);
    // The highest input in use decides: the map {0, 2} asks for three inputs, although the second
    // is not read. The table must have at least one axis, since an empty map has no maximum.
    const std::size_t inputCount = std::ranges::max(map) + 1;
    // A map that changes nothing is dropped, which spares Apply the copying and opens the short
    // path in streval for grid tables. The count above has to be taken first.
    if (map == MapInputs(axisCount, {}, {})) map.clear();
    // Lockable only for a flag of exactly 1. The evaluation passes it to Blended sources, whereas
    // a grid spline has had its settings since it was created.
    return ExpressInit(system, {.inputCount = inputCount,
                                .lockable = settings.discontinuityFlag == 1,
                                .inputMap = std::move(map),
                                .source = std::move(source)});
  }

  // After a refusal of the table's own content whose message does not name it.
  int RefuseFile() const {
    ReportFaultyFile(text);
    return -1;
  }

  // The same for a format that cannot be used, which may also be that of an embedded copy with no file to name.
  int RefuseFormat() const { return OpenTableFile(system, text) ? RefuseFile() : -1; }

  // Being static, it has no hidden first argument, so the format is number 1 for the attribute. It
  // gives -1 so that callers can return it directly.
  [[gnu::format(printf, 1, 2)]] static int Fail(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const std::string reason = platform::FormatV(format, arguments);
    va_end(arguments);
    // The finished text goes through %s, so a percent sign in a file name is not read as a format.
    MessageFprintf(stderr, "\nError in strinit(u): %s", reason.c_str());
    return -1;
  }
};

// The arguments of InterpretExpression for a text that is no expression.
struct SimpleRequest {
  GlobalSystem& system;
  const std::string& text;
  const VariableNames& names;
  // For one input just the first two are used, for the left and right end; for two inputs the
  // other two belong to the second axis.
  const std::array<int, 4>& indicators;

  int FromPairs() const {
    const auto table = rtable1d(system, text);
    // A file without values is treated like one that cannot be read.
    if (!table || table->values.empty()) {
      return Unreadable("an expression and it does not exist or has no read permission as a file");
    }
    MessagePrintf("InterpretExpression> read %zu value-pairs from 1D file %s\n", table->values.size(), text.c_str());
    auto spline = LinearSpline::Create(table->axes[0], table->values, indicators[0], indicators[1]);
    // An empty result is passed on as such, so that Add reports it as for the other kinds.
    return Add(spline ? std::optional(Curve{std::move(*spline)}) : std::nullopt, "1D");
  }

  int FromSurface() const {
    const TableFormat format = GetTableFileFormat(system, text);
    // A file that does not tell its format is tried as a grid, because there are two inputs
    // whenever this is called.
    if (format == TableFormat::grid2d || format == TableFormat::unknown) return FromGrid();
    return format == TableFormat::t1d ? FromCurveFamily() : Unreadable("an expression or a filename");
  }

  int FromGrid() const {
    const auto table = rtable2d(system, text);
    if (!table || table->values.empty()) return -1;
    MessagePrintf("InterpretExpression> read %zu x %zu values from 2D file %s\n", table->axes[0].size(),
                  table->axes[1].size(), text.c_str());
    const auto [xLeft, xRight, yLeft, yRight] = indicators;
    return Add(LinearSpline2d::Create({table->axes, table->values}, {xLeft, xRight, yLeft, yRight}), "2D");
  }

  int FromCurveFamily() const {
    const auto table = rtablemdu(system, text, {});
    if (!table || table->y.empty()) return -1;
    MessagePrintf("InterpretExpression> read %zu tables from multi 1D file %s\n", table->y.size(), text.c_str());
    const auto [left, right, top, bottom] = indicators;
    return Add(CreateMultipleSpline(CurvesOf(*table), {{left}, {right}, top, bottom}), "multi 1D");
  }

  // No input map is set, so the inputs feed the axes in the order of names, and lockable keeps its
  // default of true.
  int Add(auto spline, const char* kind) const {
    if (spline) return ExpressInit(system, {.inputCount = names.size(), .source = std::move(*spline)});
    MessageFprintf(stderr, "\nError in InterpretExpression: unable to create %s spline.\n", kind);
    return -1;
  }

  int Unreadable(const char* tried) const {
    // The number of names stands for the dimension, so one name gives 1D and two give 2D. Then
    // come the parser's reasons and last the verdict.
    MessageFprintf(stderr, "\nError in InterpretExpression: unable to read '%s' as %zuD data file.\n", text.c_str(),
                   names.size());
    ExplainWhyNoExpression(system, text, names);
    MessageFprintf(stderr, "\nError in InterpretExpression: unable to interpret the string %s as %s.\n", text.c_str(),
                   tried);
    return -1;
  }
};

}  // namespace

int strinitu(GlobalSystem& system, const std::string& text, int& dimension, const VariableNames& names,
             Interpolation interpolation, const SplineSettings& settings, RequestedUnits units) {
  const Request request{system, text, dimension, names, interpolation, settings, units};
  auto expression = TryExpression(system, text, names);
  // An expression takes precedence: a text that parses with these names is not looked up as a
  // table, even if a file of that name exists.
  return expression ? request.FromExpression(std::move(*expression)) : request.FromTable();
}

int InterpretExpression(GlobalSystem& system, const std::string& text, const VariableNames& names,
                        const std::array<int, 4>& indicators) {
  // Checked first, because the choice at the end knows just one input or two.
  if (names.size() != 1 && names.size() != 2) {
    MessageFprintf(stderr,
                   "\nCall to InterpretExpression with invalid dimension %zu\nThe dimension is limited to 1 or 2.\n",
                   names.size());
    return -1;
  }
  if (auto expression = TryExpression(system, text, names)) {
    return ExpressInit(system, {.inputCount = names.size(), .source = std::move(*expression)});
  }
  MessagePrintf("\nInterpretExpression> Try to read the file %s\n", text.c_str());
  const SimpleRequest request{system, text, names, indicators};
  return names.size() == 1 ? request.FromPairs() : request.FromSurface();
}

}  // namespace qel
