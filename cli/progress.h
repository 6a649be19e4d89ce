#pragma once
// The progress of a long command on a terminal: how many files were seen (found in folders, read
// from standard input or given) and how many were done, how many bytes of them there are and
// how many were read, and how fast, on one line of standard error rewritten in place. Nothing
// shows in the first second, so that a quick command leaves no trace, and nothing at all when
// standard error is not a terminal, so that a log or a pipe gets only messages.

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

// "12,001 of 12,345 files, 8,130 files/s" after seconds of work, the rate of files done; when
// some bytes were seen, "12,001 of 12,345 files, 2.1 of 9.8 GB, 85.3 MB/s", the rate of bytes
// read (units of 1000, the larger figure's for both).
std::string FormatProgress(long long seen, long long done, std::uint64_t bytesSeen, std::uint64_t bytesDone,
                           double seconds);

class Progress {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // terminal: whether err is a terminal. clock is read for the time (a test passes its own).
  Progress(std::ostream& err, bool terminal, Clock clock = std::chrono::steady_clock::now);
  // Leaves the terminal's line empty again.
  ~Progress();
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void Seen() { ++seen_; Tick(); }
  void Done() { ++done_; Tick(); }
  // The size of a file seen, once it is known; bytes of it read. A large file shows its bytes as
  // they are read, so that the line moves on while one video is hashed.
  void BytesSeen(std::uint64_t bytes) { bytesSeen_ += bytes; }
  void BytesDone(std::uint64_t bytes) {
    bytesDone_ += bytes;
    if (terminal_) Draw();
  }

  // Clears the line if it shows, before something else is written to the terminal; the next
  // refresh draws it again.
  void Hide();

 private:
  void Tick() {
    if (terminal_) Refresh();
  }
  void Refresh();
  void Draw();

  std::ostream& err_;
  const bool terminal_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_, next_;
  long long seen_ = 0, done_ = 0;
  std::uint64_t bytesSeen_ = 0, bytesDone_ = 0;
  bool shown_ = false;
};
