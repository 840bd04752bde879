// A writer that keeps coming to a FIFO, so that a reader that waits for one is let go, however often it comes back.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stop_token>
#include <string>
#include <thread>

namespace test {

// Now and then, for its own lifetime, opens the FIFO's write end and closes it at once: a reader that waits in its open
// goes on, and reads the end of the file. Without a reader the open fails at once, so nothing waits for this one.
class FifoWriter {
 public:
  explicit FifoWriter(std::string path, std::chrono::milliseconds period = std::chrono::seconds(2))
      : thread_([this, path = std::move(path), period](std::stop_token stop) {
          std::mutex mutex;
          std::unique_lock lock(mutex);
          while (!wake_.wait_for(lock, stop, period, [&stop] { return stop.stop_requested(); })) {
            const int descriptor = open(path.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
            if (descriptor >= 0) close(descriptor);
          }
        }) {}

 private:
  std::condition_variable_any wake_;
  std::jthread thread_;
};

}  // namespace test
