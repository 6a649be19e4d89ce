// Every window of the program lies wholly on the screen: the main window where the system puts it
// and where the user moved it, each dialog opened over it (also when its template's place would
// run off the screen), and the help window. CTest runs this program once for each screen and scale
// (QT_SCALE_FACTOR and the offscreen platform's screen, set in tests/app.cmake); the sizes here
// are the screen's logical pixels, as the program sees them.

#include <QApplication>
#include <QGuiApplication>
#include <QTimer>
#include <QScreen>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "app/checkcarddlg.h"
#include "platform/user/helpengine.h"
#include "platform/user/helpwindow.h"
#include "platform/user/user.h"
#include "platform/user/winhelp.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "tests/support/window_fixture.h"

namespace {

// Where the window lies, frame included, and the screen's usable area.
::testing::AssertionResult OnScreen(const RECT& window, const char* what) {
  const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
  const QRect frame(window.left, window.top, window.right - window.left, window.bottom - window.top);
  std::ostringstream where;
  where << what << " at " << frame.x() << "," << frame.y() << " size " << frame.width() << "x" << frame.height()
        << " on a screen of " << area.width() << "x" << area.height() << " (scale "
        << QGuiApplication::primaryScreen()->devicePixelRatio() << ")";
  std::printf("  %s\n", where.str().c_str());
  if (area.contains(frame)) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << where.str() << " is partly off it";
}

::testing::AssertionResult OnScreen(HWND window, const char* what) {
  RECT rect;
  if (!GetWindowRect(window, &rect)) return ::testing::AssertionFailure() << what << " is no window";
  return OnScreen(rect, what);
}

// The dialogs of the menu, with the template each opens.
struct MenuDialog {
  UINT command;
  const char* templateName;
};
constexpr MenuDialog kDialogs[] = {
    {IDM_ADD, "SelectBox"}, {IDM_SEARCH, "FindBox"}, {IDM_DELETE, "DeletBox"},
    {IDM_SPECIAL, "ReseqBox"}, {IDM_ABOUT, "AboutBox"},
};

// Opens every dialog of the menu over the main window where it stands, and checks each.
void OpenEveryDialog(const char* where) {
  for (const MenuDialog& dialog : kDialogs) {
    std::string what = std::string(dialog.templateName) + " over the main window " + where;
    uitest::ExpectDialog(dialog.templateName, [what](HWND hDlg) {
      EXPECT_TRUE(OnScreen(hDlg, what.c_str()));
      EndDialog(hDlg, 0);
    });
    ASSERT_TRUE(uitest::ChooseMenuCommand(hwnd, dialog.command));
    uitest::PumpUntilIdle();
  }
  EXPECT_EQ(uitest::PendingDialogs(), 0u);
}

std::string ShippedHelp() {
  std::ifstream in(TAVROLIN_HELP_FILE, std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

TEST_F(WindowTest, EveryWindowLiesWhollyOnTheScreen) {
  MakeHome();
  home.write("tavro/zekhelp.hlp", ShippedHelp());
  RunProgram({[] {
    RECT screen, window;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    // The size still follows the screen in its logical pixels: two thirds of its width, truncated,
    // and half its height.
    EXPECT_EQ(window.right - window.left, static_cast<int>(screen.right / 1.5));
    EXPECT_EQ(window.bottom - window.top, screen.bottom / 2);
    EXPECT_TRUE(OnScreen(hwnd, "the main window"));
    OpenEveryDialog("where the system put it");

    // Moved by the user into the lower right corner: the dialogs' places (20 dialog units right
    // of and below the window's client area) would run off the screen.
    const int width = window.right - window.left, height = window.bottom - window.top;
    SetWindowPos(hwnd, 0, screen.right - width, screen.bottom - height, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    uitest::PumpUntilIdle();
    EXPECT_TRUE(OnScreen(hwnd, "the main window in the corner"));
    OpenEveryDialog("in the corner");

    // The Check Card dialog, which sizes itself to the screen, and the same grown past its edge.
    bool checked = false;
    QTimer::singleShot(50, [&checked] {
      for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = dynamic_cast<CheckCardDialog*>(widget);
        if (!dialog || !dialog->isVisible()) continue;
        checked = true;
        auto frameOf = [dialog] {
          const QRect frame = dialog->frameGeometry();
          return RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()};
        };
        EXPECT_TRUE(OnScreen(frameOf(), "the Check Card dialog"));
        const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
        dialog->resize(area.width() * 2, area.height() * 2);
        uitest::PumpUntilIdle();
        EXPECT_TRUE(OnScreen(frameOf(), "the Check Card dialog made larger than the screen"));
        dialog->reject();
      }
    });
    ASSERT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_CHECKCARD));
    uitest::PumpUntilIdle();
    EXPECT_TRUE(checked);

    // The help window, as the real help engine shows it over the main window.
    HelpCall contents{hwnd, hlp_filename, HELP_CONTENTS, 0, ""};
    ASSERT_TRUE(RunHelpEngine(contents));
    uitest::PumpUntilIdle();
    HelpWindow* help = OpenHelpWindow();
    ASSERT_NE(help, nullptr);
    const QRect frame = help->frameGeometry();
    EXPECT_TRUE(OnScreen(RECT{frame.left(), frame.top(), frame.left() + frame.width(), frame.top() + frame.height()},
                         "the help window"));
    RunHelpEngine(HelpCall{hwnd, hlp_filename, HELP_QUIT, 0, ""});
    SendMessage(hwnd, WM_CLOSE, 0, 0);
  }});
  ExpectQuitByItself();
}

}  // namespace
