// The executable tavrolin started for the first time (no home folder, no INI file), however it
// was started: it makes the home folder as tavrolin-setup does and opens a new catalogue there,
// rather than stopping at "Init Failed". Its window then runs; the test ends it once the
// catalogue is there.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/temp_home.h"

extern char** environ;

namespace {

// Starts tavrolin offscreen in the current (test) home and waits up to a minute for file to
// appear in it; then ends the program.
bool StartedAndMade(const TempHome& home, const std::string& file) {
  const std::string runtime = home.mkdir("run");
  chmod(runtime.c_str(), 0700);
  std::vector<std::string> variables = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime};
  for (char** variable = environ; *variable; ++variable) {
    const std::string_view entry = *variable;
    if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("XDG_RUNTIME_DIR=")) variables.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);
  char program[] = TAVROLIN_EXE;
  char* argv[] = {program, nullptr};
  pid_t child = 0;
  if (posix_spawn(&child, program, nullptr, nullptr, argv, envp.data()) != 0) return false;
  bool made = false;
  for (int tries = 0; tries < 600 && !made; ++tries) {
    made = home.exists(file);
    if (!made) usleep(100 * 1000);
  }
  kill(child, SIGKILL);
  int status = 0;
  waitpid(child, &status, 0);
  return made;
}

TEST(FirstStart, TheWindowProgramMakesTheHomeAndOpensANewCatalogue) {
  TempHome home;
  ASSERT_FALSE(home.exists("tavro"));
  EXPECT_TRUE(StartedAndMade(home, "tavro/compfile.idx")) << "the start-up stopped: no catalogue was made";
  EXPECT_TRUE(home.exists("tavro/compfile.dat"));
  EXPECT_TRUE(home.exists("tavro/zekhelp.hlp")) << "the help file goes in as tavrolin-setup puts it";
  EXPECT_FALSE(home.exists(".config/tavrolin/TAVROLIN.INI")) << "the defaults stay defaults";
}

}  // namespace
