#include "store/detail/deleteplan.h"

#include <algorithm>

DeletePlan PlanDeletes(std::int32_t oldcount, std::span<const std::int32_t> order) {
  DeletePlan plan;
  plan.oldcount = oldcount;
  const auto k = static_cast<std::int32_t>(order.size());
  plan.newcount = oldcount - k;
  if (k == 0) {
    plan.firstslot = oldcount;
    return plan;
  }
  plan.removed.assign(order.begin(), order.end());
  std::sort(plan.removed.begin(), plan.removed.end());
  plan.firstslot = plan.removed.front();

  // The slots behind the new count, slot n - j taking the last record before delete j. That record
  // is never below the new count: at most j - 1 of the slots above it were taken.
  std::vector<char> taken(static_cast<std::size_t>(k), 0);  // slots newcount on, taken so far
  std::vector<std::int32_t> left(static_cast<std::size_t>(k));  // left[slot - newcount]
  std::int32_t last = oldcount - 1;
  for (std::int32_t j = 1; j <= k; ++j) {
    while (taken[static_cast<std::size_t>(last - plan.newcount)]) --last;
    left[static_cast<std::size_t>(oldcount - j - plan.newcount)] = last;
    const std::int32_t slot = order[static_cast<std::size_t>(j - 1)];
    if (slot >= plan.newcount) taken[static_cast<std::size_t>(slot - plan.newcount)] = 1;
  }

  // Every counted slot from the first deleted one on takes a record from further on; behind the
  // count, a slot changes only when it is left holding another slot's record.
  std::int32_t lastchanged = plan.newcount - 1;
  for (std::int32_t slot = plan.newcount; slot < oldcount; ++slot) {
    if (left[static_cast<std::size_t>(slot - plan.newcount)] != slot) lastchanged = slot;
  }
  plan.records = std::max(0, lastchanged - plan.firstslot + 1);
  if (lastchanged >= plan.newcount) {
    plan.stale.assign(left.begin(), left.begin() + (lastchanged - plan.newcount + 1));
  }
  return plan;
}
