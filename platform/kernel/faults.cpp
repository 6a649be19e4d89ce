#include "platform/kernel/faults.h"

#include "platform/kernel/faults_internal.h"

#include <atomic>

namespace {

// Calls are counted from any thread (files are read for their fingerprints on a pool of threads);
// plans are armed and reset while no other thread calls.
struct Plan {
  std::atomic<long> nth{0};  // the call that fails, counted since the last Reset; 0: disarmed
  std::atomic<bool> persist{false};
  std::atomic<long> made{0};

  // Counts one call and tells whether it is to fail.
  bool Count() {
    const long call = made.fetch_add(1, std::memory_order_relaxed) + 1;
    const long failing = nth.load(std::memory_order_relaxed);
    if (failing == 0) return false;
    return persist.load(std::memory_order_relaxed) ? call >= failing : call == failing;
  }
  void Clear() {
    nth = 0;
    persist = false;
    made = 0;
  }
};

Plan filePlans[kFileCallKinds];
Plan memoryPlan;
std::atomic<bool> fired{false};

}  // namespace

namespace faults {

void FailFileCall(FileCall kind, long nth, bool persist) {
  Plan& plan = filePlans[static_cast<int>(kind)];
  plan.nth = nth > 0 ? plan.made + nth : 0;
  plan.persist = persist;
}

void FailMemoryRequest(long nth, bool persist) {
  memoryPlan.nth = nth > 0 ? memoryPlan.made + nth : 0;
  memoryPlan.persist = persist;
}

long FileCallsMade(FileCall kind) { return filePlans[static_cast<int>(kind)].made; }
long MemoryRequestsMade() { return memoryPlan.made; }
bool FaultFired() { return fired; }

void Reset() {
  for (Plan& plan : filePlans) plan.Clear();
  memoryPlan.Clear();
  fired = false;
}

bool ShouldFailFileCall(FileCall kind) {
  bool fail = filePlans[static_cast<int>(kind)].Count();
  if (fail) fired = true;
  return fail;
}

bool ShouldFailMemoryRequest() {
  bool fail = memoryPlan.Count();
  if (fail) fired = true;
  return fail;
}

}  // namespace faults
