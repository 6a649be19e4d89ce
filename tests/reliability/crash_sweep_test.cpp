// Power cuts at every moment of every scenario, in the manner of leveldb's fault-injection tests:
// the disk (CrashFiles) stops after change k, for every k, and comes back holding what it had
// flushed and, of the rest, what each of several choices keeps: everything, nothing, all or
// nothing of one file while the others keep the opposite, and random subsets, since a disk may
// persist unflushed writes in any order. Writes may also be torn at the disk's sectors: cut short
// after their first sector or at a random one, the write the power went in the middle of cut at
// each of its sector boundaries, and random sectors of every write. Each time the catalogue is
// reopened and must keep its promise for what the scenario was told before the power went.

#include <cstdint>
#include <iostream>
#include <set>

#include "tests/reliability/reliability_fixture.h"
#include "tests/reliability/scenarios.h"
#include "tests/support/crash_files.h"

namespace {

constexpr int kRandomSubsets = 8;
constexpr int kRandomTears = 3;

struct Policy {
  std::string name;
  CrashFiles::Survivors keep;
};

// A fixed hash for each unflushed change, different for every seed and crash point.
std::uint64_t Hash(std::uint64_t seed, std::uint64_t point, std::uint64_t change) {
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL ^ point * 0xBF58476D1CE4E5B9ULL ^ change * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  x *= 0xD6E8FEB86659FD93ULL;
  x ^= x >> 32;
  return x;
}
bool Coin(std::uint64_t seed, std::uint64_t point, std::uint64_t change) { return (Hash(seed, point, change) & 1) != 0; }

std::vector<Policy> PoliciesFor(const std::vector<CrashFiles::Pending>& unflushed, long point) {
  using Pending = CrashFiles::Pending;
  std::vector<Policy> policies = {
      {"every unflushed change kept", [](const Pending&) { return true; }},
      {"every unflushed change lost", [](const Pending&) { return false; }},
  };
  std::set<std::string> files;
  for (const Pending& change : unflushed) files.insert(change.file);
  for (const std::string& file : files) {
    policies.push_back({"only " + file + " kept", [file](const Pending& change) { return change.file == file; }});
    policies.push_back({"only " + file + " lost", [file](const Pending& change) { return change.file != file; }});
  }
  for (int seed = 1; seed <= kRandomSubsets; ++seed) {
    policies.push_back({"random subset " + std::to_string(seed), [seed, point](const Pending& change) {
                          return Coin(static_cast<std::uint64_t>(seed), static_cast<std::uint64_t>(point),
                                      static_cast<std::uint64_t>(change.number));
                        }});
  }

  // Torn writes, only where some write has more than one piece or the power went inside one.
  int inFlightPieces = 0;
  bool torn = false;
  for (const Pending& change : unflushed) {
    if (change.inFlight) inFlightPieces = change.pieces;
    torn = torn || change.pieces > 1;
  }
  if (torn) {
    policies.push_back({"every write cut after its first sector", [](const Pending& change) { return change.piece == 0; }});
    for (int seed = 1; seed <= kRandomTears; ++seed) {
      policies.push_back({"every write cut at a random sector " + std::to_string(seed), [seed, point](const Pending& change) {
                            const auto cut = Hash(static_cast<std::uint64_t>(seed), static_cast<std::uint64_t>(point),
                                                  static_cast<std::uint64_t>(change.number)) %
                                             static_cast<std::uint64_t>(change.pieces + 1);
                            return static_cast<std::uint64_t>(change.piece) < cut;
                          }});
      policies.push_back({"random sectors " + std::to_string(seed), [seed, point](const Pending& change) {
                            return Coin(static_cast<std::uint64_t>(seed) + 1000, static_cast<std::uint64_t>(point),
                                        static_cast<std::uint64_t>(change.number) * 4096 +
                                            static_cast<std::uint64_t>(change.piece));
                          }});
    }
  }
  // The write in flight, when the power went inside one: cut at each of its sector boundaries.
  for (int kept = 0; inFlightPieces > 0 && kept <= inFlightPieces; ++kept) {
    for (bool others : {true, false}) {
      policies.push_back({"the write in flight cut after " + std::to_string(kept) + " sectors, every other change " +
                              (others ? "kept" : "lost"),
                          [kept, others](const Pending& change) {
                            return change.inFlight ? change.piece < kept : others;
                          }});
    }
  }
  return policies;
}

class CrashSweep : public ReliabilityTest {
 protected:
  // Runs scenario with the power going after change point, and reboots the disk with the
  // unflushed changes that policy picks (nullptr: the first policy, and the list of what was
  // unflushed goes to unflushed). A fault plan (kind, nth; nth 0: none) fails a call once on the
  // way. Returns false when the power never went: point is past the end.
  bool Crash(const Scenario& scenario, long point, const Policy* policy, std::vector<CrashFiles::Pending>* unflushed,
             Told* told, FileCall kind = FileCall::Open, long nth = 0) {
    *told = PrepareCatalogue(scenario, cat);
    messages.clear();
    faults::Reset();
    if (nth > 0) faults::FailFileCall(kind, nth);
    CrashFiles disk(point);
    RunSteps(scenario, *told, messages, cat);
    faults::Reset();
    if (!disk.crashed()) return false;
    if (unflushed) *unflushed = disk.Unflushed();
    disk.Reboot(policy ? policy->keep : [](const CrashFiles::Pending&) { return true; });
    return true;
  }

  // Crashes scenario at every point from first on, each rebooted every way, until the power no
  // longer goes or the promise breaks; returns whether it held.
  bool SweepFrom(const Scenario& scenario, long first, FileCall kind = FileCall::Open, long nth = 0,
                 const std::string& fault = "") {
    for (long point = first;; ++point) {
      std::vector<CrashFiles::Pending> unflushed;
      Told told;
      if (!Crash(scenario, point, nullptr, &unflushed, &told, kind, nth)) return true;
      ++points;
      const std::vector<Policy> policies = PoliciesFor(unflushed, point);
      for (std::size_t i = 0; i < policies.size(); ++i) {
        const std::string what = std::string(scenario.name) + fault + ", power cut after change " +
                                 std::to_string(point) + ", " + policies[i].name;
        SCOPED_TRACE(what);
        if (i > 0) Crash(scenario, point, &policies[i], nullptr, &told, kind, nth);
        ++reboots;
        if (!CheckCatalogue(told, cat, messages, what)) return false;
      }
    }
  }

  void Figures(const char* what) const {
    std::cout << "[ figures  ] " << what << ": " << points << " crash points, each rebooted several ways: " << reboots
              << " reboots\n";
  }

  long points = 0, reboots = 0;
};

TEST_F(CrashSweep, NoPowerCutLosesARecordOrBreaksThePromise) {
  for (const Scenario& scenario : Scenarios()) SweepFrom(scenario, 0);
  Figures("every scenario");
  EXPECT_GT(points, 0);
}

// Deletes of many names close up records across sectors; a power cut that tears a block's write
// must still leave every name with its own record, once, and every name reported deleted gone.
TEST_F(CrashSweep, NoPowerCutOrTornWriteDuringDeletesOfManyNamesBreaksThePromise) {
  for (const Scenario& scenario : DeleteScenarios()) SweepFrom(scenario, 0);
  Figures("deletes of many names");
  EXPECT_GT(points, 0);
}

// A delete whose call fails on the way is undone or finished; the power may go at any moment of
// that, and of the work after it.
TEST_F(CrashSweep, NoPowerCutDuringTheUndoOfAFailedDeleteBreaksThePromise) {
  const Scenario& scenario = OneDeleteOfForty();
  long faultsTried = 0;
  for (const auto& [kind, name] : {std::pair{FileCall::Write, "write"}, std::pair{FileCall::Sync, "sync"},
                                   std::pair{FileCall::Read, "read"}, std::pair{FileCall::Seek, "seek"}}) {
    for (long nth = 1;; ++nth) {
      // A run without power cut tells where the fault fires and whether it still does.
      Told told = PrepareCatalogue(scenario, cat);
      messages.clear();
      faults::Reset();
      faults::FailFileCall(kind, nth);
      long firedAfter = -1;
      {
        CrashFiles disk;
        RunSteps(scenario, told, messages, cat);
        firedAfter = disk.changesBeforeFault();
      }
      const bool fired = faults::FaultFired();
      faults::Reset();
      if (!fired) break;
      if (firedAfter < 0) continue;  // the fault came after the last change
      ++faultsTried;
      const std::string fault = ", " + std::string(name) + " call " + std::to_string(nth) + " failing";
      if (!SweepFrom(scenario, firedAfter, kind, nth, fault)) break;
    }
  }
  Figures("the undo of a failed delete");
  std::cout << "[ figures  ] failing calls a crash followed: " << faultsTried << '\n';
  EXPECT_GT(faultsTried, 0);
}

}  // namespace
