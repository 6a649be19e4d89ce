#include "platform/kernel/faults.h"

#include "platform/kernel/faults_internal.h"

namespace {

struct Plan {
  long nth = 0;  // the call that fails, counted since the last Reset; 0: disarmed
  bool persist = false;
  long made = 0;

  // Counts one call and tells whether it is to fail.
  bool Count() {
    ++made;
    if (nth == 0) return false;
    return persist ? made >= nth : made == nth;
  }
};

Plan filePlans[kFileCallKinds];
Plan memoryPlan;
bool fired = false;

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
  for (Plan& plan : filePlans) plan = Plan{};
  memoryPlan = Plan{};
  fired = false;
}

bool ShouldFailFileCall(FileCall kind) {
  bool fail = filePlans[static_cast<int>(kind)].Count();
  fired = fired || fail;
  return fail;
}

bool ShouldFailMemoryRequest() {
  bool fail = memoryPlan.Count();
  fired = fired || fail;
  return fail;
}

}  // namespace faults
