// The built tool on folders and INI files that the DOS rules or a careless reader would get wrong:
// --home taken literally, and INI files that are FIFOs, devices, folders or too large. Each run
// is a child process with an alarm, so a tool that hangs fails the test instead of hanging it.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "platform/kernel/profile.h"
#include "tests/cli/cli_fixture.h"

extern char** environ;

namespace {

constexpr unsigned kAlarmSeconds = 30;

class CliHostHome : public CliTest {
 protected:
  // tavrolin-cli args... in the working folder cwd (the temporary home when empty). code is -1
  // when a signal ended the tool: SIGALRM when it hung.
  RunResult Tool(const std::vector<std::string>& args, const std::string& cwd = "",
                 const std::vector<std::string>& extraEnvironment = {}) {
    std::vector<std::string> all{TAVROLIN_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const std::string folder = cwd.empty() ? home.path().string() : cwd;
    std::vector<std::string> environment(extraEnvironment);
    for (char** entry = environ; *entry; ++entry) environment.emplace_back(*entry);
    std::vector<char*> envp;
    for (std::string& entry : environment) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const std::string outPath = home.host("out.txt"), errPath = home.host("err.txt");
    pid_t pid = fork();
    if (pid == 0) {
      // The alarm outlives the exec and ends the tool if it never returns.
      int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      int in = open("/dev/null", O_RDONLY);
      if (out < 0 || err < 0 || in < 0 || chdir(folder.c_str()) != 0) _exit(126);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      alarm(kAlarmSeconds);
      execve(argv[0], argv.data(), envp.data());
      _exit(127);
    }
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (WIFSIGNALED(status)) ADD_FAILURE() << "the tool was ended by signal " << WTERMSIG(status);
    return {code, home.read("out.txt"), home.read("err.txt")};
  }
};

// "a\b" is one folder's name on Linux; the DOS rules would make it the folder b in a.
TEST_F(CliHostHome, AHomeWithABackslashIsTheFolderOfThatName) {
  home.mkdir("a/b");
  home.mkdir("a\\b");
  RunResult add = Tool({"--home", "a\\b", "add", "--date", "03/06/96", "one.gif"});
  EXPECT_EQ(add.code, 0) << add.err;
  EXPECT_EQ(add.out, "added\tONE\tone.gif\n");
  EXPECT_EQ(home.read("a\\b/compfile.dat").substr(0, 3), "ONE");
  EXPECT_FALSE(home.exists("a/b/compfile.dat"));

  RunResult check = Tool({"--home", home.host("a\\b"), "check", "--name", "one.gif"});
  EXPECT_EQ(check.out, "present\tONE\tone.gif\n");
}

// Two folders whose names differ only in case are two catalogues, and a folder given in the wrong
// case is missing, not the other one.
TEST_F(CliHostHome, AHomeIsFoundWithItsOwnCaseOnly) {
  const std::string lower = home.mkdir("x/h1");
  home.write("x/h1/compfile.dat", Record("OLD", "GIF", "01/01/96"));
  home.write("x/h1/compfile.idx", Count(1));
  const std::string upper = home.mkdir("x/H1");

  RunResult check = Tool({"--home", upper, "check", "--name", "old.gif"});
  EXPECT_EQ(check.code, 1) << check.err;
  EXPECT_EQ(check.out, "absent\tOLD\told.gif\n");
  RunResult add = Tool({"--home", upper, "add", "--date", "03/06/96", "new.gif"});
  EXPECT_EQ(add.out, "added\tNEW\tnew.gif\n");
  EXPECT_EQ(home.read("x/H1/compfile.dat").substr(0, 3), "NEW");
  EXPECT_EQ(home.read("x/h1/compfile.dat"), Record("OLD", "GIF", "01/01/96"));
  EXPECT_EQ(home.read("x/h1/compfile.idx"), Count(1));

  std::filesystem::remove_all(home.path() / "x/H1");
  RunResult missing = Tool({"--home", upper, "count"});
  EXPECT_EQ(missing.code, 2);
  EXPECT_EQ(missing.err, "TavroLin: FCP005 error reopening data file\ntavrolin-cli: cannot open " + upper +
                             ": No such file or directory\n");
  EXPECT_FALSE(home.exists("x/H1"));
  EXPECT_EQ(home.read("x/h1/compfile.idx"), Count(1));
}

// An INI file that is no INI file is named once on standard error and read as a missing one.
TEST_F(CliHostHome, AnIniFileThatIsNoFileIsNamedAndIgnored) {
  struct Kind {
    const char* what;
    std::function<void(const std::string& path)> plant;
    std::string reason;
  } kinds[] = {
      {"a FIFO", [](const std::string& path) { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }, "not a regular file"},
      {"a link to /dev/zero", [](const std::string& path) { std::filesystem::create_symlink("/dev/zero", path); },
       "not a regular file"},
      {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }, "not a regular file"},
      {"a file over 1 MiB",
       [](const std::string& path) {
         std::string ini = "[TavroLin]\nhomedir=C:\\elsewhere\n";
         ini.resize(kProfileSizeLimit + 1, ';');
         std::FILE* out = std::fopen(path.c_str(), "wb");
         ASSERT_NE(out, nullptr);
         std::fwrite(ini.data(), 1, ini.size(), out);
         std::fclose(out);
       },
       "larger than 1 MiB"},
  };
  home.mkdir(".config/tavrolin");
  home.mkdir("tavro");
  home.mkdir("elsewhere");
  struct Ini {
    std::string relative;
    std::vector<std::string> args;  // the configured catalogue for the program INI, --home for the other
  } inis[] = {
      {".config/tavrolin/TAVROLIN.INI", {"count"}},
      {"cat/TAVRO.INI", {"--home", cat, "count"}},
  };
  for (const Ini& ini : inis) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE(ini.relative + " is " + kind.what);
      const std::string path = home.host(ini.relative);
      kind.plant(path);
      RunResult run = Tool(ini.args);
      EXPECT_EQ(run.code, 0);
      EXPECT_EQ(run.out, "0\n");
      EXPECT_EQ(run.err, "tavrolin-cli: ignoring " + path + ": " + kind.reason + "\n");
      EXPECT_FALSE(home.exists("elsewhere/compfile.dat"));
      std::filesystem::remove_all(path);
    }
  }
  // count only reads: the configured catalogue was found, and nothing was made in it.
  EXPECT_FALSE(home.exists("tavro/compfile.dat"));
}

// Out of memory anywhere in the tool ends as the store's memory message and exit code 2, never as
// an abort. Every large request fails here; the first is made while the configuration is read.
TEST_F(CliHostHome, OutOfMemoryEndsWithTheStoreMessageAndExitCodeTwo) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's own allocator cannot be replaced by a preloaded one";
#endif
  RunResult run = Tool({"--home", cat, "count"}, "",
                       {"LD_PRELOAD=" TAVROLIN_FAILING_NEW_PATH, "TAVROLIN_FAIL_NEW_FROM=8192"});
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(run.err, "TavroLin: INF015 memory allocte failed\n");
}

}  // namespace
