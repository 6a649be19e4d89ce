#include <gtest/gtest.h>

#include <chrono>
#include <sstream>
#include <string>

#include "cli/progress.h"

namespace {

TEST(CliFormatProgress, GroupsThousandsAndRoundsTheRate) {
  struct Case {
    long long seen, done;
    double seconds;
    const char* line;
  } cases[] = {
      {0, 0, 0.0, "0 seen, 0 done, 0 files/s"},
      {1234567, 999, 2.0, "1,234,567 seen, 999 done, 500 files/s"},
      {100000, 100000, 1.5, "100,000 seen, 100,000 done, 66,667 files/s"},
      {12, 3, 1.0, "12 seen, 3 done, 3 files/s"},
  };
  for (const Case& c : cases) EXPECT_EQ(FormatProgress(c.seen, c.done, c.seconds), c.line);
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
  EXPECT_EQ(err.str(), "\rtavrolin-cli: 1,024 seen, 1,024 done, 1,001 files/s\033[K");
  err.str("");
  progress.Hide();
  EXPECT_EQ(err.str(), "\r\033[K");
  err.str("");
  progress.Hide();  // nothing shows, so nothing to clear
  Count(progress, time, 32, 1);
  EXPECT_EQ(err.str(), "") << "not redrawn before 200 ms have passed";
  Count(progress, time, 200, 1);
  EXPECT_NE(err.str().find("1,248 seen"), std::string::npos) << err.str();
}

}  // namespace
