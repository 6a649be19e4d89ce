// Two copies of tavrolin-cli on one catalogue at once: while one holds it, every writer of the
// other is turned away with a clear message and changes nothing; and the lock that a killed
// holder leaves behind in its lock file locks no one out.

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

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
    std::vector<std::string> all{"--home", cat};
    all.insert(all.end(), args.begin(), args.end());
    const int code = WaitChild(StartChild(TAVROLIN_CLI_PATH, all, {.outPath = home.host("out.txt"), .errPath = home.host("err.txt")}));
    return {code, home.read("out.txt"), home.read("err.txt")};
  }

  // A tool listing the catalogue into a pipe that nobody reads: it blocks, holding the catalogue.
  pid_t StartHolder(int* readEnd) {
    int fds[2];
    EXPECT_EQ(pipe(fds), 0);
    fcntl(fds[0], F_SETPIPE_SZ, 4096);
    const pid_t pid = StartChild(TAVROLIN_CLI_PATH, {"--home", cat, "list"}, {.outFd = fds[1], .outPath = "", .errPath = "", .closeFd = fds[0]});
    close(fds[1]);
    pollfd ready{fds[0], POLLIN, 0};
    EXPECT_EQ(poll(&ready, 1, 20000), 1) << "the holder printed nothing";
    EXPECT_TRUE(LockHeld(cat + "/compfile.lck"));
    *readEnd = fds[0];
    return pid;
  }
};

TEST_F(TwoTools, TheSecondWriterIsTurnedAwayAndAKilledHolderLocksNoOneOut) {
  // Enough names that the holder's listing overflows the pipe and its own buffer.
  std::vector<std::string> names;
  for (int i = 0; i < 5000; ++i) names.push_back("N" + std::to_string(10000 + i));
  home.write("cat/compfile.dat", SlotRecords(names));
  home.write("cat/compfile.idx", Count(static_cast<std::int32_t>(names.size())));
  const std::string data = home.read("cat/compfile.dat");
  const std::string index = home.read("cat/compfile.idx");

  int pipeEnd = -1;
  const pid_t holder = StartHolder(&pipeEnd);
  const std::string inUse = "TavroLin: The catalogue in " + cat + " is in use by another program.\n";
  for (const std::vector<std::string>& writer :
       {std::vector<std::string>{"add", "new.gif"}, {"delete", "N10000"}, {"resequence"}, {"count"}}) {
    SCOPED_TRACE(writer[0]);
    const Result second = Tool(writer);
    EXPECT_EQ(second.code, 2);
    EXPECT_EQ(second.out, "");
    EXPECT_EQ(second.err, inUse);
    EXPECT_EQ(home.read("cat/compfile.dat"), data) << "the second tool changed the data file";
    EXPECT_EQ(home.read("cat/compfile.idx"), index);
    EXPECT_FALSE(home.exists("cat/compfile.tmp"));
  }

  // Killed while it holds the catalogue: its lock file stays, its lock goes with it.
  KillChild(holder);
  close(pipeEnd);
  EXPECT_TRUE(home.exists("cat/compfile.lck"));
  EXPECT_FALSE(LockHeld(cat + "/compfile.lck"));
  const Result after = Tool({"add", "--date", "03/06/96", "new.gif"});
  EXPECT_EQ(after.code, 0) << after.err;
  EXPECT_EQ(after.out, "added\tNEW\tnew.gif\n");

  Told told = Told::Catalogue(names);
  told.Added("NEW", RecordBytes("NEW", "GIF", "03/06/96"));
  CheckCatalogue(told, cat, messages, "after two tools");
}

}  // namespace
