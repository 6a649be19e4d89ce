// The file of thumbnails beside the catalogue: what is put is got back whole, by its content; what
// stands in the file's place and is not one of ours is refused and left as it is; and a power cut
// at any moment of a batch leaves the whole batch or none of it, never a thumbnail cut short.

#include "store/thumbnails.h"

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/crash_files.h"
#include "tests/support/temp_home.h"

namespace {

// Different n give different sizes and hashes: Content(1) has size 1001. The size has no tie to
// the length of the thumbnail stored under it.
names::Fingerprint Content(std::uint64_t n) {
  names::Fingerprint print;
  print.size = 1000 + n;
  print.hash.high = n * 0x9E3779B97F4A7C15ull;
  print.hash.low = ~n;
  return print;
}

// A stand-in for a JPEG, bytes long, that tells one thumbnail from another.
std::vector<std::uint8_t> Jpeg(std::size_t bytes, std::uint8_t seed) {
  // Values wrap at 256. Seed 1 gives 1, 8, 15 and so on; another seed differs at every position,
  // so a mix of two thumbnails cannot pass for either.
  std::vector<std::uint8_t> jpeg(bytes);
  for (std::size_t i = 0; i < bytes; ++i) jpeg[i] = static_cast<std::uint8_t>(seed + i * 7);
  return jpeg;
}

TEST(ThumbnailFile, KeepsEachThumbnailByItsContentAcrossOpenings) {
  TempHome home;
  const std::string folder = home.host("");
  {
    // Opening for reading must neither create the file nor report an error for its absence.
    thumbs::ThumbnailFile reader;
    EXPECT_FALSE(reader.Open(folder, /*write=*/false));
    EXPECT_EQ(reader.error(), "");  // merely missing
    EXPECT_FALSE(std::filesystem::exists(thumbs::ThumbnailPath(folder)));
  }
  {
    thumbs::ThumbnailFile writer;
    ASSERT_TRUE(writer.Open(folder, true)) << writer.error();
    const std::vector<thumbs::Thumbnail> batch = {{Content(1), Jpeg(4000, 1)}, {Content(2), Jpeg(9000, 2)}};
    ASSERT_TRUE(writer.Put(batch)) << writer.error();
    // Another thumbnail of the same content replaces the first; one too large is not kept.
    const std::vector<thumbs::Thumbnail> again = {{Content(2), Jpeg(3000, 3)},
                                                  {Content(4), Jpeg(thumbs::kMostThumbnailBytes + 1, 4)}};
    // Put still succeeds with an oversized thumbnail in the batch: Content(4) is skipped, while
    // Content(2) beside it is stored.
    ASSERT_TRUE(writer.Put(again)) << writer.error();
  }
  thumbs::ThumbnailFile reader;
  ASSERT_TRUE(reader.Open(folder, false)) << reader.error();
  EXPECT_EQ(reader.Get(Content(1)), Jpeg(4000, 1));
  EXPECT_EQ(reader.Get(Content(2)), Jpeg(3000, 3));
  EXPECT_EQ(reader.Get(Content(3)), std::nullopt);
  EXPECT_EQ(reader.Get(Content(4)), std::nullopt);
  // Same size, one bit of the hash flipped: a lookup that went by size alone would wrongly find
  // Content(1).
  names::Fingerprint sameSizeOtherHash = Content(1);
  sameSizeOtherHash.hash.low ^= 1;
  EXPECT_EQ(reader.Get(sameSizeOtherHash), std::nullopt);
}

// Drop removes the thumbnails that its question says no picture shows any more, and only those.
TEST(ThumbnailFile, DropRemovesOnlyTheThumbnailsOfContentNoLongerShown) {
  TempHome home;
  const std::string folder = home.host("");
  thumbs::ThumbnailFile file;
  // The -1 keeps "not open" apart from 0, which would mean that nothing was removed.
  EXPECT_EQ(file.Drop(std::vector{Content(1)}, [](std::size_t) { return true; }), -1);  // not open
  ASSERT_TRUE(file.Open(folder, true)) << file.error();
  ASSERT_TRUE(file.Put(std::vector<thumbs::Thumbnail>{{Content(1), Jpeg(100, 1)}, {Content(2), Jpeg(100, 2)},
                                                      {Content(3), Jpeg(100, 3)}}));
  // Content(2) is still shown; Content(5) never had a thumbnail.
  const std::vector<names::Fingerprint> deleted = {Content(1), Content(2), Content(3), Content(5)};
  std::vector<std::size_t> asked;
  // The question gets a position in deleted, and true means the content is no longer shown. It
  // says yes to 0, 2 and 3, but Content(5) at position 3 has no thumbnail, so the result counts
  // the 2 actually removed.
  EXPECT_EQ(file.Drop(deleted, [&](std::size_t i) {
    asked.push_back(i);
    return i != 1;
  }), 2) << file.error();
  // Each position is asked about once, in order, including the one that has no thumbnail.
  EXPECT_EQ(asked, (std::vector<std::size_t>{0, 1, 2, 3}));
  // Reopened for reading, so the answers below come from the file and not from the state of the
  // object that did the dropping.
  file.Close();
  ASSERT_TRUE(file.Open(folder, false));
  EXPECT_EQ(file.Get(Content(1)), std::nullopt);
  EXPECT_EQ(file.Get(Content(2)), Jpeg(100, 2));
  EXPECT_EQ(file.Get(Content(3)), std::nullopt);
}

TEST(ThumbnailFile, RefusesWhatIsNotAFileOfItsOwnAndLeavesItAsItIs) {
  struct Case {
    const char* what;
    void (*make)(TempHome&);
    const char* error;
  } cases[] = {
      {"a link to a file", [](TempHome& home) { symlink(home.write("elsewhere", "someone's file").c_str(), home.host("compthmb.db").c_str()); },
       "it is a symbolic link"},
      {"a link to nowhere", [](TempHome& home) { symlink(home.host("missing").c_str(), home.host("compthmb.db").c_str()); },
       "it is a symbolic link"},
      {"a folder", [](TempHome& home) { home.mkdir("compthmb.db"); }, "it is not a plain file"},
      {"a FIFO", [](TempHome& home) { mkfifo(home.host("compthmb.db").c_str(), 0644); }, "it is not a plain file"},
      {"another program's database", [](TempHome& home) {
         // A genuine SQLite database, so being readable by SQLite is not enough to be accepted.
         sqlite3* db = nullptr;
         sqlite3_open(home.host("compthmb.db").c_str(), &db);
         sqlite3_exec(db, "CREATE TABLE notes(text); INSERT INTO notes VALUES('mine')", nullptr, nullptr, nullptr);
         sqlite3_close(db);
       },
       "it is not a thumbnail file of this program"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempHome home;
    c.make(home);
    // Both passes share one home, so the opening for writing meets whatever the opening for
    // reading left. Put must also fail after a refused opening.
    for (bool write : {false, true}) {
      thumbs::ThumbnailFile file;
      EXPECT_FALSE(file.Open(home.host(""), write));
      EXPECT_EQ(file.error(), c.error);
      EXPECT_FALSE(file.Put(std::vector<thumbs::Thumbnail>{{Content(1), Jpeg(100, 1)}}));
    }
    // For links the target is checked too: writing through the first would change "elsewhere", and
    // creating through the second would make "missing".
    if (std::string(c.what) == "a link to a file") {
      EXPECT_EQ(home.read("elsewhere"), "someone's file");
    } else if (std::string(c.what) == "a link to nowhere") {
      EXPECT_FALSE(std::filesystem::exists(home.host("missing")));
    }
  }
}

// Repeats the same batch with the power cut after 0, 1, 2 and more changes, until a run finishes
// without a cut. Each round starts from a new home, and each rule in keeps decides differently
// which unflushed changes outlive the cut.
TEST(ThumbnailFile, APowerCutKeepsABatchWholeOrNotAtAll) {
  const std::vector<thumbs::Thumbnail> first = {{Content(1), Jpeg(5000, 1)}};
  const std::vector<thumbs::Thumbnail> batch = {{Content(2), Jpeg(7000, 2)}, {Content(3), Jpeg(6000, 3)}};
  struct Keep {
    const char* what;
    // Asked about a pending piece of a change; true lets it reach the disk. Under "every other
    // piece", change 3 keeps piece 1 and loses piece 2.
    CrashFiles::Survivors survivors;
  } keeps[] = {
      {"none of the unflushed", [](const CrashFiles::Pending&) { return false; }},
      {"all of the unflushed", [](const CrashFiles::Pending&) { return true; }},
      {"the journal's only", [](const CrashFiles::Pending& change) { return change.file != "compthmb.db"; }},
      {"every other piece", [](const CrashFiles::Pending& change) { return (change.number + change.piece) % 2 == 0; }},
  };
  for (const Keep& keep : keeps) {
    long cuts = 0;
    // No upper bound here: the loop ends at the first run that is not cut.
    for (long after = 0;; ++after) {
      SCOPED_TRACE(testing::Message() << keep.what << ", power cut after change " << after);
      TempHome home;
      const std::string folder = home.host("");
      {
        // Written and closed before CrashFiles exists, so no cut can touch this batch and
        // Content(1) must be found after every one.
        thumbs::ThumbnailFile writer;
        ASSERT_TRUE(writer.Open(folder, true));
        ASSERT_TRUE(writer.Put(first));
      }
      bool crashed = false;
      {
        // Declared before the writer, so it is destroyed after it and covers all the writer's file
        // work.
        CrashFiles disk(after);
        thumbs::ThumbnailFile writer;
        // Results are ignored on purpose, since a cut may make either call fail; only what the
        // file holds afterwards counts.
        if (writer.Open(folder, true)) writer.Put(batch);
        // Read before Close, so it tells whether the cut fell within Open or Put.
        crashed = disk.crashed();
        // The writer lets go of the file before Reboot settles what survived.
        writer.Close();
        disk.Reboot(keep.survivors);
      }
      thumbs::ThumbnailFile reader;
      // Even straight after a cut, an opening for reading must succeed.
      ASSERT_TRUE(reader.Open(folder, false)) << reader.error();
      EXPECT_EQ(reader.Get(Content(1)), first[0].jpeg);
      const auto second = reader.Get(Content(2));
      const auto third = reader.Get(Content(3));
      // Finding either one demands both, whole: a missing partner is nullopt and compares unequal
      // to its bytes.
      if (second || third) {
        EXPECT_EQ(second, batch[0].jpeg);
        EXPECT_EQ(third, batch[1].jpeg);
      }
      // With no cut the batch has to be there; otherwise a Put that never stored anything would
      // pass every round.
      if (!crashed) {
        EXPECT_TRUE(second && third);
        break;
      }
      ++cuts;
    }
    // Guards against an empty test: at least four different moments must really have been cut.
    EXPECT_GT(cuts, 3) << keep.what;
  }
}

}  // namespace
