/*
 * Takes a result file through its steps, which all work on one ResultFileBlock. First the signals
 * are counted and the matrices sized by the counts, then the signals are declared, the row of
 * data_1 is filled and the file is opened. From then on each sample opens a row, lets the model
 * fill it and appends it, until the file is closed. The model shares the block and learns the step
 * from controlCode, so the four sequences at the end must keep their order.
 */
#include "corvath/results/result_file.hpp"

#include <new>

#include "corvath/evaluation/model_services.hpp"

namespace corvath {
namespace {

using enum ResultCode;

// The indices of the data matrices.
constexpr int data1 = 0;
constexpr int data2 = 1;

constexpr float secondTimeOfData1 = 1e-9F;
constexpr int rowCounterPeriod = 11;

// The span refers to the matrix's own vector, so it must not be used after allocateSignals or
// close has replaced that vector. It is there only once allocateSignals has run.
std::span<float> ValuesOf(ResultFileBlock& block, int dataMatrix) {
  return std::get<std::vector<float>>(block.trajectory.dataMatrices.at(dataMatrix).data);
}

void Clear(ResultFileBlock& block) {
  const SignalDimensions size = signalDimensions(*block.model);
  // Puts every other member back to its default. The code is given again because the model is
  // called next and reads it from the block.
  block = {block.model, clear};
  block.parameterMarks.resize(size.np);
  block.stateMarks.resize(size.nx);
  block.derivativeMarks.resize(size.nx);
  block.auxiliaryMarks.resize(size.nw);
}

void CountSignals(ResultFileBlock& block) {
  // A default. A caller with a path of its own must set it after resultInitialize, which runs this
  // step, and before resultWriteHeader, which opens the file.
  block.resultFilePath = "result.mat";
  block.data1SignalCount = block.data2SignalCount = block.nameOnlySignalCount = 0;
  const SignalDimensions size = signalDimensions(*block.model);
  // In the order of SampleBlock::Array, since the index arrays are found by it.
  const std::size_t counts[SampleBlock::arrayCount] = {size.np, size.nx, size.nx, size.ny, size.nu, size.nw};
  for (std::size_t i = 0; i < block.indexArrays.size(); ++i) block.indexArrays[i].resize(counts[i]);
}

void AllocateSignals(ResultFileBlock& block) {
  const auto allocate = [](Mat4Matrix& matrix, int nrow, int signalCount) {
    // Column 1 is the time, so without signals of the model data_1 is 2 x 1 and data_2 is 1 x 1.
    const int ncol = 1 + signalCount;
    matrix = {matrix.name, nrow, ncol, std::vector<float>(nrow * ncol)};
  };
  trajInit(block.trajectory, 2, Mat4Type::realMatrix);
  allocate(block.trajectory.dataMatrices[data1], 2, block.data1SignalCount);
  // Memory for one row is enough: appendRow writes it out before the next sample overwrites it.
  allocate(block.trajectory.dataMatrices[data2], 1, block.data2SignalCount);
}

void DeclareTime(ResultFileBlock& block) {
  // The abscissa of all data matrices, in column 1, interpolated linearly and not defined outside the time range.
  block.declaredSignals = {{"Time", "Time in seconds", {0, 1, 0, -1}}};
}

void CheckDeclarations(ResultFileBlock& block) {
  // The matrices were sized by the counts, so the model must have declared just as many signals as
  // it counted. Time is the 1 that signalCount adds.
  if (std::ssize(block.declaredSignals) != block.signalCount()) throw ResultFileError("Internal error");

  TrajectoryRecord& trajectory = block.trajectory;
  trajectory.name.nrow = trajectory.description.nrow = trajectory.dataInfo.nrow = block.signalCount();
  for (const ResultSignal& signal : block.declaredSignals) {
    std::get<std::vector<std::string>>(trajectory.name.data).push_back(signal.name);
    std::get<std::vector<std::string>>(trajectory.description.data).push_back(signal.description);
  }
  // The matrix is stored by columns: the first entry of every signal, then the second of every
  // signal. Time alone gives 0, 1, 0, -1.
  for (int column = 0; column < trajectory.dataInfo.ncol; ++column) {
    for (const ResultSignal& signal : block.declaredSignals) {
      std::get<std::vector<std::int32_t>>(trajectory.dataInfo.data).push_back(signal.dataInfo[column]);
    }
  }
}

void OpenRow(ResultFileBlock& block, int dataMatrix, const SampleBlock& sample) {
  // Buffer and sources stay set until CloseRow, so that the model can put its values behind the
  // time.
  block.rowBuffer = ValuesOf(block, dataMatrix);
  // The file holds floats, which keep about seven significant digits of the time.
  block.rowBuffer[0] = static_cast<float>(sample.time);
  block.rowSources = sample;
}

void CloseRow(ResultFileBlock& block) {
  block.rowBuffer = {};
  block.rowSources = {};
}

void OpenFile(ResultFileBlock& block, double time) {
  // Ends the row of data_1 that openFirstRow began.
  CloseRow(block);
  // The first column of data_1 is the time of its two rows: openFirstRow has set element 0, and
  // this is the second row's.
  ValuesOf(block, data1)[1] = secondTimeOfData1;
  if (block.resultFilePath.empty()) throw ResultFileError("Result file path is NULL");
  if (trajPutOpen(block.resultFilePath, block.trajectory, data2, Mat4Format::binary, block.resultFile) != mat4::ok) {
    throw ResultFileError("Failed to open result " + block.resultFilePath);
  }
  block.fileStartTime = time;
  block.rowCounter = 0;
}

void AppendRow(ResultFileBlock& block) {
  CloseRow(block);
  block.rowCounter = (block.rowCounter + 1) % rowCounterPeriod;
  // Without an open file the row is dropped, and the run goes on.
  if (block.resultFile.fp) trajPutRow(block.resultFile, ValuesOf(block, data2));
}

void Close(ResultFileBlock& block) {
  trajPutClose(block.resultFile, block.trajectory, data2);
  // Only the model pointer survives, so another file has to begin with resultInitialize.
  block = {block.model};
}

// Runs a step, and then the model's part in it.
void RunWithModel(ResultCode code, ResultFileBlock& block, const SampleBlock& sample = {}) {
  // The step goes first, so that the model finds what it builds on: counts at zero, Time declared
  // as the first signal, or an open row.
  resultFileControl(code, block, sample);
  fillStartValuesEx(*block.model, {sample.arrays[SampleBlock::states], sample.arrays[SampleBlock::parameters]}, &block);
}

}  // namespace

// The try block spans all the steps, so a failed allocation in one of them reaches the caller as a
// ResultFileError.
void resultFileControl(ResultCode code, ResultFileBlock& block, const SampleBlock& sample) try {
  block.controlCode = code;
  switch (code) {
    case idle:
      return;
    case clear:
      return Clear(block);
    case countSignals:
      return CountSignals(block);
    case allocateSignals:
      return AllocateSignals(block);
    case declareSignals:
      return DeclareTime(block);
    case checkDeclarations:
      return CheckDeclarations(block);
    case openFirstRow:
      return OpenRow(block, data1, sample);
    case openFile:
      return OpenFile(block, sample.time);
    case openRow:
      return OpenRow(block, data2, sample);
    case appendRow:
      return AppendRow(block);
    case ResultCode::close:
      return Close(block);
  }
} catch (const std::bad_alloc&) {
  throw ResultFileError("Out of memory");
}

void resultInitialize(ResultFileBlock& block) {
  RunWithModel(clear, block);
  RunWithModel(countSignals, block);
  // Comes after the model's part in countSignals, when the counts are final.
  resultFileControl(allocateSignals, block);
}

void resultWriteHeader(ResultFileBlock& block, const SampleBlock& sample) {
  RunWithModel(declareSignals, block, sample);
  resultFileControl(checkDeclarations, block);
  RunWithModel(openFirstRow, block, sample);
  // Opening comes last because trajPutOpen is given the whole trajectory, and by now the names and
  // data_1 are filled in.
  resultFileControl(openFile, block, sample);
}

void resultAppendRow(ResultFileBlock& block, const SampleBlock& sample) {
  RunWithModel(openRow, block, sample);
  resultFileControl(appendRow, block);
}

void resultClose(ResultFileBlock& block) { resultFileControl(ResultCode::close, block); }

}  // namespace corvath
