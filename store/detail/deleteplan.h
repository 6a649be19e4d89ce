#pragma once
// What deleting many records one after another does to the data file, worked out at once, so that
// one pass can leave exactly what the single deletes would have left.
//
// One delete closes up the slots behind its record and lowers the count; the slot that was last
// keeps its bytes. So after deletes 1 to k of a catalogue of n records, the counted slots hold the
// remaining records in their old order, and slot n - j behind the new count holds the record that
// was last before delete j: the last of the old records that deletes 1 to j - 1 had not taken.
//
// Private to the store.

#include <cstdint>
#include <span>
#include <vector>

struct DeletePlan {
  std::int32_t oldcount = 0;
  std::int32_t newcount = 0;
  std::int32_t firstslot = 0;           // the first slot that changes: the lowest one deleted
  std::int32_t records = 0;             // how many slots change from firstslot on (0: only the count)
  std::vector<std::int32_t> removed;    // the old slots of the deleted records, ascending
  std::vector<std::int32_t> stale;      // for slots newcount to firstslot + records - 1: the old slot
                                        // whose record each is left holding
  // The last slot that changes.
  std::int32_t lastslot() const { return firstslot + records - 1; }
};

// The plan for deleting, in that order, the records in the old slots order (distinct slots below
// oldcount; the slot each single delete would take, numbered as before the first). An empty order
// changes nothing. Throws std::bad_alloc when there is no memory for the plan.
DeletePlan PlanDeletes(std::int32_t oldcount, std::span<const std::int32_t> order);
