// An instance's result file: a binary trajectory whose "data_1" is written once, and whose "data_2" grows by a row of
// floats per sample. It is built in steps, between which the model may count, declare and fill in signals of its own.
// The unit's model has none, so its file holds the signal Time alone, and is 254 + 4n bytes long after n samples.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

#include "corvath/evaluation/model.hpp"
#include "corvath/support/matfile/trajectory.hpp"

namespace corvath {

// A model's variables at one time. It refers to their values and does not own them.
struct SampleBlock {
  enum Array { parameters, states, derivatives, outputs, inputs, auxiliaries, arrayCount };

  double time = 0;
  std::array<std::span<double>, arrayCount> arrays{};
};

struct ResultSignal {
  std::string name;
  std::string description;
  std::array<std::int32_t, 4> dataInfo;  // data matrix, column, interpolation, behaviour outside the time range
};

// The steps. The model is called behind the odd ones but `close`, and finds in `controlCode` what is asked of it.
enum class ResultCode {
  idle = 0,
  clear = 11,
  countSignals = 1,
  allocateSignals = 2,
  declareSignals = 3,
  checkDeclarations = 4,
  openFirstRow = 5,
  openFile = 6,
  openRow = 7,
  appendRow = 8,
  close = 9,
};

struct ResultFileBlock {
  const Model* model;
  ResultCode controlCode = ResultCode::idle;

  // The model counts its signals by where their values go.
  int data1SignalCount = 0;
  int data2SignalCount = 0;
  int nameOnlySignalCount = 0;
  int signalCount() const { return data1SignalCount + data2SignalCount + nameOnlySignalCount + 1; }

  // It declares them behind Time.
  std::vector<ResultSignal> declaredSignals;

  // While a row is open, it fills the row from the sample.
  std::span<float> rowBuffer;
  SampleBlock rowSources;

  // Its own notes, with one entry per variable.
  std::array<std::vector<std::int32_t>, SampleBlock::arrayCount> indexArrays;
  std::vector<std::uint8_t> parameterMarks, stateMarks, derivativeMarks, auxiliaryMarks;

  std::string resultFilePath;
  TrajectoryRecord trajectory;
  Mat4File resultFile;
  double fileStartTime = 0;
  int rowCounter = 0;  // runs from 0 to 10, and round again
};

// The file cannot be set up.
struct ResultFileError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Runs one step. Only those up to openFile fail; a row that cannot be written is left out, and the run goes on.
void resultFileControl(ResultCode code, ResultFileBlock& block, const SampleBlock& sample = {});

// The sequences of steps, in the order of their use.
void resultInitialize(ResultFileBlock& block);
void resultWriteHeader(ResultFileBlock& block, const SampleBlock& sample);
void resultAppendRow(ResultFileBlock& block, const SampleBlock& sample);
void resultClose(ResultFileBlock& block);

}  // namespace corvath
