// Deleting entries: the data file closed up over each gap and the smaller count written, through
// the journal, so that a failure or a crash at any moment leaves the change whole or undone.

#include <algorithm>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/detail/catalogue_core.h"
#include "store/detail/catalogue_operation.h"
#include "store/detail/deleteplan.h"
#include "store/detail/journal.h"
#include "store/detail/namekey.h"
#include "store/detail/slotio.h"

namespace {

// What MoveAndCount returns when readers would not leave in time: nothing was changed.
constexpr UINT kReadersInTheWay = 0xFFFF;

}  // namespace

// The status of a delete whose close-up failed with failed (a message, or kReadersInTheWay).
StoreStatus CatalogueCore::CloseUpFailed(UINT failed) {
  return failed == kReadersInTheWay ? ReadersInTheWay() : StoreStatus::Numbered(failed);
}


// The second half of every delete, once its journal (when records move) is on disk: with readers
// kept out, the after-image goes into the data file and the smaller count into the index file; a
// failure puts the old count back and, from the journal, the old records. Returns 0, or the
// message to show; the store is untrusted when a failure could not be undone.
UINT CatalogueCore::MoveAndCount(const JournalIntent& intent, bool journalled, std::int32_t oldcount, std::int32_t newcount) {
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) {
    if (journalled && ClearJournal(home_) != 0) journalleft_ = true;
    return kReadersInTheWay;
  }
  UINT failed = journalled ? ApplyJournal(home_, hkey_, intent) : 0;
  if (failed) failed = kMsgReadData;
  bool countWritten = false;
  if (!failed) {
    countWritten = true;
    if (!WriteCount(hidx_, newcount) || _lcommit(hidx_) != 0) failed = kMsgIndexSeek;
  }
  if (!failed) {
    EndRewriteUnlessKept();
    if (journalled && ClearJournal(home_) != 0) journalleft_ = true;
    return 0;
  }

  // Undone: the old count first, then, with the journal, the old records.
  bool undone = !countWritten || (WriteCount(hidx_, oldcount) && _lcommit(hidx_) == 0);
  if (undone && journalled) {
    undone = SettleJournal(home_, hkey_, hidx_, intent) == 0 && ClearJournal(home_) == 0;
  }
  if (!undone) untrusted_ = true;  // the next operation settles the journal from the disk's count
  EndRewriteUnlessKept();
  return failed;
}

// Closes up the data file over slot r of a catalogue of idxcnt records, and writes the smaller
// count, through the journal: a failure or crash at any moment leaves the delete whole or undone.
// Returns 0, or the message to show.
UINT CatalogueCore::CloseUpWithJournal(std::int32_t r) {
  JournalIntent intent;
  intent.oldcount = idxcnt_;
  intent.newcount = idxcnt_ - 1;
  intent.firstslot = r;
  intent.records = idxcnt_ - 1 - r;

  // The last slot moves nothing: only the count changes, in one write of 4 bytes.
  if (intent.records > 0) {
    if (!ReadSlots(hkey_, r, intent.removed, 1)) return kMsgReadData;
    if (const UINT failed = WriteCloseUpJournal(home_, hkey_, intent)) return failed;
  }
  return MoveAndCount(intent, intent.records > 0, intent.oldcount, intent.newcount);
}

// Closes up the data file over every slot of plan and writes the smaller count, through one
// journal, as CloseUpWithJournal does for one slot. Returns 0, or the message to show.
UINT CatalogueCore::CloseUpManyWithJournal(const DeletePlan& plan) {
  JournalIntent intent;
  if (plan.records > 0) {
    if (const UINT failed = WriteDeleteManyJournal(home_, hkey_, plan, intent)) return failed;
  }
  return MoveAndCount(intent, plan.records > 0, plan.oldcount, plan.newcount);
}

// The virtual slots of the entries that deleting names one by one would take, in that order,
// with each name's result (0 found, 1 not). Of equal names the first in the table goes first, as
// Fcpdel takes it; a name given again takes the next. Needs the adds in order. Throws
// std::bad_alloc; damaged tells that the table file failed a check on the way.
std::vector<std::int32_t> CatalogueCore::EntriesToDelete(std::span<const std::string_view> names, std::vector<int>& results, bool* damaged) {
  std::vector<std::int32_t> vslots;
  std::unordered_map<NameKey, std::int32_t> taken;  // entries of each name taken so far
  *damaged = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const SearchKey key = SearchKeyOf(names[i].data(), names[i].size());
    if (key.longer) continue;
    std::int32_t& already = taken[key.prefix];
    LiveTable::Cursor cursor(table_, key);
    for (std::int32_t skipped = 0; skipped < already && cursor.valid() && Matches(cursor.entry(), key); ++skipped) cursor.Next();
    if (cursor.damaged()) {
      *damaged = true;
      return {};
    }
    if (!cursor.valid() || !Matches(cursor.entry(), key)) continue;
    ++already;
    vslots.push_back(cursor.entry().recnum);
    results[i] = 0;
  }
  return vslots;
}


StoreAnswer<Changed> CatalogueCore::Delete(const char* picid) {
  appendpos_ = -1;
  Operation operation(*this, LockMode::Exclusive);
  if (!operation) return {Changed::Failed, operation.status()};
  // 1.
  if (idxcnt_ <= 0) return {Changed::Absent, {}};

  // 2. and 3. A batch left open ends first, so that the count this delete writes covers only
  // records that are on disk.
  table_.SortAdds();
  if (const UINT failed = EndBatch()) return {Changed::Failed, StoreStatus::Numbered(failed)};
  std::optional<TableEntry> found;
  if (StoreStatus looked = FindLive(SearchKeyOf(picid, sizeof recform{}.picid), &found); looked.failed())
    return {Changed::Failed, looked};
  if (!found) return {Changed::Absent, {}};

  // 4. and 5. Close up the data file and write the smaller count, as one change that a failure
  // or a crash leaves whole or undone.
  changed_ = rewrote_ = true;
  if (const UINT failed = CloseUpWithJournal(table_.SlotOf(found->recnum))) return {Changed::Failed, CloseUpFailed(failed)};

  // 6. and 7. The entry goes; the records that moved down need no renumbering, for their slots
  // follow from the dead ones below them.
  try {
    table_.Remove({&found->recnum, 1});
  } catch (const std::bad_alloc&) {
    untrusted_ = true;  // the files are whole; the table is built from them again
  }
  --idxcnt_;
  durablecnt_ = idxcnt_;

  // 8. and 9.
  return {Changed::Done, {}};
}

// The slots that deleting names would free, in the order of the deletes, with each name's
// result; the table is built again once when a table file fails a check on the way. Throws
// std::bad_alloc.
StoreStatus CatalogueCore::PlanDeleteMany(std::span<const std::string_view> names, std::vector<int>& outcome,
                                      std::vector<std::int32_t>* vslots, DeletePlan* plan) {
  bool damaged = false;
  *vslots = EntriesToDelete(names, outcome, &damaged);
  if (damaged) {
    if (StoreStatus rebuilt = RebuildTable(); rebuilt.failed()) return rebuilt;
    std::fill(outcome.begin(), outcome.end(), 1);
    *vslots = EntriesToDelete(names, outcome, &damaged);
    if (damaged) return StoreStatus::Numbered(kMsgReadData);
  }
  std::vector<std::int32_t> slots;
  slots.reserve(vslots->size());
  for (std::int32_t vslot : *vslots) slots.push_back(table_.SlotOf(vslot));
  *plan = PlanDeletes(idxcnt_, slots);
  return {};
}

StoreStatus CatalogueCore::DeleteMany(std::span<const std::string_view> names, std::vector<int>* results) {
  appendpos_ = -1;
  std::vector<int> outcome;
  try {
    outcome.assign(names.size(), 1);
  } catch (const std::bad_alloc&) {
    return StoreStatus::Numbered(kMsgAllocate);
  }
  auto answer = [&](StoreStatus status) {
    if (results) results->swap(outcome);
    return status;
  };
  auto fail = [&](StoreStatus status) {
    for (int& one : outcome) one = 2;
    return answer(std::move(status));
  };
  Operation operation(*this, LockMode::Exclusive);
  if (!operation) return fail(operation.status());
  if (idxcnt_ <= 0 || names.empty()) return answer({});

  // A batch left open ends first, so that the count written covers only records on disk.
  table_.SortAdds();
  if (const UINT failed = EndBatch()) return fail(StoreStatus::Numbered(failed));

  // Everything the pass needs in memory is had before anything is written.
  std::vector<std::int32_t> vslots;
  DeletePlan plan;
  try {
    if (StoreStatus planned = PlanDeleteMany(names, outcome, &vslots, &plan); planned.failed()) return fail(planned);
  } catch (const std::bad_alloc&) {
    return fail(StoreStatus::Numbered(kMsgAllocate));
  }
  if (vslots.empty()) return answer({});

  // Every gap closed up and the smaller count written, as one change that a failure or a crash
  // leaves whole or undone.
  changed_ = rewrote_ = true;
  if (const UINT failed = CloseUpManyWithJournal(plan)) {
    for (int& one : outcome) one = one == 0 ? 2 : 1;
    return answer(CloseUpFailed(failed));
  }

  // The entries go; the records that moved down need no renumbering, for their slots follow
  // from the dead ones below them.
  try {
    table_.Remove(vslots);
  } catch (const std::bad_alloc&) {
    untrusted_ = true;  // the files are whole; the table is built from them again
  }
  idxcnt_ = durablecnt_ = plan.newcount;
  return answer({});
}
