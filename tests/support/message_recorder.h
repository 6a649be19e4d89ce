#pragma once
// Records the message boxes that code under test shows instead of showing them; each is answered
// with IDOK at once. Installed for the lifetime of the object.

#include <string>
#include <vector>

#include "platform/kernel/msgbox.h"

class MessageRecorder {
 public:
  MessageRecorder();
  ~MessageRecorder();
  MessageRecorder(const MessageRecorder&) = delete;
  MessageRecorder& operator=(const MessageRecorder&) = delete;

  const std::vector<MessageBoxCall>& calls() const { return calls_; }
  // The texts alone, in the order shown.
  std::vector<std::string> texts() const;
  void clear() { calls_.clear(); }

 private:
  std::vector<MessageBoxCall> calls_;
};
