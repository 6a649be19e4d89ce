// The main window's note of the catalogue's folder and size: there from the start, and written
// again after every change made through the dialogs.

#include "app/cataloguenote.h"
#include "platform/kernel/dospath.h"
#include "platform/user/internal/top_window.h"
#include "platform/user/user.h"
#include "resources/ui/findbox.h"
#include "resources/ui/selectbox.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "store/full_catalogue.h"
#include "tests/support/window_fixture.h"

namespace {

// Reads the note from the window itself, so the tests see what the program last wrote there rather
// than a text worked out afresh.
std::string Note() { return user_internal::WindowNote(hwnd); }

// Calls CatalogueNoteText directly, without a running program, so folder and count can be chosen
// freely. C:\tavro becomes the home's host path plus /tavro, while a host path passes through
// unchanged. Only a count of 1 takes the singular; 0 reads "0 entries".
TEST_F(WindowTest, TheNoteNamesTheHostFolderAndTheCountOnlyAsFarAsTheyAreKnown) {
  const std::string home_host = home.path().string();
  struct Case {
    const char* homedir;
    long count;
    std::string note;
  } cases[] = {
      {"C:\\tavro", 22, "Catalogue: " + home_host + "/tavro\n22 entries"},
      {"C:\\tavro", 1, "Catalogue: " + home_host + "/tavro\n1 entry"},
      {"C:\\tavro", 0, "Catalogue: " + home_host + "/tavro\n0 entries"},
      {"/srv/pictures", 100000, "Catalogue: /srv/pictures\n100000 entries"},
      // A drive the map does not know: the folder as configured.
      {"Q:\\archive", 5, "Catalogue: Q:\\archive\n5 entries"},
  };
  for (const Case& c : cases) EXPECT_EQ(CatalogueNoteText(c.homedir, c.count), c.note) << c.homedir;
}

// Follows the count through one run: 3 records at the start, 4 after MEADOW.GIF is added, 3 again
// after TREE is deleted. Each dialog's script is queued before the menu command that opens it.
TEST_F(WindowTest, TheNoteFollowsEveryChangeMadeThroughTheDialogs) {
  MakeCatalogue({"BEACH", "SUNSET", "TREE"});
  const std::string folder = "Catalogue: " + home.path().string() + "/tavro\n";
  RunProgram({[&] {
    EXPECT_EQ(Note(), folder + "3 entries");

    uitest::ExpectDialog("SelectBox", [](HWND hDlg) {
      SetDlgItemText(hDlg, kFileSpecEditId, "MEADOW.GIF");
      // Enter hands the typed name to the dialog; the Add button after it does the cataloguing.
      uitest::PressKey(GetDlgItem(hDlg, kFileSpecEditId), uitest::Key::Enter);
      uitest::Click(hDlg, kAddButtonId);
      uitest::Click(hDlg, kAddExitButtonId);
    });
    ASSERT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_ADD));
    // Lets waiting messages be handled first, so that the note is read after the program has
    // settled.
    uitest::PumpUntilIdle();
    EXPECT_EQ(Note(), folder + "4 entries");

    uitest::ExpectDialog("DeletBox", [](HWND hDlg) {
      // Typed in lower case although the record is TREE: the deletion must find it whatever the
      // case.
      uitest::TypeText(GetDlgItem(hDlg, kNameEditId), "tree");
      uitest::PressKey(hDlg, uitest::Key::Enter);
      uitest::Click(hDlg, kExitButtonId);
    });
    ASSERT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_DELETE));
    uitest::PumpUntilIdle();
    EXPECT_EQ(Note(), folder + "3 entries");
    SendMessage(hwnd, WM_CLOSE, 0, 0);
  }});
  ExpectQuitByItself();
  // The data file keeps the order of adding, so MEADOW follows the two records that remain.
  EXPECT_EQ(DataFileNames(), (std::vector<std::string>{"BEACH", "SUNSET", "MEADOW"}));
}

// HOLIDAY2024 has 11 characters, too many for an 8.3 record, so it is held as a full name beside
// BEACH. The count goes from 1 to 2 and back to 1, which it could not do if only the 8.3 records
// were counted.
TEST_F(WindowTest, TheWindowOpensTheWholeCatalogueAndTheNoteCountsBothKinds) {
  MakeCatalogue({"BEACH"});
  const std::string folder = "Catalogue: " + home.path().string() + "/tavro\n";
  RunProgram({[&] {
    EXPECT_TRUE(fullcat::IsOpen());
    uitest::ExpectDialog("SelectBox", [](HWND hDlg) {
      SetDlgItemText(hDlg, kFileSpecEditId, "HOLIDAY2024.JPEG");
      uitest::PressKey(GetDlgItem(hDlg, kFileSpecEditId), uitest::Key::Enter);
      uitest::Click(hDlg, kAddButtonId);
      EXPECT_EQ(uitest::Text(GetDlgItem(hDlg, kTotalLineId)), "Total Entries: 2");
      uitest::Click(hDlg, kAddExitButtonId);
    });
    ASSERT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_ADD));
    uitest::PumpUntilIdle();
    EXPECT_EQ(Note(), folder + "2 entries");

    uitest::ExpectDialog("DeletBox", [](HWND hDlg) {
      uitest::TypeText(GetDlgItem(hDlg, kNameEditId), "holiday2024.jpeg");
      uitest::PressKey(hDlg, uitest::Key::Enter);
      uitest::Click(hDlg, kExitButtonId);
    });
    ASSERT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_DELETE));
    uitest::PumpUntilIdle();
    EXPECT_EQ(Note(), folder + "1 entry");
    SendMessage(hwnd, WM_CLOSE, 0, 0);
  }});
  ExpectQuitByItself();
  EXPECT_FALSE(fullcat::IsOpen());  // closed before the 8.3 files
  // The full name came and went without touching the 8.3 data file, which still holds its one
  // record.
  EXPECT_EQ(DataFileNames(), (std::vector<std::string>{"BEACH"}));
  EXPECT_TRUE(boxes.calls().empty());
}

}  // namespace
