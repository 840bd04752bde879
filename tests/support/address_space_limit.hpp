// A machine whose memory runs out.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstddef>
#include <fstream>

namespace test {

// For its own lifetime, the process may map no more than that many bytes beyond what it has mapped now, so that a
// reader without end fails to allocate instead of filling the machine.
class AddressSpaceLimit {
 public:
  explicit AddressSpaceLimit(rlim_t moreBytes) {
    getrlimit(RLIMIT_AS, &usual_);
    const rlimit tight = {Mapped() + moreBytes, usual_.rlim_max};
    setrlimit(RLIMIT_AS, &tight);
  }
  ~AddressSpaceLimit() { setrlimit(RLIMIT_AS, &usual_); }
  AddressSpaceLimit(const AddressSpaceLimit&) = delete;
  AddressSpaceLimit& operator=(const AddressSpaceLimit&) = delete;

 private:
  static rlim_t Mapped() {
    rlim_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    return pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE));
  }

  rlimit usual_{};
};

}  // namespace test
