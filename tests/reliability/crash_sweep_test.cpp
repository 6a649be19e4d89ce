// Power cuts at every moment of every scenario, in the manner of leveldb's fault-injection tests:
// the disk (CrashFiles) stops after change k, for every k, and comes back holding what it had
// flushed and, of the rest, what each of several choices keeps: everything, nothing, all or
// nothing of one file while the others keep the opposite, and random subsets, since a disk may
// persist unflushed writes in any order. Each time the catalogue is reopened and must keep its
// promise for what the scenario was told before the power went.

#include <cstdint>
#include <iostream>
#include <set>

#include "tests/reliability/reliability_fixture.h"
#include "tests/reliability/scenarios.h"
#include "tests/support/crash_files.h"

namespace {

constexpr int kRandomSubsets = 8;

struct Policy {
  std::string name;
  CrashFiles::Survivors keep;
};

// A fixed coin for each unflushed change, different for every seed and crash point.
bool Coin(std::uint64_t seed, std::uint64_t point, std::uint64_t change) {
  std::uint64_t x = seed * 0x9E3779B97F4A7C15ULL ^ point * 0xBF58476D1CE4E5B9ULL ^ change * 0x94D049BB133111EBULL;
  x ^= x >> 31;
  x *= 0xD6E8FEB86659FD93ULL;
  x ^= x >> 32;
  return (x & 1) != 0;
}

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
  return policies;
}

class CrashSweep : public ReliabilityTest {
 protected:
  // Runs scenario with the power going after change point, and reboots the disk with the
  // unflushed changes that policy picks (nullptr: the first policy, and the list of what was
  // unflushed goes to unflushed). Returns false when the power never went: point is past the end.
  bool Crash(const Scenario& scenario, long point, const Policy* policy, std::vector<CrashFiles::Pending>* unflushed,
             Told* told) {
    *told = PrepareCatalogue(scenario, cat);
    messages.clear();
    CrashFiles disk(point);
    RunSteps(scenario, *told, messages, cat);
    if (!disk.crashed()) return false;
    if (unflushed) *unflushed = disk.Unflushed();
    disk.Reboot(policy ? policy->keep : [](const CrashFiles::Pending&) { return true; });
    return true;
  }
};

TEST_F(CrashSweep, NoPowerCutLosesARecordOrBreaksThePromise) {
  long points = 0, reboots = 0;
  for (const Scenario& scenario : Scenarios()) {
    bool broken = false;
    for (long point = 0; !broken; ++point) {
      std::vector<CrashFiles::Pending> unflushed;
      Told told;
      if (!Crash(scenario, point, nullptr, &unflushed, &told)) break;
      ++points;
      const std::vector<Policy> policies = PoliciesFor(unflushed, point);
      for (std::size_t i = 0; i < policies.size() && !broken; ++i) {
        const std::string what = std::string(scenario.name) + ", power cut after change " + std::to_string(point) +
                                 ", " + policies[i].name;
        SCOPED_TRACE(what);
        if (i > 0) Crash(scenario, point, &policies[i], nullptr, &told);
        ++reboots;
        broken = !CheckCatalogue(told, cat, messages, what);
      }
    }
  }
  std::cout << "[ figures  ] crash points tried: " << points << ", each rebooted several ways: " << reboots
            << " reboots\n";
  EXPECT_GT(points, 0);
}

}  // namespace
