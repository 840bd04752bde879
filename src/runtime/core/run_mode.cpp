#include "runtime/core/run_mode.hpp"

namespace qel {

bool RunModeRecord::SetRunModeDataPath(std::string_view baseName, std::optional<std::string_view> suffix) {
  constexpr std::size_t lengthLimit = 512;
  dataPath_ = std::string(baseName) + ".cfd1d.dp" + (suffix ? "." + std::string(*suffix) : "");
  if (dataPath_->size() >= lengthLimit) dataPath_.reset();
  return dataPath_.has_value();
}

const std::optional<std::string>& RunModeRecord::GetRunModeDataPath(const RunFileNames& files) {
  if (IsRunMode1() && !dataPath_) SetRunModeDataPath(GetFullCircuitName(files), GetRunSuffix(files));
  return dataPath_;
}

}  // namespace qel
