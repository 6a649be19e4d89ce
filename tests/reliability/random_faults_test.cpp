// Random faults under deletes of many names, in the manner of libfiu's random POSIX faults: every
// open, read, write and flush of the run fails now and then (seeded), several in one run, the
// store's undo and reload included, and a write that fails may first have put a prefix of itself
// in the file, as on a disk that fills up. After each run the same store, with the faults gone,
// must answer each name with its own record or refuse, a further delete and add must do only
// their own work, and a fresh opening must find the promise kept.

#include <cerrno>
#include <iostream>
#include <optional>
#include <random>

#include "platform/kernel/hostfiles.h"
#include "tests/reliability/reliability_fixture.h"
#include "tests/reliability/scenarios.h"

namespace {

constexpr int kSeeds = 200;
constexpr int kOdds = 12;  // each call fails once in this many

class RandomFaults final : public HostFiles {
 public:
  explicit RandomFaults(unsigned seed) : random_(seed) {}

  int Open(const std::string& hostPath, int posixFlags, mode_t mode) override {
    return Hit() ? Fail() : real_.Open(hostPath, posixFlags, mode);
  }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override {
    return Hit() ? Fail() : real_.ReadAt(fd, buffer, count, offset);
  }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    if (failNextWrite_) {
      failNextWrite_ = false;
      return Fail();
    }
    if (!Hit()) return real_.WriteAt(fd, buffer, count, offset);
    if (count < 2 || Coin()) return Fail();
    // A prefix lands, and the call for the rest fails.
    failNextWrite_ = true;
    const auto prefix = std::uniform_int_distribution<size_t>(1, count - 1)(random_);
    return real_.WriteAt(fd, buffer, prefix, offset);
  }
  off_t Size(int fd) override { return real_.Size(fd); }
  int Sync(int fd) override { return Hit() ? Fail() : real_.Sync(fd); }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override {
    return Hit() ? Fail() : real_.Rename(from, to);
  }
  int SyncFolder(const std::string& hostFolder) override { return Hit() ? Fail() : real_.SyncFolder(hostFolder); }

  long fired = 0;

 private:
  bool Hit() {
    const bool hit = std::uniform_int_distribution<int>(1, kOdds)(random_) == 1;
    fired += hit;
    return hit;
  }
  bool Coin() { return std::uniform_int_distribution<int>(0, 1)(random_) == 1; }
  static int Fail() {
    errno = EIO;
    return -1;
  }

  std::mt19937 random_;
  HostFiles& real_ = PosixHostFiles();
  bool failNextWrite_ = false;
};

class RandomFaultRuns : public ReliabilityTest {};

TEST_F(RandomFaultRuns, RandomFaultsDuringDeletesOfManyNamesNeverLoseDoubleOrMixARecord) {
  long runs = 0, damaged = 0, faulty = 0;
  for (const Scenario& scenario : DeleteScenarios()) {
    for (unsigned seed = 1; seed <= kSeeds; ++seed) {
      const std::string what = std::string(scenario.name) + ", random faults of seed " + std::to_string(seed);
      SCOPED_TRACE(what);
      Told told = PrepareCatalogue(scenario, cat);
      messages.clear();
      RandomFaults faults(seed);
      std::optional<ScopedHostFiles> installed;
      installed.emplace(faults);
      bool kept = true;
      RunSteps(scenario, told, messages, cat, [&](ScenarioRun& run) {
        installed.reset();
        if (!run.IsOpen()) return;
        kept = CheckStoreAnswers(told, messages, what);
        WorkOnAfterAFailure(run);
        kept = CheckStoreAnswers(told, messages, what + ", then a delete and an add") && kept;
      });
      installed.reset();
      kept = CheckCatalogue(told, cat, messages, what) && kept;
      ++runs;
      faulty += faults.fired > 0;
      damaged += !kept;
    }
  }
  std::cout << "[ figures  ] runs with random faults: " << runs << " (" << faulty << " with a fault), " << damaged
            << " broke the promise\n";
}

}  // namespace
