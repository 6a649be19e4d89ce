// I/O errors and refused memory, one call at a time, in the manner of SQLite's I/O-error tests:
// every scenario runs again and again with call 1, then 2, then 3... of one kind failing (once,
// or from then on), until a run in which the fault never fires. After each run the catalogue is
// reopened without faults and must keep its promise.
//
// Deletes of many names are swept further: over every call of the run, the store's own undo and
// reload included, and then, with the faults gone, the same store must still answer each name
// with its own record (or refuse with its message), and a further delete and add must do only
// their own work, before a fresh opening checks the files.

#include <iostream>

#include "tests/reliability/reliability_fixture.h"
#include "tests/reliability/scenarios.h"

namespace {

struct Kind {
  const char* name;
  FileCall call;
  bool memory;
};
const Kind kKinds[] = {
    {"open", FileCall::Open, false},   {"create", FileCall::Create, false}, {"read", FileCall::Read, false},
    {"write", FileCall::Write, false}, {"seek", FileCall::Seek, false},     {"sync", FileCall::Sync, false},
    {"rename", FileCall::Rename, false}, {"lock", FileCall::Lock, false},   {"memory", FileCall::Open, true},
};

class FaultSweep : public ReliabilityTest {
 protected:
  // Runs every scenario under every failing call of kinds; returns the number of runs in which
  // the fault fired.
  long Sweep(bool memory) {
    long fired = 0;
    for (const Scenario& scenario : Scenarios()) {
      for (const Kind& kind : kKinds) {
        if (kind.memory != memory) continue;
        for (bool persist : {false, true}) {
          for (long nth = 1;; ++nth) {
            const std::string what = std::string(scenario.name) + ", " + kind.name + " call " + std::to_string(nth) +
                                     (persist ? " and every later one" : "") + " failing";
            SCOPED_TRACE(what);
            Told told = PrepareCatalogue(scenario, cat);
            messages.clear();
            faults::Reset();
            if (memory) {
              faults::FailMemoryRequest(nth, persist);
            } else {
              faults::FailFileCall(kind.call, nth, persist);
            }
            RunSteps(scenario, told, messages, cat);
            const bool hit = faults::FaultFired();
            faults::Reset();
            if (!CheckCatalogue(told, cat, messages, what)) return fired;
            if (!hit) break;
            ++fired;
          }
        }
      }
    }
    return fired;
  }

  // Runs every delete scenario under every failing call of each kind (once, or from then on), then
  // asks the same store, does more work with it, and reopens; returns the runs in which it fired.
  long SweepDeletes(bool persist) {
    const Kind deleteKinds[] = {
        {"read", FileCall::Read, false},  {"write", FileCall::Write, false}, {"seek", FileCall::Seek, false},
        {"sync", FileCall::Sync, false},  {"open", FileCall::Open, false},
    };
    long fired = 0;
    for (const Scenario& scenario : DeleteScenarios()) {
      for (const Kind& kind : deleteKinds) {
        bool broken = false;
        for (long nth = 1; !broken; ++nth) {
          const std::string what = std::string(scenario.name) + ", " + kind.name + " call " + std::to_string(nth) +
                                   (persist ? " and every later one" : "") + " failing";
          SCOPED_TRACE(what);
          Told told = PrepareCatalogue(scenario, cat);
          messages.clear();
          faults::Reset();
          faults::FailFileCall(kind.call, nth, persist);
          bool hit = false;
          RunSteps(scenario, told, messages, cat, [&](ScenarioRun& run) {
            hit = faults::FaultFired();
            faults::Reset();
            if (!run.IsOpen()) return;
            broken = !CheckStoreAnswers(told, messages, what);
            WorkOnAfterAFailure(run);
            broken = !CheckStoreAnswers(told, messages, what + ", then a delete and an add") || broken;
          });
          broken = !CheckCatalogue(told, cat, messages, what) || broken;
          if (!hit) break;
          ++fired;
        }
      }
    }
    return fired;
  }
};

TEST_F(FaultSweep, EveryFailingFileCallShowsItsMessageAndKeepsThePromise) {
  const long points = Sweep(/*memory=*/false);
  std::cout << "[ figures  ] I/O failure points tried: " << points << '\n';
  EXPECT_GT(points, 0);
}

TEST_F(FaultSweep, EveryRefusedMemoryRequestShowsItsMessageAndKeepsThePromise) {
  const long points = Sweep(/*memory=*/true);
  std::cout << "[ figures  ] refused memory requests tried: " << points << '\n';
  EXPECT_GT(points, 0);
}

TEST_F(FaultSweep, EveryCallOfDeletesOfManyNamesFailingOnceLeavesATrustedTable) {
  const long points = SweepDeletes(/*persist=*/false);
  std::cout << "[ figures  ] single I/O failure points tried for deletes of many names: " << points << '\n';
  EXPECT_GT(points, 0);
}

TEST_F(FaultSweep, EveryCallOfDeletesOfManyNamesFailingFromThenOnLeavesATrustedTable) {
  const long points = SweepDeletes(/*persist=*/true);
  std::cout << "[ figures  ] lasting I/O failure points tried for deletes of many names: " << points << '\n';
  EXPECT_GT(points, 0);
}

TEST_F(FaultSweep, WithoutFaultsNothingIsLostNotEvenWhatNobodyWasToldOf) {
  std::vector<Scenario> all = Scenarios();
  all.insert(all.end(), DeleteScenarios().begin(), DeleteScenarios().end());
  for (const Scenario& scenario : all) {
    SCOPED_TRACE(scenario.name);
    Told told = PrepareCatalogue(scenario, cat);
    RunSteps(scenario, told, messages, cat);
    EXPECT_FALSE(told.twiceAllowed);
    // The adds of a batch left open are made durable when it is ended by other work or closing.
    for (const auto& [name, record] : told.unsure) told.present[name] = record;
    told.unsure.clear();
    CheckCatalogue(told, cat, messages, scenario.name);
  }
}

}  // namespace
