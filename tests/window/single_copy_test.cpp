// The executable tavrolin started while another copy holds the per-user lock: it ends at once with
// 0, says nothing and touches nothing. The test holds the lock as the running copy would.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <csignal>
#include <sys/stat.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/user/winmain.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace {

TEST(SingleCopyTest, ASecondStartEndsAtOnceWithZeroAndShowsNothing) {
  TempHome home;
  home.mkdir("tavro");
  InstanceLock running;
  ASSERT_TRUE(running.held());
  // The child runs offscreen, with a runtime folder of its own as a session has (without one Qt
  // says so on standard error).
  std::string runtime = home.mkdir("run");
  chmod(runtime.c_str(), 0700);
  std::vector<std::string> variables = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime};
  for (char** variable = environ; *variable; ++variable) {
    std::string_view entry = *variable;
    if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("XDG_RUNTIME_DIR=")) variables.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  std::string output = home.host("output.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char program[] = TAVROLIN_EXE;
  char* argv[] = {program, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, argv, envp.data()), 0);
  posix_spawn_file_actions_destroy(&actions);

  // A copy that failed to see the lock would run its loop for ever: give up on it after a while
  // rather than hang the suite.
  int status = 0;
  pid_t ended = 0;
  for (int tries = 0; tries < 600 && ended == 0; ++tries) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) usleep(100 * 1000);
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the second copy did not end: it did not see the first";
  }
  ASSERT_EQ(ended, child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(home.read("output.txt"), "");
  EXPECT_FALSE(home.exists("tavro/compfile.dat")) << "the second copy opened the catalogue";
}

}  // namespace
