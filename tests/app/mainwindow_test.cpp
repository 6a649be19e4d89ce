// The main window as the user meets it: start-up, title, menu, accelerators, size, the single copy,
// the help calls and every way out.

#include <QApplication>
#include <QWidget>
#include <cctype>
#include <cstring>

#include "app/dialogs.h"
#include "platform/user/user.h"
#include "platform/user/winmain.h"
#include "resources/ui/zekmenu.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "tests/support/window_fixture.h"

namespace {

using uitest::Key;
using uitest::Mod;

constexpr const char* kHelpFile = "C:\\tavro\\zekhelp.hlp";

// The templates DialogBox was asked for, in upper case: template names are found without regard
// to case.
std::vector<std::string> DialogsRun() {
  std::vector<std::string> names = uitest::DialogsRun();
  for (std::string& name : names) {
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a plain char may hold.
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return names;
}

// Asks Qt for its top-level widgets rather than going by a window handle, so it also works where
// hwnd is 0 and there is no handle to ask about.
bool AnyWindowShown() {
  for (QWidget* widget : QApplication::topLevelWidgets()) {
    if (widget->isVisible()) return true;
  }
  return false;
}

TEST_F(WindowTest, OpensWithItsTitleAndMenuBarOverAWhiteClientArea) {
  MakeHome();
  int result = RunProgram({[] {
    // A failed ASSERT returns from the step's function alone, not from the test, but it still
    // keeps the lines below it from using a missing window.
    ASSERT_NE(hwnd, 0);
    EXPECT_TRUE(IsWindowVisible(hwnd));
    EXPECT_EQ(uitest::Text(hwnd), "Tavrolin Picture History");
    EXPECT_EQ(uitest::MenuBarTexts(hwnd),
              (std::vector<std::string>{"&Search", "&ADD", "&Delete", "E&xit", "S&pecial", "&Help", "Check &Card..."}));
    RECT client;
    ASSERT_TRUE(GetClientRect(hwnd, &client));
    EXPECT_EQ(uitest::PixelAt(hwnd, client.right / 2, client.bottom / 2), RGB(255, 255, 255));
  }});
  EXPECT_EQ(result, uitest::kStarvedExitCode) << "the program ended before its user did";
  EXPECT_TRUE(boxes.calls().empty());
}

// Two thirds of the screen's width, truncated, by half its height (tests/app/small_screen_test.cpp
// checks a 640 by 480 screen).
TEST_F(WindowTest, TakesTwoThirdsOfTheScreenWidthAndHalfItsHeight) {
  MakeHome();
  RunProgram({[] {
    RECT screen, window;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    // The cast drops the fraction: a screen 1024 wide gives 682.67 and so 682. Rounding to the
    // nearest would be one pixel out here.
    EXPECT_EQ(window.right - window.left, static_cast<int>(screen.right / 1.5));
    EXPECT_EQ(window.bottom - window.top, screen.bottom / 2);
  }});
}

// Each dialog command opens its template, by menu or by accelerator, and the main window takes
// input again once the dialog has ended.
TEST_F(WindowTest, MenuCommandsAndAcceleratorsOpenTheirDialogs) {
  MakeHome();
  // One answer for each command below, five by menu and three by accelerator. They are queued
  // before the program runs because a modal dialog holds up the step that opened it until
  // something closes it. The order of the templates is checked in the last step.
  for (int i = 0; i < 8; ++i) {
    uitest::ExpectDialog("", [](HWND hDlg) { uitest::PressKey(hDlg, Key::Escape); });
  }
  RunProgram({
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_SEARCH)); },
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_ADD)); },
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_DELETE)); },
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_SPECIAL)); },
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_ABOUT)); },
      [] { uitest::PressChar(hwnd, 'A', Mod::Ctrl); },
      [] { uitest::PressChar(hwnd, 'F', Mod::Ctrl); },
      [] { uitest::PressChar(hwnd, 'D', Mod::Ctrl); },
      [] {
        EXPECT_EQ(DialogsRun(), (std::vector<std::string>{"FINDBOX", "SELECTBOX", "DELETBOX", "RESEQBOX", "ABOUTBOX",
                                                          "SELECTBOX", "FINDBOX", "DELETBOX"}));
        EXPECT_TRUE(IsWindowEnabled(hwnd)) << "a dialog left the main window disabled";
      },
  });
  EXPECT_TRUE(uitest::Problems().empty());
}

TEST_F(WindowTest, HelpShowsTheContentsOfTheHelpFile) {
  MakeHome();
  RunProgram({
      [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_HELP)); },
      [this] {
        ASSERT_EQ(help.calls().size(), 1u);
        const HelpCall& call = help.calls()[0];
        EXPECT_EQ(call.owner, hwnd);
        EXPECT_EQ(call.file, kHelpFile);
        EXPECT_EQ(call.command, HELP_CONTENTS);
        EXPECT_EQ(call.data, 0u);
      },
  });
}

TEST_F(WindowTest, AltPOpensResequenceAndNoCtrlKeyDoes) {
  MakeHome();
  // The answer is queued for Alt+P. The second step first checks that Ctrl+P opened nothing, as
  // otherwise the dialog seen at the end could have come from either key. Alt+P is the menu
  // mnemonic of "S&pecial".
  uitest::ExpectDialog("ReseqBox", [](HWND hDlg) { uitest::PressKey(hDlg, Key::Escape); });
  RunProgram({
      [] { uitest::PressChar(hwnd, 'P', Mod::Ctrl); },
      [] {
        EXPECT_TRUE(uitest::DialogsRun().empty());
        uitest::PressChar(hwnd, 'P', Mod::Alt);
      },
      [] { EXPECT_EQ(DialogsRun(), std::vector<std::string>{"RESEQBOX"}); },
  });
}

// Each accelerator gives its command, and flashes that command's menu-bar item as it fires.
TEST_F(WindowTest, CtrlAFAndDGiveTheAddSearchAndDeleteCommands) {
  MakeHome();
  RunProgram({
      [] { uitest::PressChar(hwnd, 'A', Mod::Ctrl); },
      [] { uitest::PressChar(hwnd, 'F', Mod::Ctrl); },
      [] { uitest::PressChar(hwnd, 'D', Mod::Ctrl); },
      [] { EXPECT_EQ(uitest::MenuHighlights(), (std::vector<UINT>{IDM_ADD, IDM_SEARCH, IDM_DELETE})); },
  });
}

TEST_F(WindowTest, OtherCommandNumbersDoNothing) {
  MakeHome();
  int result = RunProgram({[this] {
    for (WPARAM command : {0u, 1u, 3u, 7u, 8u, 9u, 11u, 19u, 22u, 256u, 0xFFFFu}) {
      // SendMessage returns once the window has handled the command, so the 0 is the window's own
      // answer.
      EXPECT_EQ(SendMessage(hwnd, WM_COMMAND, command, 0), 0) << command;
    }
    // Lets posted messages run first, so that an effect put off until later, such as a quit, would
    // show in the checks below.
    uitest::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(hwnd));
    EXPECT_TRUE(uitest::DialogsRun().empty());
    EXPECT_TRUE(help.calls().empty());
    EXPECT_FALSE(uitest::PendingQuit());
  }});
  EXPECT_EQ(result, uitest::kStarvedExitCode);
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(WindowTest, WhileADialogIsOpenTheMenuAndCtrlXDoNothing) {
  MakeHome();
  // This function runs while the dialog is open, so its input reaches the main window at that
  // moment. Escape must come last because it ends the dialog.
  uitest::ExpectDialog("AboutBox", [](HWND hDlg) {
    uitest::PressChar(hwnd, 'X', Mod::Ctrl);
    uitest::ChooseMenuCommand(hwnd, IDM_EXIT);
    uitest::ChooseMenuCommand(hwnd, IDM_SPECIAL);
    uitest::PumpUntilIdle();
    EXPECT_TRUE(IsWindow(hwnd));
    uitest::PressKey(hDlg, Key::Escape);
  });
  // The second step looks again after the dialog has closed, in case an exit had been held back
  // until then.
  int result = RunProgram({
      [] { uitest::ChooseMenuCommand(hwnd, IDM_ABOUT); },
      [] { EXPECT_TRUE(IsWindow(hwnd)); },
  });
  EXPECT_EQ(result, uitest::kStarvedExitCode) << "an input given while the dialog was open closed the program";
  // The one name also shows that the Special command opened no dialog.
  EXPECT_EQ(DialogsRun(), std::vector<std::string>{"ABOUTBOX"});
}

// A failed start-up: the store's message, then the shell's, and the program ends with 0 without
// ever showing its window.
TEST_F(WindowTest, AFailedStartUpTellsWhyAndEndsWithoutShowingTheWindow) {
  // No steps are given because the program has to end without help from the test.
  int result = RunProgram({});  // no ~/tavro
  EXPECT_EQ(result, 0);
  ExpectQuitByItself();
  ASSERT_EQ(boxes.texts(), (std::vector<std::string>{"FCP005 error reopening data file",
                                                     "Init Failed - have you run install.exe?"}));
  EXPECT_EQ(boxes.calls()[0].owner, 0) << "the store's message came before the window had a handle";
  EXPECT_NE(boxes.calls()[1].owner, 0) << "the shell's box is owned by the window being made";
  for (const MessageBoxCall& call : boxes.calls()) {
    EXPECT_EQ(call.caption, "TavroLin");
    EXPECT_EQ(call.style, MB_OK | MB_ICONINFORMATION);
  }
  EXPECT_EQ(hwnd, 0);
  EXPECT_FALSE(AnyWindowShown());
  // The failed start goes through the help shutdown too, although no help was shown.
  ASSERT_EQ(help.calls().size(), 1u);
  EXPECT_EQ(help.calls()[0].command, HELP_QUIT);
  EXPECT_STREQ(hlp_filename, kHelpFile);
}

TEST_F(WindowTest, ASecondCopyEndsAtOnceShowingNothing) {
  MakeHome();
  char commandLine[] = "";
  // The second argument is the previous instance. Under 16-bit Windows a value other than zero
  // there means that a copy is already running, and that is how this call plays the second copy.
  EXPECT_EQ(WINMAIN(kProgramInstance, kProgramInstance, commandLine, SW_SHOWNORMAL), 0);
  EXPECT_EQ(hwnd, 0);
  EXPECT_FALSE(AnyWindowShown());
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_TRUE(help.calls().empty());
  // The home was made without a catalogue and opening the store creates one, so a missing data
  // file shows that the store was not opened.
  EXPECT_FALSE(home.exists("tavro/compfile.dat")) << "the second copy opened the catalogue";
}

// Every way out runs the same shutdown: help quit, store closed, code 0.
struct WayOut {
  const char* name;
  // A plain function pointer, so the lambdas given for it cannot capture anything and reach the
  // window through the global hwnd.
  void (*act)();
};

// GoogleTest finds this by argument type and prints the name in its messages, where it would
// otherwise show the raw bytes of the struct.
void PrintTo(const WayOut& way, std::ostream* out) { *out << way.name; }

// WindowTest already brings the test base class, so only the parameter interface is added;
// TestWithParam would bring that base in a second time.
class ShutdownTest : public WindowTest, public ::testing::WithParamInterface<WayOut> {};

TEST_P(ShutdownTest, QuitsHelpClosesTheStoreAndEndsWithZero) {
  MakeCatalogue({"ALPHA", "BRAVO"});
  // Noted while the program runs, since the global may no longer hold the handle after the end,
  // and the checks below need it to tell whether the window is gone and who owned the help call.
  HWND mainWindow = 0;
  int result = RunProgram({[&mainWindow] {
    mainWindow = hwnd;
    // A count of 2 proves that the store was open before the way out was taken, so the 0
    // afterwards means that it was closed.
    EXPECT_EQ(Fcpcount(), 2);
    GetParam().act();
  }});
  EXPECT_EQ(result, 0);
  ExpectQuitByItself();
  EXPECT_FALSE(IsWindow(mainWindow));
  ASSERT_EQ(help.calls().size(), 1u);
  EXPECT_EQ(help.calls()[0].command, HELP_QUIT);
  EXPECT_EQ(help.calls()[0].owner, mainWindow);
  EXPECT_EQ(help.calls()[0].file, kHelpFile);
  EXPECT_EQ(Fcpcount(), 0) << "the store is still open";
  // The catalogue's lock went with the store: it opens again.
  EXPECT_EQ(Fcpopen(0, home.host("tavro").c_str()), 0);
  EXPECT_EQ(Fcpcount(), 2);
  EXPECT_TRUE(boxes.calls().empty());
}

// The names become the last part of the test names, so they must be unique and made of letters and
// digits.
INSTANTIATE_TEST_SUITE_P(
    WaysOut, ShutdownTest,
    ::testing::Values(WayOut{"ExitMenu", [] { EXPECT_TRUE(uitest::ChooseMenuCommand(hwnd, IDM_EXIT)); }},
                      WayOut{"CtrlX", [] { uitest::PressChar(hwnd, 'X', Mod::Ctrl); }},
                      WayOut{"CloseBox", [] { uitest::CloseBySystemMenu(hwnd); }},
                      WayOut{"AltF4", [] { uitest::PressKey(hwnd, Key::F4, Mod::Alt); }}),
    [](const ::testing::TestParamInfo<WayOut>& info) { return std::string(info.param.name); });

}  // namespace
