// Several tavrolin-cli writers add and delete batches of both kinds of name on one catalogue, some
// of them killed at random moments, while readers list and count it. Every batch is whole or
// undone, in every reader's answer and at the end; a listing is one state of the catalogue, in
// order and without a name twice; and no reader fails or changes what it read.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <thread>

#include "names/catalogue_name.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWriters = 3;
constexpr int kReaders = 3;
constexpr int kShufflers = 2;  // writers that delete and add again 8.3 names of their own, moving records
// The shufflers' names stay out of the seeds and the batches, so no check expects a given one to
// be there. Their adds and deletes are there to move records under the names that are checked.
constexpr int kShuffled = 400;  // names of each
constexpr int kPerKind = 30;  // names of each kind in a batch
constexpr auto kRunFor = std::chrono::seconds(8);
constexpr unsigned kSeed = 20261225;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The names of writer w's batch b: 8.3 names first, then full names.
std::vector<std::string> BatchNames(int w, int b) {
  // The order matters to checkList, which takes the first kPerKind entries as the 8.3 ones. Writer
  // 1's batch 4 runs from W1B4N0 to W1B4N29, then from "w1 b4 picture 0.jpeg" to "w1 b4 picture
  // 29.jpeg", 60 names in all.
  std::vector<std::string> names;
  for (int i = 0; i < kPerKind; ++i) names.push_back("W" + std::to_string(w) + "B" + std::to_string(b) + "N" + std::to_string(i));
  for (int i = 0; i < kPerKind; ++i)
    names.push_back("w" + std::to_string(w) + " b" + std::to_string(b) + " picture " + std::to_string(i) + ".jpeg");
  return names;
}

// How a name is listed: an 8.3 name by its picid, a full one as spelt.
std::string Listed(const std::string& name) {
  const names::CatalogueName split = names::SplitFileName(name);
  return split.kind == names::NameKind::EightThree ? split.base : name;
}

// The order of a listing: an 8.3 entry by its picid, a full one by its key.
std::string ListKey(const std::string& line) {
  const names::CatalogueName split = names::SplitFileName(line);
  return split.kind == names::NameKind::EightThree ? split.base : split.key;
}

// A batch number is added once and deleted at most once, and no flag is cleared afterwards. So
// touchedByKill, set by either command, excuses the batch from the stricter checks at the end.
struct Batch {
  std::vector<std::string> names;
  bool touchedByKill = false;  // an add or delete of it was killed: whole or undone all the same
  bool added = false;          // its add ran to its end with exit 0
  bool deleted = false;        // its delete ran to its end with exit 0 or 1
};

struct Running {
  // -1 marks a slot with no child to wait for. The polling loops skip it, and each sets it again
  // as soon as its child is reaped.
  pid_t pid = -1;
  Clock::time_point killAt = Clock::time_point::max();
  std::string out, err;
  int batch = -1;   // writers: the batch
  bool adding = false;
  bool counting = false;  // readers
};

class WritersAndReaders : public ReliabilityTest {
 protected:
  // The tag names the output files, so two children running at once must not share one, and a
  // child's output has to be read before its tag is started again.
  pid_t Start(const std::vector<std::string>& args, Running& run, const std::string& tag) {
    std::vector<std::string> all{"--home", cat, "--wait", "60"};
    all.insert(all.end(), args.begin(), args.end());
    run.out = home.host(tag + ".out");
    run.err = home.host(tag + ".err");
    run.pid = StartChild(TAVROLIN_CLI_PATH, all, {.outPath = run.out, .errPath = run.err});
    return run.pid;
  }
  static std::string Read(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  // The fixed seed repeats the sequence of draws, but not the run: which child ends first decides
  // who takes the next draw.
  std::mt19937 random{kSeed};
  std::map<std::pair<int, int>, Batch> batches;
  std::set<std::string> seeds;
};

TEST_F(WritersAndReaders, EveryBatchIsWholeOrUndoneAndEveryReaderSeesOneState) {
  std::vector<std::string> seed{"add", "--date", "01/01/01"};
  for (int i = 0; i < 30; ++i) seed.push_back("S" + std::to_string(1000 + i));
  for (int i = 0; i < 10; ++i) seed.push_back("seed picture " + std::to_string(i) + ".jpeg");
  for (int k = 0; k < kShufflers; ++k)
    for (int i = 0; i < kShuffled; ++i) seed.push_back("Q" + std::to_string(k) + "N" + std::to_string(i));
  // The first three entries are the command and its date, and the last 800 are the shufflers'
  // names, which may be deleted. Of 843 entries that leaves 3 to 42, the 40 names no command
  // deletes.
  for (std::size_t i = 3; i < seed.size() - kShufflers * kShuffled; ++i) seeds.insert(Listed(seed[i]));
  {
    Running run;
    Start(seed, run, "seed");
    ASSERT_EQ(WaitChild(run.pid), 0) << Read(run.err);
  }

  std::vector<Running> writers(kWriters), readers(kReaders), shufflers(kShufflers);
  std::vector<int> nextBatch(kWriters, 0);
  std::vector<bool> deleteNext(kWriters, false);
  long kills = 0, lists = 0, counts = 0;
  const auto end = Clock::now() + kRunFor;

  auto startWriter = [&](int w) {
    Running& run = writers[static_cast<std::size_t>(w)];
    run = Running{};
    std::vector<std::string> args;
    if (deleteNext[static_cast<std::size_t>(w)]) {
      // nextBatch has already moved past the batch just added: after adding batch 5 it is 6, so
      // the delete takes 5.
      run.batch = nextBatch[static_cast<std::size_t>(w)] - 1;
      args = {"delete"};
    } else {
      run.batch = nextBatch[static_cast<std::size_t>(w)]++;
      run.adding = true;
      args = {"add", "--date", "02/02/02"};
      // The names are recorded before the tool starts, so any listing checked from now on is held
      // to the whole-or-nothing rule for this batch too.
      batches[{w, run.batch}].names = BatchNames(w, run.batch);
    }
    const Batch& batch = batches[{w, run.batch}];
    args.insert(args.end(), batch.names.begin(), batch.names.end());
    // About one add in three is followed by a delete of the same batch, even when the add was
    // killed. After a delete this is false again, so the writer goes on to a new batch.
    deleteNext[static_cast<std::size_t>(w)] = run.adding && std::uniform_int_distribution<int>(0, 2)(random) == 0;
    Start(args, run, "w" + std::to_string(w));
    // About one command in three gets a kill time, 0.5 to 30 ms after its start. A command that
    // ends sooner is judged by its exit code like the others.
    if (std::uniform_int_distribution<int>(0, 2)(random) == 0)
      run.killAt = Clock::now() + std::chrono::microseconds(std::uniform_int_distribution<int>(500, 30000)(random));
  };
  auto startReader = [&](int r) {
    Running& run = readers[static_cast<std::size_t>(r)];
    run = Running{};
    run.counting = std::uniform_int_distribution<int>(0, 3)(random) == 0;
    Start({run.counting ? "count" : "list"}, run, "r" + std::to_string(r));
  };
  auto checkList = [&](const std::string& out, const std::string& what) {
    const std::vector<std::string> lines = Lines(out);
    std::set<std::string> listed;
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (i > 0) {
        // Strictly less checks two things at once: a smaller key after a larger one is out of
        // order, and an equal key is a name listed twice.
        EXPECT_LT(ListKey(lines[i - 1]), ListKey(lines[i])) << what << ": out of order or twice at line " << i;
      }
      listed.insert(lines[i]);
    }
    for (const std::string& name : seeds) EXPECT_TRUE(listed.count(name)) << what << ": " << name << " missing";
    for (const auto& [id, batch] : batches) {
      std::size_t there = 0, eight_three = 0;
      for (std::size_t i = 0; i < batch.names.size(); ++i) {
        // listed is a set, so each name gives 0 or 1 and the sum for a batch runs from 0 to 60.
        // Anything between the two ends means a reader saw half an operation.
        const std::size_t seen = listed.count(Listed(batch.names[i]));
        there += seen;
        if (i < kPerKind) eight_three += seen;
      }
      EXPECT_TRUE(there == 0 || there == batch.names.size())
          << what << ": batch " << id.first << "/" << id.second << " shows " << there << " of " << batch.names.size()
          << " (" << eight_three << " 8.3 names); its add " << (batch.added ? "ended" : "did not end")
          << (batch.touchedByKill ? ", killed once" : "") << (batch.deleted ? ", deleted" : "");
    }
    return listed.size();
  };

  auto startShuffler = [&](int k) {
    std::vector<std::string> args{std::uniform_int_distribution<int>(0, 1)(random) ? "delete" : "add"};
    // The draws may repeat a name or pick one that is absent or already there, which is why the
    // polling loop accepts exit 0 or 1 from these children.
    for (int n = 0; n < 20; ++n)
      args.push_back("Q" + std::to_string(k) + "N" + std::to_string(std::uniform_int_distribution<int>(0, kShuffled - 1)(random)));
    Start(args, shufflers[static_cast<std::size_t>(k)], "q" + std::to_string(k));
  };
  for (int w = 0; w < kWriters; ++w) startWriter(w);
  for (int k = 0; k < kShufflers; ++k) startShuffler(k);
  for (int r = 0; r < kReaders; ++r) startReader(r);
  bool stopping = false;
  while (true) {
    // This is set before waitpid, so a pass in which a child ended still counts as running. The
    // loop can only end after a pass that found every slot empty.
    bool anyRunning = false;
    for (int k = 0; k < kShufflers; ++k) {
      Running& run = shufflers[static_cast<std::size_t>(k)];
      if (run.pid < 0) continue;
      anyRunning = true;
      int status = 0;
      if (waitpid(run.pid, &status, WNOHANG) != run.pid) continue;
      run.pid = -1;
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) <= 1) << "an 8.3 writer: " << Read(run.err);
      if (!stopping) startShuffler(k);
    }
    for (int w = 0; w < kWriters; ++w) {
      Running& run = writers[static_cast<std::size_t>(w)];
      if (run.pid < 0) continue;
      anyRunning = true;
      int status = 0;
      if (Clock::now() >= run.killAt) {
        // The child has not been reaped yet, so its pid cannot belong to another process. If it
        // has already exited, the signal changes nothing and its own exit code is what waitpid
        // returns.
        kill(run.pid, SIGKILL);
        run.killAt = Clock::time_point::max();
      }
      if (waitpid(run.pid, &status, WNOHANG) != run.pid) continue;
      run.pid = -1;
      Batch& batch = batches[{w, run.batch}];
      if (WIFSIGNALED(status)) {
        ++kills;
        // Neither added nor deleted is set here, since the kill may have come before or after the
        // change took effect. Both all and none of the names are right.
        batch.touchedByKill = true;
      } else {
        const int code = WEXITSTATUS(status);
        if (run.adding) {
          EXPECT_EQ(code, 0) << "add: " << Read(run.err);
          batch.added = code == 0;
        } else {
          // Exit 1 is expected when the add before it was killed and left nothing to delete.
          EXPECT_TRUE(code == 0 || code == 1) << "delete: " << Read(run.err);
          batch.deleted = true;
        }
      }
      // This comes last because startWriter resets the slot, and with it the batch number and
      // output paths used above.
      if (!stopping) startWriter(w);
    }
    for (int r = 0; r < kReaders; ++r) {
      Running& run = readers[static_cast<std::size_t>(r)];
      if (run.pid < 0) continue;
      anyRunning = true;
      int status = 0;
      if (waitpid(run.pid, &status, WNOHANG) != run.pid) continue;
      const pid_t was = run.pid;
      run.pid = -1;
      const std::string what = std::string(run.counting ? "a count beside writers" : "a listing beside writers") + " " + std::to_string(was);
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what << ": " << Read(run.err);
      EXPECT_EQ(Read(run.err), "") << what;
      if (run.counting) {
        ++counts;
        // Batches and shuffled names come and go, so the 40 seeds are the only lower bound that
        // holds at every moment.
        EXPECT_GE(std::atol(Read(run.out).c_str()), static_cast<long>(seeds.size())) << what;
      } else {
        ++lists;
        checkList(Read(run.out), what);
      }
      // A failure only stops new starts. The loop goes on until the children still running have
      // been reaped and checked, so none outlives the test.
      if (::testing::Test::HasFailure()) stopping = true;
      if (!stopping) startReader(r);
    }
    if (Clock::now() >= end) stopping = true;
    if (stopping && !anyRunning) break;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }

  // A writer's opening settles what the killed ones left; then every batch is whole or undone,
  // and no record is counted twice.
  Running last;
  // No name in the test is NOSUCH, so the delete removes nothing the checks below expect, and 1 is
  // its proper exit code.
  Start({"delete", "NOSUCH"}, last, "last");
  EXPECT_EQ(WaitChild(last.pid), 1) << Read(last.err);
  Start({"list"}, last, "list");
  ASSERT_EQ(WaitChild(last.pid), 0) << Read(last.err);
  const std::string listing = Read(last.out);
  const std::size_t listed = checkList(listing, "the final listing");
  Start({"count"}, last, "count");
  ASSERT_EQ(WaitChild(last.pid), 0) << Read(last.err);
  // checkList returns the number of distinct lines. With 40 seeds, two whole batches and 500
  // shuffled names both figures must be 660; a record held twice would make the count larger.
  EXPECT_EQ(std::atol(Read(last.out).c_str()), static_cast<long>(listed)) << "a record counted twice";
  const std::vector<std::string> finalLines = Lines(listing);
  const std::set<std::string> there(finalLines.begin(), finalLines.end());
  for (const auto& [id, batch] : batches) {
    std::size_t present = 0;
    for (const std::string& name : batch.names) present += there.count(Listed(name));
    const std::string which = "batch " + std::to_string(id.first) + "/" + std::to_string(id.second);
    EXPECT_TRUE(present == 0 || present == batch.names.size()) << which << ": " << present << " of " << batch.names.size();
    // Batches touched by a kill are held only to the all-or-none rule above. For the others the
    // outcome is known: none after a delete that ended, all 60 after an add with no delete.
    if (batch.deleted && !batch.touchedByKill) {
      EXPECT_EQ(present, 0u) << which << " was deleted";
    }
    if (batch.added && !batch.deleted && !batch.touchedByKill) {
      EXPECT_EQ(present, batch.names.size()) << which << " was added";
    }
  }
  std::cout << "[ figures  ] batches " << batches.size() << ", writers killed " << kills << ", listings " << lists
            << ", counts " << counts << '\n';
}

}  // namespace
