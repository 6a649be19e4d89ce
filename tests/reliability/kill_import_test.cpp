// tavrolin-cli import killed with SIGKILL at random moments, and run with a disk that fills up at
// its Nth write (strace's fault injection). Whatever moment it stops at, no file under a final
// name in DEST differs from the card file it came from, every fingerprint catalogued is that of a
// whole file in DEST, every line printed is true, the card is as it was, and the next import
// finishes the work, after which a further one copies nothing.

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_fixture.h"
#include "tests/support/import_card.h"

namespace {

using Clock = std::chrono::steady_clock;
using import_test::Tree;

constexpr int kKills = 8;
constexpr unsigned kSeed = 20261225;
constexpr const char* kStrace = "/usr/bin/strace";

std::vector<std::vector<std::string>> Fields(const std::string& out) {
  std::vector<std::vector<std::string>> lines;
  for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
    std::vector<std::string> fields;
    std::istringstream line(out.substr(start, end - start));
    for (std::string field; std::getline(line, field, '\t');) fields.push_back(field);
    lines.push_back(fields);
  }
  return lines;
}

bool IsTemporary(const std::string& path) {
  const std::string name = std::filesystem::path(path).filename();
  return name.rfind(".tavrolin-import-", 0) == 0;
}

std::string Extension(const std::string& path) { return std::filesystem::path(path).extension(); }

class StoppedImport : public ReliabilityTest {
 protected:
  StoppedImport() : card(import_test::WriteCard(home, 60, 200'000)), dest(home.host("archive")) {
    for (const auto& [path, hash] : Tree(card)) cardFiles.insert({Extension(path), hash});
    cardBefore = Tree(card);
  }

  int RunTool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--home", cat};
    all.insert(all.end(), args.begin(), args.end());
    return WaitChild(StartChild(TAVROLIN_CLI_PATH, all, {.outPath = home.host("out.txt"), .errPath = home.host("err.txt")}));
  }

  // Everything that must hold whenever an import has stopped, with out what it printed.
  void ExpectNothingHalfDone(const std::string& out) {
    EXPECT_EQ(Tree(card), cardBefore) << "the card changed";
    const auto inDest = Tree(dest);
    std::set<std::string> destHashes;
    for (const auto& [path, hash] : inDest) {
      if (IsTemporary(path)) continue;
      EXPECT_TRUE(cardFiles.count({Extension(path), hash})) << path << " is no card file's copy";
      destHashes.insert(hash);
    }
    EXPECT_EQ(RunTool({"list", "--long"}), 0) << home.read("err.txt");
    std::map<std::string, std::set<std::string>> catalogued;  // NAME and the hashes of its pictures
    for (const std::vector<std::string>& entry : Fields(home.read("out.txt"))) {
      ASSERT_EQ(entry.size(), 5u) << "every entry of an import has its fingerprint";
      catalogued[entry[0]];
    }
    // A name may have several pictures (a RAW beside its JPEG): info shows each.
    for (auto& [name, hashes] : catalogued) {
      EXPECT_EQ(RunTool({"info", name}), 0) << home.read("err.txt");
      for (const std::vector<std::string>& picture : Fields(home.read("out.txt"))) {
        ASSERT_EQ(picture.size(), 5u) << "every picture of an import has its fingerprint";
        EXPECT_TRUE(destHashes.count(picture[4])) << name << " is catalogued for no whole file in DEST";
        hashes.insert(picture[4]);
      }
    }
    // A line of a killed run may be cut short; a whole line is true: the copy is in DEST with
    // its card file's bytes, and catalogued under NAME.
    for (const std::vector<std::string>& line : Fields(out)) {
      if (line.size() != 4 || (line[0] != "imported" && line[0] != "renamed" && line[0] != "kept")) continue;
      const std::string relative = std::filesystem::relative(line[2], dest);
      ASSERT_TRUE(inDest.count(relative)) << line[2];
      EXPECT_EQ(inDest.at(relative), cardBefore.at(std::filesystem::relative(line[3], card))) << line[2];
      EXPECT_TRUE(catalogued[line[1]].count(inDest.at(relative))) << line[0] << " " << line[1] << " is not catalogued";
    }
  }

  // The next import finishes the work: every picture of the card has its copy, no temporary file
  // is left, and one more import copies nothing.
  void ExpectTheNextImportFinishes() {
    EXPECT_LE(RunTool({"import", card, dest}), 1) << home.read("err.txt");
    ExpectNothingHalfDone(home.read("out.txt"));
    std::set<std::string> copied;
    for (const auto& [path, hash] : Tree(dest)) {
      EXPECT_FALSE(IsTemporary(path)) << path;
      copied.insert(hash);
    }
    for (const auto& [path, hash] : cardBefore) {
      if (Extension(path) != ".CTG") {
        EXPECT_TRUE(copied.count(hash)) << path << " was never imported";
      }
    }
    const auto before = Tree(dest);
    EXPECT_LE(RunTool({"import", card, dest}), 1);
    const std::string again = home.read("out.txt");
    EXPECT_EQ(again.find("imported\t"), std::string::npos) << again;
    EXPECT_EQ(again.find("renamed\t"), std::string::npos) << again;
    EXPECT_EQ(Tree(dest), before);
  }

  void StartAfresh() {
    std::filesystem::remove_all(dest);
    std::filesystem::remove_all(cat);
    std::filesystem::create_directories(cat);
  }

  std::string card, dest;
  std::set<std::pair<std::string, std::string>> cardFiles;  // (extension, hash) of every card file
  std::map<std::string, std::string> cardBefore;
};

TEST_F(StoppedImport, KilledAnywhereLeavesNothingHalfDone) {
  // The length of a whole import is the shorter of two: the first may be slowed by a cold cache
  // or by other tests, and a kill planned past the end of a quicker run would kill nothing.
  auto full = std::chrono::microseconds::max();
  for (int timed = 0; timed < 2; ++timed) {
    StartAfresh();
    const auto start = Clock::now();
    ASSERT_LE(RunTool({"import", card, dest}), 1) << home.read("err.txt");
    full = std::min(full, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
  }

  std::mt19937 random(kSeed);
  int killed = 0;
  for (int run = 0; run < kKills; ++run) {
    StartAfresh();
    const auto delay = std::chrono::microseconds(
        std::uniform_int_distribution<long>(full.count() / 20, full.count() * 3 / 4)(random));
    SCOPED_TRACE(testing::Message() << "killed after " << delay.count() << " us of " << full.count());
    const pid_t pid = StartChild(TAVROLIN_CLI_PATH, {"--home", cat, "import", card, dest},
                                 {.outPath = home.host("out.txt"), .errPath = home.host("err.txt")});
    std::this_thread::sleep_for(delay);
    kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    killed += WIFSIGNALED(status);
    ExpectNothingHalfDone(home.read("out.txt"));
    ExpectTheNextImportFinishes();
  }
  EXPECT_GT(killed, kKills / 2) << "the import ended before most kills";
}

TEST_F(StoppedImport, ADiskThatFillsUpAtAnyWriteLeavesNothingHalfDone) {
  if (access(kStrace, X_OK) != 0) GTEST_SKIP() << "no strace to fill the disk with";
  // The copies are written with write, the catalogue with pwrite64 (each counted on its own);
  // from the Nth of either on, every one fails.
  const std::pair<const char*, int> fulls[] = {{"write", 1},    {"write", 2},     {"write", 5},    {"write", 20},
                                               {"write", 50},   {"write", 66},    {"write", 70},   {"pwrite64", 5},
                                               {"pwrite64", 30}, {"pwrite64", 45}, {"pwrite64", 60}};
  for (const auto& [call, nth] : fulls) {
    SCOPED_TRACE(testing::Message() << "full from " << call << " " << nth);
    StartAfresh();
    const std::string inject = std::string("inject=") + call + ":error=ENOSPC:when=" + std::to_string(nth) + "+";
    const int code = WaitChild(StartChild(kStrace,
                                          {"-f", "-qq", "-o", "/dev/null", "-e", "trace=write,pwrite64", "-e", inject,
                                           TAVROLIN_CLI_PATH, "--home", cat, "import", card, dest},
                                          {.outPath = home.host("out.txt"), .errPath = home.host("err.txt")}));
    EXPECT_LE(code, 2);
    ExpectNothingHalfDone(home.read("out.txt"));
    ExpectTheNextImportFinishes();
  }
}

}  // namespace
