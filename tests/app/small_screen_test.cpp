// The main window on a 640 by 480 screen is 426 by 240: two thirds of 640 is 426.67, and the width
// is truncated, not rounded. The screen comes from the offscreen platform's configuration, set
// before the test main makes the application.

#include <cstdlib>

#include "platform/user/user.h"
#include "shell/TAVROLIN.h"
#include "tests/support/window_fixture.h"

namespace {

const bool kSmallScreen = [] {
  setenv("QT_QPA_PLATFORM", "offscreen:configfile=" TAVROLIN_SMALL_SCREEN, 1);
  return true;
}();

TEST_F(WindowTest, On640By480TheWindowIs426By240) {
  ASSERT_TRUE(kSmallScreen);
  MakeHome();
  RunProgram({[] {
    RECT screen, window;
    ASSERT_TRUE(GetWindowRect(GetDesktopWindow(), &screen));
    ASSERT_EQ(screen.right, 640);
    ASSERT_EQ(screen.bottom, 480);
    ASSERT_TRUE(GetWindowRect(hwnd, &window));
    EXPECT_EQ(window.right - window.left, 426);
    EXPECT_EQ(window.bottom - window.top, 240);
  }});
}

}  // namespace
