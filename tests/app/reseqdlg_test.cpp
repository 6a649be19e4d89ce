// The Resequence dialog over the running program: each Proceed rewrites the data file in sorted
// order and reopens the store, the dialog stays open until Exit or Escape, and a store that cannot
// be reopened ends the program.

#include <cstdio>
#include <cstring>
#include <filesystem>

#include "app/dialogs.h"
#include "platform/kernel/msgbox.h"
#include "platform/user/user.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/support/window_fixture.h"

namespace {

using uitest::Key;

class ReseqDialogTest : public WindowTest {
 protected:
  // Runs the program with the Resequence dialog opened over it, and body acting on the dialog.
  int WithDialog(std::function<void(HWND)> body) {
    return RunProgram({[body] {
      HWND hDlg = uitest::OpenDialog("ReseqBox", hwnd, RESEQDLGPROC);
      ASSERT_NE(hDlg, 0);
      body(hDlg);
    }});
  }

  // Every name finds its own record: the table names the slots the records now lie in.
  static void ExpectEveryNameFindsItsRecord(const std::vector<std::string>& names) {
    for (const std::string& name : names) {
      recform record{};
      std::snprintf(record.picid, sizeof record.picid, "%s", name.c_str());
      ASSERT_EQ(Fcpget(hwnd, &record), 0) << name;
      EXPECT_STREQ(record.picid, name.c_str());
      EXPECT_STREQ(record.ext, "GIF");
    }
  }
};

TEST_F(ReseqDialogTest, OpensTitledWithTheFocusOnProceed) {
  MakeHome();
  WithDialog([](HWND hDlg) {
    EXPECT_EQ(uitest::Text(hDlg), "Resquence Database");
    EXPECT_EQ(uitest::FocusId(hDlg), IDOK);
    EXPECT_TRUE(uitest::IsDefaultButton(GetDlgItem(hDlg, IDOK)));
    EXPECT_TRUE(uitest::HasTitleBar(hDlg));
    EXPECT_FALSE(uitest::HasCloseBox(hDlg));
    EXPECT_EQ(uitest::TabOrder(hDlg), (std::vector<int>{IDOK, IDCANCEL}));
    EXPECT_FALSE(IsWindowEnabled(hwnd)) << "the main window takes input under a modal dialog";
  });
}

// Enter is Proceed. Twice in a row runs the whole cycle twice; the configuration is read again each
// time, the cursor shows the hourglass meanwhile, and the dialog stays open.
TEST_F(ReseqDialogTest, ProceedResequencesAndReopensEveryTimeAndStaysOpen) {
  MakeCatalogue({"CHARLIE", "ALPHA", "BRAVO"});
  ASSERT_EQ(DataFileNames(), (std::vector<std::string>{"CHARLIE", "ALPHA", "BRAVO"}));
  HCURSOR wait = LoadCursor(0, IDC_WAIT);
  HCURSOR arrow = LoadCursor(0, IDC_ARROW);
  WithDialog([&](HWND hDlg) {
    home.write("tavro/TAVRO.INI", "[TavroLin]\nfname=FIRST\n");
    uitest::PressKey(hDlg, Key::Enter);
    EXPECT_EQ(DataFileNames(), (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE"}));
    EXPECT_EQ(Fcpcount(), 3);
    ExpectEveryNameFindsItsRecord({"ALPHA", "BRAVO", "CHARLIE"});
    EXPECT_STREQ(dfault.name, "FIRST");

    home.write("tavro/TAVRO.INI", "[TavroLin]\nfname=SECOND\n");
    uitest::PressKey(hDlg, Key::Enter);
    EXPECT_EQ(DataFileNames(), (std::vector<std::string>{"ALPHA", "BRAVO", "CHARLIE"}));
    ExpectEveryNameFindsItsRecord({"ALPHA", "BRAVO", "CHARLIE"});
    EXPECT_STREQ(dfault.name, "SECOND");

    EXPECT_TRUE(IsWindow(hDlg));
    EXPECT_FALSE(uitest::DialogResult(hDlg));
    EXPECT_EQ(uitest::CursorsSet(), (std::vector<HCURSOR>{wait, arrow, wait, arrow}));
    EXPECT_EQ(GetCursor(), arrow);
  });
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(ReseqDialogTest, AnEmptyCatalogueIsStillClosedAndReopened) {
  MakeCatalogue({});
  WithDialog([this](HWND hDlg) {
    EXPECT_TRUE(uitest::Click(hDlg, IDOK));
    EXPECT_TRUE(home.exists("tavro/compfile.tmp"));
    EXPECT_EQ(Fcpcount(), 0);
    EXPECT_TRUE(IsWindow(hDlg));
    // Reopened: an add goes through.
    recform record{};
    std::strcpy(record.picid, "NEW");
    EXPECT_EQ(Fcpadd(hwnd, &record, 0), 0);
  });
  EXPECT_TRUE(boxes.calls().empty());
}

// A rewrite that fails has said so and left the data file alone; the store is reopened all the
// same and the dialog stays.
TEST_F(ReseqDialogTest, AFailedRewriteLeavesTheDataFileAndReopens) {
  MakeCatalogue({"CHARLIE", "ALPHA"});
  home.mkdir("tavro/compfile.tmp");  // the work file cannot be made
  WithDialog([this](HWND hDlg) {
    uitest::PressKey(hDlg, Key::Enter);
    EXPECT_EQ(DataFileNames(), (std::vector<std::string>{"CHARLIE", "ALPHA"}));
    EXPECT_EQ(Fcpcount(), 2);
    ExpectEveryNameFindsItsRecord({"ALPHA", "CHARLIE"});
    EXPECT_TRUE(IsWindow(hDlg));
    EXPECT_TRUE(IsWindow(hwnd));
  });
  ASSERT_EQ(boxes.calls().size(), 1u);
  EXPECT_EQ(boxes.calls()[0].owner, hwnd) << "the store's message belongs to the main window";
}

TEST_F(ReseqDialogTest, ExitAndEscapeEndItWithZeroAndChangeNothing) {
  MakeCatalogue({"CHARLIE", "ALPHA"});
  RunProgram({
      [] {
        HWND hDlg = uitest::OpenDialog("ReseqBox", hwnd, RESEQDLGPROC);
        EXPECT_TRUE(uitest::Click(hDlg, IDCANCEL));
        EXPECT_EQ(uitest::DialogResult(hDlg), 0);
      },
      [] {
        HWND hDlg = uitest::OpenDialog("ReseqBox", hwnd, RESEQDLGPROC);
        uitest::PressKey(hDlg, Key::Escape);
        EXPECT_EQ(uitest::DialogResult(hDlg), 0);
        EXPECT_TRUE(IsWindowEnabled(hwnd));
      },
  });
  EXPECT_EQ(DataFileNames(), (std::vector<std::string>{"CHARLIE", "ALPHA"}));
  EXPECT_TRUE(uitest::CursorsSet().empty());
}

// The reopening fails (the home folder named in the program INI file is gone): the store's message,
// then the shell's, with the arrow back before it, and the program shuts down as Exit does.
TEST_F(ReseqDialogTest, AFailedReopeningEndsTheProgram) {
  MakeCatalogue({"ALPHA"});
  std::vector<std::pair<std::string, HCURSOR>> shown;
  SetMessageBoxService([&shown](const MessageBoxCall& call) {
    shown.emplace_back(call.text, GetCursor());
    return IDOK;
  });
  HWND mainWindow = 0;
  HWND dialog = 0;
  int result = WithDialog([&](HWND hDlg) {
    mainWindow = hwnd;
    dialog = hDlg;
    home.write(".config/tavrolin/TAVROLIN.INI", "[TavroLin]\nhomedir=C:\\gone\n");
    uitest::PressKey(hDlg, Key::Enter);
    EXPECT_FALSE(IsWindow(hDlg));
    EXPECT_FALSE(IsWindow(mainWindow));
    EXPECT_EQ(uitest::PendingQuit(), 0);
    EXPECT_EQ(Fcpcount(), 0);
  });
  EXPECT_EQ(result, 0);
  ExpectQuitByItself();
  ASSERT_EQ(shown.size(), 2u);
  EXPECT_EQ(shown[0].first, "FCP005 error reopening data file");
  EXPECT_EQ(shown[1].first, "Init Failed - review the help Resequence topic");
  EXPECT_EQ(shown[1].second, LoadCursor(0, IDC_ARROW)) << "the hourglass stayed over the failure box";
  EXPECT_EQ(GetCursor(), LoadCursor(0, IDC_ARROW));
  ASSERT_FALSE(help.calls().empty());
  EXPECT_EQ(help.calls().back().command, HELP_QUIT);
  SetMessageBoxService({});
}

}  // namespace
