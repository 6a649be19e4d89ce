// A batch of adds: its records held and written in blocks, its entries behind the ordered adds
// until its end, and its end, which makes it durable or undoes all of it.

#include <algorithm>

#include "store/detail/blocksize.h"
#include "store/detail/catalogue_core.h"
#include "store/detail/catalogue_operation.h"
#include "store/detail/namekey.h"
#include "store/detail/slotio.h"

namespace {

// The most entries that the first add of a batch makes room for at once: the number of adds
// expected is a promise, and one far beyond any real batch must not take the memory before the
// adds come.
constexpr std::int64_t kMaxBatchRoom = 1 << 24;

// The message that a failed write of the batch's records shows: at the batch's last add, the one
// that add showed when it wrote its own record (2 or 11 for the first record of an empty
// catalogue, 14 for later ones); at any other operation's end of the batch, 11.
UINT RecordWriteMessage(UINT step, bool firstRecord, bool atAdd) {
  if (!atAdd) return kMsgWriteData;
  if (!firstRecord) return kMsgSeek;
  return step == kMsgDataSeek ? kMsgDataSeek : kMsgWriteData;
}

}  // namespace

// Writes the open batch's held records to their slots. Returns 0, or the message to show (see
// RecordWriteMessage).
UINT CatalogueCore::WritePending(bool atAdd) {
  const bool firstRecord = pending_.first() == 0;
  const UINT step = pending_.Write(hkey_);
  appendpos_ = -1;
  return step ? RecordWriteMessage(step, firstRecord, atAdd) : 0u;
}

// Makes the open batch durable: its records reach the disk before a count covers them, and only
// then is the count written and flushed. A disk may keep unflushed writes in any order, so
// whatever a crash keeps of this, the count on disk never covers a record that is not on disk.
// Returns 0, or the message for the step that failed; countWritten tells whether the new count
// may have reached the index file. atAdd: the batch ends with its own end (for the message a
// failed write of its records shows).
UINT CatalogueCore::MakeBatchDurable(bool* countWritten, bool atAdd) {
  *countWritten = false;
  if (batchfault_) return atAdd ? batchfault_ : UINT{kMsgWriteData};
  if (pending_.size() > 0) {
    if (const UINT failed = WritePending(atAdd)) return failed;
  }
  if (idxcnt_ == durablecnt_ && !unflushed_) return 0;
  if (_lcommit(hkey_) != 0) return kMsgWriteData;
  unflushed_ = false;
  if (idxcnt_ == durablecnt_) return 0;
  *countWritten = true;
  if (!WriteCount(hidx_, idxcnt_) || _lcommit(hidx_) != 0) return kMsgIndexSeek;
  durablecnt_ = idxcnt_;
  return 0;
}

// Takes the open batch's entries out of the table again, which stays in order: the ordered front
// holds none of them, and the tail nothing else.
void CatalogueCore::DropBatchEntries() {
  table_.DropAddsFrom(batchfirst_);
  idxcnt_ = durablecnt_;
  appendpos_ = -1;
}

// Ends the open batch. When it cannot be made durable, every add of the batch is undone: its
// entries leave the table (which stays in order), the count is what the disk counts, and the old
// count goes back into the index file as far as a failing file takes it. The batch's records stay
// behind the count, where the next append overwrites them. Needs the table locked and in order.
// Returns 0, or the message to show.
UINT CatalogueCore::EndBatch(bool atAdd) {
  bool countWritten = false;
  const UINT failed = MakeBatchDurable(&countWritten, atAdd);
  pending_.Free();
  batchfault_ = 0;
  batchopen_ = false;
  if (!failed) return 0;
  if (idxcnt_ != durablecnt_) {
    DropBatchEntries();
    if (countWritten) WriteCount(hidx_, durablecnt_);
  }
  return failed;
}

// Prepares a batch of expected adds: memory to hold its records until they can be written in
// blocks, and a table with room for all of them, so that it is moved once per batch, not once per
// enlargement. Neither is needed: without them the adds write their records one at a time and the
// table grows as it fills.
void CatalogueCore::StartBatch(std::int64_t expected) {
  pending_.Free();
  batchfault_ = 0;
  batchbase_ = durablecnt_;
  batchfirst_ = table_.vcount();
  if (expected <= 1) return;  // a single add writes its record at once: a block would not save a call
  const auto records = static_cast<std::int32_t>(std::min<std::int64_t>(expected, kMaxRecords - idxcnt_));
  pending_.Start(idxcnt_, std::min(records, StoreBlockRecords()));
  if (records <= kMaxBatchRoom) table_.Reserve(records);
}

// 3. The record goes into the slot behind the last counted one. Until the batch ends, no count
// on disk covers it: no opening reads it, and the next append overwrites it. Inside a batch
// that has the memory for it, the record is held with the batch's others and written with
// them; otherwise it is written now. Returns 0 or the message to show.
UINT CatalogueCore::PlaceRecord(const recform& rec) {
  // The first record of an empty catalogue reports its failures with the messages it always had.
  const bool first = idxcnt_ == 0;
  if (idxcnt_ >= kMaxRecords) return first ? kMsgDataSeek : kMsgSeek;
  if (pending_.active()) return 0;
  const std::int64_t slotpos = std::int64_t{idxcnt_} * kRecordBytes;
  if (appendpos_ != slotpos && !SeekSlot(hkey_, idxcnt_)) return first ? kMsgDataSeek : kMsgSeek;
  appendpos_ = -1;
  if (!WriteRecords(hkey_, &rec, 1)) return first ? kMsgWriteData : kMsgSeek;
  appendpos_ = slotpos + kRecordBytes;
  return 0;
}

// Steps 2 to 5 of an add: the duplicate test, the record and the table. moreToCome tells whether
// later adds of the batch may look the name up before its end.
StoreAnswer<Added> CatalogueCore::AddEntry(const recform& rec, bool moreToCome) {
  // 2. The duplicate test: the ordered base and adds by bisection, the batch's own adds through
  // the tail index, so that a name added earlier in the same batch is found like any other.
  const SearchKey key = SearchKeyOf(rec.picid, sizeof rec.picid);
  bool damaged = false;
  if (table_.Contains(key, &damaged)) return {Added::Present, {}};
  if (damaged) {
    // A writer's table passed its checksum, so only a file made to pass it gets here.
    untrusted_ = true;
    return {Added::Failed, StoreStatus::Numbered(kMsgReadData)};
  }
  auto fail = [](UINT message) { return StoreAnswer<Added>{Added::Failed, StoreStatus::Numbered(message)}; };
  if (const UINT failed = PlaceRecord(rec)) return fail(failed);

  // 4. A full table is enlarged, by 50 entries or an eighth of the table; a record written stays
  // behind the count if that fails, and a held one is not taken.
  const bool held = pending_.active();
  if (table_.full() && !table_.Reserve(std::min(table_.Enlarged(), kMaxRecords - idxcnt_))) return fail(kMsgReallocate);
  if (held) pending_.Append(&rec);

  // The entry joins the batch's tail. The count is written when the batch ends (EndBatch).
  if (!table_.Append(RecordKey(rec.picid), moreToCome)) {
    table_.SortAdds();  // no memory to index the batch's tail: order the adds now instead
  }
  ++idxcnt_;

  // 5. A full block of held records is written while the batch goes on (its last block, at its
  // end). When that fails, the batch cannot stand: its adds leave the table at once, so that no
  // lookup finds a record that is not on disk, and its end fails in turn (EndBatch).
  if (held && pending_.full() && moreToCome) {
    if (const UINT failed = WritePending(true)) {
      DropBatchEntries();
      pending_.Restart(idxcnt_);
      batchfault_ = failed;
      return fail(failed);
    }
  }
  return {Added::Added, {}};
}

AddBatch::AddBatch(Catalogue& catalogue, std::int64_t expected) : catalogue_(catalogue), expected_(expected) {}

AddBatch::~AddBatch() {
  if (!ended_) End();
}

// The batch takes the lock to write, and keeps it until its end.
StoreStatus AddBatch::Begin() {
  CatalogueCore& c = *catalogue_.core_;
  if (StoreStatus entered = c.Enter(LockMode::Exclusive); entered.failed()) return entered;
  if (c.BatchOpen()) {
    serial_ = c.batchserial_;  // another AddBatch's batch is open: the adds join it
    return {};
  }
  c.StartBatch(std::max<std::int64_t>(expected_ - tried_, 1));
  c.batchopen_ = true;
  serial_ = ++c.batchserial_;
  return {};
}

StoreAnswer<Added> AddBatch::Add(const recform& rec) {
  const UsingHostFiles using_files(catalogue_.files_);
  CatalogueCore& c = *catalogue_.core_;
  const bool mine = serial_ != 0 && serial_ == c.batchserial_ && c.batchopen_;
  if (!mine) {
    if (StoreStatus begun = Begin(); begun.failed()) {
      ++tried_;
      return {Added::Failed, begun};
    }
  }
  ++tried_;
  ended_ = false;
  return c.AddEntry(rec, tried_ < expected_);
}

StoreAnswer<std::int32_t> AddBatch::End() {
  ended_ = true;
  const UsingHostFiles using_files(catalogue_.files_);
  CatalogueCore& c = *catalogue_.core_;
  if (serial_ == 0 || serial_ != c.batchserial_ || !c.batchopen_) return {0, {}};
  // The whole table is ordered again, and the batch is made durable, or undone.
  c.table_.SortAdds();
  const std::int32_t before = c.durablecnt_;
  StoreStatus status;
  if (const UINT failed = c.EndBatch(true)) {
    status = StoreStatus::Numbered(failed);
    c.changed_ = c.rewrote_ = true;  // an undone batch may have taken back a count on disk
  }
  if (c.durablecnt_ != before) c.changed_ = true;
  const std::int32_t added = c.durablecnt_ - c.batchbase_;
  c.Leave();
  return {added, status};
}
