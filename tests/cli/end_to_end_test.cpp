#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

extern char** environ;

namespace {

// The built tool as a separate process, with the test's $HOME and $XDG_CONFIG_HOME.
class CliEndToEnd : public CliTest {
 protected:
  // Starts the tool with args; its standard output goes to outFd, its standard error to the file
  // errPath; standard input is empty.
  pid_t Start(const std::vector<std::string>& args, int outFd, const std::string& errPath, int closeFd = -1) {
    std::vector<std::string> all{TAVROLIN_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failed, 0) << argv[0];
    return pid;
  }

  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  RunResult Tool(const std::vector<std::string>& args) {
    int out = open(home.host("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = Start(args, out, home.host("err.txt"));
    close(out);
    int code = Wait(pid);
    return {code, home.read("out.txt"), home.read("err.txt")};
  }
};

TEST_F(CliEndToEnd, PrintsResultsOnStandardOutputAndExitsWithTheirCode) {
  RunResult add = Tool({"--home", cat, "add", "--date", "03/06/96", "/srv/a.gif", "b.png", "a.jpg"});
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, "added\tA\t/srv/a.gif\nadded\tB\tb.png\nduplicate\tA\ta.jpg\n");
  EXPECT_EQ(add.err, "");

  RunResult check = Tool({"--home", cat, "check", "a.gif", "z.gif"});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.out, "present\tA\ta.gif\nabsent\tZ\tz.gif\n");
  EXPECT_EQ(check.err, "");

  RunResult info = Tool({"--home", cat, "info", "b"});
  EXPECT_EQ(info.code, 0);
  EXPECT_EQ(info.out, "B\tPNG\t03/06/96\n");
}

TEST_F(CliEndToEnd, AMissingCatalogueFolderExitsTwoWithTheStoreMessage) {
  RunResult run = Tool({"--home", home.host("missing"), "count"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "TavroLin: FCP005 error reopening data file\ntavrolin-cli: cannot open " + home.host("missing") +
                         ": No such file or directory\n");
}

TEST_F(CliEndToEnd, UsageErrorsExit64AndHelpExitsZero) {
  RunResult usage = Tool({"list", "-n", "-5"});
  EXPECT_EQ(usage.code, 64);
  EXPECT_EQ(usage.out, "");
  EXPECT_EQ(usage.err.rfind("tavrolin-cli: ", 0), 0u) << usage.err;

  RunResult version = Tool({"--version"});
  EXPECT_EQ(version.code, 0);
  EXPECT_EQ(version.out, "tavrolin-cli " TAVROLIN_VERSION "\n");
  EXPECT_EQ(version.err, "");
}

TEST_F(CliEndToEnd, ASecondToolOnTheSameCatalogueIsTurnedAwayAndChangesNothing) {
  // Enough names that the first tool's listing cannot fit into the pipe and its buffer: it stays
  // blocked, holding the catalogue, until the test reads.
  std::vector<std::string> add{"add", "--date", "03/06/96"};
  for (int i = 0; i < 5000; ++i) add.push_back("N" + std::to_string(10000 + i));
  ASSERT_EQ(Run(add).code, 0);
  const std::string data = Data(), index = Index();

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  fcntl(pipeFds[0], F_SETPIPE_SZ, 4096);
  pid_t first = Start({"--home", cat, "list"}, pipeFds[1], home.host("first-err.txt"), pipeFds[0]);
  close(pipeFds[1]);
  pollfd ready{pipeFds[0], POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 20000), 1) << "the first tool printed nothing";

  RunResult second = Tool({"--home", cat, "add", "--date", "03/06/96", "new.gif"});
  EXPECT_EQ(second.code, 2);
  EXPECT_EQ(second.out, "");
  EXPECT_EQ(second.err, "TavroLin: The catalogue in " + cat + " is in use by another program.\n");

  std::string listed;
  char chunk[4096];
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) listed.append(chunk, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  EXPECT_EQ(Wait(first), 0);
  EXPECT_EQ(std::count(listed.begin(), listed.end(), '\n'), 5000);
  EXPECT_EQ(home.read("first-err.txt"), "");

  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Index(), index);
  EXPECT_EQ(Run({"check", "new.gif"}).out, "absent\tNEW\tnew.gif\n");
}

}  // namespace
