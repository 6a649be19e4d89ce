// Two programs on one catalogue at once. The lock is the catalogue's folder itself: while another
// program holds it, every reader and writer of the tool waits a stated time, then says who holds
// it and changes nothing, whatever is done to the files beside the catalogue meanwhile; a killed
// holder's lock goes with it.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_fixture.h"

namespace {

std::string Count(std::int32_t count) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return bytes;
}

class TwoTools : public ReliabilityTest {
 protected:
  struct Result {
    int code;
    std::string out, err;
  };
  Result Tool(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--home", cat, "--wait", "1"};
    all.insert(all.end(), args.begin(), args.end());
    const int code = WaitChild(StartChild(TAVROLIN_CLI_PATH, all, {.outPath = home.host("out.txt"), .errPath = home.host("err.txt")}));
    return {code, home.read("out.txt"), home.read("err.txt")};
  }

  // Another program that holds the catalogue's lock exclusively (flock(1) on the folder), as a
  // writer does while it writes.
  pid_t StartHolder() {
    const pid_t pid = StartChild("/usr/bin/flock", {"--exclusive", "--close", cat, "sleep", "30"},
                                 {.outPath = home.host("holder.txt"), .errPath = home.host("holder-err.txt")});
    EXPECT_TRUE(WaitFor([&] { return LockHeld(cat); }, std::chrono::seconds(20)));
    return pid;
  }
};

TEST_F(TwoTools, WhileAnotherHoldsTheLockEveryCommandWaitsThenSaysWhoAndChangesNothing) {
  std::vector<std::string> names;
  for (int i = 0; i < 50; ++i) names.push_back("N" + std::to_string(10000 + i));
  home.write("cat/compfile.dat", SlotRecords(names));
  home.write("cat/compfile.idx", Count(static_cast<std::int32_t>(names.size())));
  const std::string data = home.read("cat/compfile.dat");
  const std::string index = home.read("cat/compfile.idx");

  const pid_t holder = StartHolder();
  // Whatever stands beside the catalogue can be removed or replaced: no file is the lock.
  home.write("cat/compfile.lck", "");
  std::filesystem::remove(home.host("cat/compfile.lck"));
  std::filesystem::create_directory(home.host("cat/compfile.lck"));
  const std::regex inUse("TavroLin: The catalogue in " + cat +
                         " is in use by flock \\(process [0-9]+\\); waited 1 seconds\\.\n");
  // A reader goes on: a writer that holds the lock only appends, or marks the folder first.
  const Result reader = Tool({"count"});
  EXPECT_EQ(reader.code, 0) << reader.err;
  EXPECT_EQ(reader.out, "50\n");
  for (const std::vector<std::string>& command :
       {std::vector<std::string>{"add", "new.gif"}, {"delete", "N10000"}, {"resequence"}}) {
    SCOPED_TRACE(command[0]);
    const auto started = std::chrono::steady_clock::now();
    const Result second = Tool(command);
    EXPECT_GE(std::chrono::steady_clock::now() - started, std::chrono::milliseconds(900)) << "it did not wait";
    EXPECT_EQ(second.code, 2);
    EXPECT_EQ(second.out, "");
    EXPECT_TRUE(std::regex_match(second.err, inUse)) << second.err;
    EXPECT_EQ(home.read("cat/compfile.dat"), data) << "the second tool changed the data file";
    EXPECT_EQ(home.read("cat/compfile.idx"), index);
    EXPECT_FALSE(home.exists("cat/compfile.tmp"));
  }

  // Killed while it holds the catalogue: its lock goes with it.
  KillChild(holder);
  EXPECT_FALSE(LockHeld(cat));
  const Result after = Tool({"add", "--date", "03/06/96", "new.gif"});
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.out, "added\tNEW\tnew.gif\n");

  Told told = Told::Catalogue(names);
  told.Added("NEW", RecordBytes("NEW", "GIF", "03/06/96"));
  CheckCatalogue(told, cat, messages, "after two tools");
}

TEST_F(TwoTools, TwoWritersAtOnceTakeTurnsAndLoseNothing) {
  // Two tools add 20,000 names each at the same time, in batches that each hold the lock: every
  // name either reported is catalogued once.
  std::vector<std::string> first{"add", "--date", "01/02/03"}, second{"add", "--date", "04/05/06"};
  for (int i = 0; i < 20000; ++i) {
    first.push_back("A" + std::to_string(100000 + i));
    second.push_back("B" + std::to_string(100000 + i));
  }
  // A long wait: on a busy machine a batch's flushes can take a while.
  std::vector<std::string> a{"--home", cat, "--wait", "120"}, b{"--home", cat, "--wait", "120"};
  a.insert(a.end(), first.begin(), first.end());
  b.insert(b.end(), second.begin(), second.end());
  const pid_t one = StartChild(TAVROLIN_CLI_PATH, a, {.outPath = home.host("one.txt"), .errPath = home.host("one-err.txt")});
  const pid_t two = StartChild(TAVROLIN_CLI_PATH, b, {.outPath = home.host("two.txt"), .errPath = home.host("two-err.txt")});
  EXPECT_EQ(WaitChild(one), 0) << home.read("one-err.txt");
  EXPECT_EQ(WaitChild(two), 0) << home.read("two-err.txt");
  const Result count = Tool({"count"});
  EXPECT_EQ(count.out, "40000\n");
  Told told;
  for (int i = 0; i < 20000; ++i) {
    told.Added("A" + std::to_string(100000 + i), RecordBytes("A" + std::to_string(100000 + i), "", "01/02/03"));
    told.Added("B" + std::to_string(100000 + i), RecordBytes("B" + std::to_string(100000 + i), "", "04/05/06"));
  }
  CheckCatalogue(told, cat, messages, "after two writers");
}

}  // namespace
