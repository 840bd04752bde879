// Records an instance's variables in its result file. Samples wait in a ring before they are written, because until
// then they can be withdrawn when the master returns to an earlier FMU state. Rows reach the file in order of time.
#pragma once

#include <cstddef>
#include <memory_resource>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "corvath/callbacks/instance_logger.hpp"
#include "corvath/evaluation/model_values.hpp"
#include "corvath/results/result_file.hpp"

namespace corvath {

// The name for the process's set-up of that number, counted from 1; nothing if it is too long for a file's.
std::optional<std::string> ResultFileName(std::string_view instanceName, int setupNumber);

// A spaced sample is skipped within a millisecond of the one before. A forced one may even share its time, as the two
// sides of an event do.
enum class Sampling { spaced, forced };

class ResultGenerator {
 public:
  // Creates the file and takes the first sample. Throws std::bad_alloc, before there is a file, or ResultFileError.
  ResultGenerator(const Model& model, ModelValues& values, const std::string& fileName, bool warnsWhenFull,
                  InstanceLogger& logger, std::pmr::memory_resource* memory);
  ResultGenerator(const ResultGenerator&) = delete;
  ResultGenerator& operator=(const ResultGenerator&) = delete;

  // Samples the present values, after withdrawing the buffered samples of later times.
  void resultSample(Sampling sampling);

  void resultFlushAll();

  // Takes a last sample if the time has moved on, writes all that is buffered and closes the file.
  void Finish();

 private:
  static constexpr std::size_t ringSize = 384;
  static constexpr std::size_t batchSize = 64;  // slots get their storage, and a full ring is relieved, by this many

  SampleBlock Present() const;
  SampleBlock& Buffered(std::size_t index) { return sampleBlocks_[(oldestIndex_ + index) % ringSize]; }

  bool NeglectsAsDuplicate(Sampling sampling);
  void WithdrawLaterSamples();
  void MakeRoom();
  void resultExtendPool();
  void resultStoreSample();
  void resultWriteOldest(std::size_t count);

  ModelValues& values_;
  InstanceLogger& logger_;
  ResultFileBlock file_;
  bool warnsWhenFull_;

  // The ring has only the slots that have storage, and does not wrap before it has them all.
  std::pmr::vector<SampleBlock> sampleBlocks_;
  std::pmr::vector<std::pmr::vector<double>> pool_;
  std::size_t oldestIndex_ = 0;
  std::size_t bufferedCount_ = 0;

  // An absent time compares as earlier than any other.
  std::optional<double> lastSampleTime_;
  std::optional<double> lastWrittenTime_;
  std::optional<double> lastDuplicateTime_;  // lastWrittenTime_ at the last warning of a duplicate
};

}  // namespace corvath
