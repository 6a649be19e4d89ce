// The main window's command 5 opens the Add Files dialog, from the menu and from Ctrl+A.

#include <string>
#include <vector>

#include "platform/user/user.h"
#include "resources/ui/selectbox.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "tests/support/window_fixture.h"

namespace {

// Both ways in must lead to the same dialog, owned by the main window, so one script is queued for
// each step before the program starts. The script has to click the exit button itself, because a
// modal dialog holds up the step that opened it.
TEST_F(WindowTest, CtrlAAndTheAddMenuOpenTheAddFilesDialogOverTheMainWindow) {
  MakeHome();
  for (int i = 0; i < 2; ++i) {
    uitest::ExpectDialog("SelectBox", [](HWND hDlg) {
      EXPECT_EQ(uitest::Text(hDlg), "Add File(s) To History");
      EXPECT_EQ(GetParent(hDlg), hwnd);
      EXPECT_TRUE(uitest::Click(hDlg, kAddExitButtonId));
    });
  }
  RunProgram({
      [] { uitest::PressChar(hwnd, 'A', uitest::Mod::Ctrl); },
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_ADD)); },
  });
  EXPECT_EQ(uitest::DialogsRun(), (std::vector<std::string>{"SELECTBOX", "SELECTBOX"}));
  // Zero left over means that each of the two steps used up one script.
  EXPECT_EQ(uitest::PendingDialogs(), 0u);
  EXPECT_TRUE(uitest::Problems().empty());
  EXPECT_TRUE(boxes.calls().empty());
}

}  // namespace
