#pragma once
// The store's message boxes in a tool without windows: each is written to a stream (standard
// error) as one line "TavroLin: <text>", and counted, so that a command can tell a failure the
// store reported from a plain "not found". Installed for the lifetime of the object.

#include <ostream>

class MessageLog {
 public:
  explicit MessageLog(std::ostream& err);
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // Boxes shown since the log was installed.
  long shown() const { return shown_; }

 private:
  long shown_ = 0;
};
