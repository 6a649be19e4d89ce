// Opening a catalogue and loading its table; closing it.

#include <cerrno>
#include <optional>
#include <string>
#include <utility>

#include "platform/kernel/dospath.h"
#include "platform/kernel/memory.h"
#include "store/detail/catalogue_core.h"
#include "store/detail/catalogue_files.h"
#include "store/detail/derivedtable.h"
#include "store/detail/journal.h"
#include "store/detail/readertable.h"
#include "store/detail/recordview.h"

namespace {

// A failure to open a file of the catalogue: something that is not a plain file is named, any
// other failure gives message.
StoreStatus OpenFailed(const std::string& path, int error, UINT message) {
  if (NotAPlainFile(error)) return StoreStatus::Text(WorkFileRefusedText(path, error), error);
  return StoreStatus::Numbered(message, error);
}

}  // namespace

StoreStatus CatalogueCore::Open(std::string_view homedir, FcpAccess mode) {
  if (isopen_) Close();
  home_ = std::string(homedir);
  access_ = mode;

  // The lock comes first, so that a catalogue being changed by another program is left as it is.
  // A folder that does not exist is a home directory without its catalogue, as it always was.
  if (!folderlock_.Open(FolderPath(home_))) {
    const int error = errno;
    StoreStatus failed = error == ENOENT || error == ENOTDIR ? StoreStatus::Numbered(kMsgReopenData, error)
                                                              : StoreStatus::Text(LockFailedText(home_, error), error);
    home_.clear();
    return failed;
  }
  if (StoreStatus taken = TakeLock(mode == FcpAccess::Write ? LockMode::Exclusive : LockMode::Shared); taken.failed()) {
    folderlock_.Close();
    return taken;
  }
  if (StoreStatus loaded = LoadCatalogue(); loaded.failed()) {
    CloseFiles();
    folderlock_.Close();
    home_.clear();
    return loaded;
  }
  folderlock_.Give();
  isopen_ = true;
  changed_ = untrusted_ = journalleft_ = false;
  return {};
}

void CatalogueCore::Close() {
  appendpos_ = -1;
  // A batch left unfinished is still made durable; there is no one left to tell of a failure.
  if (BatchOpen() || unflushed_) {
    bool countWritten = false;
    if (MakeBatchDurable(&countWritten) == 0) changed_ = true;
  }
  batchopen_ = false;
  if (isopen_ && changed_) RaiseGeneration(rewrote_);
  CloseFiles();
  folderlock_.Close();
  isopen_ = changed_ = untrusted_ = journalleft_ = readersout_ = false;
  holds_ = 0;
  home_.clear();
}

// Frees the table and closes the catalogue's files, keeping the folder and its lock.
void CatalogueCore::CloseFiles() {
  // Before the data file closes: a later file of the same descriptor must not be read through it.
  ForgetRecordView();
  table_.Clear();
  pending_.Free();
  batchfault_ = 0;
  for (HFILE* file : {&hkey_, &hidx_, &hgen_}) {
    if (*file != HFILE_ERROR) _lclose(*file);
    *file = HFILE_ERROR;
  }
  idxcnt_ = durablecnt_ = 0;
  unflushed_ = false;
  appendpos_ = -1;
}

// Finishes or undoes the change of a journal left by a program that stopped in the middle of it,
// and makes the journal void. Needs the lock exclusively and the files open for writing.
StoreStatus CatalogueCore::SettleLeftChange(HFILE data, HFILE index, const JournalIntent& intent) {
  UINT failed = SettleJournal(home_, data, index, intent);
  if (!failed) failed = ClearJournal(home_);
  return failed ? StoreStatus::Numbered(failed) : StoreStatus{};
}

// A change that another program left half done comes first: until it is settled, the data file
// may hold records in two slots or none. A journal is read only under the writers' lock: one
// seen without it may belong to a writer at work, whose intent may be another by the time the
// lock comes (it finished, and another was stopped in the middle of its own). A reader that
// sees none reads what is counted, which no writer moves while the reader's mark is up.
StoreStatus CatalogueCore::SettleJournalFirst(bool writing) {
  FileFacts journal;
  _lfacts(JournalPath(home_).c_str(), &journal, false);
  if (journal.exists && !folderlock_.exclusive()) {
    std::string holder;
    if (folderlock_.Take(LockMode::Exclusive, lockwait_ms_, &holder) != CatalogueLock::Result::Taken)
      return StoreStatus::InUse(CatalogueInUseText(home_, holder, lockwait_ms_));
  }
  if (!folderlock_.exclusive()) return {};
  JournalIntent intent;
  StoreStatus found;
  switch (FindJournal(home_, true, &intent, &found)) {
    case JournalState::Refused: return found;
    case JournalState::None: return {};
    case JournalState::Pending: break;
  }
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) return ReadersInTheWay();
  const std::string dat_filename = CatalogueFile(home_, "compfile.dat");
  const std::string idx_filename = CatalogueFile(home_, "compfile.idx");
  FileHandle data = OpenCatalogueFile(dat_filename, OF_READWRITE);
  const int dataerror = errno;
  FileHandle index = OpenCatalogueFile(idx_filename, OF_READWRITE);
  if (!data || !index) {
    const int error = data ? errno : dataerror;
    if (NotAPlainFile(error) || writing) {
      return OpenFailed(data ? idx_filename : dat_filename, error, data ? kMsgReadIndex : kMsgReopenData);
    }
    return StoreStatus::Text(NeedsRepairText(home_), error);
  }
  StoreStatus settled = SettleLeftChange(data.get(), index.get(), intent);
  EndRewriteUnlessKept();
  return settled;
}

// 2. and 3. The data and index files, and the change number. A new data file gets one slot of
// zero bytes that no count covers; should a stale index file ever count it, it reads as a
// "BADREC" entry, which the user can see and delete. A reader creates nothing: a catalogue
// without files is an empty one (files.data stays closed then).
StoreStatus CatalogueCore::OpenFiles(bool writing, CatalogueFiles* files) {
  const std::string dat_filename = CatalogueFile(home_, "compfile.dat");
  const std::string idx_filename = CatalogueFile(home_, "compfile.idx");
  const recform blank{};
  files->data = writing ? OpenOrCreate(dat_filename, &blank, sizeof blank) : OpenCatalogueFile(dat_filename, OF_READ);
  if (!files->data) {
    const int error = errno;
    if (!NotAPlainFile(error) && !writing && !FileExists(dat_filename) && !FileExists(idx_filename)) return {};
    return OpenFailed(dat_filename, error, kMsgReopenData);
  }

  // A missing index file is made afresh, counting 0, only beside the data file of a new
  // catalogue: beside one that may hold records it could have lost any count, and a count of 0
  // would let the next add overwrite slot 0. Such a catalogue is refused and left as it is.
  const unsigned char zero[4] = {};
  files->index = OpenCatalogueFile(idx_filename, writing ? OF_READWRITE : OF_READ);
  if (!files->index && NotAPlainFile(errno)) return OpenFailed(idx_filename, errno, kMsgReadIndex);
  bool newcatalogue = false;
  if (!files->index && !FileExists(idx_filename)) {
    switch (DataFileIsNew(files->data.get())) {
      case Reach::Error: return StoreStatus::Numbered(kMsgReadData);
      case Reach::No: break;
      case Reach::Yes:
        newcatalogue = true;
        if (!writing) break;
        // The new index file is flushed before any record can be: were it lost in a crash while
        // a record of the first add reached the disk, the catalogue could not be opened again.
        files->index = CreateAndOpen(idx_filename, zero, sizeof zero);
        if (files->index && _lcommit(files->index.get()) != 0) files->index.Close();
        break;
    }
  }
  if (!files->index && !(newcatalogue && !writing)) return StoreStatus::Numbered(kMsgReadIndex);

  // The change number. A writer keeps one for every program that reads the catalogue; anything
  // else in its place (a link, a folder, a FIFO) is refused rather than written through.
  const std::string gen_filename = CatalogueFile(home_, "compfile.gen");
  files->gen = FileHandle(_lopenregular(gen_filename.c_str(), writing ? OF_READWRITE : OF_READ));
  if (!files->gen && writing) {
    if (errno == ENOENT) files->gen = FileHandle(_lcreatnew(gen_filename.c_str()));
    if (!files->gen && errno != ENOENT && errno != EEXIST)
      return StoreStatus::Text(WorkFileRefusedText(gen_filename, errno), errno);
  }
  return {};
}

// Opens the files and builds the table, as the 16-bit program did at every opening, after any
// change that a program left unfinished has been settled. The lock is held. On failure nothing
// stays open.
StoreStatus CatalogueCore::LoadCatalogue() {
  // Files are created, and opened for writing, only under the writers' lock: a program that may
  // write but builds its table again for a search, holding only a reader's mark, reads as a reader.
  const bool writing = access_ == FcpAccess::Write && folderlock_.exclusive();
  if (StoreStatus settled = SettleJournalFirst(writing); settled.failed()) return settled;
  CatalogueFiles files;
  if (StoreStatus opened = OpenFiles(writing, &files); opened.failed()) return opened;
  if (!files.data) {
    loadedstamp_ = CurrentStamp();
    loadedtowrite_ = false;
    return {};
  }

  // 4.
  std::int32_t count = 0;
  if (files.index) {
    if (const UINT failed = ReadCount(files.index.get(), files.data.get(), writing, &count))
      return StoreStatus::Numbered(failed);
  }
  hgen_ = files.gen.Release();
  const Stamp now = CurrentStamp();
  if (StoreStatus loaded = LoadTable(files.data.get(), count, writing, TableStampOf(now, count)); loaded.failed())
    return loaded;

  hkey_ = files.data.Release();
  hidx_ = files.index.Release();
  loadedtowrite_ = writing;
  idxcnt_ = count;
  durablecnt_ = count;
  unflushed_ = false;
  appendpos_ = -1;
  loadedstamp_ = now;
  return {};
}

// The table file, when it stands for the files exactly as they are now (by itself or with the
// delta file of the changes since it was made), is the base of the table: nothing is read or
// sorted, and lookups touch only the pages they need. A reader that finds no table of the
// folder's looks for the one that a reader before it kept in the user's cache folder
// (readertable.h), and keeps the one it builds there (*readertable).
bool CatalogueCore::MapTableFile(std::int32_t count, bool writing, const TableStamp& want,
                             std::optional<std::string>* readertable) {
  const bool derived = !std::exchange(skipderived_, false);
  if (derived) {
    MappedTable file;
    TableStamp said;
    if (file.OpenAny(home_, &said)) {
      TableDelta delta;
      const auto basecount = static_cast<std::int32_t>(file.entries().size());
      if (said == want || ReadTableDelta(home_, want, file.headerhash(), basecount, &delta)) {
        table_.SetMappedBase(std::move(file), std::move(delta));
        return true;
      }
    }
  }
  if (writing || count == 0) return false;
  unsigned long long inode = 0;
  const std::optional<std::string> datahost = HostPath(CatalogueFile(home_, "compfile.dat"));
  if (datahost) *readertable = ReaderTablePath(*datahost, &inode);
  if (*readertable && inode != want.data_inode) readertable->reset();  // the file changed under us
  MappedTable file;
  if (*readertable && derived && file.OpenAt(**readertable, want)) {
    table_.SetMappedBase(std::move(file), TableDelta{});
    NoteReaderTableUsed(**readertable);
    return true;
  }
  return false;
}

StoreStatus CatalogueCore::LoadTable(HFILE data, std::int32_t count, bool writing, const TableStamp& want) {
  std::optional<std::string> readertable;
  if (!MapTableFile(count, writing, want, &readertable)) {
    // 5. to 8. Load every counted record's name, then order the table; a data file written in
    // order by a resequence is only read by the sort.
    HGLOBAL block = count > 0 ? GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(count) * sizeof(TableEntry)) : nullptr;
    if (count > 0 && !block) return StoreStatus::Numbered(kMsgAllocate);
    UINT failed = 0;
    if (block) {
      auto* entries = static_cast<TableEntry*>(GlobalLock(block));
      failed = LoadEntries(data, entries, count);
      if (!failed) SortEntries({entries, static_cast<std::size_t>(count)});
      GlobalUnlock(block);
    }
    // 9.
    if (failed) {
      GlobalFree(block);
      return StoreStatus::Numbered(failed);
    }
    table_.SetMemoryBase(block, count);
    // A writer leaves the table it built on disk for the next opening, its own or another program's.
    if (writing) {
      LiveTable::BlockLock entries(block);
      table_.SetBaseHash(WriteTableFile(home_, {entries.get(), static_cast<std::size_t>(count)}, want));
      DiscardTableDelta(home_);
    } else if (readertable) {
      LiveTable::BlockLock entries(block);
      // The cache folder grows only here, so here it is kept from growing without end.
      if (WriteTableFileAt(*readertable, ReaderTableMadePath(*readertable),
                           {entries.get(), static_cast<std::size_t>(count)}, want) != 0) {
        SweepReaderTables(*readertable);
      }
    }
  }
  // A writer's adds go into a block of their own, taken now; a reader answers from the delta
  // file's adds as they were read.
  if (writing && !table_.Prepare()) {
    table_.Clear();
    return StoreStatus::Numbered(kMsgAllocate);
  }
  return {};
}

// Builds the table from the records again, reading past the table file, which failed a check.
// The lock is held. On failure the store is untrusted.
StoreStatus CatalogueCore::RebuildTable() {
  CloseFiles();
  skipderived_ = true;
  StoreStatus loaded = LoadCatalogue();
  if (loaded.ok()) return loaded;
  CloseFiles();
  untrusted_ = true;
  return loaded;
}
