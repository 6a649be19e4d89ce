// Window classes, top-level windows, the handle table and the ways a window goes.

#include <optional>

#include "tests/platform/user/user_fixture.h"

namespace usertest {
namespace {

class Windows : public UserTest {};

// Keeps the order of arrival and leaves out the messages of other windows, dialogs included.
std::vector<UINT> MessagesTo(HWND hwnd) {
  std::vector<UINT> messages;
  for (const auto& entry : Log()) {
    if (entry.hwnd == hwnd) messages.push_back(entry.message);
  }
  return messages;
}

TEST_F(Windows, HandlesOfDestroyedWindowsAreStaleAndNotReused) {
  HWND first = MakeTestWindow();
  ASSERT_NE(first, 0);
  EXPECT_TRUE(IsWindow(first));
  EXPECT_TRUE(DestroyWindow(first));
  EXPECT_FALSE(IsWindow(first));
  // Every call on the stale handle fails quietly.
  EXPECT_FALSE(DestroyWindow(first));
  EXPECT_FALSE(SetWindowText(first, "x"));
  EXPECT_EQ(SendMessage(first, WM_USER, 0, 0), 0);
  EXPECT_FALSE(ShowWindow(first, SW_SHOW));
  RECT rect;
  EXPECT_FALSE(GetWindowRect(first, &rect));
  // The class is still registered from MakeTestWindow. Making a window right after the first has
  // gone is where a handle used twice would show.
  HWND second = CreateWindow("TestWindow", "again", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                             CW_USEDEFAULT, 0, 0, kProgramInstance, nullptr);
  EXPECT_NE(second, first);
  EXPECT_FALSE(IsWindow(0));
}

TEST_F(Windows, ClassesAreFoundWithoutRegardToCaseAndDeclaredOnce) {
  WNDCLASS wc;
  wc.lpfnWndProc = RecordingWindowProc;
  wc.lpszClassName = "TavroLin";
  EXPECT_NE(RegisterClass(&wc), 0);
  // A name can be registered once. The second try returns 0, as does the empty name below.
  EXPECT_EQ(RegisterClass(&wc), 0);
  wc.lpszClassName = "";
  EXPECT_EQ(RegisterClass(&wc), 0);
  // The class was registered as "TavroLin" and is found as "TAVROLIN".
  EXPECT_NE(CreateWindow("TAVROLIN", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1, nullptr), 0);
  EXPECT_EQ(CreateWindow("NoSuchClass", "t", WS_OVERLAPPEDWINDOW, 0, 0, 100, 100, 0, 0, 1, nullptr), 0);
}

TEST_F(Windows, CreationSendsWmCreateBeforeReturningHiddenWithTheCreationData) {
  // An empty optional tells a WM_CREATE that never came from one that carried the instance 0.
  std::optional<HINSTANCE> instanceSeen;
  bool existedDuringCreate = false;
  onWindowMessage = [&](HWND hwnd, UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
    if (message == WM_CREATE) {
      // The creation data is read inside the handler and the field is copied out, because lParam
      // points to it only for the length of the message.
      instanceSeen = reinterpret_cast<const CREATESTRUCT*>(lParam)->hInstance;
      // The handle must already be valid here, since programs use it while they handle WM_CREATE.
      existedDuringCreate = IsWindow(hwnd);
    }
    return std::nullopt;
  };
  HWND hwnd = MakeTestWindow();
  ASSERT_NE(hwnd, 0);
  EXPECT_EQ(instanceSeen, kProgramInstance);
  EXPECT_TRUE(existedDuringCreate);
  // WS_OVERLAPPEDWINDOW does not include WS_VISIBLE, so the window stays hidden until ShowWindow.
  EXPECT_FALSE(IsWindowVisible(hwnd));
  ShowWindow(hwnd, SW_SHOWNORMAL);
  EXPECT_TRUE(IsWindowVisible(hwnd));
  EXPECT_EQ(uitest::Text(hwnd), "Test Window");
  EXPECT_EQ(uitest::MenuBarTexts(hwnd), (std::vector<std::string>{"&Search", "&ADD", "&Delete", "E&xit", "S&pecial", "&Help"}));
}

TEST_F(Windows, AWindowClosedDuringItsCreationIsNoWindow) {
  // The failed start-up: WM_CREATE sends WM_CLOSE to its own window.
  onWindowMessage = [](HWND hwnd, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    if (message == WM_CREATE) {
      SendMessage(hwnd, WM_CLOSE, 0, 0);
      return 0;
    }
    return std::nullopt;
  };
  // The handler answered WM_CREATE with 0, which accepts the window, but the window is gone by
  // then and the caller must get no handle.
  EXPECT_EQ(MakeTestWindow(), 0);
  ASSERT_FALSE(Log().empty());
  // The caller was given 0, so the handle is taken from the log, whose first entry is the
  // WM_CREATE.
  HWND created = Log().front().hwnd;
  // WM_CLOSE is not answered by the hook, so DefWindowProc destroys the window while WM_CREATE is
  // still being handled. Nothing may be sent to it after WM_DESTROY.
  EXPECT_EQ(MessagesTo(created), (std::vector<UINT>{WM_CREATE, WM_CLOSE, WM_DESTROY}));
  // Its WM_DESTROY posted the quit, so the loop that follows ends at once.
  MSG msg;
  EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
  EXPECT_EQ(msg.message, WM_QUIT);
  EXPECT_EQ(msg.wParam, 0u);
  EXPECT_FALSE(uitest::LoopStarved());
}

TEST_F(Windows, MinusOneFromWmCreateRefusesTheWindow) {
  onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // Only -1 is a refusal. The 0 in the test above lets creation go on.
    if (message == WM_CREATE) return -1;
    return std::nullopt;
  };
  EXPECT_EQ(MakeTestWindow(), 0);
}

TEST_F(Windows, OwnedDialogsAreDestroyedBeforeTheirOwner) {
  HWND hwnd = MakeTestWindow();
  HWND hDlg = uitest::OpenDialog("testbox", hwnd, RecordingDialogProc);
  ASSERT_NE(hDlg, 0);
  // The control is looked up now because it cannot be found through the dialog once that is
  // destroyed.
  HWND edit = GetDlgItem(hDlg, 104);
  Log().clear();
  DestroyWindow(hwnd);
  std::vector<std::pair<HWND, UINT>> destroys;
  for (const auto& entry : Received(WM_DESTROY)) destroys.emplace_back(entry.hwnd, entry.message);
  // The dialog goes first although it was made after its owner. The edit control does not appear
  // because the log holds only what the two recording procedures receive.
  EXPECT_EQ(destroys, (std::vector<std::pair<HWND, UINT>>{{hDlg, WM_DESTROY}, {hwnd, WM_DESTROY}}));
  EXPECT_FALSE(IsWindow(hDlg));
  EXPECT_FALSE(IsWindow(edit));
}

TEST_F(Windows, EveryCloseGoesThroughTheProcedure) {
  struct Case {
    const char* name;
    std::function<void(HWND)> close;
  } cases[] = {
      {"close box", [](HWND hwnd) { uitest::CloseBySystemMenu(hwnd); }},
      {"Alt+F4", [](HWND hwnd) { uitest::PressKey(hwnd, uitest::Key::F4, uitest::Mod::Alt); }},
  };
  for (const Case& c : cases) {
    Log().clear();
    HWND hwnd = MakeTestWindow();
    ShowWindow(hwnd, SW_SHOWNORMAL);
    c.close(hwnd);
    EXPECT_TRUE(IsWindow(hwnd)) << c.name << ": nothing closes before the loop runs";
    MSG msg;
    while (GetMessage(&msg, 0, 0, 0)) {
      // A message used as an accelerator is not dispatched. The others have to be, since the close
      // is carried out by the window procedure.
      if (!TranslateAccelerator(hwnd, LoadAccelerators(1, "testmenu"), &msg)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
      }
    }
    EXPECT_FALSE(uitest::LoopStarved()) << c.name;
    // The 0 comes from the quit that RecordingWindowProc posts at WM_DESTROY.
    EXPECT_EQ(msg.wParam, 0u) << c.name;
    EXPECT_FALSE(IsWindow(hwnd)) << c.name;
    std::vector<UINT> seen;
    // Showing and painting bring messages of their own, so only the three that belong to closing
    // are compared.
    for (UINT message : MessagesTo(hwnd)) {
      if (message == WM_SYSCOMMAND || message == WM_CLOSE || message == WM_DESTROY) seen.push_back(message);
    }
    // Both ways start with WM_SYSCOMMAND. DefWindowProc turns it into WM_CLOSE and then destroys
    // the window, so a program can step in at either message.
    EXPECT_EQ(seen, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY})) << c.name;
  }
}

TEST_F(Windows, AWindowThatIgnoresWmCloseStays) {
  HWND hwnd = MakeTestWindow();
  ShowWindow(hwnd, SW_SHOWNORMAL);
  onWindowMessage = [](HWND, UINT message, WPARAM, LPARAM) -> std::optional<LRESULT> {
    // The answer keeps WM_CLOSE from DefWindowProc, which is what would destroy the window.
    if (message == WM_CLOSE) return 0;
    return std::nullopt;
  };
  uitest::CloseBySystemMenu(hwnd);
  // No quit will come, so the test pumps until nothing is left instead of running a GetMessage
  // loop.
  uitest::PumpUntilIdle();
  EXPECT_TRUE(IsWindow(hwnd));
  EXPECT_TRUE(IsWindowVisible(hwnd));
}

TEST_F(Windows, SizesAreWholeWindowSizesAndTheDesktopIsTheScreen) {
  HWND hwnd = MakeTestWindow();
  RECT screen;
  ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
  EXPECT_EQ(screen.left, 0);
  EXPECT_EQ(screen.top, 0);
  EXPECT_GT(screen.right, 0);
  // The size is taken from the screen: on one of 1200 by 900 it would be 800 by 450.
  int width = static_cast<int>(screen.right / 1.5);
  int height = screen.bottom / 2;
  // The flags make the call leave position and stacking order alone, so the three zeros before the
  // size have no effect.
  SetWindowPos(hwnd, 0, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER);
  ShowWindow(hwnd, SW_SHOWNORMAL);
  uitest::PumpUntilIdle();
  RECT rect;
  ASSERT_TRUE(GetWindowRect(hwnd, &rect));
  // The size set is that of the whole window with its frame and menu bar, and GetWindowRect must
  // give the same back.
  EXPECT_EQ(rect.right - rect.left, width);
  EXPECT_EQ(rect.bottom - rect.top, height);
  RECT client;
  ASSERT_TRUE(GetClientRect(hwnd, &client));
  EXPECT_LE(client.right, width);  // inside the frame
  EXPECT_LT(client.bottom, height);  // the menu bar takes its part
  // The two side frames together may take less than 20 pixels of the width.
  EXPECT_GT(client.right, width - 20);
  EXPECT_GT(client.bottom, 0);
  // The client area is the class's white.
  EXPECT_EQ(uitest::PixelAt(hwnd, client.right / 2, client.bottom / 2), RGB(255, 255, 255));
}

TEST_F(Windows, TextsAndStatesOfAWindow) {
  HWND hwnd = MakeTestWindow();
  char buffer[5];
  // The buffer holds four characters and the closing null, so "Test Window" is cut to "Test" and
  // the result counts the characters without the null.
  EXPECT_EQ(GetWindowText(hwnd, buffer, sizeof buffer), 4);
  EXPECT_STREQ(buffer, "Test");
  // The length is that of the whole text, whatever the buffer above could hold.
  EXPECT_EQ(GetWindowTextLength(hwnd), 11);
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  // EnableWindow tells whether the window was disabled before the call: FALSE here, since it was
  // enabled, and TRUE two lines below.
  EXPECT_FALSE(EnableWindow(hwnd, FALSE));
  EXPECT_FALSE(IsWindowEnabled(hwnd));
  EXPECT_TRUE(EnableWindow(hwnd, TRUE));
  EXPECT_TRUE(IsWindowEnabled(hwnd));
  // CreateWindow was given no menu, so this one comes from the class.
  EXPECT_NE(GetMenu(hwnd), 0);
}

}  // namespace
}  // namespace usertest
