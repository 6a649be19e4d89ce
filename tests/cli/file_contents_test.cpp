#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <string>
#include <vector>

#include "cli/file_contents.h"
#include "cli/progress.h"
#include "tests/support/temp_home.h"

namespace {

TEST(CliReadContents, HashesRegularFilesAndTakesEverythingElseByItsName) {
  TempHome home;
  const std::string abc = home.write("abc.jpg", "abc");
  ASSERT_EQ(symlink(abc.c_str(), home.host("link.jpg").c_str()), 0);
  ASSERT_EQ(symlink(home.host("gone.jpg").c_str(), home.host("dangling.jpg").c_str()), 0);
  ASSERT_EQ(mkfifo(home.host("fifo.jpg").c_str(), 0644), 0);  // never opened, so nothing blocks
  struct Case {
    std::string path;
    ContentState state;
  } cases[] = {
      {abc, ContentState::Known},
      {home.host("link.jpg"), ContentState::Known},  // the file it leads to
      {home.host("missing.jpg"), ContentState::NameOnly},
      {home.host("dangling.jpg"), ContentState::NameOnly},
      {home.host("fifo.jpg"), ContentState::NameOnly},
      {"/dev/null", ContentState::NameOnly},
      {home.host("abc.jpg/inside"), ContentState::NameOnly},  // a file is no folder
  };
  std::vector<std::string> paths;
  for (const Case& c : cases) paths.push_back(c.path);
  std::ostringstream err;
  Progress progress(err, /*terminal=*/false);
  const std::vector<FileContent> contents = ReadContents(paths, progress);
  ASSERT_EQ(contents.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_EQ(contents[i].state, cases[i].state);
    EXPECT_EQ(contents[i].fingerprint.has_value(), cases[i].state == ContentState::Known);
  }
  EXPECT_EQ(contents[0].fingerprint->size, 3u);
  EXPECT_EQ(contents[0].fingerprint->hash.Hex(), "06b05ab6733a618578af5f94892f3950");
  EXPECT_EQ(contents[1].fingerprint, contents[0].fingerprint);
}

// The bytes of the files are counted as they are read, so that a large file shows on the line.
TEST(CliReadContents, CountsTheBytesOfTheFilesAsTheyAreRead) {
  TempHome home;
  const std::vector<std::string> paths{home.write("large.mov", std::string(3'000'000, 'x')),
                                       home.write("small.jpg", "abc"), home.host("missing.jpg")};
  // A clock that moves a second at every look, so that every count may be drawn.
  auto now = std::chrono::steady_clock::time_point{};
  Progress::Clock clock = [&now] { return now += std::chrono::seconds(1); };
  std::ostringstream err;
  Progress progress(err, /*terminal=*/true, clock);
  ReadContents(paths, progress);
  const std::string drawn = err.str();
  EXPECT_NE(drawn.find(" of 3.0 MB,"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("3.0 of 3.0 MB"), std::string::npos) << drawn;
}

// What the file list learnt of a path is believed: the path is not looked at again.
TEST(CliReadContents, APathsKnownStatusIsNotLookedUpAgain) {
  TempHome home;
  const std::vector<std::string> paths = {home.write("abc.jpg", "abc"), home.write("def.jpg", "def")};
  const std::vector<std::optional<PathStatus>> statuses = {PathStatus{ENOENT, 0}, std::nullopt};
  std::ostringstream err;
  Progress progress(err, /*terminal=*/false);
  const std::vector<FileContent> contents = ReadContents(paths, progress, statuses);
  ASSERT_EQ(contents.size(), 2u);
  EXPECT_EQ(contents[0].state, ContentState::NameOnly) << "gone when the list looked";
  EXPECT_EQ(contents[1].state, ContentState::Known) << "not looked at by the list";
}

}  // namespace
