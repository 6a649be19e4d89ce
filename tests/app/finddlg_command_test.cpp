// The main window's commands 10 and 2 open the Search and Delete dialogs, from the menu and from
// Ctrl+F and Ctrl+D, over the catalogue that the start-up opened. The harness names the templates
// that DialogBox found.

#include <string>
#include <vector>

#include "platform/user/user.h"
#include "resources/ui/deletbox.h"
#include "resources/ui/findbox.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/support/window_fixture.h"

namespace {

using Strings = std::vector<std::string>;

TEST_F(WindowTest, CtrlFAndTheSearchMenuOpenTheSearchDialogOverTheMainWindow) {
  // The names are given out of order, so the sorted rows below show the catalogue's order and not
  // that of adding.
  MakeCatalogue({"TREE", "SUNSET", "BEACH"});
  // One handler is queued for each opening, before the program runs, because DialogBox returns
  // only once the dialog has ended. Each handler must therefore close its dialog itself.
  for (int i = 0; i < 2; ++i) {
    uitest::ExpectDialog("FindBox", [](HWND hDlg) {
      EXPECT_EQ(uitest::Text(hDlg), "Search For a Match");
      EXPECT_EQ(GetParent(hDlg), hwnd);
      EXPECT_EQ(uitest::Rows(GetDlgItem(hDlg, kMatchListId)), (Strings{"BEACH", "SUNSET", "TREE"}));
      uitest::TypeText(GetDlgItem(hDlg, kNameEditId), "sunset");
      uitest::PressKey(hDlg, uitest::Key::Enter);
      EXPECT_EQ(uitest::Rows(GetDlgItem(hDlg, kMatchListId)), (Strings{"SUNSET", "TREE"}));
      EXPECT_TRUE(uitest::Click(hDlg, kExitButtonId));
    });
  }
  RunProgram({
      [] { uitest::PressChar(hwnd, 'F', uitest::Mod::Ctrl); },
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_SEARCH)); },
  });
  EXPECT_EQ(uitest::DialogsRun(), (Strings{"FINDBOX", "FINDBOX"}));
  // Nothing left pending means that both the key and the menu command really opened a dialog.
  EXPECT_EQ(uitest::PendingDialogs(), 0u);
  EXPECT_TRUE(uitest::Problems().empty());
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(WindowTest, CtrlDAndTheDeleteMenuOpenTheDeleteDialogOverTheMainWindow) {
  MakeCatalogue({"TREE", "SUNSET", "BEACH"});
  for (const char* name : {"sunset", "tree"}) {
    // The name is captured by value because the handler runs long after this loop has ended.
    uitest::ExpectDialog("DeletBox", [name](HWND hDlg) {
      EXPECT_EQ(uitest::Text(hDlg), "Delete Item from History");
      EXPECT_EQ(GetParent(hDlg), hwnd);
      uitest::TypeText(GetDlgItem(hDlg, kNameEditId), name);
      uitest::PressKey(hDlg, uitest::Key::Enter);
      EXPECT_TRUE(uitest::PressKey(hDlg, uitest::Key::Escape));
    });
  }
  RunProgram({
      [] { uitest::PressChar(hwnd, 'D', uitest::Mod::Ctrl); },
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_DELETE)); },
  });
  // The dialogs are asked for as "DeletBox" but reported under the template's own name, in
  // capitals.
  EXPECT_EQ(uitest::DialogsRun(), (Strings{"DELETBOX", "DELETBOX"}));
  EXPECT_TRUE(uitest::Problems().empty());
  // The dialog opened by Ctrl+D deleted SUNSET and the one from the menu TREE, so only BEACH
  // remains in the data file.
  EXPECT_EQ(DataFileNames(), Strings{"BEACH"});
}

}  // namespace
