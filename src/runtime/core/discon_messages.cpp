#include "runtime/core/discon_messages.hpp"

#include <algorithm>

#include "platform/c_locale.hpp"
#include "runtime/core/exit.hpp"
#include "runtime/core/messages.hpp"

namespace qel {

std::string FormatDisconMessage(const DisconMessage& message) {
  const std::string name(message.name);
  switch (message.type) {
    case DisconMessageType::component:
      return platform::Format("%s instance %d discontinuity at ", name.c_str(), message.instance);
    case DisconMessageType::panic:
      return platform::Format("%s instance %d request for panic step reduction at ", name.c_str(), message.instance);
    case DisconMessageType::inputChange:
      return "User triggered discontinuity at ";
    case DisconMessageType::unknownComponent:
      return "Discontinuity in unknown submodel ";
  }
  MessageFprintf(stderr, "error in discontinuities handling, the disc. type is unknown \n");
  MessageFprintf(stderr, "Terminating the program\n\n");
  SystemExit(1);
}

DisconMessage& DisconMessages::AddDisconMessage(DisconMessageType type, std::string_view name, int instance) {
  if (count_ == ring_.size()) {
    std::shift_left(ring_.begin(), ring_.end(), 1);
    --count_;
  }
  return ring_[count_++] = {type, name, instance, time_};
}

void DisconMessages::SetDisconMessageTime(double time) {
  time_ = time;
  if (suspended_) return;
  while (count_ > 0 && ring_[count_ - 1].time >= time) --count_;
}

void DisconMessages::RestoreDisconMessage() {
  if (!suspended_ && count_ < ring_.size()) ++count_;
}

void DisconMessages::PrintDisconMessages(bool advice) const {
  if (count_ == 0) return;
  MessageFprintf(stderr, "The last %d discontinuity messages were:\n\n", static_cast<int>(count_));
  for (const DisconMessage& message : recorded()) {
    MessageFprintf(stderr, "   %s %g s\n", FormatDisconMessage(message).c_str(), message.time);
  }
  if (!advice) {
    MessageFprintf(stderr, "\n\nYour system may not have an equilibrium state.\n\n");
    return;
  }
  for (const char* line : {
           "\n",
           "There is probably an error in your model.\n\n",
           "IF YOU HAVE JUST ADDED A NEW SUBMODEL,\n",
           "CHECK THE DISCONTINUITY HANDLING.\n\n",
           "However, you could try the following:\n\n",
           "(i)   Restart the run as a continuation run.\n",
           "(ii)  Restart the run as a continuation run\n",
           "      with a REDUCED tolerance.\n",
           "(iii) Repeat the whole run from the beginning\n",
           "      with a REDUCED tolerance.\n\n",
       }) {
    MessageFprintf(stderr, "%s", line);
  }
}

void DisconMessages::PrintLastDisconMessage(std::FILE* stream) const {
  if (count_ > 0) MessageFprintf(stream, "%s", FormatDisconMessage(recorded().back()).c_str());
}

}  // namespace qel
