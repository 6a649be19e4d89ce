// Finding, listing and rewriting entries.

#include <optional>

#include "store/detail/catalogue_core.h"
#include "store/detail/catalogue_operation.h"
#include "store/detail/namekey.h"
#include "store/detail/recordview.h"
#include "store/detail/slotio.h"

// Where key stands in the table: the first entry of its name (Found, with *entry), else Absent
// or PastEnd; Failed when the table file failed a check on the way.
Lookup CatalogueCore::Locate(SearchKey key, TableEntry* entry) const {
  LiveTable::Cursor cursor(table_, key);
  if (cursor.damaged()) return Lookup::Failed;
  if (!cursor.valid()) return Lookup::PastEnd;
  if (!Matches(cursor.entry(), key)) return Lookup::Absent;
  *entry = cursor.entry();
  return Lookup::Found;
}

StoreAnswer<Lookup> CatalogueCore::Get(recform* rec) {
  appendpos_ = -1;
  Operation operation(*this, LockMode::Shared);
  if (!operation) return {Lookup::Failed, operation.status()};
  // 1.
  if (idxcnt_ <= 0) return {Lookup::Empty, {}};

  // 2. and 3. The record found must carry the name: one that does not shows a table file that
  // does not hold what its header says, and the table is built from the records instead.
  table_.SortAdds();
  const SearchKey key = SearchKeyOf(rec->picid, sizeof rec->picid);
  for (int attempt = 0;; ++attempt) {
    TableEntry found{};
    const Lookup where = Locate(key, &found);
    if (where == Lookup::Absent || where == Lookup::PastEnd) return {where, {}};
    if (where == Lookup::Found) {
      // The record is read aside first, so that a failed read leaves the caller's record as it was.
      const std::int32_t slot = table_.SlotOf(found.recnum);
      recform workrec;
      if (pending_.Holds(slot)) {
        pending_.Read(slot, &workrec);
      } else if (!ReadSlotViewed(hkey_, slot, &workrec)) {
        return {Lookup::Failed, StoreStatus::Numbered(kMsgReadData)};
      }
      if (RecordKey(workrec.picid) == found.key || !table_.mapped()) {
        *rec = workrec;
        return {Lookup::Found, {}};
      }
    }
    if (attempt > 0) return {Lookup::Failed, StoreStatus::Numbered(kMsgReadData)};
    if (StoreStatus rebuilt = RebuildTable(); rebuilt.failed()) return {Lookup::Failed, rebuilt};
  }
}

StoreAnswer<int> CatalogueCore::List(const char* start, tabform* out, int count) {
  Operation operation(*this, LockMode::Shared);
  if (!operation) return {0, operation.status()};
  // 1.
  if (idxcnt_ <= 0 || count <= 0) return {0, {}};

  // 2. to 5. Each entry of a table file is checked as it is copied.
  table_.SortAdds();
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      LiveTable::Cursor cursor(table_, SearchKeyOf(start, sizeof out->picid));
      int copied = 0;
      for (; cursor.valid() && copied < count; ++copied) {
        CopyName(cursor.entry().key, out[copied].picid);
        if (copied + 1 < count) cursor.Next();
      }
      if (!cursor.damaged()) return {copied, {}};
    }
    if (StoreStatus rebuilt = RebuildTable(); rebuilt.failed()) return {0, rebuilt};
  }
  return {0, StoreStatus::Numbered(kMsgReadData)};
}

StoreAnswer<Changed> CatalogueCore::Change(const recform& rec) {
  appendpos_ = -1;
  Operation operation(*this, LockMode::Exclusive);
  if (!operation) return {Changed::Failed, operation.status()};
  // 1.
  if (idxcnt_ <= 0) return {Changed::Absent, {}};

  // 2. and 3.
  table_.SortAdds();
  std::optional<TableEntry> found;
  if (StoreStatus looked = FindLive(SearchKeyOf(rec.picid, sizeof rec.picid), &found); looked.failed())
    return {Changed::Failed, looked};
  if (!found) return {Changed::Absent, {}};
  const std::int32_t slot = table_.SlotOf(found->recnum);

  // 4. The name is the key it was found by, so the table stays as it is.
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) return {Changed::Failed, ReadersInTheWay()};
  unflushed_ = true;
  changed_ = rewrote_ = true;
  bool written = true;
  if (pending_.Holds(slot)) {
    pending_.Rewrite(slot, &rec);  // written with the rest of its batch
  } else {
    written = WriteSlots(hkey_, slot, &rec, 1);
  }
  EndRewriteUnlessKept();
  if (!written) return {Changed::Failed, StoreStatus::Numbered(kMsgWriteData)};

  // 5.
  return {Changed::Done, {}};
}
