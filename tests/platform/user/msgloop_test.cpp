// The message loop, accelerators by character code, menu commands, and the main window's inertness
// while a modal dialog runs.

#include <optional>

#include "tests/platform/user/user_fixture.h"

namespace usertest {
namespace {

using uitest::Mod;

class Loop : public UserTest {
 protected:
  // WINMAIN's loop, with the test menu's accelerators.
  int RunLoop(HWND hwnd) {
    // The table is registered by MakeTestWindow, so the window has to be made before this runs.
    // Its name is found in any case.
    HACCEL accelerators = LoadAccelerators(kProgramInstance, "TESTMENU");
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      // A message that was an accelerator has already been sent on as WM_COMMAND and must not be
      // dispatched as well.
      if (!TranslateAccelerator(hwnd, accelerators, &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    // GetMessage returns FALSE at WM_QUIT, whose wParam is the exit code: the one given to
    // PostQuitMessage, or the harness's own when the loop starved.
    return static_cast<int>(msg.wParam);
  }

  // The command numbers that reached the window procedure.
  static std::vector<WPARAM> CommandNumbers() {
    std::vector<WPARAM> numbers;
    // The code that tells an accelerator from a menu choice is dropped here. Tests that need it
    // read Commands() itself.
    for (auto [number, code] : Commands()) numbers.push_back(number);
    return numbers;
  }
};

TEST_F(Loop, AQuitPostedBeforeTheLoopEndsItAtOnce) {
  PostQuitMessage(3);
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 3u);
  EXPECT_FALSE(uitest::LoopStarved());
}

TEST_F(Loop, PostedMessagesComeFirstAndInOrder) {
  HWND hwnd = MakeTestWindow();
  PostMessage(hwnd, WM_USER + 1, 0, 0);
  // The quit is posted between the two messages but must come out after both, since GetMessage
  // hands out what is posted before it reports the quit.
  PostQuitMessage(0);
  PostMessage(hwnd, WM_USER + 2, 0, 0);
  EXPECT_FALSE(PostMessage(0xFFF0, WM_USER, 0, 0));  // no such window
  MSG msg;
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 1);
  ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_USER + 2);
  EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
}

TEST_F(Loop, ALoopWithNothingLeftToDoEndsStarvedUnderTheHarness) {
  HWND hwnd = MakeTestWindow();
  bool stepRan = false;
  // The step posts nothing and closes nothing, so after it the loop has no message and no step
  // left. The harness then ends it, where a real loop would wait for ever.
  uitest::QueueStep([&] { stepRan = true; });
  EXPECT_EQ(RunLoop(hwnd), uitest::kStarvedExitCode);
  EXPECT_TRUE(stepRan);
  EXPECT_TRUE(uitest::LoopStarved());
}

TEST_F(Loop, AcceleratorsFireOnTheirCharacterCodes) {
  // With Ctrl a letter becomes its place in the alphabet: A is 1, D is 4, F is 6 and X is 24, the
  // codes in kAccelEntries. Ctrl+P gives 16, which has no entry, and a plain a is 97, so both
  // cases have no command.
  struct Case {
    char key;
    Mod mods;
    std::optional<WPARAM> command;
  } cases[] = {
      {'A', Mod::Ctrl, 5},  {'D', Mod::Ctrl, 2},  {'X', Mod::Ctrl, 4},         {'F', Mod::Ctrl, 10},
      {'P', Mod::Ctrl, {}}, {'a', Mod::None, {}}, {'A', Mod::Ctrl | Mod::Shift, 5},  // Ctrl+Shift+A is still 1
  };
  for (const Case& c : cases) {
    Log().clear();
    HWND hwnd = MakeTestWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    // Ctrl+X is Exit's accelerator; the test window's Exit does nothing, so the loop is ended here.
    uitest::QueueStep([&] { uitest::PressChar(hwnd, c.key, c.mods); });
    // Destroying the window makes RecordingWindowProc post a quit with 0, which is the exit code
    // checked below.
    uitest::QueueStep([hwnd] { DestroyWindow(hwnd); });
    EXPECT_EQ(RunLoop(hwnd), 0);
    std::vector<WPARAM> expected;
    // A case without a command expects an empty list, so a command that should not have come fails
    // the test too.
    if (c.command) expected.push_back(*c.command);
    EXPECT_EQ(CommandNumbers(), expected) << c.key;
    if (c.command) {
      // Sent with the accelerator mark, and the menu item was highlighted.
      EXPECT_EQ(Commands().front().second, 1) << c.key;
      EXPECT_EQ(uitest::MenuHighlights().back(), *c.command);
    }
  }
}

TEST_F(Loop, KeyboardInputArrivesAsKeysAndCharacters) {
  HWND hwnd = MakeTestWindow();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  // No loop runs in this test, so the messages stay in the queue, where they can be looked at.
  uitest::PressChar(hwnd, 'A', Mod::Ctrl);
  std::vector<std::pair<UINT, WPARAM>> queued;
  for (const MSG& msg : uitest::QueuedMessages()) {
    // Key downs other than A's, such as one for Ctrl itself, are left out. Characters are all
    // kept, so a second WM_CHAR would fail the comparison.
    if (msg.message == WM_KEYDOWN && msg.wParam == 'A') queued.emplace_back(msg.message, msg.wParam);
    if (msg.message == WM_CHAR) queued.emplace_back(msg.message, msg.wParam);
  }
  EXPECT_EQ(queued, (std::vector<std::pair<UINT, WPARAM>>{{WM_KEYDOWN, 'A'}, {WM_CHAR, 1}}));
}

TEST_F(Loop, MenuChoicesAndMnemonicsBecomeCommands) {
  // The numbers are those of the test menu: 10 is &Search, 21 the second item of the Help
  // drop-down, 6 is S&pecial and 4 is E&xit. The mnemonics are pressed once as a capital and once
  // as a small letter.
  struct Case {
    const char* name;
    std::function<void(HWND)> act;
    WPARAM command;
  } cases[] = {
      {"bar item clicked", [](HWND hwnd) { uitest::ChooseMenuCommand(hwnd, 10); }, 10},
      {"drop-down item clicked", [](HWND hwnd) { uitest::ChooseMenuCommand(hwnd, 21); }, 21},
      {"Alt+P on the bar", [](HWND hwnd) { uitest::PressChar(hwnd, 'P', Mod::Alt); }, 6},
      {"Alt+x on the bar", [](HWND hwnd) { uitest::PressChar(hwnd, 'x', Mod::Alt); }, 4},
  };
  for (const Case& c : cases) {
    Log().clear();
    HWND hwnd = MakeTestWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    uitest::QueueStep([&] { c.act(hwnd); });
    uitest::QueueStep([hwnd] { DestroyWindow(hwnd); });
    EXPECT_EQ(RunLoop(hwnd), 0);
    // The 0 marks a menu choice. An accelerator would bring 1 here.
    EXPECT_EQ(Commands(), (std::vector<std::pair<WPARAM, WORD>>{{c.command, 0}})) << c.name;
    EXPECT_TRUE(uitest::MenuHighlights().empty()) << c.name;  // only accelerators highlight
  }
}

TEST_F(Loop, WhileADialogRunsTheWindowItsMenuAndItsAcceleratorsAreInert) {
  HWND hwnd = MakeTestWindow();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  std::optional<int> dialogResult;
  // This starts as true so that the check below also fails when the dialog's driver never ran.
  bool ownerEnabledDuringDialog = true;
  // Command 5 opens the dialog and command 4 closes the window, much as a program would do it.
  // DialogBox returns only when the dialog has ended, so the loop's own step and message stay
  // inside this call meanwhile.
  onWindowMessage = [&](HWND window, UINT message, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_COMMAND && wParam == 5) {
      dialogResult = DialogBox(kProgramInstance, "TestBox", window, RecordingDialogProc);
      return 0;
    }
    if (message == WM_COMMAND && wParam == 4) {
      SendMessage(window, WM_CLOSE, 0, 0);
      return 0;
    }
    return std::nullopt;
  };
  // The driver has to be in place before the dialog opens, because DialogBox without one fails
  // with -1.
  uitest::ExpectDialog("TESTBOX", [&](HWND hDlg) {
    ownerEnabledDuringDialog = IsWindowEnabled(hwnd);
    // These four ways to exit must all come to nothing. One that got through would log another
    // command 4 or close the window.
    uitest::PressChar(hwnd, 'X', Mod::Ctrl);  // Exit's accelerator
    uitest::ChooseMenuCommand(hwnd, 4);       // Exit on the bar
    uitest::PressChar(hwnd, 'x', Mod::Alt);   // and its mnemonic
    uitest::CloseBySystemMenu(hwnd);
    uitest::PressKey(hDlg, uitest::Key::Escape);
  });
  // Ctrl+A is command 5, which opens the dialog from inside the loop.
  uitest::QueueStep([&] { uitest::PressChar(hwnd, 'A', Mod::Ctrl); });
  uitest::QueueStep([&] {
    // Back in the loop: the window is itself again, and Ctrl+X ends the program.
    EXPECT_TRUE(IsWindowEnabled(hwnd));
    uitest::PressChar(hwnd, 'X', Mod::Ctrl);
  });
  EXPECT_EQ(RunLoop(hwnd), 0);
  EXPECT_FALSE(uitest::LoopStarved());
  EXPECT_EQ(dialogResult, IDCANCEL);
  EXPECT_FALSE(ownerEnabledDuringDialog);
  // The dialog's procedure writes to the same log, so its IDCANCEL from Escape stands between the
  // 5 that opened it and the 4 from the last Ctrl+X. No other 4 may appear.
  EXPECT_EQ(CommandNumbers(), (std::vector<WPARAM>{5, IDCANCEL, 4}));
  EXPECT_EQ(uitest::DialogsRun(), (std::vector<std::string>{"TestBox"}));
}

TEST_F(Loop, DialogBoxWithoutADriverOrLeftOpenReturnsMinusOne) {
  HWND hwnd = MakeTestWindow();
  // Three failures follow: a name that was never registered, a dialog with no driver waiting, and
  // a driver that returns without ending its dialog.
  EXPECT_EQ(DialogBox(kProgramInstance, "NoSuchBox", hwnd, RecordingDialogProc), -1);
  EXPECT_EQ(DialogBox(kProgramInstance, "TestBox", hwnd, RecordingDialogProc), -1);
  uitest::ExpectDialog("TestBox", [](HWND) {});
  EXPECT_EQ(DialogBox(kProgramInstance, "TestBox", hwnd, RecordingDialogProc), -1);
  // Three calls returned -1, but two problems are expected on record.
  EXPECT_EQ(uitest::Problems().size(), 2u);
  // The owner is disabled while a dialog runs, so it must be enabled again even when the dialog
  // fails.
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  // The fixture's destructor fails a test that leaves problems behind.
  uitest::ClearProblems();  // expected here
}

}  // namespace
}  // namespace usertest
