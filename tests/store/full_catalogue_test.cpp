// The whole catalogue: 8.3 names in compfile.dat as always, every other name whole in the
// companion store, and the fingerprints of both kinds, found, checked, listed and deleted.

#include <sqlite3.h>
#include <sys/stat.h>

#include <filesystem>

#include "names/catalogue_name.h"
#include "store/detail/cataloguelock.h"
#include "store/detail/companion.h"
#include "store/detail/companion_vfs.h"
#include "store/detail/pending_fingerprints.h"
#include "tests/store/file_log.h"
#include "tests/store/full_catalogue_fixture.h"

namespace {

using fullcat::AddResult;
using fullcat::CheckResult;

TEST_F(FullCatalogueTest, NamesOfEveryKindAreAddedWholeAndFoundByAnySpellingOfTheirCase) {
  OpenBoth();
  struct Case {
    const char* added;
    const char* found_by;
    const char* name;  // as catalogued
    const char* base;
    const char* extension;
    bool full;
  };
  const Case cases[] = {
      {"photo.jpg", "PHOTO.JPG", "PHOTO.JPG", "PHOTO", "JPG", false},
      {"README", "readme", "README", "README", "", false},
      {"IMG_20230103_215292.jpg", "img_20230103_215292.JPG", "IMG_20230103_215292.jpg", "IMG_20230103_215292", "jpg",
       true},
      {"Beach day 15.png", "BEACH DAY 15.PNG", "Beach day 15.png", "Beach day 15", "png", true},
      {"a.b.c.jpeg", "A.B.C.JPEG", "a.b.c.jpeg", "a.b.c", "jpeg", true},
      {"café.jpg", "CAFÉ.JPG", "café.jpg", "café", "jpg", true},
  };
  std::vector<fullcat::NewEntry> entries;
  for (std::uint64_t i = 0; i < std::size(cases); ++i) entries.push_back(Named(cases[i].added, i));
  EXPECT_EQ(AddAll(entries), std::vector<AddResult>(std::size(cases), AddResult::Added));

  for (int round = 0; round < 2; ++round) {
    for (std::uint64_t i = 0; i < std::size(cases); ++i) {
      const Case& c = cases[i];
      std::optional<fullcat::Entry> entry = fullcat::Find(kOwner, c.found_by);
      ASSERT_TRUE(entry) << c.found_by;
      EXPECT_EQ(entry->name, c.name);
      EXPECT_EQ(entry->base, c.base);
      EXPECT_EQ(entry->extension, c.extension);
      EXPECT_EQ(entry->full, c.full);
      EXPECT_EQ(entry->date, "12/22/26");
      EXPECT_EQ(entry->fingerprint, Print(i)) << c.added;
    }
    EXPECT_EQ(fullcat::Count(), static_cast<std::int64_t>(std::size(cases)));
    ReopenBoth();
  }
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(FullCatalogueTest, NamesThatOnlyBeginAlikeStayApart) {
  OpenBoth();
  EXPECT_EQ(AddAll({Named("IMG_2023.JPG"), Named("a.jpg")}),
            (std::vector<AddResult>{AddResult::Added, AddResult::Added}));
  for (const char* other : {"IMG_20231224_123456.JPG", "ABCDEFGHIJ", "a.b.c.jpeg", "IMG_2023.JPG (copy)"}) {
    EXPECT_FALSE(fullcat::Find(kOwner, other)) << other;
    EXPECT_EQ(CheckName(other, std::nullopt).result, CheckResult::Absent) << other;
  }
  EXPECT_EQ(AddOne(Named("IMG_20231224_123456.JPG")), AddResult::Added);
  EXPECT_EQ(fullcat::Count(), 3);
}

TEST_F(FullCatalogueTest, AddTellsADuplicateFromAFurtherPictureOfTheName) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("PIC00001.JPG", 1), Named("Beach day.png", 2), Named("TYPED.GIF"), Named("typed name")}),
            std::vector<AddResult>(4, AddResult::Added));
  struct Case {
    fullcat::NewEntry entry;
    AddResult result;
  };
  const Case cases[] = {
      {Named("pic00001.jpg", 1), AddResult::Duplicate},  // the same file again
      {Named("PIC00001.JPG", 9), AddResult::AddedPicture},  // a camera's counter that started again
      {Named("PIC00001.PNG", 9), AddResult::Duplicate},     // that picture, now under picid PIC00001
      {Named("PIC00001.CR2", 10), AddResult::AddedPicture},  // a RAW beside its JPEG
      {Named("PIC00001.JPG"), AddResult::Duplicate},     // typed: nothing to compare with
      {Named("BEACH DAY.PNG", 2), AddResult::Duplicate},
      {Named("Beach day.png", 3), AddResult::AddedPicture},
      {Named("beach DAY.png", 3), AddResult::Duplicate},
      {Named("TYPED.GIF", 4), AddResult::Duplicate},  // catalogued without a fingerprint
      {Named("Typed Name", 4), AddResult::Duplicate},
      {Named(""), AddResult::Invalid},
      {Named("a/b"), AddResult::Invalid},
      {Named(".."), AddResult::Invalid},
      {Named(std::string(256, 'x')), AddResult::Invalid},
  };
  for (const Case& c : cases) EXPECT_EQ(AddOne(c.entry), c.result) << c.entry.name;
  EXPECT_EQ(fullcat::Count(), 4) << "names are counted, not pictures";
  // The first picture of a name stays its entry; the others come after it.
  auto prints = [&](const char* name) {
    std::vector<names::Fingerprint> found;
    for (const fullcat::Entry& picture : fullcat::Pictures(kOwner, *fullcat::Find(kOwner, name)))
      found.push_back(*picture.fingerprint);
    return found;
  };
  EXPECT_EQ(prints("PIC00001.JPG"), (std::vector{Print(1), Print(9), Print(10)})) << "further pictures in key order";
  EXPECT_EQ(prints("beach day.png"), (std::vector{Print(2), Print(3)}));

  EXPECT_EQ(AddAll({Named("new one.jpg", 5), Named("NEW ONE.JPG", 6), Named("new one.JPG", 5), Named("NEW.JPG"),
                    Named("new.png"), Named("NEW.GIF", 7), Named("CARD.JPG", 8), Named("card.jpg", 11)}),
            (std::vector<AddResult>{AddResult::Added, AddResult::AddedPicture, AddResult::Duplicate, AddResult::Added,
                                    AddResult::Duplicate, AddResult::Duplicate, AddResult::Added, AddResult::AddedPicture}))
      << "a name given twice in one batch: the same picture is a duplicate, another one a further picture, and a "
         "name without content tells nothing apart";
  EXPECT_EQ(prints("CARD.JPG"), (std::vector{Print(8), Print(11)}));
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(FullCatalogueTest, CheckTellsPresentAbsentChangedAndCopy) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("DSC01513.JPG", 1), Named("IMG-20241213-WA0013.jpeg", 2), Named("TYPED.GIF"),
                    Named("typed long name")}),
            std::vector<AddResult>(4, AddResult::Added));
  struct Case {
    const char* name;
    std::optional<std::uint64_t> content;
    CheckResult result;
    const char* other;
  };
  const Case cases[] = {
      {"DSC01513.JPG", 1, CheckResult::Present, ""},
      {"dsc01513.jpg", std::nullopt, CheckResult::Present, ""},
      {"DSC01513.JPG", 7, CheckResult::Changed, ""},
      {"DSC01513.PNG", 7, CheckResult::Changed, ""},  // the entry of picid DSC01513, another file
      {"img-20241213-wa0013.JPEG", 2, CheckResult::Present, ""},
      {"IMG-20241213-WA0013.jpeg", 3, CheckResult::Changed, ""},
      {"TYPED.GIF", 5, CheckResult::Present, ""},  // no fingerprint catalogued: as it always was
      {"typed long name", 5, CheckResult::Present, ""},
      {"renamed copy.jpg", 1, CheckResult::Copy, "DSC01513.JPG"},
      {"RENAMED.JPG", 2, CheckResult::Copy, "IMG-20241213-WA0013.jpeg"},
      {"renamed copy.jpg", std::nullopt, CheckResult::Absent, ""},
      {"NEWPIC.JPG", 8, CheckResult::Absent, ""},
      {"", 1, CheckResult::Absent, ""},
  };
  for (const Case& c : cases) {
    const fullcat::CheckAnswer answer = CheckName(c.name, c.content);
    EXPECT_EQ(answer.result, c.result) << c.name;
    EXPECT_EQ(answer.other, c.other) << c.name;
  }
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(FullCatalogueTest, ListMergesBothKindsInKeyOrderAndDeleteTakesEachKind) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("zeta long.jpg", 1), Named("B.GIF", 2), Named("alpha long.png"), Named("A.JPG"),
                    Named("Édith.png", 3)}),
            std::vector<AddResult>(5, AddResult::Added));
  // By key: 8.3 names by picid and ext, full names folded, the two kinds merged.
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A.JPG", "alpha long.png", "B.GIF", "zeta long.jpg", "Édith.png"}));
  EXPECT_EQ(Listed("b", 2), (std::vector<std::string>{"B.GIF", "zeta long.jpg"}));
  EXPECT_EQ(Listed("Alpha long.png", 2), (std::vector<std::string>{"alpha long.png", "B.GIF"}));
  EXPECT_EQ(Listed("ALPHA LONG.PNGX", 10), (std::vector<std::string>{"B.GIF", "zeta long.jpg", "Édith.png"}));
  EXPECT_EQ(fullcat::List(kOwner, "", fullcat::Asked::Name, 10, fullcat::ListDetail::Records)[2].fingerprint, Print(2)) << "an 8.3 entry lists its fingerprint";

  const std::vector<std::string_view> gone = {"ZETA LONG.JPG", "b.gif", "nothing here.txt", "zeta long.jpg", "C.GIF"};
  using fullcat::DeleteResult;
  EXPECT_EQ(fullcat::Delete(kOwner, gone),
            (std::vector<DeleteResult>{DeleteResult::Deleted, DeleteResult::Deleted, DeleteResult::NotCatalogued,
                                       DeleteResult::NotCatalogued, DeleteResult::NotCatalogued}));
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A.JPG", "alpha long.png", "Édith.png"}));
  EXPECT_EQ(fullcat::Count(), 3);
  EXPECT_EQ(CheckName("other.jpg", 2).result, CheckResult::Absent) << "a deleted entry's fingerprint went with it";
  EXPECT_EQ(CheckName("other.jpg", 1).result, CheckResult::Absent);
  ReopenBoth();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"A.JPG", "alpha long.png", "Édith.png"}));
  EXPECT_TRUE(messages.calls().empty());
}

// The one listing of the match lists and of list: 8.3 names as the table lists them, by picid;
// where a full name of the same base stands beside a picid, the record's ext decides the order,
// as it does from a start of that base.
TEST_F(FullCatalogueTest, TheListingOrdersAPicidBesideAFullNameOfItsBaseByTheRecordsExt) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("AB.JPG", 1), Named("ab.a b"), Named("ab.z z"), Named("ab c"), Named("ABC.GIF"),
                    Named("ABD")}),
            std::vector<AddResult>(6, AddResult::Added));
  using fullcat::Asked;
  using fullcat::ListDetail;
  struct Case {
    const char* start;
    Asked how;
    int count;
    std::vector<std::string> names;
  } cases[] = {
      // AB.JPG stands between the full names of base AB whose extensions "A B" and "Z Z" sort
      // before and after JPG; "ab c" has another base, which sorts after every AB, NUL, ext.
      {"", Asked::Key, 10, {"ab.a b", "AB", "ab.z z", "ab c", "ABC", "ABD"}},
      {"AB", Asked::Key, 3, {"ab.a b", "AB", "ab.z z"}},
      {"ab.b", Asked::Name, 10, {"AB", "ab.z z", "ab c", "ABC", "ABD"}},  // from AB, NUL, B: AB.JPG on
      {"ab.k", Asked::Name, 10, {"ab.z z", "ab c", "ABC", "ABD"}},        // past JPG
      {"ABC", Asked::Key, 1, {"ABC"}},
      {"abc", Asked::Key, 10, {}},  // a key as it stands: lower case sorts after every name
      {"ABE", Asked::Key, 10, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    std::vector<std::string> names;
    for (const fullcat::Entry& entry : fullcat::List(kOwner, c.start, c.how, c.count, ListDetail::Names)) {
      names.push_back(entry.full ? entry.name : entry.base);
    }
    EXPECT_EQ(names, c.names);
  }
  // With records, an 8.3 entry is as Find gives it, fingerprint and all.
  const std::vector<fullcat::Entry> records = fullcat::List(kOwner, "AB", Asked::Key, 3, ListDetail::Records);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1].name, "AB.JPG");
  EXPECT_EQ(records[1].fingerprint, Print(1));
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(FullCatalogueTest, AFingerprintWhoseRecordIsGoneIsNeverBelievedAndIsDropped) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("PIC00001.JPG", 1), Named("PIC00002.JPG", 2)}), std::vector<AddResult>(2, AddResult::Added));
  // An old program deletes the records, and adds PIC00002 again without a fingerprint.
  ASSERT_EQ(Fcpdel(kOwner, "PIC00001"), 0);
  ASSERT_EQ(Fcpdel(kOwner, "PIC00002"), 0);
  recform again = Rec("PIC00002", "JPG", "01/02/27");
  ASSERT_EQ(Fcpadd(kOwner, &again, 0), 0);

  EXPECT_EQ(CheckName("copy.jpg", 1).result, CheckResult::Absent) << "no copy of a record that is gone";
  EXPECT_EQ(CheckName("PIC00002.JPG", 9).result, CheckResult::Present) << "the new record has no fingerprint";
  EXPECT_FALSE(fullcat::Find(kOwner, "PIC00002.JPG")->fingerprint);
  EXPECT_EQ(CheckName("copy.jpg", 2).result, CheckResult::Absent);

  // Typed without a fingerprint over the orphan, the name is catalogued without one.
  ASSERT_EQ(Fcpdel(kOwner, "PIC00002"), 0);
  EXPECT_EQ(AddOne(Named("PIC00001.JPG")), AddResult::Added);
  EXPECT_FALSE(fullcat::Find(kOwner, "PIC00001.JPG")->fingerprint);
  EXPECT_EQ(AddOne(Named("PIC00001.JPG", 5)), AddResult::Duplicate);

  companion::Store store;
  ASSERT_EQ(store.Open(home.host("tavro/compfile.db"), false, false, 0), companion::OpenStatus::Opened);
  EXPECT_EQ(store.Count(companion::Kind::EightThreeFingerprint), 0) << "every orphan was dropped when met";
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(FullCatalogueTest, AnOpeningLeavesTheFingerprintsOfAnotherProgramsBatchInProgressAlone) {
  OpenBoth();
  ASSERT_EQ(AddOne(Named("PIC00001.JPG", 1)), AddResult::Added);
  fullcat::Close();
  Fcpquit();

  // Another program has committed the fingerprint of PIC00002, marked unconfirmed, and is about
  // to write its record: it holds its share of the lock meanwhile.
  const std::string db = home.host("tavro/compfile.db");
  PendingFingerprintsLock other;
  ASSERT_TRUE(other.Open(db));
  ASSERT_TRUE(other.Share(0));
  {
    companion::Store store;
    ASSERT_EQ(store.Open(db, true, false, 0), companion::OpenStatus::Opened);
    const companion::Row row{companion::Kind::EightThreeFingerprint, "PIC00002", "PIC00002.JPG", "JPG", "12/22/26",
                             Print(2)};
    ASSERT_TRUE(store.Apply({.insert = std::vector<companion::Row>{row}, .unconfirmed = true}));
  }
  auto fingerprints = [&] {
    companion::Store store;
    EXPECT_EQ(store.Open(db, false, false, 0), companion::OpenStatus::Opened);
    bool unconfirmed = false;
    EXPECT_TRUE(store.Unconfirmed(&unconfirmed));
    return std::pair(store.Count(companion::Kind::EightThreeFingerprint), unconfirmed);
  };

  OpenBoth();
  EXPECT_EQ(fingerprints(), std::pair(std::int64_t{2}, true)) << "taken for an orphan while its record was coming";
  ReopenBoth();
  EXPECT_EQ(fingerprints(), std::pair(std::int64_t{2}, true));
  // A batch of this program's own waits for no one but a repair, and shares the lock.
  EXPECT_EQ(AddOne(Named("PIC00003.JPG", 3)), AddResult::Added);
  EXPECT_EQ(fingerprints(), std::pair(std::int64_t{3}, true)) << "the other program's mark is not this one's to clear";

  // The other program stopped before it wrote the record: the next opening drops the orphan.
  other.Close();
  ReopenBoth();
  EXPECT_EQ(fingerprints(), std::pair(std::int64_t{2}, false));
  EXPECT_FALSE(fullcat::Find(kOwner, "PIC00002.JPG"));
  ASSERT_TRUE(fullcat::Find(kOwner, "PIC00003.JPG"));
  EXPECT_TRUE(fullcat::Find(kOwner, "PIC00003.JPG")->fingerprint);
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(FullCatalogueTest, AnAddThatCannotHaveTheCatalogueFailsAndLeavesEveryFingerprint) {
  OpenBoth();
  ASSERT_EQ(AddOne(Named("PHOTO.JPG", 1)), AddResult::Added);
  // Another program holds the catalogue, and this one may not wait: the add cannot look at the
  // 8.3 names, which is no sign that they are gone.
  CatalogueLock other;
  ASSERT_TRUE(other.Open(home.host("tavro")));
  ASSERT_EQ(other.Take(LockMode::Exclusive, 0, nullptr), CatalogueLock::Result::Taken);
  FcpSetLockWait(0);
  const std::vector<AddResult> results = AddAll({Named("PHOTO.JPG", 1), Named("Long name.jpeg", 2)});
  EXPECT_EQ(results, (std::vector<AddResult>{AddResult::Failed, AddResult::Failed}));
  EXPECT_FALSE(messages.calls().empty()) << "a failure without a word";
  other.Give();
  FcpSetLockWait(5000);
  messages.clear();
  const std::optional<fullcat::Entry> photo = fullcat::Find(kOwner, "PHOTO.JPG");
  ASSERT_TRUE(photo);
  EXPECT_EQ(photo->fingerprint, Print(1)) << "the fingerprint was taken for an orphan's";
  EXPECT_EQ(CheckName("PHOTO.JPG", 5).result, CheckResult::Changed);
  EXPECT_FALSE(fullcat::Find(kOwner, "Long name.jpeg"));
}

TEST_F(FullCatalogueTest, ABatchOfBothKindsThatAWriterLeftStagedIsSettledByWhetherItsEightThreeRecordsCame) {
  // What a writer leaves when it stops between its companion store's commit and the end of its
  // 8.3 batch (or just after that end): staged full names and the mark with its witness record.
  struct Case {
    const char* what;
    const char* mark;      // "add" or "delete"
    bool witness_counted;  // the witness record is in compfile.dat
    bool full_after;       // the full name is an entry after the next writer's opening
  };
  const Case cases[] = {
      {"an add stopped before its 8.3 batch ended", "add", false, false},
      {"an add stopped after its 8.3 batch ended", "add", true, true},
      {"a delete stopped before its 8.3 pass ended", "delete", true, true},
      {"a delete stopped after its 8.3 pass ended", "delete", false, false},
  };
  const std::string full = "Summer long name.jpeg";
  const std::string key = names::SplitFileName(full).key;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const bool deleting = std::string(c.mark) == "delete";
    fullcat::Close();
    Fcpquit();
    std::filesystem::remove_all(home.host("tavro"));
    home.mkdir("tavro");
    WriteFiles(Record("KEEP", "JPG") + (c.witness_counted ? Record("WITNESS", "JPG", "12/22/26") : ""),
               CountBytes(c.witness_counted ? 2 : 1));
    OpenBoth();
    fullcat::Close();
    Fcpquit();
    {
      companion::Store store;
      ASSERT_EQ(store.Open(home.host("tavro/compfile.db"), true, false, 0), companion::OpenStatus::Opened);
      std::vector<companion::Row> rows;
      if (deleting) rows.push_back({companion::Kind::FullName, key, full, "", "12/22/26", std::nullopt});
      rows.push_back({deleting ? companion::Kind::StagedRemoval : companion::Kind::StagedFullName, key,
                      deleting ? "" : full, "", deleting ? "" : "12/22/26", std::nullopt});
      rows.push_back({companion::Kind::BatchMark, c.mark, "WITNESS", "JPG", "12/22/26", std::nullopt});
      ASSERT_TRUE(store.Apply({.insert = rows}));
    }
    // A reader sees the whole batch or none of it, by the same witness, before any writer settled it.
    OpenBoth(FcpAccess::Read);
    EXPECT_EQ(fullcat::Find(kOwner, full).has_value(), c.full_after) << "a reader saw half a batch";
    EXPECT_EQ(fullcat::Count(), 1 + (c.witness_counted ? 1 : 0) + (c.full_after ? 1 : 0));
    EXPECT_EQ(Listed().size(), static_cast<std::size_t>(fullcat::Count()));
    ReopenBoth();
    EXPECT_EQ(fullcat::Find(kOwner, full).has_value(), c.full_after);
    EXPECT_EQ(fullcat::Count(), 1 + (c.witness_counted ? 1 : 0) + (c.full_after ? 1 : 0));
    companion::Store store;
    ASSERT_EQ(store.Open(home.host("tavro/compfile.db"), false, false, 0), companion::OpenStatus::Opened);
    for (companion::Kind staged : {companion::Kind::StagedFullName, companion::Kind::BatchMark, companion::Kind::StagedRemoval})
      EXPECT_FALSE(store.Any(staged)) << "left staged";
    EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
  }
}

TEST_F(FullCatalogueTest, RecordsThatAnEarlierVersionMadeOfNamesOutsideAsciiAreFoundByThem) {
  WriteFiles(Record("CAFé", "JPG") + Record("ÅRE", "") + Record("PHOTO", "JPG"), CountBytes(3));
  OpenBoth();
  EXPECT_EQ(fullcat::Find(kOwner, "café.jpg")->name, "CAFé.JPG");
  EXPECT_EQ(fullcat::Find(kOwner, "Café.Jpg")->name, "CAFé.JPG");
  EXPECT_TRUE(fullcat::Find(kOwner, "Åre"));
  EXPECT_FALSE(fullcat::Find(kOwner, "café.png")) << "another name than the one catalogued";
  EXPECT_FALSE(fullcat::Find(kOwner, "photo.jpg.txt")) << "no full name finds an 8.3 record";
  EXPECT_EQ(CheckName("café.jpg", 4).result, CheckResult::Present);
  EXPECT_EQ(AddOne(Named("café.jpg", 4)), AddResult::Duplicate);
  EXPECT_EQ(fullcat::Count(), 3);

  const std::vector<std::string_view> gone = {"café.jpg"};
  EXPECT_EQ(fullcat::Delete(kOwner, gone), std::vector<fullcat::DeleteResult>{fullcat::DeleteResult::Deleted});
  EXPECT_FALSE(fullcat::Find(kOwner, "café.jpg"));
  EXPECT_EQ(Fcpcount(), 2);
}

TEST_F(FullCatalogueTest, EightThreeNamesChangeCompfileDatAndIdxByteForByteAsFcpaddDoes) {
  // The same names, with fingerprints, through the layer here and through Fcpadd in another folder.
  const std::vector<std::string> names = {"PHOTO.JPG", "A.B", "ZED", "PHOTO.PNG", "X_1.TIF"};
  OpenBoth();
  std::vector<fullcat::NewEntry> entries;
  for (std::uint64_t i = 0; i < names.size(); ++i) entries.push_back(Named(names[i], i));
  AddAll(entries);
  AddOne(Named("LATER.GIF", 9));
  fullcat::Close();
  Fcpquit();
  const std::string data = Data(), index = Index();

  home.mkdir("plain");
  ASSERT_EQ(Fcpopen(kOwner, "C:\\plain"), 0);
  auto add = [](const std::string& picid, const std::string& ext, int more) {
    recform rec = Rec(picid, ext, "12/22/26");
    return Fcpadd(kOwner, &rec, more);
  };
  EXPECT_EQ(add("PHOTO", "JPG", 4), 0);
  EXPECT_EQ(add("A", "B", 3), 0);
  EXPECT_EQ(add("ZED", "", 2), 0);
  EXPECT_EQ(add("PHOTO", "PNG", 1), 1);
  EXPECT_EQ(add("X_1", "TIF", 0), 0);
  EXPECT_EQ(add("LATER", "GIF", 0), 0);
  Fcpquit();
  EXPECT_EQ(data, home.read("plain/compfile.dat"));
  EXPECT_EQ(index, home.read("plain/compfile.idx"));
  EXPECT_FALSE(home.exists("plain/compfile.db"));
}

// Runs one statement on the database at path, as another program would.
// Through the store's own VFS, which keeps the checksums of the pages that the statement changes.
void RunSql(const std::string& path, const char* sql) {
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, CompanionVfsName()), SQLITE_OK);
  EXPECT_EQ(sqlite3_exec(db, sql, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  sqlite3_close(db);
}

// A file that is not a sound companion store, planted or damaged where it belongs.
enum class Plant { Link, Folder, Fifo, Garbage, Truncated, Foreign, Newer };

TEST_F(FullCatalogueTest, AnUnusableCompanionStoreIsNamedAndCostsNoEightThreeRecord) {
  struct Case {
    Plant plant;
    const char* why;
  };
  const Case cases[] = {
      {Plant::Link, "it is a symbolic link"},
      {Plant::Folder, "it is a folder"},
      {Plant::Fifo, "it is not a plain file"},
      {Plant::Garbage, "it is not a database"},
      {Plant::Truncated, "it is damaged"},
      {Plant::Foreign, "it is a database of another program"},
      {Plant::Newer, "it was written by a newer version of this program (schema 3)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    messages.clear();
    std::filesystem::remove_all(home.host("tavro"));
    home.mkdir("tavro");
    // A catalogue with names of both kinds and a fingerprint or two.
    OpenBoth();
    std::vector<fullcat::NewEntry> many = {Named("PHOTO.JPG", 1), Named("Beach day.png", 2)};
    for (int i = 0; i < 300; ++i) many.push_back(Named("a rather long name number " + std::to_string(i), 10 + i));
    AddAll(many);
    fullcat::Close();
    Fcpquit();
    const std::string db = home.host("tavro/compfile.db");
    const std::string sound = home.read("tavro/compfile.db");
    switch (c.plant) {
      case Plant::Link:
        std::filesystem::remove(db);
        home.write("elsewhere.db", sound);
        std::filesystem::create_symlink(home.host("elsewhere.db"), db);
        break;
      case Plant::Folder:
        std::filesystem::remove(db);
        std::filesystem::create_directory(db);
        break;
      case Plant::Fifo:
        std::filesystem::remove(db);
        ASSERT_EQ(::mkfifo(db.c_str(), 0600), 0);
        break;
      case Plant::Garbage: home.write("tavro/compfile.db", std::string(8192, 'x')); break;
      case Plant::Truncated: home.write("tavro/compfile.db", sound.substr(0, sound.size() / 3)); break;
      case Plant::Foreign:
      case Plant::Newer: {
        std::filesystem::remove(db);
        companion::Store made;
        ASSERT_EQ(made.Open(db, true, true, 0), companion::OpenStatus::Opened);
        made.Close();
        RunSql(db, c.plant == Plant::Foreign ? "PRAGMA application_id = 7" : "PRAGMA user_version = 3");
        break;
      }
    }
    ASSERT_EQ(Fcpopen(kOwner, kHome), 0);
    messages.clear();
    EXPECT_EQ(fullcat::Open(kOwner, kHome), 1);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find(db), std::string::npos) << messages.texts()[0];
    EXPECT_NE(messages.texts()[0].find(c.why), std::string::npos) << messages.texts()[0];
    messages.clear();

    // The 8.3 names still answer and take adds and deletes; a full name fails with the reason.
    ASSERT_TRUE(fullcat::Find(kOwner, "PHOTO.JPG"));
    EXPECT_EQ(AddOne(Named("NEW.JPG", 3)), AddResult::Added);
    EXPECT_EQ(CheckName("NEW.JPG", 3).result, CheckResult::Present);
    EXPECT_TRUE(messages.calls().empty());
    EXPECT_EQ(AddOne(Named("new long name.jpg", 4)), AddResult::Failed);
    EXPECT_EQ(CheckName("Beach day.png", 2).result, CheckResult::Failed);
    EXPECT_EQ(messages.texts().size(), 2u);
    EXPECT_EQ(Fcpcount(), 2);
    if (c.plant == Plant::Link) {
      EXPECT_EQ(home.read("elsewhere.db"), sound) << "nothing written through the link";
    }
    fullcat::Close();
    Fcpquit();
  }
}

}  // namespace

namespace {

TEST_F(FullCatalogueTest, AnOldCatalogueReadWithoutACompanionStoreAnswersForItsEightThreeNames) {
  WriteFiles(Record("PHOTO", "JPG") + Record("DSC00001", "PNG"), CountBytes(2));
  OpenBoth(FcpAccess::Read);
  EXPECT_FALSE(home.exists("tavro/compfile.db")) << "a reader creates nothing";
  EXPECT_EQ(fullcat::Find(kOwner, "photo.jpg")->name, "PHOTO.JPG");
  EXPECT_EQ(CheckName("DSC00001.PNG", 1).result, CheckResult::Present);
  EXPECT_EQ(CheckName("Beach day.png", 1).result, CheckResult::Absent);
  EXPECT_EQ(Listed(), (std::vector<std::string>{"DSC00001.PNG", "PHOTO.JPG"}));
  EXPECT_EQ(fullcat::Count(), 2);
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(FullCatalogueTest, ACompanionStoreTakenAwayOrALinkInPlaceOfItsJournalIsNamedAndNotWrittenThrough) {
  enum class Plant { Removed, Link, Fifo };
  for (const Plant plant : {Plant::Removed, Plant::Link, Plant::Fifo}) {
    const bool link = plant != Plant::Removed;  // a FIFO fails as a link does, and nothing waits on it
    SCOPED_TRACE(static_cast<int>(plant));
    std::filesystem::remove_all(home.host("tavro"));
    home.mkdir("tavro");
    messages.clear();
    OpenBoth();
    ASSERT_EQ(AddAll({Named("PHOTO.JPG", 1), Named("Beach day.png", 2)}), std::vector<AddResult>(2, AddResult::Added));
    const std::string journal = home.host("tavro/compfile.db-journal");
    if (link) {
      std::filesystem::remove(journal);
      home.write("outside.txt", "keep");
      if (plant == Plant::Link) std::filesystem::create_symlink(home.host("outside.txt"), journal);
      else ASSERT_EQ(::mkfifo(journal.c_str(), 0600), 0);
    } else {
      std::filesystem::remove(home.host("tavro/compfile.db"));
    }
    EXPECT_EQ(AddOne(Named("new long name.jpg", 3)), AddResult::Failed);
    ASSERT_EQ(messages.texts().size(), 1u);
    EXPECT_NE(messages.texts()[0].find(home.host("tavro/compfile.db")), std::string::npos) << messages.texts()[0];
    EXPECT_NE(messages.texts()[0].find(link ? "cannot be opened" : "removed or replaced"), std::string::npos)
        << messages.texts()[0];
    EXPECT_TRUE(fullcat::Find(kOwner, "PHOTO.JPG")) << "the 8.3 record is still there";
    EXPECT_EQ(Fcpcount(), 1);
    if (link) {
      EXPECT_EQ(home.read("outside.txt"), "keep");
    }
    fullcat::Close();
    Fcpquit();
  }
}

// A batch of lookups in one read looks at the catalogue once, whatever the number of names: the
// change number and the companion store's first page are read when the read begins, and each
// name then costs only the record it finds.
TEST_F(FullCatalogueTest, ABatchOfLookupsInOneReadLooksAtTheCatalogueOnce) {
  OpenBoth();
  ASSERT_EQ(AddAll({Named("IMG_20231224_123456.jpg", 1), Named("B.GIF", 2)}).size(), 2u);
  ReopenBoth(FcpAccess::Read);
  FileLog log;
  {
    const fullcat::OneRead read(kOwner);
    for (int i = 0; i < 40; ++i) {
      EXPECT_EQ(CheckName("B.GIF", 2).result, CheckResult::Present);
      EXPECT_EQ(CheckName("IMG_20231224_123456.jpg", 1).result, CheckResult::Present);
      EXPECT_EQ(CheckName("NEW.GIF", 3).result, CheckResult::Absent);
      EXPECT_EQ(CheckName("new_picture_of_mine.jpg", std::nullopt).result, CheckResult::Absent);
    }
  }
  const auto readsOf = [&](const std::string& file) { return std::count(log.Reads().begin(), log.Reads().end(), file); };
  EXPECT_LE(readsOf("compfile.gen"), 1) << "each name looked at whether the catalogue changed";
  EXPECT_LE(readsOf("compfile.db"), 8) << "each name began a read of the companion store";
  EXPECT_TRUE(messages.calls().empty());
}

}  // namespace
