// Taking turns with other programs: the lock around each operation, holds across several, the
// change number that tells another program its table is out of date, and the table file kept
// for the next opening.

#include <algorithm>
#include <cerrno>
#include <new>
#include <utility>
#include <vector>

#include "platform/kernel/hostfiles.h"
#include "store/detail/catalogue_core.h"
#include "store/detail/catalogue_files.h"
#include "store/detail/catalogue_operation.h"
#include "store/detail/derivedtable.h"
#include "store/detail/journal.h"

// compfile.gen holds two numbers, each 8 bytes little-endian: how many changes writers have made,
// and how many of them moved or took away counted records (every change but a batch of adds). They
// are read and written past the fault hooks: they are a hint, whose loss costs at most one
// needless reload, and counting them would shift every call an operation makes.
CatalogueCore::Generation CatalogueCore::ReadGeneration() const {
  unsigned char bytes[16] = {};
  Generation generation;
  if (hgen_ == HFILE_ERROR || CurrentHostFiles().ReadAt(hgen_, bytes, sizeof bytes, 0) < 8) return generation;
  for (int i = 7; i >= 0; --i) generation.changes = generation.changes << 8 | bytes[i];
  for (int i = 15; i >= 8; --i) generation.rewrites = generation.rewrites << 8 | bytes[i];
  return generation;
}

// Raises the numbers in compfile.gen. They need not survive a crash: after one, every program
// opens the catalogue afresh.
void CatalogueCore::RaiseGeneration(bool rewrite) {
  Generation generation = ReadGeneration();
  ++generation.changes;
  if (rewrite) ++generation.rewrites;
  unsigned char bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(generation.changes >> (8 * i));
    bytes[8 + i] = static_cast<unsigned char>(generation.rewrites >> (8 * i));
  }
  if (hgen_ != HFILE_ERROR) CurrentHostFiles().WriteAt(hgen_, bytes, sizeof bytes, 0);
}

CatalogueCore::Stamp CatalogueCore::CurrentStamp() const {
  Stamp stamp;
  _lfacts(CatalogueFile(home_, "compfile.dat").c_str(), &stamp.data);
  _lfacts(CatalogueFile(home_, "compfile.idx").c_str(), &stamp.index);
  const Generation generation = ReadGeneration();
  stamp.changes = generation.changes;
  stamp.rewrites = generation.rewrites;
  return stamp;
}

TableStamp CatalogueCore::TableStampOf(const Stamp& stamp, std::int32_t count) {
  TableStamp wanted;
  wanted.count = count;
  wanted.data_inode = stamp.data.inode;
  wanted.data_size = stamp.data.size;
  wanted.data_mtime_ns = stamp.data.mtime_ns;
  wanted.changes = stamp.changes;
  wanted.rewrites = stamp.rewrites;
  return wanted;
}

// Puts up the rewriter's mark, waiting for readers to leave, and raises the change number while
// they are out: a reader that comes after this rewrite then sees that its table is out of date,
// even where the files' times did not move (a delete in the same tick as the last change).
CatalogueLock::Result CatalogueCore::BeginRewriteRaised() {
  const CatalogueLock::Result result = folderlock_.BeginRewrite(lockwait_ms_);
  if (result == CatalogueLock::Result::Taken) RaiseGeneration(true);
  return result;
}

// Lets readers in again, unless the caller keeps them out (KeepReadersOut).
void CatalogueCore::EndRewriteUnlessKept() {
  if (!readersout_) folderlock_.EndRewrite();
}

StoreStatus CatalogueCore::ReadersInTheWay() {
  return StoreStatus::InUse(CatalogueInUseText(home_, "readers", lockwait_ms_));
}

StoreStatus CatalogueCore::TakeLock(LockMode mode) {
  std::string holder;
  switch (folderlock_.Take(mode, lockwait_ms_, &holder)) {
    case CatalogueLock::Result::Taken: return {};
    case CatalogueLock::Result::Busy: return StoreStatus::InUse(CatalogueInUseText(home_, holder, lockwait_ms_));
    case CatalogueLock::Result::Failed: break;
  }
  const int error = errno;
  return StoreStatus::Text(LockFailedText(home_, error), error);
}

// Leaves the table of a change on disk for the next opening: the changes since the table file
// was made, in the delta file, while they are few; else a new table file, which then becomes the
// base. Quiet: what is not written costs the next opening a build, no more.
void CatalogueCore::KeepTableFile() {
  if (untrusted_ || BatchOpen()) return;
  table_.SortAdds();
  const TableStamp stamp = TableStampOf(loadedstamp_, idxcnt_);
  const std::size_t few = std::max<std::size_t>(4096, static_cast<std::size_t>(idxcnt_) / 64);
  if (table_.basehash() != 0 && table_.changes() <= few) {
    WriteTableDelta(home_, stamp, table_.basehash(), table_.vcount(), table_.adds(), table_.dead());
    return;
  }
  std::vector<TableEntry> entries;
  try {
    if (!table_.CopyInOrder(entries)) return;
  } catch (const std::bad_alloc&) {
    return;
  }
  DiscardTableDelta(home_);
  if (WriteTableFile(home_, entries, stamp) == 0) return;
  MappedTable file;
  if (!file.Open(home_, stamp)) return;
  TableDelta none;
  none.vcount = idxcnt_;
  table_.SetMappedBase(std::move(file), std::move(none));
  if (!table_.Prepare()) untrusted_ = true;  // the next operation builds its table again
}

// Whether the table still serves for files that now look like now. A program that only reads
// answers from the catalogue as it opened it, as long as other programs of ours have only added
// since: adds leave every counted slot as it was, so its table is still true of what it counts.
// Any other change, or one made by a program that keeps no change number, calls for a new table.
bool CatalogueCore::StillServes(const Stamp& now) const {
  if (now == loadedstamp_) return true;
  return access_ == FcpAccess::Read && now.rewrites == loadedstamp_.rewrites && now.changes != loadedstamp_.changes &&
         now.data.exists && now.data.inode == loadedstamp_.data.inode && now.index.inode == loadedstamp_.index.inode;
}

// Begins an operation: takes the lock (exclusively to change the catalogue), and builds the table
// afresh when another program changed the files since this one last saw them, or when this one
// could not trust them any more. On failure the lock is not held. Within a batch of adds, which
// holds the lock from its beginning to its end, nothing else can have changed.
StoreStatus CatalogueCore::Enter(LockMode mode) {
  if (!isopen_) return StoreStatus::Closed();
  if (mode == LockMode::Exclusive && access_ != FcpAccess::Write) return StoreStatus::Text(ReadOnlyText(home_));
  if (BatchOpen()) return {};
  // Within a reader's hold the reader's mark has been up since the hold's first operation, which
  // made sure that the table was current: no writer of ours has moved a record since (adds of 8.3
  // names alone, which a reader's table leaves unseen, are all that can come), so the lookups of
  // a batch cost no call of their own to the lock or the catalogue's files. The hold is the
  // reader's one view, as a read transaction is; it is held for a slice of a batch, not longer.
  if (holds_ > 0 && mode == LockMode::Shared && !folderlock_.exclusive() && !untrusted_) return {};
  if (StoreStatus taken = TakeLock(mode); taken.failed()) return taken;
  if (journalleft_ && mode == LockMode::Exclusive) {
    if (const UINT failed = ClearJournal(home_)) {
      folderlock_.Give();
      holds_ = 0;
      return StoreStatus::Numbered(failed);
    }
    journalleft_ = false;
  }
  if (untrusted_ || (mode == LockMode::Exclusive && !loadedtowrite_) || !StillServes(CurrentStamp())) {
    CloseFiles();
    if (StoreStatus loaded = LoadCatalogue(); loaded.failed()) {
      CloseFiles();
      untrusted_ = true;
      folderlock_.Give();
      holds_ = 0;
      return loaded;
    }
    untrusted_ = false;
  }
  return {};
}

// Ends an operation: a change is made known to other programs, and the lock is given up, unless a
// batch of adds is still open.
void CatalogueCore::Leave() {
  if (BatchOpen()) return;
  if (unflushed_ && hkey_ != HFILE_ERROR && _lcommit(hkey_) == 0) unflushed_ = false;
  // Whatever this program wrote under the lock is in the table already; only others' changes
  // after this moment may call for a reload.
  if (folderlock_.exclusive()) {
    if (changed_) RaiseGeneration(rewrote_);
    loadedstamp_ = CurrentStamp();
    if (changed_) KeepTableFile();
  }
  changed_ = rewrote_ = false;
  if (holds_ == 0) folderlock_.Give();
}

StoreStatus CatalogueCore::Refresh() {
  if (!isopen_) return StoreStatus::Closed();
  if (BatchOpen()) return {};
  const int wait = std::exchange(lockwait_ms_, 0);
  StoreStatus entered = Enter(LockMode::Shared);
  lockwait_ms_ = wait;
  if (entered.ok()) Leave();
  return entered;
}

StoreStatus CatalogueCore::Hold(FcpAccess mode) {
  // A hold inside another serves under it, unless it needs the lock to write and the outer one
  // holds it only to read.
  if (holds_ > 0 && (mode == FcpAccess::Read || folderlock_.exclusive())) {
    ++holds_;
    return {};
  }
  StoreStatus entered = Enter(mode == FcpAccess::Write ? LockMode::Exclusive : LockMode::Shared);
  if (entered.ok()) ++holds_;
  return entered;
}

void CatalogueCore::Release() {
  if (holds_ == 0 || --holds_ > 0) return;
  LetReadersIn();
  if (!BatchOpen()) folderlock_.Give();
}

StoreStatus CatalogueCore::KeepReadersOut() {
  if (readersout_) return {};
  if (!isopen_ || !folderlock_.exclusive()) return StoreStatus::Closed();
  // The change number that this raises is this program's own: a table that matched the files
  // before still does.
  const bool current = !untrusted_ && CurrentStamp() == loadedstamp_;
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) return ReadersInTheWay();
  readersout_ = true;
  if (current) loadedstamp_ = CurrentStamp();
  return {};
}

void CatalogueCore::LetReadersIn() {
  if (!readersout_) return;
  readersout_ = false;
  folderlock_.EndRewrite();
}

StoreStatus CatalogueCore::FindLive(SearchKey key, std::optional<TableEntry>* found) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool damaged = false;
    *found = table_.Find(key, &damaged);
    if (!damaged) return {};
    if (StoreStatus rebuilt = RebuildTable(); rebuilt.failed()) return rebuilt;
  }
  return StoreStatus::Numbered(kMsgReadData);
}
