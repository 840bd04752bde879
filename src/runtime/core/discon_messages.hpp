// The last twenty discontinuities, kept so that a solver that gives up can say which components it stumbled over.
#pragma once

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

namespace qel {

enum class DisconMessageType { component = 0, panic = 1, inputChange = 2, unknownComponent = 3 };

struct DisconMessage {
  DisconMessageType type = DisconMessageType::component;
  std::string_view name;  // constant text, so that recording allocates nothing
  int instance = 0;
  double time = 0;
};

// The text of a message, which its time is to follow.
std::string FormatDisconMessage(const DisconMessage& message);

class DisconMessages {
 public:
  // The new message, stamped with the message time. It pushes the oldest out of a full ring.
  DisconMessage& AddDisconMessage(DisconMessageType type, std::string_view name, int instance);

  // Also drops the messages stamped at or after this time: the solver has gone back, and they did not come true.
  void SetDisconMessageTime(double time);
  double GetDisconMessageTime() const { return time_; }

  // Counts the message that was dropped last again.
  void RestoreDisconMessage();

  void SuspendDisconMessages() { suspended_ = true; }
  void ResumeDisconMessages() { suspended_ = false; }
  bool suspended() const { return suspended_; }

  // Oldest first.
  std::span<const DisconMessage> recorded() const { return std::span(ring_).first(count_); }

  // All of them on stderr, followed by advice for a dynamic run or else by a remark on equilibrium.
  void PrintDisconMessages(bool advice) const;

  // The newest, with neither time nor line end.
  void PrintLastDisconMessage(std::FILE* stream) const;

 private:
  std::array<DisconMessage, 20> ring_;
  std::size_t count_ = 0;
  double time_ = 0;
  bool suspended_ = false;
};

}  // namespace qel
