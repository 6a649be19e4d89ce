/*
 * Gives XDG_CONFIG_HOME an absolute, a relative and no value, and checks the folder that
 * GetWindowsDirectory derives from each, then its answer to a short buffer.
 */
#include "platform/kernel/windir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "tests/support/temp_home.h"

namespace {

std::string WindowsDirectory() {
  char buffer[512];
  UINT n = GetWindowsDirectory(buffer, sizeof buffer);
  // The result serves as the length, which holds only while the path fits; for a short buffer it
  // is the size needed instead.
  return std::string(buffer, n);
}

TEST(WindowsDirectory, FollowsXdgConfigHomeAndFallsBackToDotConfig) {
  TempHome home;
  const std::string h = home.path().string();
  setenv("XDG_CONFIG_HOME", "/etc/xdg-custom", 1);
  EXPECT_EQ(WindowsDirectory(), "/etc/xdg-custom/tavrolin");
  setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
  EXPECT_EQ(WindowsDirectory(), h + "/.config/tavrolin");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(WindowsDirectory(), h + "/.config/tavrolin");
}

TEST(WindowsDirectory, ReportsTheSizeNeededWhenTheBufferIsShort) {
  TempHome home;
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  char small[4] = "abc";
  // "/cfg/tavrolin" has 13 characters, so the size reported is 14, terminator included.
  EXPECT_EQ(GetWindowsDirectory(small, sizeof small), std::string("/cfg/tavrolin").size() + 1);
  EXPECT_STREQ(small, "abc") << "nothing is copied";
}

}  // namespace
