// Resequencing: the data file rewritten in the table's sorted order, through a work file and the
// journal, in place.

#include <new>
#include <vector>

#include "store/detail/blocksize.h"
#include "store/detail/catalogue_core.h"
#include "store/detail/catalogue_operation.h"
#include "store/detail/filehandle.h"
#include "store/detail/journal.h"
#include "store/detail/seqcopy.h"

// 1. and 2. The work file is made new, never opened through whatever stands in its place: a
// plain file left by an earlier resequence goes first; a link, a folder or a FIFO is refused.
StoreStatus CatalogueCore::MakeWorkFile(HFILE* work) {
  const std::string seq_filename = WorkFilePath(home_);
  FileFacts left;
  if (_lfacts(seq_filename.c_str(), &left, false) != 0 || (left.exists && !left.regular)) {
    const int error = left.link ? ELOOP : left.folder ? EISDIR : EINVAL;
    return StoreStatus::Text(WorkFileRefusedText(seq_filename, error), error);
  }
  if (left.exists) _lunlink(seq_filename.c_str());
  *work = _lcreatnew(seq_filename.c_str());
  return *work == HFILE_ERROR ? StoreStatus::Numbered(kMsgReopenData, errno) : StoreStatus{};
}

// 4. and 5. First copy: the records in table order into the work file, which must be whole and
// on disk before anything is built from it.
StoreStatus CatalogueCore::CopyInTableOrder(HFILE work) {
  std::vector<TableEntry> inorder;
  try {
    if (!table_.CopyInOrder(inorder)) {
      untrusted_ = true;
      return StoreStatus::Numbered(kMsgReadData);
    }
  } catch (const std::bad_alloc&) {
    return StoreStatus::Numbered(kMsgAllocate);
  }
  UINT failed = WriteInTableOrder(hkey_, work, inorder, StoreBlockRecords());
  if (!failed && _lcommit(work) != 0) failed = kMsgWriteData;
  return failed ? StoreStatus::Numbered(failed) : StoreStatus{};
}

// 6. and 7. Second copy: the work file back over the data file, in place, so that the data file
// keeps its owner, mode and length, and slots behind the count keep their bytes. The journal
// names the work file first: a failure or crash during the copy is finished from the work file.
StoreStatus CatalogueCore::CopyBack(HFILE work) {
  JournalIntent intent;
  intent.oldcount = intent.newcount = idxcnt_;
  intent.firstslot = 0;
  intent.records = idxcnt_;
  if (const UINT failed = WriteResequenceJournal(home_, work, intent)) return StoreStatus::Numbered(failed);
  changed_ = rewrote_ = true;
  // The table's record numbers name the old slots from here on: nothing may use it again before
  // it has been built anew.
  untrusted_ = true;
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) {
    // Nothing moved yet: the journal goes, and the data file is as it was.
    if (ClearJournal(home_) != 0) journalleft_ = true;
    untrusted_ = false;
    return ReadersInTheWay();
  }
  const UINT failed = ApplyJournal(home_, hkey_, intent);
  EndRewriteUnlessKept();
  if (failed) return StoreStatus::Numbered(failed);
  if (ClearJournal(home_) != 0) journalleft_ = true;
  return {};
}

StoreAnswer<Resequenced> CatalogueCore::Resequence() {
  appendpos_ = -1;
  Operation operation(*this, LockMode::Exclusive);
  if (!operation) return {Resequenced::Failed, operation.status()};
  HFILE made = HFILE_ERROR;
  if (StoreStatus status = MakeWorkFile(&made); status.failed()) return {Resequenced::Failed, status};
  const FileHandle work(made);

  // 3.
  if (idxcnt_ <= 0) return {Resequenced::Empty, {}};

  // A batch left open ends first.
  table_.SortAdds();
  if (const UINT ended = EndBatch()) return {Resequenced::Failed, StoreStatus::Numbered(ended)};
  if (StoreStatus copied = CopyInTableOrder(work.get()); copied.failed()) return {Resequenced::Failed, copied};
  if (StoreStatus back = CopyBack(work.get()); back.failed()) return {Resequenced::Failed, back};

  // 8.
  return {Resequenced::Done, {}};
}
