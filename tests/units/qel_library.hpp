// The QEL functions of a loaded unit; all are null unless it is an older one.
#pragma once

#include "fmu/older/qel.h"
#include "host/unit.hpp"

namespace test {

// Holds a unit together with typed pointers to its QEL functions. Only the unit needs to be given,
// as in QelLibrary{host::BuiltUnit("Pellaro")}; the default initialisers then look up the rest.
// The pointers lead into the unit's library and must not be called once that is unloaded.
struct QelLibrary {
  // Has to stay the first member: members are initialised in the order of their declaration, and
  // each initialiser below uses the unit.
  host::Unit unit;

  // The type comes from the header through decltype, so a changed signature reaches the callers at
  // compile time. The text passed to Find is not checked by the compiler: a name misspelt there
  // still builds and shows only when the tests run.
  decltype(&QELGetTemplateVersion) GetTemplateVersion = unit.library().Find("QELGetTemplateVersion");
  decltype(&QELInitSizes) InitSizes = unit.library().Find("QELInitSizes");
  decltype(&QELGetSizes) GetSizes = unit.library().Find("QELGetSizes");
  decltype(&QELModelGetInputVariables) ModelGetInputVariables = unit.library().Find("QELModelGetInputVariables");
  decltype(&QELModelGetOutputVariables) ModelGetOutputVariables = unit.library().Find("QELModelGetOutputVariables");
  // The spelling "Lables" is part of the declared function name, so it has to be kept in both
  // places.
  decltype(&QELModelFreeVariableLablesAndUnits) ModelFreeVariableLablesAndUnits =
      unit.library().Find("QELModelFreeVariableLablesAndUnits");
  decltype(&QELGetDisplayVariableValues) GetDisplayVariableValues = unit.library().Find("QELGetDisplayVariableValues");
  decltype(&QELGetParam_type) GetParam_type = unit.library().Find("QELGetParam_type");
  decltype(&QELGetParam_int) GetParam_int = unit.library().Find("QELGetParam_int");
  decltype(&QELGetParam_double) GetParam_double = unit.library().Find("QELGetParam_double");
  decltype(&QELGetParam_string) GetParam_string = unit.library().Find("QELGetParam_string");
  decltype(&QELSetParam_int) SetParam_int = unit.library().Find("QELSetParam_int");
  decltype(&QELSetParam_double) SetParam_double = unit.library().Find("QELSetParam_double");
  decltype(&QELSetParam_string) SetParam_string = unit.library().Find("QELSetParam_string");
  decltype(&QELFindParamFromVariable) FindParamFromVariable = unit.library().Find("QELFindParamFromVariable");
  decltype(&QELLoadParameters) LoadParameters = unit.library().Find("QELLoadParameters");
  decltype(&QELGetErrorMsg) GetErrorMsg = unit.library().Find("QELGetErrorMsg");
  decltype(&QELChangeOrAddRealGlobalParamValue) ChangeOrAddRealGlobalParamValue =
      unit.library().Find("QELChangeOrAddRealGlobalParamValue");
  decltype(&QELChangeOrAddIntGlobalParamValue) ChangeOrAddIntGlobalParamValue =
      unit.library().Find("QELChangeOrAddIntGlobalParamValue");
  decltype(&QELChangeOrAddTextGlobalParamValue) ChangeOrAddTextGlobalParamValue =
      unit.library().Find("QELChangeOrAddTextGlobalParamValue");
  decltype(&QELInstallfprintf) Installfprintf = unit.library().Find("QELInstallfprintf");
  decltype(&QELWorkingDir) WorkingDir = unit.library().Find("QELWorkingDir");
  decltype(&QELSetFinalTime) SetFinalTime = unit.library().Find("QELSetFinalTime");
  decltype(&QELDisableOptimizedSolver) DisableOptimizedSolver = unit.library().Find("QELDisableOptimizedSolver");
  decltype(&QELSetStabilizingOptions) SetStabilizingOptions = unit.library().Find("QELSetStabilizingOptions");
  decltype(&QELSetMinDisHanOption) SetMinDisHanOption = unit.library().Find("QELSetMinDisHanOption");
  decltype(&QELInitModel) InitModel = unit.library().Find("QELInitModel");
  decltype(&QELInitializeConditions) InitializeConditions = unit.library().Find("QELInitializeConditions");
  decltype(&QELSetUpFixedStepSolver) SetUpFixedStepSolver = unit.library().Find("QELSetUpFixedStepSolver");
  decltype(&QELInputs) Inputs = unit.library().Find("QELInputs");
  decltype(&QELOutputs) Outputs = unit.library().Find("QELOutputs");
  // Unlike most members, the two step functions begin with a small letter, because a member is
  // named by what follows "QEL" in its function.
  decltype(&QELdoAStep) doAStep = unit.library().Find("QELdoAStep");
  decltype(&QELdoAStep2) doAStep2 = unit.library().Find("QELdoAStep2");
  // "Interupt" is likewise the spelling of the header, and correcting it in the text alone would
  // look up a different symbol.
  decltype(&QELRequestSimulationInterupt) RequestSimulationInterupt =
      unit.library().Find("QELRequestSimulationInterupt");
  decltype(&QELDerivatives) Derivatives = unit.library().Find("QELDerivatives");
  decltype(&QELTerminate) Terminate = unit.library().Find("QELTerminate");
  decltype(&QELSignalModelUnload) SignalModelUnload = unit.library().Find("QELSignalModelUnload");
};

}  // namespace test
