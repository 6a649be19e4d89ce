// The pictures of a name in the whole catalogue: several per name, known again by their bytes,
// their image data or their look, deleted all together or one at a time; and a companion store
// of the schema before picture keys, read as it is and brought up by its first writer.

#include <sqlite3.h>

#include <bit>
#include <filesystem>
#include <string>
#include <vector>

#include "store/detail/companion.h"
#include "tests/store/full_catalogue_fixture.h"

namespace {

using fullcat::AddResult;
using fullcat::CheckResult;
using fullcat::DeleteResult;

// A picture: its bytes (content number), its image data (image number) and its look.
struct Picture {
  std::uint64_t content;
  std::optional<std::uint64_t> image;
  std::optional<std::uint64_t> look;
};

fullcat::PictureKeys KeysOf(const Picture& picture) {
  fullcat::PictureKeys keys;
  if (picture.image) keys.image = names::ContentHash{*picture.image * 7 + 3, *picture.image};
  keys.perceptual = picture.look;
  if (picture.look) keys.taken = "2024-06-01T10:11:12";
  return keys;
}

fullcat::NewEntry Shot(const std::string& name, const Picture& picture) {
  return {name, "06/01/24", Print(picture.content), KeysOf(picture)};
}

// A look turned: the bits of a fingerprint that a quarter turn gives are another fingerprint
// altogether, told here by a rotation of the bits, four of which come back to the start.
std::uint64_t Turned(std::uint64_t look) { return std::rotl(look, 16); }

fullcat::CheckedFile Checked(const Picture& picture) {
  fullcat::CheckedFile file{Print(picture.content), KeysOf(picture), std::nullopt};
  if (picture.look) {
    const std::uint64_t look = *picture.look;
    file.lookalike = fullcat::LookalikeQuery{{look, Turned(look), Turned(Turned(look)), Turned(Turned(Turned(look)))}};
  }
  return file;
}

// Looks 30 to 40 bits apart from each other and from every turn of the others.
constexpr std::uint64_t kSea = 0x0123456789abcdefull, kRaw = 0x3c3c3c3c3c3c3c3cull, kDunes = 0x5a5a0ff0c3c3a5a5ull,
                        kElse = 0x6db6db6db6db6db6ull;

class CataloguePictures : public FullCatalogueTest {};

TEST_F(CataloguePictures, AFileIsPresentCopySimilarChangedOrAbsentByItsBytesImageAndLook) {
  OpenBoth();
  ASSERT_EQ(AddAll({Shot("IMG_0001.JPG", {1, 11, kSea}), Shot("IMG_0001.CR2", {2, 12, kRaw}),
                    Shot("Beach day.jpg", {3, 13, kDunes})}),
            (std::vector{AddResult::Added, AddResult::AddedPicture, AddResult::Added}));
  struct Case {
    const char* name;
    Picture picture;
    CheckResult result;
    const char* other;
  };
  const Case cases[] = {
      {"IMG_0001.JPG", {1, 11, kSea}, CheckResult::Present, ""},
      {"img_0001.cr2", {2, 12, kRaw}, CheckResult::Present, ""},  // the further picture
      {"IMG_0001.JPG", {4, 12, kRaw}, CheckResult::Present, ""},  // retagged: other bytes, same image
      {"renamed.jpg", {1, 11, kSea}, CheckResult::Copy, "IMG_0001.JPG"},
      {"RAW.CR2", {5, 12, kRaw}, CheckResult::Copy, "IMG_0001.CR2"},  // stripped copy of the further one
      {"small.webp", {6, 16, kSea ^ 0xff}, CheckResult::Similar, "IMG_0001.JPG"},  // 8 bits away
      {"turned.png", {7, 17, Turned(kDunes) ^ 0x3}, CheckResult::Similar, "Beach day.jpg"},  // 2 bits, turned
      {"far.png", {8, 18, kSea ^ 0x1ff}, CheckResult::Absent, ""},  // 9 bits: another picture
      {"IMG_0001.JPG", {9, 19, kDunes ^ 0x10}, CheckResult::Similar, "Beach day.jpg"},
      {"IMG_0001.JPG", {9, 19, kElse}, CheckResult::Changed, ""},
      {"IMG_0001.JPG", {9, std::nullopt, std::nullopt}, CheckResult::Changed, ""},  // not a picture
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fullcat::CheckAnswer answer = fullcat::Check(kOwner, c.name, Checked(c.picture));
    EXPECT_EQ(answer.result, c.result);
    EXPECT_EQ(answer.other, c.other);
    if (c.result == CheckResult::Copy || c.result == CheckResult::Similar) {
      EXPECT_EQ(answer.taken, "2024-06-01T10:11:12");
    }
  }
  // As alike as small.webp, but taken at another moment: another photograph (a burst's next frame,
  // or a stranger's whose look is near by chance). A form that lost its metadata is judged by its
  // look alone.
  struct Moment {
    const char* taken;
    CheckResult result;
  };
  for (const Moment& moment : {Moment{"2024-06-01T10:11:13", CheckResult::Absent},
                               Moment{"2024-06-01T10:11:12", CheckResult::Similar}, Moment{"", CheckResult::Similar}}) {
    SCOPED_TRACE(moment.taken);
    fullcat::CheckedFile file = Checked({10, 20, kSea ^ 0x3});
    file.picture.taken = moment.taken;
    EXPECT_EQ(fullcat::Check(kOwner, "burst.jpg", file).result, moment.result);
  }
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(CataloguePictures, EmptyFilesAreNoPicturesAndNeverCopiesOfEachOther) {
  OpenBoth();
  names::Fingerprint empty = Print(0);
  empty.size = 0;
  ASSERT_EQ(AddOne({"EMPTY1.JPG", "06/01/24", empty, {}}), AddResult::Added);
  EXPECT_EQ(fullcat::Check(kOwner, "EMPTY2.JPG", empty).result, CheckResult::Absent);
  EXPECT_EQ(fullcat::Check(kOwner, "an empty one.jpg", empty).result, CheckResult::Absent);
  // Under its own name an empty file tells nothing apart: a duplicate, never a second picture.
  EXPECT_EQ(AddOne(Named("EMPTY1.PNG", 5)), AddResult::Duplicate);
  EXPECT_EQ(AddOne({"EMPTY1.GIF", "06/01/24", empty, {}}), AddResult::Duplicate);
  EXPECT_EQ(fullcat::Check(kOwner, "EMPTY1.JPG", Print(5)).result, CheckResult::Present);
}

TEST_F(CataloguePictures, ADeleteTakesEveryPictureOfANameAndOnePictureGoesByItsHash) {
  OpenBoth();
  ASSERT_EQ(AddAll({Shot("IMG_0001.JPG", {1, 11, kSea}), Shot("IMG_0001.CR2", {2, 12, kDunes}),
                    Shot("Beach day.jpg", {3, 13, std::nullopt}), Shot("beach DAY.JPG", {4, 14, std::nullopt}),
                    Shot("Beach day.jpg", {5, 15, std::nullopt}), Shot("GONE.JPG", {6, 16, std::nullopt}),
                    Shot("GONE.PNG", {7, 17, std::nullopt})}),
            (std::vector{AddResult::Added, AddResult::AddedPicture, AddResult::Added, AddResult::AddedPicture,
                         AddResult::AddedPicture, AddResult::Added, AddResult::AddedPicture}));
  auto contents = [&](const char* name) {
    std::vector<std::uint64_t> found;
    if (std::optional<fullcat::Entry> entry = fullcat::Find(kOwner, name)) {
      for (const fullcat::Entry& picture : fullcat::Pictures(kOwner, *entry)) found.push_back(picture.fingerprint->size - 1000);
    }
    return found;
  };
  struct Case {
    const char* name;
    std::uint64_t content;
    DeleteResult result;
    std::vector<std::uint64_t> left;
  };
  const Case cases[] = {
      {"IMG_0001.JPG", 2, DeleteResult::Deleted, {1}},        // a further picture goes alone
      {"IMG_0001.JPG", 2, DeleteResult::NotCatalogued, {1}},
      {"IMG_0001.JPG", 3, DeleteResult::NotCatalogued, {1}},  // another name's picture
      {"Beach day.jpg", 3, DeleteResult::Deleted, {4, 5}},    // a full name's first gives way to the next
      {"GONE.JPG", 6, DeleteResult::KeptAsRecord, {6, 7}},    // the record of an 8.3 name with others
      {"IMG_0001.JPG", 1, DeleteResult::Deleted, {}},         // the only picture: the name goes
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.name << " " << c.content);
    EXPECT_EQ(fullcat::DeletePicture(kOwner, c.name, Print(c.content).hash), c.result);
    EXPECT_EQ(contents(c.name), c.left);
  }
  EXPECT_EQ(fullcat::Check(kOwner, "other.jpg", Print(3)).result, CheckResult::Absent);
  EXPECT_EQ(fullcat::Check(kOwner, "other.jpg", Print(4)).result, CheckResult::Copy);

  const std::vector<std::string_view> names = {"GONE.JPG", "beach day.jpg"};
  EXPECT_EQ(fullcat::Delete(kOwner, names), (std::vector{DeleteResult::Deleted, DeleteResult::Deleted}));
  for (std::uint64_t content : {4, 5, 6, 7}) {
    EXPECT_EQ(fullcat::Check(kOwner, "other.jpg", Print(content)).result, CheckResult::Absent) << content;
  }
  // A name added again starts with no pictures of the one deleted.
  ASSERT_EQ(AddOne(Named("GONE.JPG", 8)), AddResult::Added);
  EXPECT_EQ(contents("GONE.JPG"), std::vector<std::uint64_t>{8});
  ReopenBoth();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"GONE.JPG"}));
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

TEST_F(CataloguePictures, FurtherPicturesOfAnEightThreeNameDieWithItsRecord) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("PHOTO.JPG", 1), Named("PHOTO.CR2", 2)}),
            (std::vector{AddResult::Added, AddResult::AddedPicture}));
  // An old program, which knows only the two files, deletes the record and adds it again.
  ASSERT_EQ(Fcpdel(kOwner, "PHOTO"), 0);
  recform rec = Rec("PHOTO", "GIF", "01/01/99");
  ASSERT_EQ(Fcpadd(kOwner, &rec, 0), 0);
  EXPECT_EQ(fullcat::Check(kOwner, "PHOTO.CR2", Print(2)).result, CheckResult::Present) << "a name alone tells nothing";
  EXPECT_EQ(fullcat::Check(kOwner, "other.cr2", Print(2)).result, CheckResult::Absent)
      << "the new record is another file: its old pictures are not believed";
  EXPECT_EQ(fullcat::Pictures(kOwner, *fullcat::Find(kOwner, "PHOTO")).size(), 1u);
  EXPECT_EQ(AddOne(Named("PHOTO.JPG", 3)), AddResult::Duplicate) << "the record without a fingerprint";
}

TEST_F(CataloguePictures, AStoreWithoutPictureKeysIsReadAsItIsAndBroughtUpByItsFirstWriter) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("PHOTO.JPG", 1), Named("Beach day.png", 2)}), std::vector<AddResult>(2, AddResult::Added));
  fullcat::Close();
  Fcpquit();
  // The store as the schema before picture keys had it, made as that schema's program made it:
  // its rows copied into a file of that schema (without the bytes of page checksums, which its
  // first writer adds as it brings the schema up).
  const std::string db = home.host("tavro/compfile.db"), made = home.host("made.db");
  std::filesystem::rename(db, made);
  std::filesystem::remove(db + "-journal");
  sqlite3* handle = nullptr;
  ASSERT_EQ(sqlite3_open(db.c_str(), &handle), SQLITE_OK);
  const std::string sql =
      "ATTACH '" + made + "' AS made;"
      "CREATE TABLE entries(kind INTEGER NOT NULL, key BLOB NOT NULL, name BLOB NOT NULL, ext BLOB NOT NULL,"
      " date BLOB NOT NULL, size INTEGER, mtime_ns INTEGER, hash_high INTEGER, hash_low INTEGER,"
      " PRIMARY KEY(kind, key)) WITHOUT ROWID;"
      "CREATE INDEX entries_by_content ON entries(hash_high, hash_low) WHERE hash_high IS NOT NULL;"
      "CREATE TABLE state(name TEXT PRIMARY KEY, value INTEGER NOT NULL) WITHOUT ROWID;"
      "INSERT INTO entries SELECT kind, key, name, ext, date, size, mtime_ns, hash_high, hash_low FROM made.entries;"
      "INSERT INTO state SELECT * FROM made.state;"
      "PRAGMA application_id = 1414943299; PRAGMA user_version = 1; DETACH made;";
  ASSERT_EQ(sqlite3_exec(handle, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(handle);
  sqlite3_close(handle);
  const std::string old = home.read("tavro/compfile.db");

  OpenBoth(FcpAccess::Read);
  EXPECT_EQ(CheckName("renamed.png", 2).result, CheckResult::Copy);
  EXPECT_EQ(fullcat::Check(kOwner, "x.jpg", Checked({9, 11, kSea})).result, CheckResult::Absent);
  EXPECT_EQ(home.read("tavro/compfile.db"), old) << "a reader changes nothing";

  ReopenBoth();
  EXPECT_EQ(CheckName("renamed.png", 2).result, CheckResult::Copy) << "the rows are kept";
  ASSERT_EQ(AddOne(Shot("PHOTO.CR2", {3, 11, kSea})), AddResult::AddedPicture);
  EXPECT_EQ(fullcat::Check(kOwner, "x.jpg", Checked({9, 11, kSea})).result, CheckResult::Copy);
  EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
}

}  // namespace
