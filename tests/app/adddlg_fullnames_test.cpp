// The Add Files dialog on the whole catalogue: full names are catalogued whole, every file with
// its fingerprint, a different file under a catalogued name is a conflict that stays selected and
// is named, and reading many files can be cancelled with what was read kept.

#include <QCoreApplication>

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "app/addbatch.h"
#include "app/hashprogress.h"
#include "cli/keep_thumbnails.h"
#include "names/fingerprint.h"
#include "pictures/picture_identity.h"
#include "platform/kernel/wintypes.h"
#include "store/full_catalogue.h"
#include "tests/support/adddlg_fixture.h"
#include "tests/support/look_alike.h"

namespace {

using V = std::vector<std::string>;
using I = std::vector<int>;

class WholeCatalogueAddTest : public AddDialogTest {
 protected:
  void SetUp() override {
    AddDialogTest::SetUp();
    ASSERT_EQ(fullcat::Open(hwnd, Homedir), 0);
  }
  void TearDown() override {
    fullcat::Close();
    AddDialogTest::TearDown();
  }

  // Writes a file into the folder that the dialog shows.
  void WritePicture(const std::string& name, const std::string& bytes) { home.write("tavro/pics/" + name, bytes); }

  // The fingerprint that a file of these bytes has, read from a file outside the shown folder.
  names::Fingerprint PrintOf(const std::string& bytes) {
    const std::string path = home.write("tavro/elsewhere/" + std::to_string(++printed_), bytes);
    const names::FingerprintResult result = names::FingerprintFile(path);
    EXPECT_EQ(result.status, names::FingerprintStatus::Done);
    return result.fingerprint;
  }

  static void Catalogue(const std::string& name, std::optional<names::Fingerprint> print) {
    const fullcat::NewEntry entry{name, "01/02/24", print};
    ASSERT_EQ(fullcat::Add(hwnd, std::span(&entry, 1)).front(), fullcat::AddResult::Added) << name;
  }

  int printed_ = 0;
};

TEST_F(WholeCatalogueAddTest, TheTotalLineCountsBothKindsOfEntryFromTheOpeningOn) {
  Catalogue("Beach day 15.png", std::nullopt);
  Catalogue("IMG_20230103_215292.jpg", std::nullopt);
  Catalogue("PIC00001.JPG", std::nullopt);
  HWND hDlg = Open("\\tavro\\");
  EXPECT_EQ(Text(hDlg, kTotalLineId), "Total Entries: 3");
}

TEST_F(WholeCatalogueAddTest, EveryNameIsCataloguedWholeWithItsFingerprint) {
  struct Case {
    const char* name;
    const char* bytes;
    bool full;
  } cases[] = {
      {"IMG_20230103_215292.jpg", "phone picture", true},
      {"Beach day 15.png", "holiday picture", true},
      {"caf\xC3\xA9.jpg", "accented picture", true},
      {"a.b.c.jpeg", "picture with dots", true},
      {"PIC00001.JPG", "camera picture", false},
  };
  for (const Case& c : cases) WritePicture(c.name, c.bytes);
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));

  EXPECT_EQ(Counters(hDlg), (V{"Selected: 5", "Added: 5", "Duplicates: 0", "Total Entries: 5"}));
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_TRUE(uitest::DialogsRun().empty()) << "a few small files are read without a progress box";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, c.name);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->full, c.full);
    ASSERT_TRUE(entry->fingerprint);
    EXPECT_EQ(entry->fingerprint->size, std::string(c.bytes).size());
  }
  // The 8.3 name is the record it always was, p1 and p2 zero; the full names are kept beside it.
  const recform rec = Stored("PIC00001");
  EXPECT_STREQ(rec.ext, "JPG");
  const std::int32_t p1 = rec.p1, p2 = rec.p2;  // copied out of the packed record
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(p2, 0);
  EXPECT_EQ(Fcpcount(), 1);

  // The same files again: duplicates, all of them, and no conflict to tell of.
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 5", "Added: 0", "Duplicates: 5", "Total Entries: 5"}));
  EXPECT_EQ(Selected(hDlg, kFileListId), (I{0, 1, 2, 3, 4}));
  EXPECT_TRUE(boxes.calls().empty());
}

// A 30-byte record as the data file holds it: picid, ext and date in their fields, p1 and p2 zero.
std::string Record(const std::string& picid, const std::string& ext, const std::string& date) {
  std::string record(sizeof(recform), '\0');
  record.replace(0, picid.size(), picid);
  record.replace(9, ext.size(), ext);
  record.replace(13, date.size(), date);
  return record;
}

TEST_F(WholeCatalogueAddTest, EightThreeNamesAreStoredByteForByteAsEver) {
  for (const char* file : {"a.jpg", "b.jpg", "c.jpeg"}) WritePicture(file, file);
  recform earlier{};
  lstrcpyn(earlier.picid, "B");
  lstrcpyn(earlier.ext, "JPG");
  lstrcpyn(earlier.date, "03/06/96");
  ASSERT_EQ(Fcpadd(hwnd, &earlier, 0), 0);
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));

  EXPECT_EQ(Counters(hDlg), (V{"Selected: 3", "Added: 2", "Duplicates: 1", "Total Entries: 3"}));
  EXPECT_EQ(Selected(hDlg, kFileListId), (I{1}));
  EXPECT_TRUE(boxes.calls().empty());
  const std::string today = TodayDate();
  EXPECT_EQ(home.read("tavro/compfile.dat"),
            Record("B", "JPG", "03/06/96") + Record("A", "JPG", today) + Record("C", "JPE", today));
  EXPECT_EQ(home.read("tavro/compfile.idx"), std::string("\x03\0\0\0", 4));
  // The fingerprints are kept beside the records; the duplicate, added without one, has none.
  EXPECT_TRUE(fullcat::Find(hwnd, "C.JPEG")->fingerprint);
  EXPECT_FALSE(fullcat::Find(hwnd, "B.JPG")->fingerprint);
}

TEST_F(WholeCatalogueAddTest, AnotherPictureOfACataloguedNameIsAddedBesideItAndADuplicateStaysSelected) {
  struct Case {
    const char* name;
    const char* bytes;
    std::optional<std::string> catalogued;  // the name catalogued before, if any
    std::optional<std::string> catalogued_bytes;  // its content; nullopt for a name without a fingerprint
    bool stays_selected;
  } cases[] = {
      {"PIC00001.JPG", "new picture", "PIC00001.JPG", "old picture", false},        // another picture
      {"DSC01513.PNG", "a png", "DSC01513.JPG", "a jpg", false},                   // another, of one 8.3 name
      {"Beach day 15.png", "sand", "beach DAY 15.PNG", "sand", true},              // the same file
      {"IMG_0001 (2).jpg", "copy", "IMG_0001 (2).jpg", std::nullopt, true},        // typed, no fingerprint
      {"new one.jpg", "new", std::nullopt, std::nullopt, false},                   // added
      {"sand copy.png", "sand", std::nullopt, std::nullopt, false},                // added, a copy
  };
  for (const Case& c : cases) {
    WritePicture(c.name, c.bytes);
    if (c.catalogued) {
      Catalogue(*c.catalogued, c.catalogued_bytes ? std::optional(PrintOf(*c.catalogued_bytes)) : std::nullopt);
    }
  }
  const names::Fingerprint oldPicture = PrintOf("old picture");
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));

  EXPECT_EQ(Counters(hDlg), (V{"Selected: 6", "Added: 4", "Duplicates: 2", "Total Entries: 6"}));
  I expected;
  for (const Case& c : cases) {
    if (c.stays_selected) expected.push_back(RowOf(hDlg, kFileListId, c.name));
  }
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(Selected(hDlg, kFileListId), expected);
  EXPECT_EQ(boxes.texts(),
            (V{"This file was added, but the catalogue held the same content already, under another name:\n"
               "sand copy.png, as beach DAY 15.PNG"}));
  // The first picture of a name stays its entry; the other goes beside it.
  EXPECT_EQ(fullcat::Find(hwnd, "PIC00001.JPG")->fingerprint->hash, oldPicture.hash);
  EXPECT_EQ(fullcat::Pictures(hwnd, *fullcat::Find(hwnd, "PIC00001.JPG")).size(), 2u);
  EXPECT_EQ(fullcat::Find(hwnd, "DSC01513.PNG")->name, "DSC01513.JPG");
  EXPECT_EQ(fullcat::Pictures(hwnd, *fullcat::Find(hwnd, "DSC01513.PNG")).back().name, "DSC01513.PNG");
  EXPECT_TRUE(fullcat::Find(hwnd, "NEW ONE.JPG"));
}

// Within one batch: a second file of a name just added is measured against the first (a
// conflict when it differs), and a new name for the first's content is a copy of it.
TEST_F(WholeCatalogueAddTest, AFileOfANameAddedEarlierInTheBatchIsMeasuredAgainstIt) {
  WritePicture("pic1.jpg", "first camera");   // listed, and so added, first
  WritePicture("PIC1.JPG", "second camera");  // one name, told apart by case only
  WritePicture("zcopy.jpg", "first camera");
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));

  // The second camera's picture goes beside the first under their one name, and nothing stays
  // selected; the copy is named.
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 3", "Added: 3", "Duplicates: 0", "Total Entries: 2"}));
  EXPECT_EQ(Selected(hDlg, kFileListId), I{});
  EXPECT_EQ(boxes.texts(),
            (V{"This file was added, but the catalogue held the same content already, under another name:\n"
               "zcopy.jpg, as pic1.jpg"}));
  const std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, "PIC1.JPG");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->fingerprint->hash, PrintOf("first camera").hash);
  const std::vector<fullcat::Entry> pictures = fullcat::Pictures(hwnd, *entry);
  ASSERT_EQ(pictures.size(), 2u);
  EXPECT_EQ(pictures[1].fingerprint->hash, PrintOf("second camera").hash);
}

TEST_F(WholeCatalogueAddTest, ATypedFullNameIsCataloguedWhole) {
  HWND hDlg = Open("\\tavro\\");
  Enter(hDlg, "A B.GIF");  // a blank: no record's name
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Text(hDlg, kAddedLineId), "Added: 1");
  EXPECT_TRUE(fullcat::Find(hwnd, "a b.gif"));
  Enter(hDlg, "*");
  Enter(hDlg, "HOLIDAY2024.JPEG");
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 1", "Duplicates: 0", "Total Entries: 2"}));
  const std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, "holiday2024.jpeg");
  ASSERT_TRUE(entry);
  EXPECT_EQ(entry->name, "HOLIDAY2024.JPEG");
  EXPECT_FALSE(entry->fingerprint);
  EXPECT_EQ(Fcpcount(), 0);

  Enter(hDlg, "*");
  Enter(hDlg, "HOLIDAY2024.JPEG");
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 0", "Duplicates: 1", "Total Entries: 2"}));
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(WholeCatalogueAddTest, ATypedFullNameKeepsItsSpellingAndThePatternsExtension) {
  HWND hDlg = Open("\\tavro\\");
  struct Case {
    const char* pattern;  // typed first, nullptr for none
    const char* typed;
    const char* catalogued;
  } cases[] = {
      {"*.gif", "abcdefghij", "abcdefghij.gif"},
      {"*.Jpeg", "Holiday 2024", "Holiday 2024.Jpeg"},
      {nullptr, "Beach day.png", "Beach day.png"},  // its own extension
      {"*.*", "abcdefghijk", "abcdefghijk"},
      {"*.gif", "sunset", nullptr},                  // an 8.3 name: the record, as ever
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    if (c.pattern) Enter(hDlg, c.pattern);
    Enter(hDlg, c.typed);
    ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
    EXPECT_EQ(Text(hDlg, kAddedLineId), "Added: 1");
    if (!c.catalogued) continue;
    const std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, c.catalogued);
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, c.catalogued);
    EXPECT_EQ(fullcat::Check(hwnd, c.catalogued, std::nullopt).result, fullcat::CheckResult::Present);
  }
  EXPECT_EQ(home.read("tavro/compfile.dat"), Record("SUNSET", "GIF", TodayDate()));
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(WholeCatalogueAddTest, ATypedNameNeverTakesTheFingerprintOfADeletedRecord) {
  names::Fingerprint print;
  print.size = 10;
  const fullcat::NewEntry entry{"PIC00001.JPG", TodayDate(), print};
  ASSERT_EQ(fullcat::Add(hwnd, std::span(&entry, 1)).front(), fullcat::AddResult::Added);
  ASSERT_EQ(Fcpdel(hwnd, "PIC00001"), 0);  // as a program that knows only the 8.3 files deletes

  HWND hDlg = Open("\\tavro\\");
  Enter(hDlg, "PIC00001.JPG");
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Text(hDlg, kAddedLineId), "Added: 1");
  const std::optional<fullcat::Entry> found = fullcat::Find(hwnd, "PIC00001.JPG");
  ASSERT_TRUE(found);
  EXPECT_FALSE(found->fingerprint);
}

TEST_F(WholeCatalogueAddTest, AFileThatWillNotHoldStillIsNotAddedAndStaysSelected) {
  WritePicture("a.jpg", "a");
  WritePicture("gone soon.jpg", "");  // removed before the add: a name only, as ever
  // Sparse, so that a reading takes some milliseconds (never as long as the moment after which
  // the reading box shows) and costs no disk.
  const std::string busy = home.write("tavro/pics/busy.jpg", "");
  std::filesystem::resize_file(busy, std::uintmax_t{32} << 20);
  HWND hDlg = Open("\\tavro\\pics\\");
  std::filesystem::remove(home.host("tavro/pics/gone soon.jpg"));

  // A camera still writing: the file's time moves all through every reading of it.
  std::atomic<bool> stop{false}, started{false};
  std::thread writer([&] {
    for (long n = 1; !stop; ++n) {
      const timespec times[2] = {{n, 0}, {n, 0}};
      utimensat(AT_FDCWD, busy.c_str(), times, 0);
      started = true;
    }
  });
  while (!started) std::this_thread::yield();
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  stop = true;
  writer.join();

  EXPECT_EQ(Counters(hDlg), (V{"Selected: 3", "Added: 2", "Duplicates: 0", "Total Entries: 2"}));
  EXPECT_EQ(Selected(hDlg, kFileListId), (I{RowOf(hDlg, kFileListId, "busy.jpg")}));
  EXPECT_EQ(boxes.texts(), (V{"This file was not added: it could not be read. It stays selected.\n"
                              "busy.jpg: changed while read"}));
  EXPECT_FALSE(fullcat::Find(hwnd, "busy.jpg"));
  EXPECT_TRUE(fullcat::Find(hwnd, "a.jpg")->fingerprint);
  const std::optional<fullcat::Entry> gone = fullcat::Find(hwnd, "gone soon.jpg");
  ASSERT_TRUE(gone);
  EXPECT_FALSE(gone->fingerprint);
}

// Lets Qt run (the progress box's timer among it) until done() or a minute has passed.
template <typename Done>
bool PumpUntil(Done done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

TEST_F(WholeCatalogueAddTest, CancelWhileReadingKeepsWhatWasRead) {
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) WritePicture(name, name);
  // A file large enough to be read for far longer than the test waits: sparse, so it costs no disk.
  const std::string huge = home.write("tavro/pics/huge.bin", "");
  std::filesystem::resize_file(huge, std::uintmax_t{64} << 30);

  std::vector<std::string> linesSeen;
  uitest::ExpectDialog("HashBox", [&linesSeen](HWND hBox) {
    ASSERT_TRUE(PumpUntil([&] { return uitest::Text(GetDlgItem(hBox, kHashFilesLineId)) == "Read 3 of 4 files"; }));
    linesSeen.push_back(uitest::Text(GetDlgItem(hBox, kHashBytesLineId)));
    ASSERT_TRUE(uitest::Click(hBox, IDCANCEL));
    ASSERT_TRUE(PumpUntil([&] { return uitest::DialogResult(hBox).has_value(); }));
  });
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));

  EXPECT_EQ(uitest::DialogsRun(), (V{"HashBox"}));
  ASSERT_EQ(linesSeen.size(), 1u);
  EXPECT_NE(linesSeen[0].find(" of 65536.0 MB"), std::string::npos) << linesSeen[0];
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 4", "Added: 3", "Duplicates: 0", "Total Entries: 3"}));
  EXPECT_EQ(boxes.texts(),
            (V{"Reading was cancelled: 1 file was not read and not added. The files read before stay catalogued."}));
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg"}) {
    const std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, name);
    ASSERT_TRUE(entry) << name;
    EXPECT_TRUE(entry->fingerprint) << name;
  }
  EXPECT_FALSE(fullcat::Find(hwnd, "huge.bin"));
  EXPECT_EQ(Selected(hDlg, kFileListId), I{});
}

}  // namespace

namespace {

std::string Photograph(const std::string& name) {
  std::ifstream in(std::string(TAVROLIN_PICTURE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Add keeps a thumbnail of each picture it adds, decoded in the same box as the hashing, for both
// kinds of name; a file that is no picture, and a picture already catalogued, get none now.
TEST_F(WholeCatalogueAddTest, AddKeepsAThumbnailOfEachPictureAdded) {
  WritePicture("Chelsea on the sofa.jpg", Photograph("chelsea.jpg"));
  WritePicture("COFFEE.JPG", Photograph("coffee.jpg"));
  WritePicture("NOTES.JPG", "no picture at all");
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 3", "Added: 3", "Duplicates: 0", "Total Entries: 3"}));
  for (const char* name : {"Chelsea on the sofa.jpg", "COFFEE.JPG", "NOTES.JPG"}) {
    SCOPED_TRACE(name);
    const std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, name);
    ASSERT_TRUE(entry && entry->fingerprint);
    const std::vector<std::uint8_t> thumbnail = KeptThumbnail(Homedir, *entry->fingerprint);
    if (std::string(name) == "NOTES.JPG") {
      EXPECT_TRUE(thumbnail.empty());
    } else {
      ASSERT_GT(thumbnail.size(), 1000u);
      EXPECT_EQ(thumbnail[0], 0xFF);
    }
  }
  EXPECT_TRUE(boxes.texts().empty());
}

}  // namespace

namespace {

// A look-alike of a catalogued picture is not added: it stays selected as a duplicate does, and
// the box after the add names it with the picture it looks like.
TEST_F(WholeCatalogueAddTest, ALookAlikeStaysSelectedAndIsNamedWithWhatItLooksLike) {
  WritePicture("Chelsea on the sofa.jpg", Photograph("chelsea.jpg"));
  HWND hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  ASSERT_EQ(Counters(hDlg), (V{"Selected: 1", "Added: 1", "Duplicates: 0", "Total Entries: 1"}));
  EndDialog(hDlg, 0);

  const std::string smaller = LookAlike(Photograph("chelsea.jpg"));
  ASSERT_GT(smaller.size(), 1000u);
  WritePicture("IMG-20241213-WA0013.jpg", smaller);
  WritePicture("COFFEE.JPG", Photograph("coffee.jpg"));
  hDlg = Open("\\tavro\\pics\\");
  ASSERT_TRUE(uitest::Click(hDlg, kSelectAllButtonId));
  ASSERT_TRUE(uitest::Click(hDlg, kAddButtonId));
  EXPECT_EQ(Counters(hDlg), (V{"Selected: 3", "Added: 1", "Duplicates: 2", "Total Entries: 2"}));
  EXPECT_EQ(Selected(hDlg, kFileListId), (I{RowOf(hDlg, kFileListId, "Chelsea on the sofa.jpg"),
                                             RowOf(hDlg, kFileListId, "IMG-20241213-WA0013.jpg")}));
  EXPECT_EQ(boxes.texts(), (V{"This picture was not added: the catalogue holds one that looks the same. It stays "
                              "selected, as a duplicate does:\nIMG-20241213-WA0013.jpg, like Chelsea on the sofa.jpg"}));
  EXPECT_FALSE(fullcat::Find(hwnd, "IMG-20241213-WA0013.jpg"));
}

}  // namespace
