// tavrolin-cli killed with SIGKILL at random moments of a large batch add, a run of deletes and a
// resequence. What the tool printed before it died is what it reported; a fresh tool must open
// the catalogue, and the catalogue must keep its promise. A killed process keeps the system's
// cache, so this is the crash that every program meets most often.
//
// A delete of many names killed is also held to the whole promise: no name counted twice, and
// what the tool printed is true at the moment it died: every name printed "deleted" is gone, and
// no name is gone that it did not print, but for the one it may have been deleting.

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <random>
#include <set>
#include <thread>

#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kKillsPerCommand = 6;
constexpr unsigned kSeed = 20240611;
constexpr int kManyDeleteKills = 15;
constexpr int kMixedKills = 10;  // of each kind of command

struct Ended {
  bool killed;
  int code;  // the exit code when it was not killed
  std::string out;
};

std::string Count(std::int32_t count) {
  std::string bytes(4, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((count >> (8 * i)) & 0xFF);
  return bytes;
}

class KilledCli : public ReliabilityTest {
 protected:
  // Runs the tool on the catalogue with args and kills it after delay, unless it ended first.
  Ended Run(const std::vector<std::string>& args, std::chrono::microseconds delay) {
    std::vector<std::string> all{"--home", cat};
    all.insert(all.end(), args.begin(), args.end());
    const pid_t pid = StartChild(TAVROLIN_CLI_PATH, all, {.outPath = home.host("out.txt"), .errPath = home.host("err.txt")});
    if (delay.count() > 0) {
      std::this_thread::sleep_for(delay);
      kill(pid, SIGKILL);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const bool killed = WIFSIGNALED(status);
    return {killed, killed ? -1 : WEXITSTATUS(status), home.read("out.txt")};
  }

  // How long the tool takes for args on a catalogue that prepare() writes: the shorter of two
  // runs, since flushes to disk take their time now and then.
  template <typename Prepare>
  std::chrono::microseconds Duration(Prepare prepare, const std::vector<std::string>& args) {
    std::chrono::microseconds shortest = std::chrono::microseconds::max();
    for (int run = 0; run < 2; ++run) {
      prepare();
      const auto start = Clock::now();
      const Ended ended = Run(args, std::chrono::microseconds(0));
      EXPECT_EQ(ended.code, 0) << home.read("err.txt");
      shortest = std::min(shortest, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start));
    }
    return shortest;
  }

  // A moment to kill at: anywhere from just after the start to near the end of a full run.
  std::chrono::microseconds Moment(std::chrono::microseconds full) {
    return std::chrono::microseconds(std::uniform_int_distribution<long>(full.count() / 20, full.count() * 9 / 10)(random));
  }

  // A fresh tool opens the catalogue and counts what the files count.
  void ExpectAFreshToolOpensIt() {
    const Ended count = Run({"count"}, std::chrono::microseconds(0));
    EXPECT_EQ(count.code, 0) << home.read("err.txt");
  }

  // Writes a catalogue of names in slot order, all counted.
  void WriteCatalogue(const std::vector<std::string>& names) {
    std::filesystem::remove_all(cat);
    std::filesystem::create_directories(cat);
    home.write("cat/compfile.dat", SlotRecords(names));
    home.write("cat/compfile.idx", Count(static_cast<std::int32_t>(names.size())));
  }

  // The names a killed command printed with this first field, in whole lines: the kill may cut
  // the last line short, and half a line reports nothing.
  static std::vector<std::string> Printed(const std::string& out, const std::string& field) {
    std::vector<std::string> names;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      const std::string line = out.substr(start, end - start);
      // The name is the second field; the path, where there is one, follows it.
      if (line.rfind(field + "\t", 0) == 0) {
        const std::size_t from = field.size() + 1;
        names.push_back(line.substr(from, line.find('\t', from) - from));
      }
    }
    return names;
  }

  std::mt19937 random{kSeed};
  long kills = 0;
};

std::vector<std::string> Names(const std::string& prefix, int count) {
  std::vector<std::string> names;
  for (int i = 0; i < count; ++i) {
    std::string digits = std::to_string(i);
    names.push_back(prefix + std::string(6 - digits.size(), '0') + digits);
  }
  return names;
}

TEST_F(KilledCli, ABatchAddKilledAnywhereKeepsWhatItPrinted) {
  const std::vector<std::string> old = Names("OL", 500);
  const std::vector<std::string> added = Names("N", 25000);
  std::vector<std::string> args = {"add", "--date", "03/06/96"};
  for (const std::string& name : added) args.push_back(name + ".gif");
  const auto full = Duration([&] { WriteCatalogue(old); }, args);

  for (int run = 0; run < kKillsPerCommand; ++run) {
    const bool fresh = run % 2 == 1;  // a new catalogue every other time
    if (fresh) {
      std::filesystem::remove_all(cat);
      std::filesystem::create_directories(cat);
    } else {
      WriteCatalogue(old);
    }
    const auto delay = Moment(full);
    SCOPED_TRACE(testing::Message() << "killed after " << delay.count() << " us of " << full.count());
    const Ended ended = Run(args, delay);
    kills += ended.killed;

    Told told = fresh ? Told{} : Told::Catalogue(old);
    for (const std::string& name : added) told.NotSureAdded(name, RecordBytes(name, "GIF", "03/06/96"));
    for (const std::string& name : Printed(ended.out, "added")) told.Added(name, RecordBytes(name, "GIF", "03/06/96"));
    ExpectAFreshToolOpensIt();
    CheckCatalogue(told, cat, messages, "a batch add killed");
  }
  std::cout << "[ figures  ] batch adds killed: " << kills << " of " << kKillsPerCommand << '\n';
}

TEST_F(KilledCli, DeletesKilledAnywhereLoseNoOtherRecord) {
  const std::vector<std::string> names = Names("D", 100000);
  std::vector<std::string> args = {"delete"};
  for (int i = 0; i < 40; ++i) args.push_back(names[static_cast<std::size_t>(i) * 3]);
  const auto full = Duration([&] { WriteCatalogue(names); }, args);

  for (int run = 0; run < kKillsPerCommand; ++run) {
    WriteCatalogue(names);
    const auto delay = Moment(full);
    SCOPED_TRACE(testing::Message() << "killed after " << delay.count() << " us of " << full.count());
    const Ended ended = Run(args, delay);
    kills += ended.killed;

    Told told = Told::Catalogue(names);
    for (std::size_t i = 1; i < args.size(); ++i) told.NotSureDeleted(args[i]);
    for (const std::string& name : Printed(ended.out, "deleted")) told.Deleted(name);
    ExpectAFreshToolOpensIt();
    CheckCatalogue(told, cat, messages, "deletes killed");
  }
  std::cout << "[ figures  ] delete runs killed: " << kills << " of " << kKillsPerCommand << '\n';
}

TEST_F(KilledCli, ADeleteOfManyNamesKilledAnywherePrintedTheTruthAndDoublesNothing) {
  const std::vector<std::string> names = Names("M", 20000);
  // 200 names spread over the catalogue, the first slot and the last among them, in a random order.
  std::vector<std::string> deleted;
  for (std::size_t slot = 0; slot < names.size(); slot += 100) deleted.push_back(names[slot]);
  deleted.back() = names.back();
  std::shuffle(deleted.begin(), deleted.end(), random);
  std::vector<std::string> args = {"delete"};
  args.insert(args.end(), deleted.begin(), deleted.end());
  const auto full = Duration([&] { WriteCatalogue(names); }, args);

  long unprinted = 0;
  for (int run = 0; run < kManyDeleteKills; ++run) {
    WriteCatalogue(names);
    const auto delay = Moment(full);
    const std::string what = "a delete of 200 names killed after " + std::to_string(delay.count()) + " us of " +
                             std::to_string(full.count());
    SCOPED_TRACE(what);
    const Ended ended = Run(args, delay);
    kills += ended.killed;

    Told told = Told::Catalogue(names);
    for (const std::string& name : deleted) told.NotSureDeleted(name);
    told.twiceAllowed = false;
    const std::vector<std::string> printed = Printed(ended.out, "deleted");
    for (const std::string& name : printed) told.Deleted(name);
    ExpectAFreshToolOpensIt();
    CheckCatalogue(told, cat, messages, what);

    // The names gone from the files that the tool never printed.
    const std::string data = home.read("cat/compfile.dat");
    const std::string index = home.read("cat/compfile.idx");
    std::uint32_t count = 0;
    for (std::size_t i = index.size() == 4 ? 4 : 0; i-- > 0;) count = count << 8 | static_cast<unsigned char>(index[i]);
    std::set<std::string> counted;
    for (std::size_t slot = 0; slot < count && (slot + 1) * 30 <= data.size(); ++slot) {
      const char* record = data.data() + slot * 30;
      counted.insert(std::string(record, strnlen(record, 9)));
    }
    const std::set<std::string> printedGone(printed.begin(), printed.end());
    std::vector<std::string> silent;
    for (const std::string& name : deleted) {
      if (!counted.count(name) && !printedGone.count(name)) silent.push_back(name);
    }
    unprinted += static_cast<long>(silent.size());
    // The tool deletes them in one pass, whose lines it prints once the pass is on disk: a kill
    // leaves none gone unprinted, or, killed between the two, the whole pass.
    EXPECT_TRUE(silent.empty() || (printed.empty() && silent.size() == deleted.size()))
        << "gone but never printed: " << testing::PrintToString(silent) << "; printed " << printed.size() << " lines";
  }
  std::cout << "[ figures  ] deletes of 200 names killed: " << kills << " of " << kManyDeleteKills
            << "; names gone unprinted: " << unprinted << '\n';
}

TEST_F(KilledCli, ABatchOrPassOfBothKindsOfNameKilledAnywhereIsWholeOrUndone) {
  // Full names go into the companion store and 8.3 names into compfile.dat: a kill between the
  // two must leave all of the batch or none of it, once a writer has opened the catalogue again.
  std::vector<std::string> mixed;
  for (const std::string& name : Names("MX", 1500)) mixed.push_back(name + ".gif");
  for (const std::string& name : Names("mixed long name ", 1500)) mixed.push_back(name + ".jpeg");
  std::vector<std::string> add = {"add", "--date", "03/06/96"};
  add.insert(add.end(), mixed.begin(), mixed.end());
  std::vector<std::string> del = {"delete"};
  del.insert(del.end(), mixed.begin(), mixed.end());
  const std::string without = home.host("without"), with = home.host("with");
  WriteCatalogue(Names("OL", 300));
  std::filesystem::copy(cat, without);
  ASSERT_EQ(Run(add, std::chrono::microseconds(0)).code, 0) << home.read("err.txt");
  std::filesystem::copy(cat, with);
  auto restore = [&](const std::string& from) {
    std::filesystem::remove_all(cat);
    std::filesystem::copy(from, cat);
  };

  struct Case {
    const char* what;
    const std::vector<std::string>& args;
    const std::string& before;
  };
  const Case cases[] = {{"an add of both kinds", add, without}, {"a delete of both kinds", del, with}};
  for (const Case& c : cases) {
    const auto full = Duration([&] { restore(c.before); }, c.args);
    for (int run = 0; run < kMixedKills; ++run) {
      restore(c.before);
      const auto delay = Moment(full);
      SCOPED_TRACE(testing::Message() << c.what << " killed after " << delay.count() << " us of " << full.count());
      kills += Run(c.args, delay).killed;
      EXPECT_EQ(Run({"delete", "NOSUCH"}, std::chrono::microseconds(0)).code, 1) << home.read("err.txt");
      const Ended list = Run({"list"}, std::chrono::microseconds(0));
      ASSERT_EQ(list.code, 0) << home.read("err.txt");
      std::set<std::string> listed;
      for (std::size_t start = 0, end; (end = list.out.find('\n', start)) != std::string::npos; start = end + 1)
        listed.insert(list.out.substr(start, end - start));
      std::size_t eight_three = 0, long_names = 0;
      for (const std::string& name : Names("MX", 1500)) eight_three += listed.count(name);
      for (const std::string& name : Names("mixed long name ", 1500)) long_names += listed.count(name + ".jpeg");
      EXPECT_TRUE((eight_three == 0 && long_names == 0) || (eight_three == 1500 && long_names == 1500))
          << eight_three << " 8.3 names and " << long_names << " full names of 1500 each";
      EXPECT_EQ(listed.size(), 300 + eight_three + long_names);
    }
  }
  std::cout << "[ figures  ] batches and passes of both kinds killed: " << kills << " of " << 2 * kMixedKills << '\n';
}

TEST_F(KilledCli, AResequenceKilledAnywhereLosesNoRecord) {
  std::vector<std::string> names = Names("R", 100000);
  std::shuffle(names.begin(), names.end(), random);
  const auto full = Duration([&] { WriteCatalogue(names); }, {"resequence"});

  for (int run = 0; run < kKillsPerCommand; ++run) {
    WriteCatalogue(names);
    const auto delay = Moment(full);
    SCOPED_TRACE(testing::Message() << "killed after " << delay.count() << " us of " << full.count());
    const Ended ended = Run({"resequence"}, delay);
    kills += ended.killed;

    // The records keep their bytes whatever slot they end in.
    Told told = Told::Catalogue(names);
    ExpectAFreshToolOpensIt();
    CheckCatalogue(told, cat, messages, "a resequence killed");
  }
  std::cout << "[ figures  ] resequences killed: " << kills << " of " << kKillsPerCommand << '\n';
}

}  // namespace
