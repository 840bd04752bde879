/*
 * Copies an instance's values into a ring of samples, and writes the oldest to the result file
 * when no slot is free, on a flush and at the end. A sample passes through resultSample, which
 * turns down times the file has already passed, withdraws buffered samples later than the present,
 * checks the spacing and finds a slot. The count and the oldest index tell which slots are
 * waiting, and the last sampled and last written times decide what is taken. The constructor opens
 * the file, and Finish must be the last call, as it closes it.
 */
#include "corvath/results/result_generator.hpp"

#include <algorithm>
#include <new>
#include <utility>

namespace corvath {
namespace {

constexpr const char* subject = "Result generation:";
constexpr double mostSpacedSamplesPerSecond = 1000;
constexpr std::size_t longestFileName = 255;

}  // namespace

std::optional<std::string> ResultFileName(std::string_view instanceName, int setupNumber) {
  // Instance "a/b" gets "a_b_internal.mat" at set-up 1 and "a_b_internal2.mat" at set-up 2.
  std::string name = std::string(instanceName.empty() ? "dres" : instanceName) + "_internal" +
                     (setupNumber == 1 ? "" : std::to_string(setupNumber)) + ".mat";
  if (name.size() > longestFileName) return std::nullopt;
  // A slash would make the name a path into another directory. The length stays the same, so it
  // could be checked before.
  std::ranges::replace(name, '/', '_');
  return name;
}

ResultGenerator::ResultGenerator(const Model& model, ModelValues& values, const std::string& fileName,
                                 bool warnsWhenFull, InstanceLogger& logger, std::pmr::memory_resource* memory)
    : values_(values),
      logger_(logger),
      file_{&model},
      warnsWhenFull_(warnsWhenFull),
      sampleBlocks_(memory),
      pool_(memory) {
  // Reserving all 384 slots and 6 batches now leaves resultExtendPool with only the values to
  // allocate.
  sampleBlocks_.reserve(ringSize);
  pool_.reserve(ringSize / batchSize);
  // Before the file is set up, so that running out of memory here leaves no file behind.
  resultExtendPool();

  resultInitialize(file_);
  file_.resultFilePath = fileName;
  resultWriteHeader(file_, Present());
  resultSample(Sampling::spaced);
}

void ResultGenerator::resultSample(Sampling sampling) {
  if (NeglectsAsDuplicate(sampling)) return;
  // Must precede the spacing test: measured from a later sample the difference would be negative,
  // and every spaced sample would seem too soon.
  if (lastSampleTime_ > values_.time) WithdrawLaterSamples();
  // From 0.0100 s to 0.0105 s this gives 0.5, which is too soon.
  const bool tooSoon = lastSampleTime_ && mostSpacedSamplesPerSecond * (values_.time - *lastSampleTime_) < 1;
  if (sampling == Sampling::spaced && tooSoon) return;
  if (bufferedCount_ == sampleBlocks_.size()) MakeRoom();
  resultStoreSample();
}

void ResultGenerator::resultFlushAll() {
  resultWriteOldest(bufferedCount_);
  // While slots are missing, the ring has to start at slot 0. Started at slot 10 with 64 slots,
  // its 55th sample would go to slot 64, which has no storage yet.
  oldestIndex_ = 0;
}

void ResultGenerator::Finish() {
  if (values_.time > lastSampleTime_) {
    lastSampleTime_.reset();  // the end is recorded however close it is
    resultSample(Sampling::spaced);
  }
  resultFlushAll();
  resultClose(file_);
}

// The arrays follow the order of SampleBlock::Array. The spans view the live values, which change
// with the next step, so a sample to be kept must be copied.
SampleBlock ResultGenerator::Present() const {
  return {values_.time, {values_.p, values_.x, values_.xdot, values_.y, values_.u, values_.w}};
}

bool ResultGenerator::NeglectsAsDuplicate(Sampling sampling) {
  if (!lastWrittenTime_) return false;
  const double time = values_.time;
  const double written = *lastWrittenTime_;
  // A written row cannot be withdrawn, so an earlier time is turned down. An equal time passes
  // only when forced, for the second side of an event.
  const bool duplicate = sampling == Sampling::forced ? written > time : written >= time;
  // Warns once per last written time: after rows up to 5 s and a return to 3 s, the samples on the
  // way back to 5 s bring one warning.
  if (duplicate && written > lastDuplicateTime_) {
    logger_.logInstanceMessage(fmi2Warning, "%s: duplicate sample point at t = %.4f (and others at t < %f) neglected.",
                               subject, time, written);
    lastDuplicateTime_ = written;
  }
  return duplicate;
}

void ResultGenerator::WithdrawLaterSamples() {
  while (bufferedCount_ > 0 && Buffered(bufferedCount_ - 1).time > values_.time) --bufferedCount_;
  // The newest sample left becomes the reference for the spacing. If none is left, the next is
  // taken however soon it comes.
  lastSampleTime_.reset();
  if (bufferedCount_ > 0) lastSampleTime_ = Buffered(bufferedCount_ - 1).time;
}

void ResultGenerator::MakeRoom() {
  if (bufferedCount_ == ringSize) {
    if (std::exchange(warnsWhenFull_, false)) {
      logger_.logInstanceMessage(
          fmi2Warning,
          "%s: buffer full at t = %.4f, forcing file output for interval t = %.4f ... %.4f. To avoid this for FMI 2, "
          "set SetFMUStatePriorToCurrentPoint = fmiTrue in fmiDoStep. Will not warn about this again.",
          subject, values_.time, Buffered(0).time, Buffered(batchSize - 1).time);
    }
    // The other 320 samples stay buffered and can still be withdrawn.
    return resultWriteOldest(batchSize);
  }
  try {
    resultExtendPool();
  } catch (const std::bad_alloc&) {
    logger_.logInstanceMessage(
        fmi2Warning, "%s: buffer extension failed at t = %.4f, forcing file output for interval t = %.4f ... %.4f",
        subject, values_.time, Buffered(0).time, Buffered(bufferedCount_ - 1).time);
    // Frees the slots there are. When they fill up again, another extension is tried.
    resultFlushAll();
  }
}

// One allocation, so a failure leaves the pool as it was.
void ResultGenerator::resultExtendPool() {
  const SampleBlock pattern = Present();
  std::size_t valuesPerSample = 0;
  for (const std::span<double> array : pattern.arrays) valuesPerSample += array.size();

  // One block holds the arrays of 64 samples end to end: at 21 values a sample, 1344 doubles. The
  // array sizes must not change afterwards.
  std::span<double> unused = pool_.emplace_back(batchSize * valuesPerSample);
  for (std::size_t i = 0; i < batchSize; ++i) {
    // The slot copies the pattern for its array sizes. Its spans still view the live values until
    // each is pointed at its own piece of the batch.
    for (std::span<double>& array : sampleBlocks_.emplace_back(pattern).arrays) {
      array = unused.first(array.size());
      unused = unused.subspan(array.size());
    }
  }
}

void ResultGenerator::resultStoreSample() {
  const SampleBlock present = Present();
  // resultSample has made sure that this slot exists.
  SampleBlock& slot = Buffered(bufferedCount_++);
  lastSampleTime_ = slot.time = present.time;
  for (std::size_t i = 0; i < slot.arrays.size(); ++i) std::ranges::copy(present.arrays[i], slot.arrays[i].begin());
}

void ResultGenerator::resultWriteOldest(std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    resultAppendRow(file_, Buffered(i));
    lastWrittenTime_ = Buffered(i).time;
  }
  // Moves on only after the loop, whose indices count from the old start. From slot 320, a batch
  // of 64 leads back to slot 0.
  oldestIndex_ = (oldestIndex_ + count) % ringSize;
  bufferedCount_ -= count;
}

}  // namespace corvath
