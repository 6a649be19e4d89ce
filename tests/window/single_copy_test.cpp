// The executable tavrolin started while another copy holds the per-user lock: it ends at once with
// 0, says nothing and touches nothing. The test holds the lock as the running copy would.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fcntl.h>
#include <sys/stat.h>

#include <cstdlib>

#include "platform/user/winmain.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace {

TEST(SingleCopyTest, ASecondStartEndsAtOnceWithZeroAndShowsNothing) {
  TempHome home;
  home.mkdir("tavro");
  InstanceLock running;
  ASSERT_TRUE(running.held());
  // A session has its runtime folder; without one Qt says so on standard error.
  std::string runtime = home.mkdir("run");
  chmod(runtime.c_str(), 0700);
  const char* before = std::getenv("XDG_RUNTIME_DIR");
  std::string saved = before ? before : "";
  setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);

  std::string output = home.host("output.txt");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char program[] = TAVROLIN_EXE;
  char* argv[] = {program, nullptr};
  pid_t child = 0;
  ASSERT_EQ(posix_spawn(&child, program, &actions, nullptr, argv, environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  if (before) setenv("XDG_RUNTIME_DIR", saved.c_str(), 1); else unsetenv("XDG_RUNTIME_DIR");

  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(home.read("output.txt"), "");
  EXPECT_FALSE(home.exists("tavro/compfile.dat")) << "the second copy opened the catalogue";
}

}  // namespace
