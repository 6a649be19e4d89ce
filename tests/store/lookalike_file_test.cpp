// The index of looks kept as a file beside the catalogue: a check answers the same with it as
// the store's own indexes do, finds what was added after it and never what was deleted, and the
// file is not believed for a store put back from an older copy, for another store in its place,
// or when it is damaged.

#include <sqlite3.h>
#include <sys/stat.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "pictures/lookalike_index.h"
#include "store/detail/lookalike_file.h"
#include "tests/store/full_catalogue_fixture.h"

namespace {

using fullcat::AddResult;
using fullcat::CheckResult;

std::uint64_t Turned(std::uint64_t look) { return std::rotl(look, 16); }

fullcat::NewEntry Shot(const std::string& name, std::uint64_t content, std::uint64_t look) {
  fullcat::PictureKeys keys;
  keys.image = names::ContentHash{content * 7 + 3, content};
  keys.perceptual = look;
  return {name, "06/01/24", Print(content), keys};
}

fullcat::CheckedFile Checked(std::uint64_t content, std::uint64_t look) {
  fullcat::CheckedFile file{Print(content), {}, std::nullopt};
  file.lookalike = fullcat::LookalikeQuery{{look, Turned(look), Turned(Turned(look)), Turned(Turned(Turned(look)))}};
  return file;
}

// Looks far apart from each other and from every turn of the others.
constexpr std::uint64_t kSea = 0x0123456789abcdefull, kRaw = 0x3c3c3c3c3c3c3c3cull, kDunes = 0x5a5a0ff0c3c3a5a5ull,
                        kElse = 0x6db6db6db6db6db6ull, kSnow = 0x2b1e8d3f90c4a677ull;

class LookalikeFile : public FullCatalogueTest {
 protected:
  std::string FilePath() const { return "tavro/compfile.lks"; }
  fullcat::CheckAnswer Ask(const std::string& name, std::uint64_t content, std::uint64_t look) {
    return fullcat::Check(kOwner, name, Checked(content, look));
  }
  void ExpectSimilar(const std::string& name, std::uint64_t look, const std::string& other) {
    SCOPED_TRACE(name);
    const fullcat::CheckAnswer answer = Ask(name, 900, look);
    EXPECT_EQ(answer.result, other.empty() ? CheckResult::Absent : CheckResult::Similar);
    EXPECT_EQ(answer.other, other);
  }
  // A catalogue whose store has many commits, so that its log has come a long way.
  void AddMany(int count, std::uint64_t first_content) {
    for (int i = 0; i < count; ++i) {
      const auto n = first_content + static_cast<std::uint64_t>(i);
      AddOne(Shot("filler " + std::to_string(n) + ".jpg", n, n * 0x9E3779B97F4A7C15ull));
    }
  }
  std::string Host(const std::string& file) const { return home.host(file); }
};

TEST_F(LookalikeFile, AnswersAsTheStoreDoesAndKeepsUpWithAddsAndDeletes) {
  OpenBoth();
  ASSERT_EQ(AddAll({Shot("IMG_0001.JPG", 1, kSea), Shot("IMG_0001.CR2", 2, kRaw), Shot("Beach day.jpg", 3, kDunes)}),
            (std::vector{AddResult::Added, AddResult::AddedPicture, AddResult::Added}));
  struct Case {
    const char* name;
    std::uint64_t content, look;
  };
  const Case cases[] = {
      {"IMG_0001.JPG", 1, kSea},            // present
      {"renamed.jpg", 3, kDunes},           // copy
      {"small.webp", 6, kSea ^ 0xff},       // 8 bits away: similar
      {"turned.png", 7, Turned(kDunes) ^ 0x3},
      {"raw.png", 8, kRaw ^ 0x80000001},    // the further picture of a name
      {"far.png", 9, kSea ^ 0x1ff},         // 9 bits: absent
      {"IMG_0001.JPG", 10, kElse},          // changed
  };
  std::vector<fullcat::CheckAnswer> without;
  for (const Case& c : cases) without.push_back(Ask(c.name, c.content, c.look));
  EXPECT_FALSE(home.exists(FilePath()));

  ASSERT_TRUE(fullcat::LooksKeptApart());
  ASSERT_TRUE(home.exists(FilePath()));
  // Apart from the store, no question reaches its indexes: a file left as it was is believed.
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].name);
    const fullcat::CheckAnswer with = Ask(cases[i].name, cases[i].content, cases[i].look);
    EXPECT_EQ(with.result, without[i].result);
    EXPECT_EQ(with.other, without[i].other);
  }

  // After the file: a picture added is found by the looks logged since, one deleted is not.
  ASSERT_EQ(AddOne(Shot("Snow field.jpg", 4, kSnow)), AddResult::Added);
  ASSERT_EQ(fullcat::Delete(kOwner, std::vector<std::string_view>{"Beach day.jpg"}).front(), fullcat::DeleteResult::Deleted);
  ReopenBoth();
  ExpectSimilar("snow again.jpg", kSnow ^ 0x11, "Snow field.jpg");
  ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "");
  ExpectSimilar("sea again.jpg", kSea ^ 0x11, "IMG_0001.JPG");
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(LookalikeFile, IsNotBelievedForAnOlderCopyOfTheStoreOrAnotherStore) {
  OpenBoth();
  ASSERT_EQ(AddOne(Shot("Beach day.jpg", 3, kDunes)), AddResult::Added);
  fullcat::Close();
  Fcpquit();
  // The older copy: the dunes and nothing else.
  std::filesystem::copy_file(Host("tavro/compfile.db"), Host("older.db"));
  OpenBoth();
  AddMany(20, 100);
  ASSERT_EQ(fullcat::Delete(kOwner, std::vector<std::string_view>{"Beach day.jpg"}).front(), fullcat::DeleteResult::Deleted);
  ASSERT_TRUE(fullcat::LooksKeptApart());  // holds no dunes
  fullcat::Close();
  Fcpquit();

  // Put back, the older copy holds the dunes again, and what is added to it after is found too,
  // though its log then numbers its marks as the file's was numbered.
  std::filesystem::remove(Host("tavro/compfile.db"));
  std::filesystem::copy_file(Host("older.db"), Host("tavro/compfile.db"));
  OpenBoth();
  ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");
  AddMany(25, 200);
  ASSERT_EQ(AddOne(Shot("Snow field.jpg", 4, kSnow)), AddResult::Added);
  ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");
  ExpectSimilar("snow again.jpg", kSnow ^ 0x11, "Snow field.jpg");
  ASSERT_TRUE(fullcat::LooksKeptApart());
  fullcat::Close();
  Fcpquit();

  // Another store in its place: one made anew, with a picture of its own.
  std::filesystem::remove(Host("tavro/compfile.db"));
  std::filesystem::remove(Host("tavro/compfile.db-journal"));
  OpenBoth();
  ASSERT_EQ(AddOne(Shot("Sea shore.jpg", 5, kSea)), AddResult::Added);
  ExpectSimilar("sea again.jpg", kSea ^ 0x11, "Sea shore.jpg");
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(LookalikeFile, AWriterMakesItAgainFromItsOwnLooksAndThoseLoggedAfterOnceTheyAreMany) {
  OpenBoth();
  ASSERT_EQ(AddOne(Shot("Beach day.jpg", 3, kDunes)), AddResult::Added);
  ASSERT_TRUE(fullcat::LooksKeptApart());
  // One fewer than makes it again, and the last of them: each time a command that asked a
  // question ends.
  for (const std::size_t count : {lookfile::kRewriteAfter - 1, std::size_t{1}}) {
    std::vector<fullcat::NewEntry> batch;
    for (std::size_t i = 0; i < count; ++i) {
      const std::uint64_t n = 1000 + batch.size() + (count == 1 ? lookfile::kRewriteAfter : 0);
      batch.push_back(Shot("batch " + std::to_string(n) + ".jpg", n, n * 0x9E3779B97F4A7C15ull));
    }
    ASSERT_EQ(AddAll(batch).size(), count);
    ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");
    ReopenBoth();
    const auto file = pictures::LookalikeIndex::Open(Host(FilePath()));
    ASSERT_TRUE(file.has_value());
    EXPECT_EQ(file->size(), count == 1 ? lookfile::kRewriteAfter + 1 : 1) << "looks in the file";
  }
  // What the file holds has left the log of looks in compfile.db.
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(Host("tavro/compfile.db").c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
  sqlite3_stmt* count = nullptr;
  ASSERT_EQ(sqlite3_prepare_v2(db, "SELECT count(*) FROM look_log WHERE perceptual IS NOT NULL", -1, &count, nullptr),
            SQLITE_OK);
  ASSERT_EQ(sqlite3_step(count), SQLITE_ROW);
  EXPECT_EQ(sqlite3_column_int64(count, 0), 0);
  sqlite3_finalize(count);
  sqlite3_close(db);
  ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");
  ExpectSimilar("the last again.jpg", (1000 + lookfile::kRewriteAfter) * 0x9E3779B97F4A7C15ull ^ 0x11,
                "batch " + std::to_string(1000 + lookfile::kRewriteAfter) + ".jpg");
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(LookalikeFile, AReaderKeepsItsOwnInTheCacheFolderAndWritesNothingBesideTheCatalogue) {
  OpenBoth();
  ASSERT_EQ(AddOne(Shot("Beach day.jpg", 3, kDunes)), AddResult::Added);
  ReopenBoth(FcpAccess::Read);
  ASSERT_TRUE(fullcat::LooksKeptApart());
  EXPECT_FALSE(home.exists(FilePath()));
  std::vector<std::string> cached;
  for (const auto& entry : std::filesystem::directory_iterator(Host(".cache/tavrolin"))) {
    if (entry.path().extension() == ".lks") cached.push_back(entry.path().string());
  }
  ASSERT_EQ(cached.size(), 1u);
  ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");

  // A writer adds beside it; the reader's file still names a state that the store went on from.
  ReopenBoth();
  ASSERT_EQ(AddOne(Shot("Snow field.jpg", 4, kSnow)), AddResult::Added);
  ReopenBoth(FcpAccess::Read);
  const auto inode = [&] {
    struct stat info {};
    return ::stat(cached.front().c_str(), &info) == 0 ? info.st_ino : 0;
  };
  const auto before = inode();
  ExpectSimilar("snow again.jpg", kSnow ^ 0x11, "Snow field.jpg");
  ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");
  // Found and believed, with one look after it: not made again.
  ASSERT_TRUE(fullcat::LooksKeptApart());
  fullcat::Close();
  EXPECT_EQ(inode(), before);
  EXPECT_FALSE(home.exists(FilePath()));
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(LookalikeFile, ADamagedFileIsNotBelievedAndIsMadeAgain) {
  OpenBoth();
  ASSERT_EQ(AddAll({Shot("Beach day.jpg", 3, kDunes), Shot("Sea shore.jpg", 5, kSea)}),
            (std::vector{AddResult::Added, AddResult::Added}));
  ASSERT_TRUE(fullcat::LooksKeptApart());
  fullcat::Close();
  Fcpquit();
  const std::string whole = home.read(FilePath());
  struct Case {
    const char* what;
    std::string bytes;
  };
  const Case cases[] = {
      // Every start of the index says "none here": only the checksums tell.
      {"arrays zeroed", whole.substr(0, 256) + std::string(whole.size() - 256 - 4096, '\0') + whole.substr(whole.size() - 4096)},
      {"cut short", whole.substr(0, whole.size() / 2)},
      {"another file", std::string(whole.size(), 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    home.write(FilePath(), c.bytes);
    OpenBoth();
    ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");
    ExpectSimilar("sea again.jpg", kSea ^ 0x11, "Sea shore.jpg");
    ASSERT_TRUE(fullcat::LooksKeptApart());
    EXPECT_EQ(home.read(FilePath()).size(), whole.size()) << "made again";
    ExpectSimilar("dunes again.jpg", kDunes ^ 0x11, "Beach day.jpg");
    fullcat::Close();
    Fcpquit();
  }
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

}  // namespace
