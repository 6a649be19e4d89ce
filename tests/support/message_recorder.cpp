/*
 * The installed service captures this and fills calls_, so the destructor must replace it before
 * the object is gone.
 */
#include "tests/support/message_recorder.h"

MessageRecorder::MessageRecorder() {
  SetMessageBoxService([this](const MessageBoxCall& call) {
    calls_.push_back(call);
    return IDOK;
  });
}

MessageRecorder::~MessageRecorder() { SetMessageBoxService({}); }

std::vector<std::string> MessageRecorder::texts() const {
  std::vector<std::string> all;
  for (const auto& call : calls_) all.push_back(call.text);
  return all;
}
