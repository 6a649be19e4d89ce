// Search and Delete on a catalogue that holds full names beside 8.3 names: a name of up to 8
// letters goes by the key rule, a longer one (or one no 8.3 name can be) is looked up and deleted
// whole, and the list shows both kinds in catalogue order.

#include <QApplication>
#include <QHelpEvent>
#include <QListView>
#include <QToolTip>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/lstr.h"
#include "platform/user/dialog.h"
#include "platform/user/internal/controls.h"
#include "platform/user/messages.h"
#include "platform/user/window.h"
#include "resources/ui/findbox.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"
#include "store/thumbnails.h"
#include "tests/app/dialog_fixture.h"
#include "tests/support/typed_names.h"

namespace {

using Strings = std::vector<std::string>;

class FullNameDialogTest : public MatchDialogTest {
 protected:
  // The 8.3 names as MakeCatalogue makes them, then the full names added to the whole catalogue,
  // each with the fingerprint given (none where it is nullopt).
  void MakeWholeCatalogue(const Strings& eightThree, const std::vector<fullcat::NewEntry>& full) {
    MakeCatalogue(eightThree);
    for (const fullcat::AddResult result : fullcat::Add(hwnd, full)) ASSERT_EQ(result, fullcat::AddResult::Added);
  }

  // Types text into the name edit; a text with letters outside ASCII, which the harness cannot
  // type, is put there as it is.
  void Type(const std::string& text) {
    SetDlgItemText(hDlg, kNameEditId, "");
    if (Ascii(text)) {
      uitest::TypeText(Item(kNameEditId), text);
    } else {
      SetDlgItemText(hDlg, kNameEditId, text.c_str());
    }
  }

  static bool Ascii(const std::string& text) {
    for (char c : text) {
      if (static_cast<unsigned char>(c) >= 0x80) return false;
    }
    return true;
  }
};

fullcat::NewEntry Full(const char* name) { return {name, "12/22/26", std::nullopt}; }

const Strings kEightThree = {"ABCDEFGH", "BEACH", "SUNSET"};
const std::vector<fullcat::NewEntry> kFull = {Full("ABCDEFGHIJ"), Full("Beach day 15.png"), Full("caf\xC3\xA9.jpg"),
                                              Full("IMG_20230103_215292.jpg"), Full("a.b.c")};
// Catalogue order: by key, the two kinds merged.
const Strings kAll = {"a.b.c", "ABCDEFGH", "ABCDEFGHIJ", "BEACH", "Beach day 15.png", "caf\xC3\xA9.jpg",
                      "IMG_20230103_215292.jpg", "SUNSET"};

TEST_F(FullNameDialogTest, SearchTakesALongNameWholeAndAShortOneByTheKeyRule) {
  struct Case {
    const char* typed;
    bool whole;
    BoxShown result;
    const char* firstRow;
  } cases[] = {
      {"abcdefghij", true, kWasFound, "ABCDEFGHIJ"},  // never cut to ABCDEFGH
      {"abcdefghik", true, kNotFound, "BEACH"},
      {"abcdefgh", false, kWasFound, "ABCDEFGH"},      // the key rule, as ever
      {"abcdefgh.jpeg", false, kWasFound, "ABCDEFGH"},  // an 8.3 file name: the key rule cuts at the dot
      {"beach day 15.png", true, kWasFound, "Beach day 15.png"},
      {"CAF\xC3\x89.JPG", true, kWasFound, "caf\xC3\xA9.jpg"},  // case folded beyond ASCII too
      {"img_20230103_215292.jpg", true, kWasFound, "IMG_20230103_215292.jpg"},
      // A full name is found by its name without the extension too.
      {"img_20230103_215292", true, kWasFound, "IMG_20230103_215292.jpg"},
      {"img_20230103_215292.png", true, kNotFound, "SUNSET"},  // but another extension is another name
      {"a.b.c", true, kWasFound, "a.b.c"},  // several dots: not the 8.3 name A
  };
  MakeWholeCatalogue(kEightThree, kFull);
  OpenFind();
  EXPECT_EQ(Rows(), kAll);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    uitest::Click(hDlg, kActionButtonId);
    EXPECT_EQ(ResultBox(), c.result);
    const Strings rows = Rows();
    ASSERT_FALSE(rows.empty());
    EXPECT_EQ(rows.front(), c.firstRow);
    // The whole text is selected, however long, so that the next name typed replaces it; the key
    // rule selects its 10 characters, as ever.
    const int length = static_cast<int>(EditText().size());
    if (Ascii(c.typed)) {
      EXPECT_EQ(uitest::EditSelection(Item(kNameEditId)).second, c.whole ? length : std::min(length, 10));
    }
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(FullNameDialogTest, SearchFindsAndListsWhatTheCommandLineFindsAndListsForEveryTypedName) {
  std::vector<fullcat::NewEntry> full;
  for (const char* name : typed_names::kFull) full.push_back(Full(name));
  MakeWholeCatalogue(Strings(typed_names::kEightThree.begin(), typed_names::kEightThree.end()), full);
  OpenFind();
  for (const typed_names::Case& c : typed_names::kCases) {
    SCOPED_TRACE(c.text);
    Type(c.text);
    const Strings listed = Rows();
    EXPECT_EQ(listed.empty() ? "(none)" : listed.front(), c.listed ? c.listed : "(none)");
    uitest::Click(hDlg, kActionButtonId);
    EXPECT_EQ(ResultBox(), c.found ? kWasFound : kNotFound);
    // The list starts from what was looked up, so a name found is its first row.
    const Strings rows = Rows();
    if (c.found) {
      ASSERT_FALSE(rows.empty());
      EXPECT_EQ(rows.front(), c.found);
    }
  }
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(FullNameDialogTest, TheListAndMoreGoInCatalogueOrderAcrossBothKinds) {
  const Strings eightThree = Names(20);
  std::vector<fullcat::NewEntry> full = {Full("PIC00004 (copy).jpg"), Full("PIC00010 edited.png"),
                                         Full("pic00019 \xC3\xA9t\xC3\xA9.jpg"), Full("ZZ top.png")};
  MakeWholeCatalogue(eightThree, full);
  Strings all = eightThree;
  all.insert(all.begin() + 5, "PIC00004 (copy).jpg");
  all.insert(all.begin() + 12, "PIC00010 edited.png");
  all.insert(all.end(), {"pic00019 \xC3\xA9t\xC3\xA9.jpg", "ZZ top.png"});

  OpenFind();
  EXPECT_EQ(Rows(), Strings(all.begin(), all.begin() + 16));
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(Rows(), all);  // a full name as the last row goes on after itself, never twice
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(Rows(), all);

  // Typed text lists from itself: a long text from where it would stand.
  Type("pic00010 e");
  EXPECT_EQ(Rows().front(), "PIC00010 edited.png");
  Type("pic00010");
  EXPECT_EQ(Rows().front(), "PIC00010");
}

// Each change of the edit lists from the store without reading the records of rows it shows; a
// record is read only where a full name of the same base stands beside its picid, whose ext then
// decides which comes first, as the command line's listing orders them.
TEST_F(FullNameDialogTest, EachKeyReadsARecordOnlyWhereAFullNameOfItsBaseDecidesTheOrder) {
  MakeWholeCatalogue(Names(20), {Full("pic00004.a b"), Full("pic00010.x y"), Full("PIC00012 edited.png")});
  OpenFind();
  struct Case {
    const char* text;
    Strings firstRows;
    long recordsRead;  // each a seek of the data file
  } cases[] = {
      {"PIC0000", {"PIC00000", "PIC00001", "PIC00002", "PIC00003", "pic00004.a b", "PIC00004"}, 2},
      {"PIC00004", {"pic00004.a b", "PIC00004", "PIC00005"}, 2},  // the ext "A B" sorts before GIF
      {"PIC00010", {"PIC00010", "pic00010.x y", "PIC00011", "PIC00012", "PIC00012 edited.png"}, 1},
      {"PIC00012 E", {"PIC00012 edited.png", "PIC00013"}, 0},
      {"PIC00013", {"PIC00013", "PIC00014"}, 0},
  };
  // What a change costs beside its rows (the look at whether the catalogue is current): that of
  // a key after which no full name stands.
  faults::Reset();
  SetDlgItemText(hDlg, kNameEditId, "PIC00019");
  ASSERT_EQ(Rows(), Strings{"PIC00019"});
  const long besideRows = faults::FileCallsMade(FileCall::Seek);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    faults::Reset();
    SetDlgItemText(hDlg, kNameEditId, c.text);
    const Strings rows = Rows();
    ASSERT_GE(rows.size(), c.firstRows.size());
    EXPECT_EQ(Strings(rows.begin(), rows.begin() + static_cast<long>(c.firstRows.size())), c.firstRows);
    EXPECT_EQ(faults::FileCallsMade(FileCall::Seek) - besideRows, c.recordsRead);
  }
}

// A page that ends on an 8.3 name beside which full names of its base sort first: More goes on
// after the last row, never back to them.
TEST_F(FullNameDialogTest, MoreAfterAnEightThreeNameGoesOnAfterIt) {
  MakeWholeCatalogue(Names(20), {Full("pic00014.a b"), Full("pic00014.b c")});
  Strings all = Names(20);
  all.insert(all.begin() + 14, {"pic00014.a b", "pic00014.b c"});
  OpenFind();
  ASSERT_EQ(Rows(), Strings(all.begin(), all.begin() + 16));
  SetDlgItemText(hDlg, kNameEditId, "PIC00001");
  ASSERT_EQ(Rows().back(), "PIC00014");
  uitest::Click(hDlg, kMoreButtonId);
  EXPECT_EQ(Rows(), Strings(all.begin() + 1, all.end()));
}

TEST_F(FullNameDialogTest, BothDialogsShowALongNameWholeOnceMadeLargerWithTheButtonsBesideAndBelow) {
  MakeWholeCatalogue({"BEACH"}, {Full("PXL_20240601_101112345.jpg")});
  for (const bool search : {true, false}) {
    SCOPED_TRACE(search ? "Search" : "Delete");
    hDlg = search ? OpenFind() : OpenDelete();
    ASSERT_NE(hDlg, 0);
    EXPECT_EQ(Rows(), (Strings{"BEACH", "PXL_20240601_101112345.jpg"})) << "the row holds the name whole";
    auto* view = static_cast<QListView*>(user_internal::FindControl(Item(kMatchListId))->widget());
    const int needed = view->fontMetrics().horizontalAdvance("PXL_20240601_101112345.jpg");
    ASSERT_GT(needed, view->viewport()->width()) << "at the template's size the name is shortened";

    const std::vector<int> besideAndBelow = search ? std::vector<int>{kMoreButtonId, kInfoButtonId, kActionButtonId,
                                                                      kExitButtonId, kHelpButtonId}
                                                   : std::vector<int>{kActionButtonId, kExitButtonId, kHelpButtonId};
    std::vector<RECT> was;
    for (int id : besideAndBelow) was.push_back(uitest::ControlRect(Item(id)));
    const RECT edit = uitest::ControlRect(Item(kNameEditId));
    RECT outer;
    GetWindowRect(hDlg, &outer);
    const int dx = 160, dy = 90;
    SetWindowPos(hDlg, 0, 0, 0, outer.right - outer.left + dx, outer.bottom - outer.top + dy, SWP_NOMOVE | SWP_NOZORDER);
    uitest::PumpUntilIdle();

    EXPECT_LT(needed, view->viewport()->width());
    EXPECT_GT(view->height(), view->sizeHintForRow(0) * 7);
    for (std::size_t i = 0; i < besideAndBelow.size(); ++i) {
      const RECT now = uitest::ControlRect(Item(besideAndBelow[i]));
      const bool beside = besideAndBelow[i] == kMoreButtonId || besideAndBelow[i] == kInfoButtonId;
      EXPECT_EQ(now.left - was[i].left, beside ? dx : 0) << "control " << besideAndBelow[i];
      EXPECT_EQ(now.top - was[i].top, beside ? 0 : dy) << "control " << besideAndBelow[i];
    }
    const RECT editNow = uitest::ControlRect(Item(kNameEditId));
    EXPECT_EQ(std::make_pair(editNow.left, editNow.right), std::make_pair(edit.left, edit.right));
    ASSERT_TRUE(uitest::Click(hDlg, kExitButtonId));
    uitest::PumpUntilIdle();
  }
}

TEST_F(FullNameDialogTest, InfoShowsTheNameWholeAndTheFingerprintWhereKnown) {
  names::Fingerprint print;
  print.size = 123456;
  print.hash = {0x0123456789ABCDEFull, 0x1122334455667788ull};
  std::vector<fullcat::NewEntry> full = {{"Beach day 15.png", "12/22/26", print}, Full("Beach day 16.png")};
  MakeWholeCatalogue({"BEACH"}, full);
  OpenFind();
  ASSERT_EQ(Rows(), (Strings{"BEACH", "Beach day 15.png", "Beach day 16.png"}));

  for (int row : {1, 2, 0}) {
    uitest::DoubleClickRow(Item(kMatchListId), row);
  }
  EXPECT_EQ(boxes.texts(), (Strings{"Name Beach day 15.png\n Extension png\n Date 12/22/26\n Size 123456 bytes\n"
                                    " Hash 0123456789abcdef1122334455667788",
                                    "Name Beach day 16.png\n Extension png\n Date 12/22/26",
                                    // An 8.3 name without a fingerprint: as it always was.
                                    "Name BEACH .GIF\n Date 03/06/96"}));
}

TEST_F(FullNameDialogTest, DeleteTakesALongNameWholeAndLeavesTheShortOne) {
  MakeWholeCatalogue(kEightThree, kFull);
  OpenDelete();
  struct Case {
    const char* typed;
    BoxShown result;
  } cases[] = {
      {"abcdefghij", kDeleted},
      {"abcdefghij", kNotFound},  // gone; ABCDEFGH was never touched
      {"a.b.c", kDeleted},
      {"caf\xC3\xA9.jpg", kDeleted},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    uitest::Click(hDlg, kActionButtonId);
    EXPECT_EQ(ResultBox(), c.result);
  }
  EXPECT_EQ(Catalogue(), kEightThree);

  // A full name picked from the list goes into the edit whole, and Enter deletes it.
  Type("beach");
  ASSERT_EQ(Rows().at(1), "Beach day 15.png");
  uitest::DoubleClickRow(Item(kMatchListId), 1);
  EXPECT_EQ(EditText(), "Beach day 15.png");
  EXPECT_EQ(Rows().front(), "Beach day 15.png");
  EXPECT_EQ(uitest::FocusId(hDlg), kActionButtonId);
  uitest::PressKey(hDlg, uitest::Key::Enter);
  EXPECT_EQ(ResultBox(), kDeleted);
  EXPECT_FALSE(fullcat::Find(hwnd, "beach day 15.png"));
  EXPECT_EQ(fullcat::Count(), 4);  // the three 8.3 names and IMG_20230103_215292.jpg
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(FullNameDialogTest, AFingerprintGoesWithTheRecordThatDeleteTakesAway) {
  names::Fingerprint print;
  print.size = 10;
  MakeWholeCatalogue({}, {{"PIC00001.JPG", "12/22/26", print}});
  OpenDelete();
  Type("pic00001");
  uitest::Click(hDlg, kActionButtonId);
  ASSERT_EQ(ResultBox(), kDeleted);

  // The same name again, by a program that knows only the 8.3 files: not the file read before.
  recform again{};
  lstrcpyn(again.picid, "PIC00001");
  lstrcpyn(again.ext, "JPG");
  lstrcpyn(again.date, "12/22/26");
  ASSERT_EQ(Fcpadd(hwnd, &again, 0), 0);
  const std::optional<fullcat::Entry> entry = fullcat::Find(hwnd, "PIC00001.JPG");
  ASSERT_TRUE(entry);
  EXPECT_FALSE(entry->fingerprint);
}

}  // namespace

namespace {

// Info shows the thumbnail kept of the entry's picture where its icon would be, and the row's
// tooltip shows it over the list, for an 8.3 name and a full name alike; an entry without one
// shows neither.
TEST_F(FullNameDialogTest, InfoShowsTheKeptThumbnailOfTheEntrysPicture) {
  names::Fingerprint shown{1234, 0, {0x1111, 0x2222}}, other{99, 0, {0x3333, 0x4444}};
  MakeWholeCatalogue({"APPLE"}, {{"SUNSET.JPG", "12/22/26", shown}, {"Beach day 15.png", "12/22/26", shown},
                                 {"ZEBRA.JPG", "12/22/26", other}});
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
  // The thumbnails live beside the catalogue of the program's home folder.
  std::snprintf(Homedir, sizeof Homedir, "%s", home.host("tavro").c_str());
  {
    thumbs::ThumbnailFile file;
    ASSERT_TRUE(file.Open(*HostPath(Homedir), true)) << file.error();
    ASSERT_TRUE(file.Put(std::vector<thumbs::Thumbnail>{{shown, jpeg}}));
  }
  OpenFind();
  struct Case {
    const char* row;
    bool withPicture;
  } cases[] = {{"Beach day 15.png", true}, {"SUNSET", true}, {"ZEBRA", false}, {"APPLE", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    const Strings rows = Rows();
    const auto at = std::find(rows.begin(), rows.end(), c.row);
    ASSERT_NE(at, rows.end());
    const int row = static_cast<int>(at - rows.begin());
    // The pointer resting on the row: its tooltip shows the picture above the whole name.
    auto* view = static_cast<QListView*>(user_internal::FindControl(Item(kMatchListId))->widget());
    const QPoint inRow = view->visualRect(view->model()->index(row, 0)).center();
    QHelpEvent rest(QEvent::ToolTip, inRow, view->viewport()->mapToGlobal(inRow));
    QApplication::sendEvent(view->viewport(), &rest);
    const std::string tip = QToolTip::isVisible() ? QToolTip::text().toStdString() : "";
    const std::string picture = "data:image/jpeg;base64," +
                                QByteArray(reinterpret_cast<const char*>(jpeg.data()), jpeg.size()).toBase64().toStdString();
    EXPECT_EQ(tip.find(picture) != std::string::npos, c.withPicture) << tip;
    QToolTip::hideText();

    uitest::ClickRow(Item(kMatchListId), row);
    uitest::Click(hDlg, kInfoButtonId);
    ASSERT_FALSE(boxes.calls().empty());
    EXPECT_EQ(boxes.calls().back().picture, c.withPicture ? jpeg : std::vector<std::uint8_t>{});
  }
}

}  // namespace

namespace {

// Delete takes away the thumbnail of a picture that no catalogued name shows any more, by the key
// rule or whole; one that another name still shows stays.
TEST_F(FullNameDialogTest, DeleteTakesAwayTheThumbnailsThatNoNameShowsAnyMore) {
  names::Fingerprint shared{1234, 0, {0x1111, 0x2222}}, own{99, 0, {0x3333, 0x4444}};
  MakeWholeCatalogue({}, {{"SUNSET.JPG", "12/22/26", shared}, {"Beach day 15.png", "12/22/26", shared},
                          {"ZEBRA.JPG", "12/22/26", own}});
  std::snprintf(Homedir, sizeof Homedir, "%s", home.host("tavro").c_str());
  const std::vector<std::uint8_t> jpeg = {0xFF, 0xD8, 0xFF, 0xE0, 1, 2, 3, 0xFF, 0xD9};
  {
    thumbs::ThumbnailFile file;
    ASSERT_TRUE(file.Open(*HostPath(Homedir), true)) << file.error();
    ASSERT_TRUE(file.Put(std::vector<thumbs::Thumbnail>{{shared, jpeg}, {own, jpeg}}));
  }
  const auto kept = [](const names::Fingerprint& content) {
    thumbs::ThumbnailFile file;
    return file.Open(*HostPath(Homedir), false) && file.Get(content).has_value();
  };
  OpenDelete();
  struct Case {
    const char* typed;
    bool sharedKept, ownKept;
  } cases[] = {
      {"sunset", true, true},  // Beach day 15.png shows the same picture
      {"Beach day 15.png", false, true},
      {"zebra", false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Type(c.typed);
    uitest::Click(hDlg, kActionButtonId);
    ASSERT_EQ(ResultBox(), kDeleted);
    EXPECT_EQ(kept(shared), c.sharedKept);
    EXPECT_EQ(kept(own), c.ownKept);
  }
  EXPECT_TRUE(boxes.calls().empty());
}

}  // namespace

namespace {

// Info shows each picture of a name, its first first, with when it was taken.
TEST_F(FullNameDialogTest, InfoShowsEveryPictureOfTheNameAndWhenItWasTaken) {
  fullcat::PictureKeys jpeg;
  jpeg.taken = "2024-06-01T10:11:12";
  const names::Fingerprint first{1234, 0, {0x1111, 0x2222}}, raw{5678, 0, {0x3333, 0x4444}};
  MakeWholeCatalogue({"APPLE"}, {});
  const std::vector<fullcat::NewEntry> pictures = {{"SUNSET.JPG", "06/01/24", first, jpeg},
                                                   {"SUNSET.CR2", "06/02/24", raw, {}}};
  const std::vector<fullcat::AddResult> added = fullcat::Add(hwnd, pictures);
  ASSERT_EQ(added, (std::vector<fullcat::AddResult>{fullcat::AddResult::Added, fullcat::AddResult::AddedPicture}));
  OpenFind();
  const Strings rows = Rows();
  const auto at = std::find(rows.begin(), rows.end(), "SUNSET");
  ASSERT_NE(at, rows.end());
  uitest::ClickRow(Item(kMatchListId), static_cast<int>(at - rows.begin()));
  uitest::Click(hDlg, kInfoButtonId);
  EXPECT_EQ(boxes.texts(), Strings{"Name SUNSET .JPG\n Date 06/01/24\n Size 1234 bytes\n Hash " + first.hash.Hex() +
                                   "\n Taken 2024-06-01 10:11:12\n\nAlso SUNSET.CR2\n Date 06/02/24\n Size 5678 bytes\n Hash " +
                                   raw.hash.Hex()});
}

}  // namespace
