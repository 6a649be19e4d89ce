// The About box: a framed box without a title bar that only Exit, Enter and Escape close.

#include "app/dialogs.h"
#include "platform/user/user.h"
#include "shell/TAVROLIN.h"
#include "tests/support/window_fixture.h"

namespace {

using uitest::Key;
using uitest::Mod;

// The dialog is opened inside a RunProgram step because its owner, hwnd, is the main window of the
// running program. ASSERT_NE leaves the step at once if no dialog came up, so the checks below it
// don't work on a null handle.
TEST_F(WindowTest, AboutHasNoTitleBarAndTheFocusOnExit) {
  MakeHome();
  RunProgram({[] {
    HWND hDlg = uitest::OpenDialog("AboutBox", hwnd, ABOUTDLGPROC);
    ASSERT_NE(hDlg, 0);
    EXPECT_FALSE(uitest::HasTitleBar(hDlg));
    EXPECT_EQ(uitest::FocusId(hDlg), IDOK);
    EXPECT_TRUE(uitest::IsDefaultButton(GetDlgItem(hDlg, IDOK)));
    EXPECT_EQ(uitest::Text(GetDlgItem(hDlg, IDOK)), "Exit");
  }});
}

TEST_F(WindowTest, AboutClosesWithZeroOnExitEnterAndEscape) {
  struct Way {
    const char* name;
    void (*close)(HWND);
  };
  // The lambdas capture nothing, which is what lets them convert to the plain function pointer in
  // Way.
  const Way ways[] = {
      {"Exit", [](HWND hDlg) { EXPECT_TRUE(uitest::Click(hDlg, IDOK)); }},
      {"Enter", [](HWND hDlg) { uitest::PressKey(hDlg, Key::Enter); }},
      {"Escape", [](HWND hDlg) { uitest::PressKey(hDlg, Key::Escape); }},
  };
  MakeHome();
  RunProgram({[&ways] {
    for (const Way& way : ways) {
      SCOPED_TRACE(way.name);
      HWND hDlg = uitest::OpenDialog("AboutBox", hwnd, ABOUTDLGPROC);
      way.close(hDlg);
      // An open dialog has no result at all, which is different from 0, so this also fails when
      // the key or click closed nothing.
      EXPECT_EQ(uitest::DialogResult(hDlg), 0);
      // A modal dialog disables its owner while it is up. The owner must be usable again before
      // the next round opens another box over it.
      EXPECT_TRUE(IsWindowEnabled(hwnd));
    }
  }});
}

TEST_F(WindowTest, AboutStaysOpenForAnyOtherKeyOrCommand) {
  MakeHome();
  RunProgram({[] {
    HWND hDlg = uitest::OpenDialog("AboutBox", hwnd, ABOUTDLGPROC);
    uitest::PressChar(hDlg, 'x');
    uitest::PressChar(hDlg, 'X', Mod::Ctrl);
    uitest::PressKey(hDlg, Key::Tab);
    uitest::PressKey(hDlg, Key::F4, Mod::Alt);  // no system menu, so no Close
    // 1 and 2 are missing from the list because they are IDOK and IDCANCEL.
    for (WPARAM command : {0u, 3u, 4u, 21u, 109u}) {
      SendMessage(hDlg, WM_COMMAND, command, 0);
    }
    uitest::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(hDlg));
    EXPECT_FALSE(uitest::DialogResult(hDlg));
    EXPECT_TRUE(IsWindow(hwnd));
  }});
}

}  // namespace
