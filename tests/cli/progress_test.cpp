#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <sstream>
#include <string>

#include "cli/progress.h"

namespace {

TEST(CliFormatProgress, GroupsThousandsAndGivesBytesInTheLargerFiguresUnit) {
  struct Case {
    long long seen, done;
    std::uint64_t bytesSeen, bytesDone;
    double seconds;
    const char* line;
  } cases[] = {
      {0, 0, 0, 0, 0.0, "0 of 0 files, 0 files/s"},
      {1234567, 999, 0, 0, 2.0, "999 of 1,234,567 files, 500 files/s"},  // names only: delete, list
      {100000, 100000, 0, 0, 1.5, "100,000 of 100,000 files, 66,667 files/s"},
      {5000, 1234, 9'800'000'000, 2'100'000'000, 20.0, "1,234 of 5,000 files, 2.1 of 9.8 GB, 105.0 MB/s"},
      {3, 1, 900, 512, 2.0, "1 of 3 files, 512 of 900 bytes, 256 bytes/s"},
      {2, 0, 1'500'000, 0, 0.0, "0 of 2 files, 0.0 of 1.5 MB, 0 bytes/s"},
      {1, 1, 1'000'000'000'000, 1'000'000'000'000, 1.0, "1 of 1 files, 1.0 of 1.0 TB, 1.0 TB/s"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FormatProgress(c.seen, c.done, c.bytesSeen, c.bytesDone, c.seconds), c.line);
  }
}

// A clock that the test moves by hand.
struct HandClock {
  std::chrono::steady_clock::time_point now{};
  Progress::Clock clock() {
    return [this] { return now; };
  }
  void Advance(int milliseconds) { now += std::chrono::milliseconds(milliseconds); }
};

// Counts files through progress, the clock moving on by step between them.
void Count(Progress& progress, HandClock& time, int files, int step) {
  for (int i = 0; i < files; ++i) {
    progress.Seen();
    progress.Done();
    time.Advance(step);
  }
}

TEST(CliProgress, NothingWhenStandardErrorIsNoTerminal) {
  HandClock time;
  std::ostringstream err;
  {
    Progress progress(err, /*terminal=*/false, time.clock());
    Count(progress, time, 10000, 10);  // a hundred seconds of work
    progress.Hide();
  }
  EXPECT_EQ(err.str(), "");
}

TEST(CliProgress, NothingInTheFirstSecond) {
  HandClock time;
  std::ostringstream err;
  {
    Progress progress(err, /*terminal=*/true, time.clock());
    Count(progress, time, 990, 1);
  }
  EXPECT_EQ(err.str(), "");
}

TEST(CliProgress, ALongRunRewritesOneLineAndLeavesItEmpty) {
  HandClock time;
  std::ostringstream err;
  Progress progress(err, /*terminal=*/true, time.clock());
  Count(progress, time, 1024, 1);  // 1.024 s
  // Refreshed in place: back to the line's start, the figures, the rest of the line cleared.
  EXPECT_EQ(err.str(), "\rtavrolin-cli: 1,024 of 1,024 files, 1,001 files/s\033[K");
  err.str("");
  progress.Hide();
  EXPECT_EQ(err.str(), "\r\033[K");
  err.str("");
  progress.Hide();  // nothing shows, so nothing to clear
  Count(progress, time, 32, 1);
  EXPECT_EQ(err.str(), "") << "not redrawn before 200 ms have passed";
  Count(progress, time, 200, 1);
  EXPECT_NE(err.str().find("of 1,248 files"), std::string::npos) << err.str();
}

// One large video is read for many seconds without a file finished: its bytes move the line.
TEST(CliProgress, TheBytesOfOneLargeFileMoveTheLine) {
  HandClock time;
  std::ostringstream err;
  Progress progress(err, /*terminal=*/true, time.clock());
  progress.Seen();
  progress.BytesSeen(9'800'000'000);
  time.Advance(1500);
  progress.BytesDone(300'000'000);
  EXPECT_EQ(err.str(), "\rtavrolin-cli: 0 of 1 files, 0.3 of 9.8 GB, 200.0 MB/s\033[K");
  err.str("");
  time.Advance(50);
  progress.BytesDone(1'000'000);
  EXPECT_EQ(err.str(), "") << "not redrawn before 200 ms have passed";
  time.Advance(200);
  progress.BytesDone(1'000'000);
  EXPECT_NE(err.str().find("0 of 1 files, 0.3 of 9.8 GB"), std::string::npos) << err.str();
}

}  // namespace
