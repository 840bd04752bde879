// What a unit tells a master about itself, and the writer of modelDescription.xml.
// Whatever follows from the variables (initial, UnitDefinitions, ModelStructure) is derived, so it cannot disagree.
#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "fmi/fmi2.hpp"

namespace fmi {

enum class Causality { parameter, input, output, local };
enum class Variability { fixed, tunable, discrete, continuous };

// Inputs and parameters need a start value. Any other variable is exact with one, and calculated without.
struct Real {
  std::optional<double> start;
  std::string unit;
  std::optional<fmi2ValueReference> derivativeOf;  // the state whose derivative this is
};
struct Integer {
  std::optional<int> start;
};
struct String {
  std::optional<std::string> start;
};

// All text is UTF-8.
struct ScalarVariable {
  std::string name;
  fmi2ValueReference reference = 0;
  std::string description;
  Causality causality = Causality::local;
  Variability variability = Variability::continuous;
  std::variant<Real, Integer, String> type;
};

// What holds for every interface that the unit offers.
struct Capabilities {
  bool canBeInstantiatedOnlyOncePerProcess = false;
  bool canNotUseMemoryManagementFunctions = false;
  bool canGetAndSetFMUstate = false;
  bool providesDirectionalDerivative = false;
};

struct ModelExchange {
  bool completedIntegratorStepNotNeeded = false;
  int numberOfEventIndicators = 0;
};

struct CoSimulation {
  bool canHandleVariableCommunicationStepSize = false;
  bool canInterpolateInputs = false;
  int maxOutputDerivativeOrder = 0;
};

struct LogCategory {
  std::string name;
  std::string description;
};

struct DefaultExperiment {
  std::optional<double> startTime;
  std::optional<double> stopTime;
  std::optional<double> tolerance;
  std::optional<double> stepSize;
};

struct ModelDescription {
  std::string modelIdentifier;  // the name of the model, of its library and of its archive
  std::string guid;
  std::string description;
  Capabilities capabilities;
  std::optional<ModelExchange> modelExchange;
  std::optional<CoSimulation> coSimulation;
  std::vector<LogCategory> logCategories;
  DefaultExperiment defaultExperiment;
  std::vector<ScalarVariable> variables;  // the derivatives in the order of the state vector
};

// The text of modelDescription.xml. Throws std::invalid_argument for the derivative of a state that is not listed.
std::string ToXml(const ModelDescription& model);

// Each unit defines this for its description generator, which the build runs (cmake/Units.cmake).
ModelDescription DescribeUnit();

}  // namespace fmi
