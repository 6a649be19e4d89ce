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
#include "pictures/picture_identity.h"
#include "store/thumbnails.h"
#include "tests/pictures/picture_files.h"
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

// The thumbnail an add keeps is made by the read that identified the picture: the one that a
// decode of the file for its thumbnail alone makes, with the same picture keys as a read that
// makes none. Only the first files get one, so that a long batch holds a bounded number; the
// counts of files and bytes go on across the read without thumbnails that follows.
TEST(CliReadContents, MakesTheThumbnailsOfTheFirstFilesFromTheDecodeOfTheirKeys) {
  TempHome home;
  const std::vector<std::string> paths{home.write("chelsea.jpg", picture_test::Fixture("chelsea.jpg")),
                                       home.write("notes.jpg", "not a picture, whatever its name says"),
                                       home.host("missing.jpg"),
                                       home.write("coffee.jpg", picture_test::Fixture("coffee.jpg"))};
  auto now = std::chrono::steady_clock::time_point{};
  Progress::Clock clock = [&now] { return now += std::chrono::seconds(1); };
  std::ostringstream err;
  Progress progress(err, /*terminal=*/true, clock);
  for (std::size_t i = 0; i < paths.size(); ++i) progress.Seen();
  const std::vector<FileContent> contents = ReadContents(paths, progress, {}, /*thumbnails=*/2);
  std::ostringstream quiet;
  Progress none(quiet, /*terminal=*/false);
  const std::vector<FileContent> without = ReadContents(paths, none);
  ASSERT_EQ(contents.size(), 4u);
  ASSERT_EQ(without.size(), 4u);

  pictures::IdentifyOptions alone;
  alone.thumbnail = true;
  alone.thumbnail_side = thumbs::kThumbnailSide;
  const std::vector<std::uint8_t> made = pictures::IdentifyPictureFile(paths[0], alone).picture.thumbnail_jpeg;
  ASSERT_GT(made.size(), 1000u);
  ASSERT_TRUE(contents[0].thumbnail.has_value());
  EXPECT_EQ(*contents[0].thumbnail, made);
  ASSERT_TRUE(contents[1].thumbnail.has_value()) << "read with a thumbnail asked for";
  EXPECT_TRUE(contents[1].thumbnail->empty()) << "no picture";
  EXPECT_FALSE(contents[2].thumbnail.has_value()) << "no file";
  EXPECT_FALSE(contents[3].thumbnail.has_value()) << "past the first two files read";
  for (std::size_t i = 0; i < paths.size(); ++i) {
    SCOPED_TRACE(paths[i]);
    EXPECT_FALSE(without[i].thumbnail.has_value());
    EXPECT_EQ(contents[i].fingerprint, without[i].fingerprint);
    EXPECT_EQ(contents[i].picture.image, without[i].picture.image);
    EXPECT_EQ(contents[i].picture.perceptual, without[i].picture.perceptual);
  }
  EXPECT_TRUE(contents[3].picture.perceptual.has_value());

  std::uint64_t bytes = 0;
  for (const FileContent& content : contents) bytes += content.fingerprint ? content.fingerprint->size : 0;
  std::string all = FormatProgress(4, 4, bytes, bytes, 1.0);
  all = all.substr(0, all.rfind(", "));
  const std::string drawn = err.str();
  EXPECT_NE(drawn.find(all), std::string::npos) << all << " in " << drawn;
  EXPECT_EQ(drawn.find("5 of 4"), std::string::npos) << drawn;
}

}  // namespace
