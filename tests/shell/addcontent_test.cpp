// What an add takes of a file by what reading it found, for the window and the tool alike.

#include "shell/addcontent.h"

#include <gtest/gtest.h>

#include <bit>
#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "store/FCP.h"
#include "store/full_catalogue.h"
#include "tests/shell/shell_fixture.h"

namespace {

TEST(AddContent, ANameOrAReadFileIsTakenAndAFileThatCannotBeReadIsNot) {
  using names::FingerprintStatus;
  struct Case {
    FingerprintStatus status;
    int error;
    ContentState state;
    bool taken;
    const char* reason;  // when not taken
  } cases[] = {
      {FingerprintStatus::Done, 0, ContentState::Known, true, nullptr},
      {FingerprintStatus::Failed, ENOENT, ContentState::NameOnly, true, nullptr},  // gone from the card
      {FingerprintStatus::Failed, ELOOP, ContentState::NameOnly, true, nullptr},   // a link now
      {FingerprintStatus::Failed, EINVAL, ContentState::NameOnly, true, nullptr},  // a FIFO now
      {FingerprintStatus::Failed, EISDIR, ContentState::NameOnly, true, nullptr},
      {FingerprintStatus::Failed, EACCES, ContentState::Unreadable, false, "cannot read: Permission denied"},
      {FingerprintStatus::Failed, EIO, ContentState::Unreadable, false, "cannot read: Input/output error"},
      {FingerprintStatus::Changed, 0, ContentState::Changing, false, "changed while read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    names::FingerprintResult reading;
    reading.status = c.status;
    reading.error = c.error;
    reading.fingerprint.size = 7;
    const FileContent content = ContentOfReading(reading);
    EXPECT_EQ(content.state, c.state);
    EXPECT_EQ(content.fingerprint.has_value(), c.state == ContentState::Known);
    EXPECT_EQ(AddTakes(content), c.taken);
    if (c.reason) {
      EXPECT_EQ(UnreadableReason(content), c.reason);
    }
  }
}

}  // namespace

namespace {

// A catalogue in a fresh folder, 8.3 names and full names, for the answers of a whole add.
class AddToCatalogueTest : public ShellTest {
 protected:
  void SetUp() override {
    const std::string folder = home.mkdir("tavro");
    ASSERT_EQ(Fcpopen(0, folder.c_str()), 0);
    ASSERT_EQ(fullcat::Open(0, folder.c_str()), 0);
  }
  void TearDown() override {
    fullcat::Close();
    ShellTest::TearDown();
  }
};

std::optional<names::Fingerprint> Print(std::uint64_t size, std::uint64_t hash) {
  names::Fingerprint print;
  print.size = size;
  print.hash.low = hash;
  return print;
}

fullcat::NewEntry Entry(const char* name, std::optional<names::Fingerprint> print) {
  return {name, "12/25/26", print};
}

TEST_F(AddToCatalogueTest, EachFileIsToldAgainstTheCatalogueAndTheBatchBeforeIt) {
  ASSERT_EQ(AddToCatalogue(0, std::vector{Entry("SUNSET.GIF", Print(10, 1)), Entry("Caf\xC3\xA9 1.jpg", Print(20, 2)),
                                          Entry("notes.txt", std::nullopt)})
                .size(),
            3u);
  struct Case {
    fullcat::NewEntry entry;
    AddVerdict verdict;
    const char* catalogued;  // Duplicate
    const char* other;       // Copy
  } cases[] = {
      {Entry("sunset.png", Print(10, 1)), AddVerdict::Duplicate, "SUNSET.GIF", ""},
      // Another picture of a catalogued name: beside it.
      {Entry("SUNSET.JPG", Print(11, 1)), AddVerdict::AddedPicture, "", ""},
      {Entry("CAF\xC3\x89 1.JPG", std::nullopt), AddVerdict::Duplicate, "Caf\xC3\xA9 1.jpg", ""},  // as first spelt
      {Entry("sunrise.gif", Print(10, 1)), AddVerdict::Copy, "", "SUNSET.GIF"},
      {Entry("MOON.GIF", Print(30, 3)), AddVerdict::Added, "", ""},
      // A name given twice in the batch: another file goes beside the first, just added; the same
      // file again is that entry.
      {Entry("moon.jpg", Print(31, 3)), AddVerdict::AddedPicture, "", ""},
      {Entry("Moon.png", Print(30, 3)), AddVerdict::Duplicate, "MOON.GIF", ""},
      // The same content under a new name as an earlier file of the batch.
      {Entry("Full moon.gif", Print(30, 3)), AddVerdict::Copy, "", "MOON.GIF"},
      // Catalogued without a fingerprint: whatever the file, there is nothing to tell it by.
      {Entry("notes.txt", Print(40, 4)), AddVerdict::Duplicate, "NOTES.TXT", ""},
      // A third file of a name catalogued before the batch.
      {Entry("SUNSET.BMP", Print(12, 1)), AddVerdict::AddedPicture, "", ""},
      {Entry("a/b", std::nullopt), AddVerdict::Invalid, "", ""},
  };
  std::vector<fullcat::NewEntry> batch;
  for (const Case& c : cases) batch.push_back(c.entry);
  const std::vector<AddAnswer> answers = AddToCatalogue(0, batch);
  ASSERT_EQ(answers.size(), batch.size());
  for (std::size_t i = 0; i < answers.size(); ++i) {
    SCOPED_TRACE(batch[i].name);
    EXPECT_EQ(answers[i].verdict, cases[i].verdict);
    if (*cases[i].catalogued) {
      ASSERT_TRUE(answers[i].catalogued);
      EXPECT_EQ(answers[i].catalogued->name, cases[i].catalogued);
    }
    EXPECT_EQ(answers[i].other, cases[i].other);
  }
  EXPECT_TRUE(boxes.calls().empty());
}

}  // namespace

namespace {

fullcat::NewEntry Picture(const char* name, std::optional<names::Fingerprint> print, std::optional<std::uint64_t> look) {
  fullcat::NewEntry entry = Entry(name, print);
  entry.picture.perceptual = look;
  return entry;
}

std::optional<fullcat::LookalikeQuery> QueryOf(const fullcat::NewEntry& entry) {
  if (!entry.picture.perceptual) return std::nullopt;
  const std::uint64_t look = *entry.picture.perceptual;
  // Stand-ins for the turns, far from the upright look and from each other.
  return fullcat::LookalikeQuery{{look, std::rotl(look, 16), std::rotl(look, 32), std::rotl(look, 48)}};
}

// A look-alike of a catalogued picture is added under its own name, or left out: then it is no
// part of the batch, and what comes after it is told as if it had not been there.
TEST_F(AddToCatalogueTest, ALookAlikeOfACataloguedPictureIsAddedOrLeftOutByTheRule) {
  constexpr std::uint64_t kSunset = 0x0123456789ABCDEFu;
  ASSERT_EQ(AddToCatalogue(0, std::vector{Picture("SUNSET.GIF", Print(10, 1), kSunset)}).size(), 1u);

  struct Case {
    fullcat::NewEntry entry;
    AddVerdict added;  // by LookalikeRule::Add
    const char* addedOther;
    AddVerdict leftOut;  // by LookalikeRule::LeaveOut
    const char* leftOutOther;
  } cases[] = {
      {Picture("dusk.jpg", Print(50, 5), kSunset ^ 0x3), AddVerdict::Similar, "SUNSET.GIF", AddVerdict::LeftOut,
       "SUNSET.GIF"},
      // Like dusk.jpg (8 bits off), but not like the catalogued picture (10 bits off).
      {Picture("dawn.jpg", Print(60, 6), kSunset ^ 0x3 ^ 0xFF00), AddVerdict::Similar, "dusk.jpg", AddVerdict::Added,
       ""},
      // The same bytes as dusk.jpg, with no look of their own.
      {Picture("evening.jpg", Print(50, 5), std::nullopt), AddVerdict::Copy, "dusk.jpg", AddVerdict::Added, ""},
      // Another picture under dusk.jpg's name, which looks like nothing.
      {Picture("DUSK.PNG", Print(70, 7), ~kSunset), AddVerdict::AddedPicture, "", AddVerdict::Added, ""},
  };
  std::vector<fullcat::NewEntry> batch;
  std::vector<std::optional<fullcat::LookalikeQuery>> queries;
  for (const Case& c : cases) {
    batch.push_back(c.entry);
    queries.push_back(QueryOf(c.entry));
  }
  for (const LookalikeRule rule : {LookalikeRule::LeaveOut, LookalikeRule::Add}) {
    SCOPED_TRACE(rule == LookalikeRule::Add ? "add" : "leave out");
    // Each rule meets the catalogue as it was: the first rule's batch is taken out again.
    const std::vector<AddAnswer> answers = AddToCatalogue(0, batch, queries, {}, AddOptions{rule});
    ASSERT_EQ(answers.size(), batch.size());
    for (std::size_t i = 0; i < answers.size(); ++i) {
      SCOPED_TRACE(batch[i].name);
      EXPECT_EQ(answers[i].verdict, rule == LookalikeRule::Add ? cases[i].added : cases[i].leftOut);
      EXPECT_EQ(answers[i].other, rule == LookalikeRule::Add ? cases[i].addedOther : cases[i].leftOutOther);
    }
    // dusk.jpg's picture is catalogued under its name only when it was added; left out, its bytes
    // are evening.jpg's, and its name DUSK.PNG's.
    EXPECT_EQ(fullcat::Check(0, "dusk.jpg", {Print(50, 5)}).result,
              rule == LookalikeRule::Add ? fullcat::CheckResult::Present : fullcat::CheckResult::Copy);
    for (const char* name : {"dawn.jpg", "evening.jpg", "DUSK.PNG"}) {
      ASSERT_TRUE(fullcat::Find(0, name)) << name;
    }
    if (rule == LookalikeRule::LeaveOut) {
      const std::vector<std::string_view> added{"dawn.jpg", "evening.jpg", "DUSK.PNG"};
      ASSERT_EQ(fullcat::Delete(0, added), std::vector(3, fullcat::DeleteResult::Deleted));
    }
  }
  EXPECT_TRUE(boxes.calls().empty());
}

// Two files of one batch that look alike but were taken at different moments are two photographs
// (a burst): each is added as its own, neither a look-alike of the other.
TEST_F(AddToCatalogueTest, LookAlikesOfOneBatchTakenAtDifferentMomentsAreEachAdded) {
  constexpr std::uint64_t kWave = 0x0F0F0F0F12345678u;
  std::vector<fullcat::NewEntry> batch = {Picture("BURST1.JPG", Print(80, 8), kWave),
                                          Picture("BURST2.JPG", Print(81, 9), kWave ^ 0x5),
                                          Picture("small burst1.jpg", Print(82, 10), kWave ^ 0x1)};
  batch[0].picture.taken = "2026-12-24T18:00:00";
  batch[1].picture.taken = "2026-12-24T18:00:01";
  batch[2].picture.taken = "";  // a resized copy that lost its metadata
  std::vector<std::optional<fullcat::LookalikeQuery>> queries;
  for (const fullcat::NewEntry& entry : batch) queries.push_back(QueryOf(entry));
  const std::vector<AddAnswer> answers = AddToCatalogue(0, batch, queries);
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].verdict, AddVerdict::Added);
  EXPECT_EQ(answers[1].verdict, AddVerdict::Added);
  EXPECT_EQ(answers[2].verdict, AddVerdict::Similar);
  EXPECT_EQ(answers[2].other, "BURST1.JPG");
}

}  // namespace
