#include "cli/message_log.h"

#include "platform/kernel/msgbox.h"

MessageLog::MessageLog(std::ostream& err) {
  SetMessageBoxService([this, &err](const MessageBoxCall& call) {
    ++shown_;
    err << call.caption << ": " << call.text << '\n' << std::flush;
    return IDOK;
  });
}

MessageLog::~MessageLog() { SetMessageBoxService({}); }
