#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <csignal>
#include <filesystem>
#include <iostream>

#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"

extern char** environ;

namespace {

// The built tool as a separate process, with the test's $HOME and $XDG_CONFIG_HOME.
class CliEndToEnd : public CliTest {
 protected:
  // Starts program with args; its standard output goes to outFd, its standard error to the file
  // errPath; standard input is the file inPath (empty: nothing).
  static pid_t Spawn(std::vector<std::string> all, int outFd, const std::string& errPath, int closeFd = -1,
                     const std::string& inPath = "/dev/null") {
    std::vector<char*> argv;
    for (std::string& arg : all) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, outFd, 1);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (closeFd >= 0) posix_spawn_file_actions_addclose(&actions, closeFd);
    pid_t pid = -1;
    int failed = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(failed, 0) << argv[0];
    return pid;
  }

  // The tool with args, as Spawn starts it.
  static pid_t Start(const std::vector<std::string>& args, int outFd, const std::string& errPath, int closeFd = -1,
                     const std::string& inPath = "/dev/null") {
    std::vector<std::string> all{TAVROLIN_CLI_PATH};
    all.insert(all.end(), args.begin(), args.end());
    return Spawn(std::move(all), outFd, errPath, closeFd, inPath);
  }

  static int Wait(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) return -1;
    return WEXITSTATUS(status);
  }

  RunResult Tool(const std::vector<std::string>& args, const std::string& input = "") {
    return ToolAt(TAVROLIN_CLI_PATH, args, input);
  }

  // The program at path (a copy of the tool) with args, as Tool runs the tool.
  RunResult ToolAt(const std::string& program, const std::vector<std::string>& args, const std::string& input = "") {
    std::vector<std::string> all{program};
    all.insert(all.end(), args.begin(), args.end());
    int out = open(home.host("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = Spawn(std::move(all), out, home.host("err.txt"), -1, home.write("in.txt", input));
    close(out);
    int code = Wait(pid);
    return {code, home.read("out.txt"), home.read("err.txt")};
  }

  // A copy of the tool in a folder of its own, with `module` (empty: nothing) where it looks for
  // its picture decoders: the same step from its folder as the built tool's to the built module.
  std::string ToolBeside(const std::string& module) {
    namespace fs = std::filesystem;
    const fs::path built = TAVROLIN_CLI_PATH;
    const fs::path step = fs::relative(fs::path(TAVROLIN_DECODER_MODULE_PATH).parent_path(), built.parent_path());
    const fs::path folder = home.mkdir("tool/bin");
    fs::copy_file(built, folder / built.filename());
    if (!module.empty()) {
      fs::create_directories(folder / step);
      fs::copy_file(module, folder / step / fs::path(TAVROLIN_DECODER_MODULE_PATH).filename());
    }
    return folder / built.filename();
  }
};

TEST_F(CliEndToEnd, PrintsResultsOnStandardOutputAndExitsWithTheirCode) {
  RunResult add = Tool({"--home", cat, "add", "--date", "03/06/96", "/srv/a.gif", "b.png", "a.jpg"});
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, "added\tA\t/srv/a.gif\nadded\tB\tb.png\nduplicate\tA\ta.jpg\n");
  EXPECT_EQ(add.err, "");

  RunResult check = Tool({"--home", cat, "check", "--name", "a.gif", "z.gif"});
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

TEST_F(CliEndToEnd, AReaderThatIsSlowToPrintNeverHoldsUpAWriter) {
  // Enough names that the first tool's listing cannot fit into the pipe and its buffer: it stays
  // blocked in the middle of its listing until the test reads. It holds the catalogue's lock only
  // while it asks the store for a page, so the second tool adds at once.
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
  EXPECT_EQ(second.code, 0);
  EXPECT_EQ(second.out, "added\tNEW\tnew.gif\n");
  EXPECT_EQ(second.err, "");

  std::string listed;
  char chunk[4096];
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) listed.append(chunk, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  EXPECT_EQ(Wait(first), 0);
  // NEW sorts after every N1xxxx, so the listing's last page may or may not have seen it.
  const auto lines = std::count(listed.begin(), listed.end(), '\n');
  EXPECT_TRUE(lines == 5000 || lines == 5001) << lines;
  EXPECT_EQ(listed.substr(0, 7), "N10000\n");
  EXPECT_EQ(home.read("first-err.txt"), "");

  EXPECT_EQ(Data().substr(0, data.size()), data);
  EXPECT_EQ(Run({"count"}).out, "5001\n");
  EXPECT_EQ(Run({"check", "--name", "new.gif"}).out, "present\tNEW\tnew.gif\n");
}

// The records of -0 output, each without its NUL.
std::vector<std::string> NulRecords(const std::string& out) {
  std::vector<std::string> records;
  for (std::size_t start = 0, end; (end = out.find('\0', start)) != std::string::npos; start = end + 1) {
    records.push_back(out.substr(start, end - start));
  }
  return records;
}

// The card of a user: names with blanks, several dots, a tab, a newline and non-ASCII letters,
// in nested folders, one of them catalogued already. Each file holds its own path, so that a copy
// shows which file it came from.
class CliCardRoundTrip : public CliEndToEnd {
 protected:
  CliCardRoundTrip() {
    for (const std::string& file : kFiles) home.write("card/" + file, "card/" + file);
    card = home.host("card");
    incoming = home.mkdir("incoming");
  }
  inline static const std::vector<std::string> kFiles = {
      "DCIM/100/old.jpg",       "DCIM/100/x.y.z.jpeg", "DCIM/101/a b.jpg",    "DCIM/101/t\tb.jpg",
      "DCIM/101/n\nl.jpg",      "caf\xC3\xA9.jpg",     "\xC3\x9c" "ber.png",  "Ferien 2024/\xC3\xB1 \xC3\xB1.gif",
      "Strand Tag 15.png",
  };
  std::string card, incoming;
};

TEST_F(CliCardRoundTrip, CheckNewThroughXargsCopiesExactlyTheNewFilesByteForByte) {
  // Catalogued through standard input, as find -print0 hands it over.
  const std::string old = card + "/DCIM/100/old.jpg";
  RunResult add = Tool({"--home", cat, "add", "-0", "--date", "03/06/96", "-"}, old + '\0');
  EXPECT_EQ(add.code, 0) << add.err;
  EXPECT_EQ(add.out, "added\tOLD\t" + old + '\0');

  // Every file but old.jpg is new, and comes back as the bytes of its path, in name order.
  std::vector<std::string> fresh;
  for (const std::string& file : kFiles) {
    if (file != "DCIM/100/old.jpg") fresh.push_back(card + "/" + file);
  }
  std::sort(fresh.begin(), fresh.end());
  RunResult check = Tool({"--home", cat, "check", "--new", "-r", "-0", card});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(NulRecords(check.out), fresh);

  // The user's own words: copy the new pictures of the card into incoming.
  int out = open(home.host("sh-out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  pid_t shell = Spawn({"/bin/sh", "-c", R"("$0" --home "$1" check --new -r -0 "$2" | xargs -0 cp -t "$3")",
                       TAVROLIN_CLI_PATH, cat, card, incoming},
                      out, home.host("sh-err.txt"));
  close(out);
  EXPECT_EQ(Wait(shell), 0) << home.read("sh-err.txt");
  std::vector<std::string> copied;
  for (const auto& entry : std::filesystem::directory_iterator(incoming)) {
    const std::string name = entry.path().filename().string();
    copied.push_back(name);
    std::string source = home.read("incoming/" + name);
    EXPECT_EQ(source.substr(source.rfind('/') + 1), name) << "a copy of another file";
  }
  std::vector<std::string> expected;
  for (const std::string& path : fresh) expected.push_back(path.substr(path.rfind('/') + 1));
  std::sort(copied.begin(), copied.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(copied, expected);
}

TEST_F(CliCardRoundTrip, EveryRecordOfAddCarriesItsPathRawWithMinusZero) {
  RunResult add = Tool({"--home", cat, "-0", "add", "-r", "--date", "03/06/96", card});
  EXPECT_EQ(add.code, 0) << "every name is catalogued, full names whole";
  std::vector<std::string> paths;
  for (const std::string& record : NulRecords(add.out)) {
    // The path is the last field: after the outcome and the name.
    EXPECT_EQ(record.rfind("added\t", 0), 0u) << record;
    std::size_t at = 0;
    for (int field = 0; field < 2; ++field) at = record.find('\t', at) + 1;
    paths.push_back(record.substr(at));
  }
  std::vector<std::string> expected;
  for (const std::string& file : kFiles) expected.push_back(card + "/" + file);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(paths, expected);

  // In lines, names and paths are escaped; the catalogue keeps the name's own bytes.
  RunResult check = Tool({"--home", cat, "check", card + "/DCIM/101/t\tb.jpg", card + "/DCIM/101/n\nl.jpg",
                          card + "/caf\xC3\xA9.jpg"});
  EXPECT_EQ(check.code, 0);
  EXPECT_EQ(check.out, "present\tt\\tb.jpg\t" + card + "/DCIM/101/t\\tb.jpg\n"
                       "present\tn\\nl.jpg\t" + card + "/DCIM/101/n\\nl.jpg\n"
                       "present\tcaf\xC3\xA9.jpg\t" + card + "/caf\xC3\xA9.jpg\n");
  EXPECT_EQ(NulRecords(Tool({"--home", cat, "check", "--new", "-r", "-0", card}).out), std::vector<std::string>{});
}

TEST_F(CliCardRoundTrip, ALinesPathReadBackWithPrintfIsTheFilesPath) {
  RunResult check = Tool({"--home", cat, "check", "-r", card});
  EXPECT_EQ(check.code, 1);
  std::vector<std::string> decoded;
  for (std::size_t start = 0, end; (end = check.out.find('\n', start)) != std::string::npos; start = end + 1) {
    const std::string line = check.out.substr(start, end - start);
    const std::string field = line.substr(line.rfind('\t') + 1);  // escaped, the path holds no tab
    int out = open(home.host("printf.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t shell = Spawn({"/bin/bash", "-c", R"(printf '%b' "$1")", "printf", field}, out, home.host("printf-err.txt"));
    close(out);
    EXPECT_EQ(Wait(shell), 0);
    decoded.push_back(home.read("printf.txt"));
  }
  std::vector<std::string> expected;
  for (const std::string& file : kFiles) expected.push_back(card + "/" + file);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(decoded, expected);
}

// A delete killed at any moment has written exactly the names whose delete is on disk, and
// nothing only on its way: each line is flushed as soon as the store's delete has returned.
// Output that the system will not take ends as a failure that names the reason; a command that
// changes the catalogue still makes every change it was asked for.
TEST_F(CliEndToEnd, OutputThatCannotBeWrittenExitsTwoAndSaysWhy) {
  const std::string cannot = "tavrolin-cli: cannot write the output: No space left on device\n";
  const std::string wentOn =
      "tavrolin-cli: the command went on to its end and made its changes, but not all of them were reported\n";
  struct Case {
    std::vector<std::string> args;
    std::string err;
    const char* countAfter;
  } cases[] = {
      {{"list", "-l"}, cannot, "3\n"},
      {{"check", "--name", "a.gif", "b.gif"}, cannot, "3\n"},
      {{"count"}, cannot, "3\n"},
      {{"add", "c.gif", "d.gif", "Beach day 15.png"}, cannot + wentOn, "6\n"},
      {{"delete", "a", "b"}, cannot + wentOn, "1\n"},
      {{"resequence"}, cannot + wentOn, "3\n"},
      {{"--help"}, cannot, "3\n"},
  };
  for (const Case& c : cases) {
    ASSERT_EQ(Run({"add", "a.gif", "b.gif", "long name.jpg"}).code, 0);
    std::vector<std::string> args{"--home", cat};
    args.insert(args.end(), c.args.begin(), c.args.end());
    int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    pid_t pid = Start(args, full, home.host("err.txt"));
    close(full);
    EXPECT_EQ(Wait(pid), 2) << c.args[0];
    EXPECT_EQ(home.read("err.txt"), c.err) << c.args[0];
    EXPECT_EQ(Run({"count"}).out, c.countAfter) << c.args[0];
    Run({"delete", "a", "b", "c", "d", "long name.jpg", "Beach day 15.png"});
  }
}

// A reader that has gone (head) stops the tool by SIGPIPE, as it stops other tools, without a
// word; where SIGPIPE is ignored, the write fails and says so.
TEST_F(CliEndToEnd, AClosedPipeEndsTheToolQuietlyByItsSignal) {
  ASSERT_EQ(Run({"add", "a.gif", "b.gif"}).code, 0);
  for (bool ignored : {false, true}) {
    int pipeFds[2];
    ASSERT_EQ(pipe(pipeFds), 0);
    close(pipeFds[0]);
    // The tool inherits the test's disposition of SIGPIPE, set for the moment of the spawn.
    struct sigaction wanted {}, before {};
    wanted.sa_handler = ignored ? SIG_IGN : SIG_DFL;
    sigaction(SIGPIPE, &wanted, &before);
    pid_t pid = Start({"--home", cat, "list"}, pipeFds[1], home.host("err.txt"));
    sigaction(SIGPIPE, &before, nullptr);
    close(pipeFds[1]);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    if (ignored) {
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << status;
      EXPECT_EQ(home.read("err.txt"), "tavrolin-cli: cannot write the output: Broken pipe\n");
    } else {
      EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE) << status;
      EXPECT_EQ(home.read("err.txt"), "");
    }
  }
}

TEST_F(CliEndToEnd, AKilledDeleteHasWrittenTheNamesItDeleted) {
  std::string names;
  std::vector<std::string> args{"--home", cat, "delete"};
  for (int i = 0; i < 3000; ++i) {
    const std::string name = "N" + std::to_string(10000 + i);
    names += name + ".gif\n";
    args.push_back(name);
  }
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "-"}, names).code, 0);

  int pipeFds[2];
  ASSERT_EQ(pipe(pipeFds), 0);
  pid_t tool = Start(args, pipeFds[1], home.host("delete-err.txt"), pipeFds[0]);
  close(pipeFds[1]);
  std::string printed;
  char chunk[4096];
  // Killed in the middle of its work, a while after it has begun to write: a tool that only
  // wrote when its buffer was full would by then have deleted many names it has not named.
  pollfd ready{pipeFds[0], POLLIN, 0};
  ASSERT_EQ(poll(&ready, 1, 30000), 1) << "nothing was written";
  usleep(100 * 1000);
  kill(tool, SIGKILL);
  for (ssize_t got; (got = read(pipeFds[0], chunk, sizeof chunk)) > 0;) printed.append(chunk, static_cast<std::size_t>(got));
  close(pipeFds[0]);
  Wait(tool);

  std::vector<std::string> deleted;
  for (std::size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
    std::string line = printed.substr(start, end - start);
    ASSERT_EQ(line.rfind("deleted\t", 0), 0u) << line;
    deleted.push_back(line.substr(8));
  }
  ASSERT_FALSE(deleted.empty());
  for (std::size_t i = 0; i < deleted.size(); ++i) EXPECT_EQ(deleted[i], args[3 + i]);
  RunResult count = Run({"count"});
  const long left = std::stol(count.out);
  // What was deleted, in order: every name written, and at most the one whose line the kill cut off.
  const long gone = 3000 - left;
  EXPECT_GE(gone, static_cast<long>(deleted.size()));
  EXPECT_LE(gone, static_cast<long>(deleted.size()) + 1) << "deleted but never said so";
  std::cout << "[ figures  ] delete killed after " << deleted.size() << " lines, " << gone << " deleted\n";
}

}  // namespace

namespace {

TEST_F(CliEndToEnd, AnExportRestoredIntoAnEmptyCatalogueListsTheSameByteForByte) {
  const std::string other = home.mkdir("other");
  const std::string sun = home.write("pics/sun.gif", "sunshine");
  const std::string beach = home.write("pics/Beach day 15.png", "sand");
  const std::string accents = home.write("pics/Café.déjà.vu.JPEG", "croissant");
  ASSERT_EQ(Tool({"--home", cat, "add", "--date", "02/29/00", sun, beach, accents, "NOFILE.TXT", "no file.a.b"}).code, 0);
  ASSERT_EQ(Tool({"--home", cat, "add", "--date", "12/31/68", "OLDER", "new.jpeg"}).code, 0);

  const std::string exported = home.host("export/catalogue.jsonl");
  home.mkdir("export");
  RunResult exporting = Tool({"--home", cat, "export", "-o", exported});
  EXPECT_EQ(exporting.code, 0) << exporting.err;
  EXPECT_EQ(exporting.out, "exported\t7\t" + exported + "\n");

  RunResult restoring = Tool({"--home", other, "restore", exported});
  EXPECT_EQ(restoring.code, 0) << restoring.err;
  EXPECT_EQ(std::count(restoring.out.begin(), restoring.out.end(), '\n'), 7);
  EXPECT_EQ(restoring.out.find("duplicate"), std::string::npos);
  const RunResult listed = Tool({"--home", cat, "list", "-l"});
  EXPECT_EQ(Tool({"--home", other, "list", "-l"}).out, listed.out);
  EXPECT_NE(listed.out.find("NEW\tJPE\t12/31/68\n"), std::string::npos) << listed.out;

  // Again, from standard input: every entry is a duplicate, and nothing is added.
  RunResult again = Tool({"--home", other, "restore", "-"}, home.read("export/catalogue.jsonl"));
  EXPECT_EQ(again.code, 0) << again.err;
  EXPECT_EQ(again.out.find("restored"), std::string::npos) << again.out;
  EXPECT_EQ(Tool({"--home", other, "count"}).out, "7\n");
}

}  // namespace

namespace {

// Stopped while it writes, an export leaves the file it was to replace as it was, and no
// temporary file beside it.
TEST_F(CliEndToEnd, AStoppedExportLeavesTheOldFileAndNothingElse) {
  std::vector<std::string> records;
  for (int i = 0; i < 100000; ++i) records.push_back(Record("N" + std::to_string(1000000 + i), "JPG", "03/06/96"));
  WriteCatalogue(records);
  home.mkdir("export");
  const std::string target = home.write("export/catalogue.jsonl", "the last export\n");
  const int out = open(home.host("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  const pid_t pid = Start({"--home", cat, "export", "-o", target}, out, home.host("err.txt"));
  close(out);
  // Stopped as soon as its temporary file is there, or at its end when it is quicker than that.
  bool seen = false;
  for (int tries = 0; tries < 20000 && !seen; ++tries) {
    for (const auto& entry : std::filesystem::directory_iterator(home.host("export"))) {
      seen = seen || entry.path().filename().string().rfind(".catalogue.jsonl.tavrolin-export-", 0) == 0;
    }
    if (!seen) usleep(100);
  }
  kill(pid, SIGINT);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(home.host("export"))) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"catalogue.jsonl"});
  // FILE is the last export or the whole new one (a stop just after its rename): never a part.
  const std::string now = home.read("export/catalogue.jsonl");
  if (WIFSIGNALED(status)) {
    EXPECT_EQ(WTERMSIG(status), SIGINT);
  }
  if (now != "the last export\n") {
    ASSERT_GE(now.size(), 29u);
    EXPECT_EQ(now.substr(now.size() - 29), "{\"tavrolin_export_end\":true}\n");
  }
}

}  // namespace

TEST_F(CliEndToEnd, ACommandThatReadsNoPictureRunsWithoutThePictureDecoders) {
  const std::string tool = ToolBeside("");
  const std::string note = home.write("note.txt", "not a picture\n");

  RunResult add = ToolAt(tool, {"--home", cat, "add", "--date", "03/06/96", "a.gif", note});
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, "added\tA\ta.gif\nadded\tNOTE\t" + note + "\n");
  EXPECT_EQ(add.err, "");

  RunResult check = ToolAt(tool, {"--home", cat, "check", "--name", "a.gif", "z.gif"});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.out, "present\tA\ta.gif\nabsent\tZ\tz.gif\n");
  EXPECT_EQ(check.err, "");

  RunResult content = ToolAt(tool, {"--home", cat, "check", note});
  EXPECT_EQ(content.code, 0);
  EXPECT_EQ(content.out, "present\tNOTE\t" + note + "\n");
  EXPECT_EQ(content.err, "");
}

TEST_F(CliEndToEnd, APictureWithoutItsDecodersFailsAndSaysWhyOnce) {
  const std::string photo = std::string(TAVROLIN_PICTURE_FIXTURES) + "/chelsea.jpg";
  const struct {
    const char* what;
    std::string module;  // put where the tool looks for its decoders
    std::string why;     // in the tool's last line
  } cases[] = {
      {"no module", "", "cannot open shared object file"},
      {"a library that is no module of ours", TAVROLIN_FAILING_NEW_PATH, "is not of this build of the program"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(home.host("tool"));
    const std::string tool = ToolBeside(c.module);

    RunResult check = ToolAt(tool, {"--home", cat, "check", photo, photo});
    EXPECT_EQ(check.code, 2);
    EXPECT_EQ(check.out, "failed\tCHELSEA\t" + photo + "\nfailed\tCHELSEA\t" + photo + "\n");
    const std::string each = "tavrolin-cli: " + photo + ": cannot read: " + std::strerror(ELIBACC) + "\n";
    ASSERT_EQ(check.err.substr(0, 2 * each.size()), each + each);
    const std::string last = check.err.substr(2 * each.size());
    EXPECT_EQ(last.rfind("tavrolin-cli: cannot load the picture decoders: ", 0), 0u) << last;
    EXPECT_NE(last.find(c.why), std::string::npos) << last;
    EXPECT_EQ(std::count(last.begin(), last.end(), '\n'), 1) << last;

    // Not catalogued by its name alone: its copies could not be found again.
    EXPECT_EQ(ToolAt(tool, {"--home", cat, "add", "--date", "03/06/96", photo}).code, 2);
    EXPECT_EQ(ToolAt(tool, {"--home", cat, "count"}).out, "0\n");
  }
}
