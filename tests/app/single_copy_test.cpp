// The executable tavrolin started while another copy holds the per-user lock: it ends at once with
// 0, says nothing and touches nothing, and asks the running copy to come to the front. The test
// holds the lock, and listens, as the running copy would.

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

#include <QCoreApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <cstdlib>
#include <fstream>

#include "platform/user/winmain.h"
#include "tests/support/temp_home.h"

extern char** environ;

namespace {

// Starts the executable tavrolin offscreen with the runtime folder runtime, its output going to
// output; while it runs, Qt's events of this process are processed (the running copy's listener
// answers through them). Gives up on a copy that runs for more than a minute.
::testing::AssertionResult RunSecondCopy(const std::string& runtime, const std::string& output, int& status) {
  std::vector<std::string> variables = {"QT_QPA_PLATFORM=offscreen", "XDG_RUNTIME_DIR=" + runtime};
  for (char** variable = environ; *variable; ++variable) {
    std::string_view entry = *variable;
    if (!entry.starts_with("QT_QPA_PLATFORM=") && !entry.starts_with("XDG_RUNTIME_DIR=")) variables.emplace_back(entry);
  }
  std::vector<char*> envp;
  for (std::string& variable : variables) envp.push_back(variable.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  char program[] = TAVROLIN_EXE;
  char* argv[] = {program, nullptr};
  pid_t child = 0;
  int spawned = posix_spawn(&child, program, &actions, nullptr, argv, envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return ::testing::AssertionFailure() << "cannot start " << program;

  // A copy that failed to see the lock would run its loop for ever: give up on it after a while
  // rather than hang the suite.
  pid_t ended = 0;
  for (int tries = 0; tries < 6000 && ended == 0; ++tries) {
    ended = waitpid(child, &status, WNOHANG);
    if (ended == 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
      usleep(10 * 1000);
    }
  }
  if (ended == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    return ::testing::AssertionFailure() << "the second copy did not end: it did not see the first";
  }
  return ::testing::AssertionSuccess();
}

// The child runs with a runtime folder of its own, as a session has (without one Qt says so on
// standard error); the test, as the running copy, listens in the same one.
class SingleCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    home.mkdir("tavro");
    runtime = home.mkdir("run");
    chmod(runtime.c_str(), 0700);
    const char* old = std::getenv("XDG_RUNTIME_DIR");
    if (old) oldRuntime = old;
    hadRuntime = old != nullptr;
    setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
  }
  void TearDown() override {
    if (hadRuntime) setenv("XDG_RUNTIME_DIR", oldRuntime.c_str(), 1);
    else unsetenv("XDG_RUNTIME_DIR");
  }

  TempHome home;
  std::string runtime;
  std::string oldRuntime;
  bool hadRuntime = false;
};

TEST_F(SingleCopyTest, ASecondStartEndsAtOnceWithZeroShowsNothingAndRaisesTheFirst) {
  InstanceLock running;
  ASSERT_TRUE(running.held());
  int raised = 0;
  RaiseListener listener(running, [&raised] { ++raised; });
  ASSERT_TRUE(listener.listening());

  int status = 0;
  ASSERT_TRUE(RunSecondCopy(runtime, home.host("output.txt"), status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(home.read("output.txt"), "");
  EXPECT_FALSE(home.exists("tavro/compfile.dat")) << "the second copy opened the catalogue";
  // The request may still be on its way when the child has ended.
  for (int tries = 0; tries < 100 && raised == 0; ++tries) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  EXPECT_EQ(raised, 1);
}

TEST_F(SingleCopyTest, ASecondStartEndsAllTheSameWhenTheFirstDoesNotListen) {
  // A first copy that is still starting, or one from before it listened: the lock alone.
  InstanceLock running;
  ASSERT_TRUE(running.held());
  int status = 0;
  ASSERT_TRUE(RunSecondCopy(runtime, home.host("output.txt"), status));
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(home.read("output.txt"), "");
}

TEST_F(SingleCopyTest, ASocketLeftByAKilledCopyIsTakenOver) {
  InstanceLock running;
  ASSERT_TRUE(running.held());
  const std::string path = RaiseSocketPath(running);
  EXPECT_EQ(path.rfind(runtime + "/tavrolin-", 0), 0u) << path;
  {
    // A stale socket file, as a killed copy leaves it.
    QLocalServer stale;
    ASSERT_TRUE(stale.listen(QString::fromStdString(path)));
    stale.setSocketOptions(QLocalServer::UserAccessOption);
  }
  std::ofstream(path).put('x');
  RaiseListener listener(running, [] {});
  EXPECT_TRUE(listener.listening());
  QLocalSocket second;
  second.connectToServer(QString::fromStdString(path));
  EXPECT_TRUE(second.waitForConnected(1000));
}

}  // namespace
