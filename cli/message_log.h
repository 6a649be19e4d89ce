#pragma once
// The store's message boxes in a tool without windows: each is written to a stream (standard
// error) as one line "TavroLin: <text>". Installed for the lifetime of the object. Commands learn
// of failures from the store's answers, never from here.
//
// A failure that does not go away (a full disk) makes the store show the same box for every name
// of a long command. Each text is written once per command; when the log is finished, every text
// shown more than once gets one more line saying how often it came back.

#include <map>
#include <ostream>
#include <string>

class Progress;

class MessageLog {
 public:
  // progress, when given, is hidden before a message is written, since both go to err.
  explicit MessageLog(std::ostream& err, Progress* progress = nullptr);
  // Finishes the log, if that has not been done.
  ~MessageLog();
  MessageLog(const MessageLog&) = delete;
  MessageLog& operator=(const MessageLog&) = delete;

  // Writes "tavrolin-cli: the message "TEXT" was shown N times in all" for every text shown more
  // than once, in the order of their first showing, and forgets them.
  void Finish();

 private:
  struct Seen {
    long order;
    long times;
  };
  std::ostream& err_;
  Progress* progress_;
  long order_ = 0;                      // boxes shown so far, repeats included
  std::map<std::string, Seen> texts_;  // caption and text, as written
};
