/* The QEL host interface, which Pellaro, Quindle, Varsk, Hollind and Brisota export beside FMI.
 *
 * A loaded library runs one system, which its FMI instances share. QELWorkingDir, QELInitModel and
 * QELSetUpFixedStepSolver make the system if there is none. QELTerminate, QELSignalModelUnload and any fatal error end
 * it; a function that meets one, or that needs a system or a run and finds none, gives its failure result. Parameters
 * and variables outlast the system. A null array counts as empty, and a null place for a result is not written.
 *
 * Call one function at a time; only QELRequestSimulationInterupt may come from another thread. Texts are Latin-1. */
#pragma once

#include <stdarg.h>
#include <stdio.h>

#ifdef __cplusplus
extern "C" {
#endif

#pragma GCC visibility push(default)

/* The model. */

int QELGetTemplateVersion(void); /* 100 */

/* These two are the same, and give 1. The fourth count is always 0. A model without states reports one. */
int QELInitSizes(int* inputs, int* outputs, int* states, int* fourth);
int QELGetSizes(int* inputs, int* outputs, int* states, int* fourth);

/* New lists of the ports' names, to be given back to the third function. The units are left alone, so set them to null
 * before passing them on. The result is 0. */
int QELModelGetInputVariables(int* count, char*** names, char*** units);
int QELModelGetOutputVariables(int* count, char*** names, char*** units);
void QELModelFreeVariableLablesAndUnits(int* count, char*** names, char*** units);

/* Internal variables by index. Gives 0; -1 for an empty request; -1000 if any index is bad, whose value is 1e40. */
int QELGetDisplayVariableValues(int count, const int* indices, double* values);

/* Parameters, by index. They read 0 until the first run, whose start gives each one that has not been set its default.
 * The result is 1, or a code that QELGetErrorMsg explains. */

int QELGetParam_type(int index, int* type); /* 0 integer, 1 real, 2 text */
int QELGetParam_int(int index, int* value);
int QELGetParam_double(int index, double* value);
int QELGetParam_string(int index, const char** value); /* lasts until the parameter next changes */
int QELSetParam_int(int index, int value);
int QELSetParam_double(int index, double value);
int QELSetParam_string(int index, const char* value);
/* The kind is 0 for a parameter, 1 for the initial value of a state and 2 for a fixed variable. */
int QELFindParamFromVariable(int variable, int* index, int* kind);
/* Reads <working directory>/<model>.data, one value to a line, into the parameters that have not been set. */
int QELLoadParameters(void);
/* Cuts the text to the size, terminator included. Gives 1. */
int QELGetErrorMsg(int code, char* buffer, int size);

/* Global parameters, which value texts may name. They end with the system. The result is 1, or 0 on failure. */

int QELChangeOrAddRealGlobalParamValue(const char* name, double value);
int QELChangeOrAddIntGlobalParamValue(const char* name, int value);
int QELChangeOrAddTextGlobalParamValue(const char* name, const char* value);

/* Before a run. */

/* Messages go to vfprintf until this is called; null drops them. Gives 1. */
int QELInstallfprintf(int (*print)(FILE* stream, const char* format, va_list arguments));
int QELWorkingDir(const char* directory); /* of the run's files; gives 0 */
int QELSetFinalTime(double time);         /* 100 s until then; gives 1 */
/* Unless 0: Jacobians come from whole evaluations of the model, for as long as the library is loaded. */
void QELDisableOptimizedSolver(int disable);
/* These two need a system, and end with it. */
void QELSetStabilizingOptions(int options);
void QELSetMinDisHanOption(int minimal); /* unless 0: step across kinks, and restart only where a state jumps */

/* The start of a run. With a positive print interval the run writes <working directory>/<model>.results. */

/* A variable-step run, with the outputs at its start. The error test is always mixed, whatever is asked. The run type
 * is a sum of 1 continuation, 2 old final values, 4 stabilizing, 8 dynamic, 16 hold inputs and 256 full Jacobian.
 * Gives 1, or 0 on failure. */
int QELInitModel(double startTime, double printInterval, double maxStep, double tolerance, int errorTest,
                 int restartMessage, int restartOutput, int statistics, int runType, int stepLimit, int inputCount,
                 int outputCount, const double* inputs, double* outputs);
/* Starts again with the settings of the last QELInitModel and the inputs last given. Gives 1, or 0 on failure. */
int QELInitializeConditions(double startTime, int outputCount, double* outputs);
/* A fixed-step run: family 1 is Adams-Bashforth and any other Runge-Kutta. Gives 0 (!) on success, 1 or 2 for a wrong
 * number of inputs or outputs, and -1 after a fatal error. */
int QELSetUpFixedStepSolver(double startTime, int inputCount, int outputCount, int family, int order, double step,
                            double printInterval);

/* Stepping. The result is 1, or 0 on failure. A wrong count and a time in the past are fatal. */

int QELInputs(int inputCount, const double* inputs);
int QELOutputs(double time, int outputCount, double* outputs); /* integrates to the time */
/* The inputs act from that time on, */
int QELdoAStep(double time, int inputCount, int outputCount, const double* inputs, double* outputs);
/* or already on the way there. */
int QELdoAStep2(double time, int inputCount, int outputCount, const double* inputs, double* outputs);
/* Ends the running step early. It still succeeds, and its time counts as reached. */
void QELRequestSimulationInterupt(void);
/* Does nothing: the units integrate for themselves. */
void QELDerivatives(const double* time, const double* states, double* derivatives);

/* The end. */

void QELTerminate(void);
/* Frees the system without the work and the reports of the end of a run. */
void QELSignalModelUnload(void);

#pragma GCC visibility pop

#ifdef __cplusplus
}
#endif
