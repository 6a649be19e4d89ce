#pragma once
// The progress of a long command on a terminal: how many files were seen (found in folders, read
// from standard input or given), how many were done, and how many a second, on one line of
// standard error rewritten in place. Nothing shows in the first second, so that a quick command
// leaves no trace, and nothing at all when standard error is not a terminal, so that a log or a
// pipe gets only messages.

#include <chrono>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

// "12,345 seen, 12,001 done, 8,130 files/s" after seconds of work; the rate is of files done.
std::string FormatProgress(long long seen, long long done, double seconds);
// ", 1.2 of 3.4 GB" (in MB below a gigabyte): what a command that counts bytes adds to the line.
std::string FormatBytes(std::uint64_t done, std::uint64_t seen);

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
  // The size of a file seen, once it is known; bytes of it done (copied, for import). The line
  // then shows them after the files, and moves on with every block of one large video.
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
