// The catalogue store: opening, sorting and closing; finding, listing and rewriting; adding;
// deleting; resequencing. The data file holds the records, the index file their count, and the
// name table in memory answers every question about names.
//
// The table (livetable.h) is a base in order, mapped from the table file that writers keep beside
// the catalogue (derivedtable.h) or built from the records, and the adds and deletes made since.
// Its entries keep each name as a 64-bit key (namekey.h) with a virtual slot, from which the
// record's slot follows. A batch of adds leaves its own entries behind the ordered adds until its
// last add; the tail index finds them meanwhile, so that no add of a batch misses a name that the
// batch added before it. Lookups bisect the base and the adds; loading and copying go in large
// blocks.

#include "store/FCP.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <new>
#include <span>
#include <string>
#include <utility>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/kernel/dospath.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/hostfiles.h"
#include "platform/kernel/memory.h"
#include "store/blockbuffer.h"
#include "store/blocksize.h"
#include "store/cataloguelock.h"
#include "store/deleteplan.h"
#include "store/derivedtable.h"
#include "store/readertable.h"
#include "store/recordview.h"
#include "store/livetable.h"
#include "store/journal.h"
#include "store/filehandle.h"
#include "store/namekey.h"
#include "store/nametable.h"
#include "store/pendingrecords.h"
#include "store/seqcopy.h"
#include "store/slotio.h"
#include "store/storemsg.h"

namespace {

// The store's state. Nothing outside this file sees it.
HFILE hkey = HFILE_ERROR;       // the data file, open for reading and writing while the store is open
HFILE hidx = HFILE_ERROR;       // the index file, likewise
LiveTable table;                // the name table
std::int32_t idxcnt = 0;        // records in the catalogue, and live entries of the table
std::int32_t durablecnt = 0;    // the count on disk. Slots durablecnt to idxcnt - 1 hold the adds of the
                                // open batch: written, but neither flushed nor counted on disk yet.
PendingRecords pending;         // the open batch's records not written yet: they go in blocks
UINT batchfault = 0;            // a block of the open batch could not be written: the batch is undone at
                                // its end, whose add shows this message (0: no fault)
bool unflushed = false;         // the data file was written in place (a rewrite, a delete's moves)
                                // since it was last flushed
std::int64_t appendpos = -1;    // the data file's position after the last add, when nothing has moved it
                                // since; -1 otherwise. Adds in a row then write without positioning.
std::string opened_home;        // the home folder the store was opened in
HFILE hgen = HFILE_ERROR;       // "compfile.gen": a number every writer raises after each change, so that
                                // another program sees at once that its table is out of date
FcpAccess access = FcpAccess::Write;
CatalogueLock folderlock;       // the catalogue's lock, held for one operation (or one batch) at a time
bool isopen = false;            // Fcpopen succeeded and Fcpquit has not been called since
bool changed = false;           // this program changed the files since it last took the lock
bool rewrote = false;           // and moved or took away counted records
bool untrusted = false;         // the files may not match the table: it is built again before any use
bool journalleft = false;       // a finished change's journal could not be made void; no change
                                // may follow until it is
bool loadedtowrite = false;     // the files are open for writing (else only for reading)
int lockwait_ms = 5000;         // how long to wait for another program's lock
bool busy = false;              // the last failure was only another program holding the lock
std::int32_t batchbase = 0;     // the count on disk when the open batch took the lock
std::int32_t batchadded = 0;    // records the last ended batch made durable
std::int32_t batchfirst = 0;    // the virtual slot of the open batch's first add
bool skipderived = false;       // the table file failed a check: the next build reads the records
int holds = 0;                  // FcpHold not yet released: the lock stays from one operation to the next
bool readersout = false;        // FcpKeepReadersOut: the rewriter's mark stays up until FcpLetReadersIn

// What the files looked like when the table last matched them. Any other program's change moves
// the number in compfile.gen, or at least a size, time or inode of the data or index file.
struct Generation;
struct Stamp {
  FileFacts data, index;
  std::uint64_t changes = 0, rewrites = 0;  // compfile.gen
  bool operator==(const Stamp&) const = default;
};
Stamp loadedstamp;

// The most entries that the first add of a batch makes room for at once: a caller's more is a
// promise, and one far beyond any real batch must not take the memory before the adds come.
constexpr std::int32_t kMaxBatchRoom = 1 << 24;

// The name of a catalogue file in homedir. Paths are strings, not 80-character buffers: a home
// folder of any length that the host accepts gives every file its full name.
std::string CatalogueFile(const std::string& homedir, const char* name) { return homedir + "\\" + name; }

// The first live entry of key. A table file that fails a check on the way is passed over for the
// records, once. Returns false after a message (the table could not be built again).
bool FindLive(HWND hwnd, SearchKey key, std::optional<TableEntry>* found);

// Makes the open batch durable: its records reach the disk before a count covers them, and only
// then is the count written and flushed. A disk may keep unflushed writes in any order, so
// whatever a crash keeps of this, the count on disk never covers a record that is not on disk.
// Returns 0, or the message for the step that failed; countWritten tells whether the new count
// may have reached the index file.
// The message that a failed write of the batch's records shows: at the batch's last add, the one
// that add showed when it wrote its own record (2 or 11 for the first record of an empty
// catalogue, 14 for later ones); at any other operation's end of the batch, 11.
UINT RecordWriteMessage(UINT step, bool firstRecord, bool atAdd) {
  if (!atAdd) return kMsgWriteData;
  if (!firstRecord) return kMsgSeek;
  return step == kMsgDataSeek ? kMsgDataSeek : kMsgWriteData;
}

// Writes the open batch's held records to their slots. Returns 0, or the message to show (see
// RecordWriteMessage).
UINT WritePending(bool atAdd) {
  const bool firstRecord = pending.first() == 0;
  const UINT step = pending.Write(hkey);
  appendpos = -1;
  return step ? RecordWriteMessage(step, firstRecord, atAdd) : 0u;
}

// atAdd: the batch ends at its last add (for the message a failed write of its records shows).
UINT MakeBatchDurable(bool* countWritten, bool atAdd = false) {
  *countWritten = false;
  if (batchfault) return atAdd ? batchfault : UINT{kMsgWriteData};
  if (pending.size() > 0) {
    if (const UINT failed = WritePending(atAdd)) return failed;
  }
  if (idxcnt == durablecnt && !unflushed) return 0;
  if (_lcommit(hkey) != 0) return kMsgWriteData;
  unflushed = false;
  if (idxcnt == durablecnt) return 0;
  *countWritten = true;
  if (!WriteCount(hidx, idxcnt) || _lcommit(hidx) != 0) return kMsgIndexSeek;
  durablecnt = idxcnt;
  return 0;
}

// Ends the open batch. When it cannot be made durable, every add of the batch is undone: its
// entries leave the table (which stays in order), the count is what the disk counts, and the old
// count goes back into the index file as far as a failing file takes it. The batch's records stay
// behind the count, where the next append overwrites them. Needs the table locked and in order.
// Returns 0, or the message to show.
// Takes the open batch's entries out of the table again, which stays in order: the ordered front
// holds none of them, and the tail nothing else.
void DropBatchEntries() {
  table.DropAddsFrom(batchfirst);
  idxcnt = durablecnt;
  appendpos = -1;
}

UINT EndBatch(bool atAdd = false) {
  bool countWritten = false;
  const UINT failed = MakeBatchDurable(&countWritten, atAdd);
  pending.Free();
  batchfault = 0;
  if (!failed) return 0;
  if (idxcnt != durablecnt) {
    DropBatchEntries();
    if (countWritten) WriteCount(hidx, durablecnt);
  }
  return failed;
}

// Enters the first count records of data into entries, slot i as entry i, reading front to back
// in blocks. Returns 0 or the message to show; a data file that ends before count records means
// that the count cannot be trusted.
UINT LoadEntries(HFILE data, TableEntry* entries, std::int32_t count) {
  if (count == 0) return 0;
  if (!SeekSlot(data, 0)) return kMsgReadData;
  const std::int32_t block = std::min(StoreBlockRecords(), count);
  BlockBuffer buffer(std::int64_t{block} * kRecordBytes);
  if (!buffer.ok()) return kMsgAllocate;
  for (std::int32_t first = 0; first < count;) {
    const std::int32_t records = std::min(block, count - first);
    const UINT bytes = static_cast<UINT>(records * kRecordBytes);
    const UINT got = _lread(data, buffer.data(), bytes);
    if (got == static_cast<UINT>(HFILE_ERROR)) return kMsgReadData;
    if (got != bytes) return kMsgReadIndex;
    const char* workrec = buffer.data();
    for (std::int32_t i = 0; i < records; ++i, workrec += kRecordBytes) {
      entries[first + i] = TableEntry{RecordKey(workrec), first + i, 0};
    }
    first += records;
  }
  return 0;
}

// Whether the data file is what a new catalogue has: nothing, or the one slot of zero bytes that
// opening gives a new data file (Yes); anything else may be records (No).
Reach DataFileIsNew(HFILE data) {
  switch (FileReaches(data, kRecordBytes + 1)) {
    case Reach::Error: return Reach::Error;
    case Reach::Yes: return Reach::No;
    case Reach::No: break;
  }
  if (!SeekSlot(data, 0)) return Reach::Error;
  char slot[kRecordBytes];
  const UINT got = _lread(data, slot, sizeof slot);
  if (got == static_cast<UINT>(HFILE_ERROR)) return Reach::Error;
  if (got == 0) return Reach::Yes;
  if (got != sizeof slot) return Reach::No;
  return std::all_of(slot, slot + sizeof slot, [](char byte) { return byte == '\0'; }) ? Reach::Yes : Reach::No;
}

// Reads the count from the index file and settles whether it can be trusted: a count that is
// negative, beyond what the data file's positions can reach, or larger than the number of
// records in the data file would make the next add overwrite a stored record, so opening
// refuses it. Returns 0 or the message to show.
UINT ReadCount(HFILE index, HFILE data, bool mayWrite, std::int32_t* count) {
  unsigned char bytes[4];
  const UINT got = _lread(index, bytes, sizeof bytes);
  if (got == static_cast<UINT>(HFILE_ERROR)) return kMsgReadIndex;
  if (got < sizeof bytes) {
    // Only a new catalogue has a count that can be nothing but 0: any other short index file may
    // have lost any count, and taking it for 0 would let the next add overwrite slot 0.
    switch (DataFileIsNew(data)) {
      case Reach::Error: return kMsgReadData;
      case Reach::No: return kMsgReadIndex;
      case Reach::Yes:
        // A new catalogue's index file, on disk before any record is: see Fcpopen.
        if (mayWrite && (!WriteCount(index, 0) || _lcommit(index) != 0)) return kMsgReadIndex;
        *count = 0;
        return 0;
    }
  }
  const auto value = static_cast<std::int32_t>(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                               std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24);
  if (value < 0 || value > kMaxRecords) return kMsgReadIndex;
  if (value > 0) {
    switch (FileReaches(data, std::int64_t{value} * kRecordBytes)) {
      case Reach::Error: return kMsgReadData;
      case Reach::No: return kMsgReadIndex;
      case Reach::Yes: break;
    }
  }
  *count = value;
  return 0;
}

// Whether anything of that name is there at all (a link too, whatever it names), whether or not
// it can be opened.
bool FileExists(const std::string& path) {
  FileFacts facts;
  return _lfacts(path.c_str(), &facts, false) != 0 || facts.exists;
}

// The data and index files are opened only as plain files, never through a link and never
// waiting on a FIFO: a link would let a writer overwrite what it names, or make a catalogue
// outside the home (a catalogue kept elsewhere is reached by pointing homedir there). Anything
// but a plain file is refused with a message naming it; errno says what else went wrong.
bool NotAPlainFile(int error) { return error == ELOOP || error == EISDIR || error == EINVAL; }
FileHandle OpenCatalogueFile(const std::string& path, int mode) { return FileHandle(_lopenregular(path.c_str(), mode)); }

// Creates path holding bytes, only where nothing of that name is, and opens it for reading and
// writing at its start. The write is not checked: what it failed to write shows when it is read.
FileHandle CreateAndOpen(const std::string& path, const void* bytes, UINT size) {
  FileHandle made(_lcreatnew(path.c_str()));
  if (made) {
    _lwrite(made.get(), bytes, size);
    _llseek(made.get(), 0, 0);
  }
  return made;
}

// Opens path for reading and writing; when that fails because there is no such file, creates it
// holding bytes. A file that is there but would not open is never created anew, for creating
// empties it: a passing failure must not cost the catalogue.
FileHandle OpenOrCreate(const std::string& path, const void* bytes, UINT size) {
  FileHandle file = OpenCatalogueFile(path, OF_READWRITE);
  if (file || errno != ENOENT) return file;
  return CreateAndOpen(path, bytes, size);
}

// Steps 2 to 4 of an add: the duplicate test, the record and the table. The caller ends the batch.
int AddEntry(HWND hwnd, const recform* filerec, int more) {
  // 2. The duplicate test: the ordered base and adds by bisection, the batch's own adds through
  // the tail index, so that a name added earlier in the same batch is found like any other.
  const SearchKey key = SearchKeyOf(filerec->picid, sizeof filerec->picid);
  bool damaged = false;
  if (table.Contains(key, &damaged)) return 1;
  if (damaged) {
    // A writer's table passed its checksum, so only a file made to pass it gets here.
    ShowStoreMessage(hwnd, kMsgReadData);
    untrusted = true;
    return 2;
  }

  // The first record of an empty catalogue reports its failures with the messages it always had.
  const bool first = idxcnt == 0;
  auto fail = [hwnd](UINT message) {
    ShowStoreMessage(hwnd, message);
    return 2;
  };

  // 3. The record goes into the slot behind the last counted one. Until the batch ends, no count
  // on disk covers it: no opening reads it, and the next append overwrites it. Inside a batch
  // that has the memory for it, the record is held with the batch's others and written with
  // them (step 5); otherwise it is written now.
  if (idxcnt >= kMaxRecords) return fail(first ? kMsgDataSeek : kMsgSeek);
  const bool held = pending.active();
  if (!held) {
    const std::int64_t slotpos = std::int64_t{idxcnt} * kRecordBytes;
    if (appendpos != slotpos && !SeekSlot(hkey, idxcnt)) return fail(first ? kMsgDataSeek : kMsgSeek);
    appendpos = -1;
    if (!WriteRecords(hkey, filerec, 1)) return fail(first ? kMsgWriteData : kMsgSeek);
    appendpos = slotpos + kRecordBytes;
  }

  // 4. A full table is enlarged, by 50 entries or an eighth of the table; a record written stays
  // behind the count if that fails, and a held one is not taken.
  if (table.full() && !table.Reserve(std::min(table.Enlarged(), kMaxRecords - idxcnt))) return fail(kMsgReallocate);
  if (held) pending.Append(filerec);

  // The entry joins the batch's tail. The count is written when the batch ends (EndBatch).
  if (!table.Append(RecordKey(filerec->picid), more > 0)) {
    table.SortAdds();  // no memory to index the batch's tail: order the adds now instead
  }
  ++idxcnt;

  // 5. A full block of held records is written while the batch goes on (its last block, at its
  // end). When that fails, the batch cannot stand: its adds leave the table at once, so that no
  // lookup finds a record that is not on disk, and its end fails in turn (EndBatch).
  if (held && pending.full() && more > 0) {
    if (const UINT failed = WritePending(true)) {
      DropBatchEntries();
      pending.Restart(idxcnt);
      batchfault = failed;
      return fail(failed);
    }
  }
  return 0;
}

// Prepares the first add of a batch of more + 1: memory to hold its records until they can be
// written in blocks, and a table with room for all of them, so that it is moved once per batch,
// not once per enlargement. Neither is needed: without them the adds write their records one at
// a time and the table grows as it fills.
void StartBatch(int more) {
  pending.Free();
  batchfault = 0;
  if (more <= 0) return;  // a single add writes its record at once: a block would not save a call
  const std::int32_t records = static_cast<std::int32_t>(std::min<std::int64_t>(std::int64_t{more} + 1, kMaxRecords - idxcnt));
  pending.Start(idxcnt, std::min(records, StoreBlockRecords()));
  if (records <= kMaxBatchRoom) table.Reserve(records);
}


// The folder the catalogue's files lie in, as a path the kernel can open.
std::string FolderPath(const std::string& home) { return home.empty() ? std::string("\\") : home; }

// compfile.gen holds two numbers, each 8 bytes little-endian: how many changes writers have made,
// and how many of them moved or took away counted records (every change but a batch of adds). They
// are read and written past the fault hooks: they are a hint, whose loss costs at most one
// needless reload, and counting them would shift every call an operation makes.
struct Generation {
  std::uint64_t changes = 0;
  std::uint64_t rewrites = 0;
  bool operator==(const Generation&) const = default;
};

Generation ReadGeneration() {
  unsigned char bytes[16] = {};
  Generation generation;
  if (hgen == HFILE_ERROR || CurrentHostFiles().ReadAt(hgen, bytes, sizeof bytes, 0) < 8) return generation;
  for (int i = 7; i >= 0; --i) generation.changes = generation.changes << 8 | bytes[i];
  for (int i = 15; i >= 8; --i) generation.rewrites = generation.rewrites << 8 | bytes[i];
  return generation;
}

// Raises the numbers in compfile.gen. They need not survive a crash: after one, every program
// opens the catalogue afresh.
void RaiseGeneration(bool rewrite) {
  Generation generation = ReadGeneration();
  ++generation.changes;
  if (rewrite) ++generation.rewrites;
  unsigned char bytes[16];
  for (int i = 0; i < 8; ++i) {
    bytes[i] = static_cast<unsigned char>(generation.changes >> (8 * i));
    bytes[8 + i] = static_cast<unsigned char>(generation.rewrites >> (8 * i));
  }
  if (hgen != HFILE_ERROR) CurrentHostFiles().WriteAt(hgen, bytes, sizeof bytes, 0);
}

Stamp CurrentStamp() {
  Stamp stamp;
  _lfacts(CatalogueFile(opened_home, "compfile.dat").c_str(), &stamp.data);
  _lfacts(CatalogueFile(opened_home, "compfile.idx").c_str(), &stamp.index);
  const Generation generation = ReadGeneration();
  stamp.changes = generation.changes;
  stamp.rewrites = generation.rewrites;
  return stamp;
}

// What a table file must say to stand for the catalogue of count records whose files look like stamp.
TableStamp TableStampOf(const Stamp& stamp, std::int32_t count) {
  TableStamp table;
  table.count = count;
  table.data_inode = stamp.data.inode;
  table.data_size = stamp.data.size;
  table.data_mtime_ns = stamp.data.mtime_ns;
  table.changes = stamp.changes;
  table.rewrites = stamp.rewrites;
  return table;
}

// Frees the table and closes the catalogue's files, keeping the folder and its lock.
void CloseFiles() {
  ForgetRecordView();
  table.Clear();
  pending.Free();
  batchfault = 0;
  for (HFILE* file : {&hkey, &hidx, &hgen}) {
    if (*file != HFILE_ERROR) _lclose(*file);
    *file = HFILE_ERROR;
  }
  idxcnt = durablecnt = 0;
  unflushed = false;
  appendpos = -1;
}

// Puts up the rewriter's mark, waiting for readers to leave, and raises the change number while
// they are out: a reader that comes after this rewrite then sees that its table is out of date,
// even where the files' times did not move (a delete in the same tick as the last change).
CatalogueLock::Result BeginRewriteRaised() {
  const CatalogueLock::Result result = folderlock.BeginRewrite(lockwait_ms);
  if (result == CatalogueLock::Result::Taken) RaiseGeneration(true);
  return result;
}

// Lets readers in again, unless the caller keeps them out (FcpKeepReadersOut).
void EndRewriteUnlessKept() {
  if (!readersout) folderlock.EndRewrite();
}

// Finishes or undoes the change of a journal left by a program that stopped in the middle of it,
// and makes the journal void. Needs the lock exclusively and the files open for writing.
// Returns 0, or 1 after the message.
int SettleLeftChange(HWND hwnd, HFILE data, HFILE index, const JournalIntent& intent) {
  UINT failed = SettleJournal(opened_home, data, index, intent);
  if (!failed) failed = ClearJournal(opened_home);
  if (failed) {
    ShowStoreMessage(hwnd, failed);
    return 1;
  }
  return 0;
}

// Opens the files and builds the table, as the 16-bit program did at every opening, after any
// change that a program left unfinished has been settled. The lock is held. Returns 0, or 1 after
// one message; nothing stays open then.
int LoadCatalogue(HWND hwnd) {
  // Files are created, and opened for writing, only under the writers' lock: a program that may
  // write but builds its table again for a search, holding only a reader's mark, reads as a reader.
  const bool writing = access == FcpAccess::Write && folderlock.exclusive();
  const std::string dat_filename = CatalogueFile(opened_home, "compfile.dat");
  const std::string idx_filename = CatalogueFile(opened_home, "compfile.idx");

  // A change that another program left half done comes first: until it is settled, the data file
  // may hold records in two slots or none. A journal is read only under the writers' lock: one
  // seen without it may belong to a writer at work, whose intent may be another by the time the
  // lock comes (it finished, and another was stopped in the middle of its own). A reader that
  // sees none reads what is counted, which no writer moves while the reader's mark is up.
  std::string holder;
  FileFacts journal;
  _lfacts(JournalPath(opened_home).c_str(), &journal, false);
  if (journal.exists && !folderlock.exclusive() &&
      folderlock.Take(LockMode::Exclusive, lockwait_ms, &holder) != CatalogueLock::Result::Taken) {
    ShowCatalogueInUse(hwnd, opened_home, holder, lockwait_ms);
    busy = true;
    return 1;
  }
  JournalIntent intent;
  const JournalState state =
      folderlock.exclusive() ? FindJournal(hwnd, opened_home, true, &intent) : JournalState::None;
  switch (state) {
    case JournalState::Refused: return 1;
    case JournalState::None: break;
    case JournalState::Pending: {
      if (BeginRewriteRaised() != CatalogueLock::Result::Taken) {
        ShowCatalogueInUse(hwnd, opened_home, "readers", lockwait_ms);
        busy = true;
        return 1;
      }
      FileHandle data = OpenCatalogueFile(dat_filename, OF_READWRITE);
      const int dataerror = errno;
      FileHandle index = OpenCatalogueFile(idx_filename, OF_READWRITE);
      if (!data || !index) {
        const int error = data ? errno : dataerror;
        if (NotAPlainFile(error)) ShowWorkFileRefused(hwnd, data ? idx_filename : dat_filename, error);
        else if (writing) ShowStoreMessage(hwnd, data ? kMsgReadIndex : kMsgReopenData);
        else ShowNeedsRepair(hwnd, opened_home);
        return 1;
      }
      const int settled = SettleLeftChange(hwnd, data.get(), index.get(), intent);
      EndRewriteUnlessKept();
      if (settled != 0) return 1;
      break;
    }
  }

  // 2. A new data file gets one slot of zero bytes that no count covers; should a stale index file
  // ever count it, it reads as a "BADREC" entry, which the user can see and delete. A reader
  // creates nothing: a catalogue without files is an empty one.
  const recform blank{};
  FileHandle data = writing ? OpenOrCreate(dat_filename, &blank, sizeof blank) : OpenCatalogueFile(dat_filename, OF_READ);
  if (!data && NotAPlainFile(errno)) {
    ShowWorkFileRefused(hwnd, dat_filename, errno);
    return 1;
  }
  if (!data) {
    if (!writing && !FileExists(dat_filename) && !FileExists(idx_filename)) {
      loadedstamp = CurrentStamp();
      loadedtowrite = false;
      return 0;
    }
    ShowStoreMessage(hwnd, kMsgReopenData);
    return 1;
  }

  // 3. A missing index file is made afresh, counting 0, only beside the data file of a new
  // catalogue: beside one that may hold records it could have lost any count, and a count of 0
  // would let the next add overwrite slot 0. Such a catalogue is refused and left as it is.
  const unsigned char zero[4] = {};
  FileHandle index = OpenCatalogueFile(idx_filename, writing ? OF_READWRITE : OF_READ);
  if (!index && NotAPlainFile(errno)) {
    ShowWorkFileRefused(hwnd, idx_filename, errno);
    return 1;
  }
  bool newcatalogue = false;
  if (!index && !FileExists(idx_filename)) {
    switch (DataFileIsNew(data.get())) {
      case Reach::Error:
        ShowStoreMessage(hwnd, kMsgReadData);
        return 1;
      case Reach::No: break;
      case Reach::Yes:
        newcatalogue = true;
        if (!writing) break;
        // The new index file is flushed before any record can be: were it lost in a crash while
        // a record of the first add reached the disk, the catalogue could not be opened again.
        index = CreateAndOpen(idx_filename, zero, sizeof zero);
        if (index && _lcommit(index.get()) != 0) index.Close();
        break;
    }
  }
  if (!index && !(newcatalogue && !writing)) {
    ShowStoreMessage(hwnd, kMsgReadIndex);
    return 1;
  }

  // The change number. A writer keeps one for every program that reads the catalogue; anything
  // else in its place (a link, a folder, a FIFO) is refused rather than written through.
  const std::string gen_filename = CatalogueFile(opened_home, "compfile.gen");
  FileHandle gen(_lopenregular(gen_filename.c_str(), writing ? OF_READWRITE : OF_READ));
  if (!gen && writing) {
    if (errno == ENOENT) gen = FileHandle(_lcreatnew(gen_filename.c_str()));
    if (!gen && errno != ENOENT && errno != EEXIST) {
      ShowWorkFileRefused(hwnd, gen_filename, errno);
      return 1;
    }
  }

  // 4.
  std::int32_t count = 0;
  if (index) {
    if (UINT failed = ReadCount(index.get(), data.get(), writing, &count)) {
      ShowStoreMessage(hwnd, failed);
      return 1;
    }
  }

  // The table file, when it stands for the files exactly as they are now (by itself or with the
  // delta file of the changes since it was made), is the base of the table: nothing is read or
  // sorted, and lookups touch only the pages they need.
  hgen = gen.Release();
  const Stamp now = CurrentStamp();
  const TableStamp want = TableStampOf(now, count);
  bool fromfile = false;
  const bool derived = !std::exchange(skipderived, false);
  if (derived) {
    MappedTable file;
    TableStamp said;
    if (file.OpenAny(opened_home, &said)) {
      TableDelta delta;
      const auto basecount = static_cast<std::int32_t>(file.entries().size());
      fromfile = said == want || ReadTableDelta(opened_home, want, file.headerhash(), basecount, &delta);
      if (fromfile) table.SetMappedBase(std::move(file), std::move(delta));
    }
  }
  // A reader that finds no table of the folder's looks for the one that a reader before it kept
  // in the user's cache folder (readertable.h), and keeps the one it builds there.
  std::optional<std::string> readertable;
  if (!fromfile && !writing && count > 0) {
    unsigned long long inode = 0;
    const std::optional<std::string> datahost = HostPath(dat_filename);
    if (datahost) readertable = ReaderTablePath(*datahost, &inode);
    if (readertable && inode != want.data_inode) readertable.reset();  // the file changed under us
    MappedTable file;
    if (readertable && derived && file.OpenAt(*readertable, want)) {
      table.SetMappedBase(std::move(file), TableDelta{});
      fromfile = true;
    }
  }

  if (!fromfile) {
    // 5.
    HGLOBAL block = count > 0 ? GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(count) * sizeof(TableEntry)) : nullptr;
    if (count > 0 && !block) {
      ShowStoreMessage(hwnd, kMsgAllocate);
      return 1;
    }

    // 6. to 8. Load every counted record's name, then order the table; a data file written in
    // order by a resequence is only read by the sort.
    UINT failed = 0;
    if (block) {
      auto* entries = static_cast<TableEntry*>(GlobalLock(block));
      failed = LoadEntries(data.get(), entries, count);
      if (!failed) SortEntries({entries, static_cast<std::size_t>(count)});
      GlobalUnlock(block);
    }

    // 9.
    if (failed) {
      GlobalFree(block);
      ShowStoreMessage(hwnd, failed);
      return 1;
    }
    table.SetMemoryBase(block, count);
    // A writer leaves the table it built on disk for the next opening, its own or another program's.
    if (writing) {
      LiveTable::BlockLock entries(block);
      table.SetBaseHash(WriteTableFile(opened_home, {entries.get(), static_cast<std::size_t>(count)}, want));
      DiscardTableDelta(opened_home);
    } else if (readertable) {
      LiveTable::BlockLock entries(block);
      WriteTableFileAt(*readertable, ReaderTableMadePath(*readertable), {entries.get(), static_cast<std::size_t>(count)}, want);
    }
  }
  // A writer's adds go into a block of their own, taken now; a reader answers from the delta
  // file's adds as they were read.
  if (writing && !table.Prepare()) {
    table.Clear();
    ShowStoreMessage(hwnd, kMsgAllocate);
    return 1;
  }

  hkey = data.Release();
  hidx = index.Release();
  loadedtowrite = writing;
  idxcnt = count;
  durablecnt = count;
  unflushed = false;
  appendpos = -1;
  loadedstamp = now;
  return 0;
}

// Builds the table from the records again, reading past the table file, which failed a check.
// The lock is held. Returns false after one message; the store is then untrusted.
bool RebuildTable(HWND hwnd) {
  CloseFiles();
  skipderived = true;
  if (LoadCatalogue(hwnd) == 0) return true;
  CloseFiles();
  untrusted = true;
  return false;
}

bool FindLive(HWND hwnd, SearchKey key, std::optional<TableEntry>* found) {
  for (int attempt = 0; attempt < 2; ++attempt) {
    bool damaged = false;
    *found = table.Find(key, &damaged);
    if (!damaged) return true;
    if (!RebuildTable(hwnd)) return false;
  }
  ShowStoreMessage(hwnd, kMsgReadData);
  return false;
}

// A batch is open from its first add that took a slot, or whose block of records failed, to its last.
bool BatchOpen() { return idxcnt != durablecnt || batchfault != 0; }

// Leaves the table of a change on disk for the next opening: the changes since the table file
// was made, in the delta file, while they are few; else a new table file, which then becomes the
// base. Quiet: what is not written costs the next opening a build, no more.
void KeepTableFile() {
  if (untrusted || BatchOpen()) return;
  table.SortAdds();
  const TableStamp stamp = TableStampOf(loadedstamp, idxcnt);
  const std::size_t few = std::max<std::size_t>(4096, static_cast<std::size_t>(idxcnt) / 64);
  if (table.basehash() != 0 && table.changes() <= few) {
    WriteTableDelta(opened_home, stamp, table.basehash(), table.vcount(), table.adds(), table.dead());
    return;
  }
  std::vector<TableEntry> entries;
  try {
    if (!table.CopyInOrder(entries)) return;
  } catch (const std::bad_alloc&) {
    return;
  }
  DiscardTableDelta(opened_home);
  if (WriteTableFile(opened_home, entries, stamp) == 0) return;
  MappedTable file;
  if (!file.Open(opened_home, stamp)) return;
  TableDelta none;
  none.vcount = idxcnt;
  table.SetMappedBase(std::move(file), std::move(none));
  if (!table.Prepare()) untrusted = true;  // the next operation builds its table again
}


// Whether the table still serves for files that now look like now. A program that only reads
// answers from the catalogue as it opened it, as long as other programs of ours have only added
// since: adds leave every counted slot as it was, so its table is still true of what it counts.
// Any other change, or one made by a program that keeps no change number, calls for a new table.
bool StillServes(const Stamp& now) {
  if (now == loadedstamp) return true;
  return access == FcpAccess::Read && now.rewrites == loadedstamp.rewrites && now.changes != loadedstamp.changes &&
         now.data.exists && now.data.inode == loadedstamp.data.inode && now.index.inode == loadedstamp.index.inode;
}

// Begins an operation: takes the lock (exclusively to change the catalogue), and builds the table
// afresh when another program changed the files since this one last saw them, or when this one
// could not trust them any more. Returns false after one message; the lock is not held then.
// Within a batch of adds, which holds the lock from its first add to its last, nothing else can
// have changed.
bool Enter(HWND hwnd, LockMode mode) {
  if (!isopen) return false;
  busy = false;
  if (mode == LockMode::Exclusive && access != FcpAccess::Write) {
    ShowReadOnly(hwnd, opened_home);
    return false;
  }
  if (BatchOpen()) return true;
  // Within a reader's hold the reader's mark has been up since the hold's first operation, which
  // made sure that the table was current: no writer of ours has moved a record since (adds of 8.3
  // names alone, which a reader's table leaves unseen, are all that can come), so the lookups of
  // a batch cost no call of their own to the lock or the catalogue's files. The hold is the
  // reader's one view, as a read transaction is; it is held for a slice of a batch, not longer.
  if (holds > 0 && mode == LockMode::Shared && !folderlock.exclusive() && !untrusted) return true;
  std::string holder;
  switch (folderlock.Take(mode, lockwait_ms, &holder)) {
    case CatalogueLock::Result::Taken: break;
    case CatalogueLock::Result::Busy:
      ShowCatalogueInUse(hwnd, opened_home, holder, lockwait_ms);
      busy = true;
      return false;
    case CatalogueLock::Result::Failed:
      ShowLockFailed(hwnd, opened_home, errno);
      return false;
  }
  if (journalleft && mode == LockMode::Exclusive) {
    if (const UINT failed = ClearJournal(opened_home)) {
      ShowStoreMessage(hwnd, failed);
      folderlock.Give();
      holds = 0;
      return false;
    }
    journalleft = false;
  }
  if (untrusted || (mode == LockMode::Exclusive && !loadedtowrite) || !StillServes(CurrentStamp())) {
    CloseFiles();
    if (LoadCatalogue(hwnd) != 0) {
      CloseFiles();
      untrusted = true;
      folderlock.Give();
      holds = 0;
      return false;
    }
    untrusted = false;
  }
  return true;
}

// Ends an operation: a change is made known to other programs, and the lock is given up, unless a
// batch of adds is still open.
void Leave() {
  if (BatchOpen()) return;
  if (unflushed && hkey != HFILE_ERROR && _lcommit(hkey) == 0) unflushed = false;
  // Whatever this program wrote under the lock is in the table already; only others' changes
  // after this moment may call for a reload.
  if (folderlock.exclusive()) {
    if (changed) RaiseGeneration(rewrote);
    loadedstamp = CurrentStamp();
    if (changed) KeepTableFile();
  }
  changed = rewrote = false;
  if (holds == 0) folderlock.Give();
}

// Leaves on every path out of an operation.
class Operation {
 public:
  Operation(HWND hwnd, LockMode mode) : entered_(Enter(hwnd, mode)) {}
  ~Operation() {
    if (entered_) Leave();
  }
  Operation(const Operation&) = delete;
  Operation& operator=(const Operation&) = delete;
  explicit operator bool() const { return entered_; }

 private:
  bool entered_;
};

// What CloseUpWithJournal returns when readers would not leave in time: nothing was changed.
constexpr UINT kReadersInTheWay = 0xFFFF;

// The second half of every delete, once its journal (when records move) is on disk: with readers
// kept out, the after-image goes into the data file and the smaller count into the index file; a
// failure puts the old count back and, from the journal, the old records. Returns 0, or the
// message to show; the store is untrusted when a failure could not be undone.
UINT MoveAndCount(const JournalIntent& intent, bool journalled, std::int32_t oldcount, std::int32_t newcount) {
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) {
    if (journalled && ClearJournal(opened_home) != 0) journalleft = true;
    return kReadersInTheWay;
  }
  UINT failed = journalled ? ApplyJournal(opened_home, hkey, intent) : 0;
  if (failed) failed = kMsgReadData;
  bool countWritten = false;
  if (!failed) {
    countWritten = true;
    if (!WriteCount(hidx, newcount) || _lcommit(hidx) != 0) failed = kMsgIndexSeek;
  }
  if (!failed) {
    EndRewriteUnlessKept();
    if (journalled && ClearJournal(opened_home) != 0) journalleft = true;
    return 0;
  }

  // Undone: the old count first, then, with the journal, the old records.
  bool undone = !countWritten || (WriteCount(hidx, oldcount) && _lcommit(hidx) == 0);
  if (undone && journalled) {
    undone = SettleJournal(opened_home, hkey, hidx, intent) == 0 && ClearJournal(opened_home) == 0;
  }
  if (!undone) untrusted = true;  // the next operation settles the journal from the disk's count
  EndRewriteUnlessKept();
  return failed;
}

// Closes up the data file over slot r of a catalogue of idxcnt records, and writes the smaller
// count, through the journal: a failure or crash at any moment leaves the delete whole or undone.
// Returns 0, or the message to show.
UINT CloseUpWithJournal(std::int32_t r) {
  JournalIntent intent;
  intent.oldcount = idxcnt;
  intent.newcount = idxcnt - 1;
  intent.firstslot = r;
  intent.records = idxcnt - 1 - r;

  // The last slot moves nothing: only the count changes, in one write of 4 bytes.
  if (intent.records > 0) {
    if (!ReadSlots(hkey, r, intent.removed, 1)) return kMsgReadData;
    if (const UINT failed = WriteCloseUpJournal(opened_home, hkey, intent)) return failed;
  }
  return MoveAndCount(intent, intent.records > 0, intent.oldcount, intent.newcount);
}

// Closes up the data file over every slot of plan and writes the smaller count, through one
// journal, as CloseUpWithJournal does for one slot. Returns 0, or the message to show.
UINT CloseUpManyWithJournal(const DeletePlan& plan) {
  JournalIntent intent;
  if (plan.records > 0) {
    if (const UINT failed = WriteDeleteManyJournal(opened_home, hkey, plan, intent)) return failed;
  }
  return MoveAndCount(intent, plan.records > 0, plan.oldcount, plan.newcount);
}

// The virtual slots of the entries that deleting names one by one would take, in that order,
// with each name's result (0 found, 1 not). Of equal names the first in the table goes first, as
// Fcpdel takes it; a name given again takes the next. Needs the adds in order. Throws
// std::bad_alloc; damaged tells that the table file failed a check on the way.
std::vector<std::int32_t> EntriesToDelete(std::span<const std::string_view> names, std::vector<int>& results, bool* damaged) {
  std::vector<std::int32_t> vslots;
  std::unordered_map<NameKey, std::int32_t> taken;  // entries of each name taken so far
  *damaged = false;
  for (std::size_t i = 0; i < names.size(); ++i) {
    const SearchKey key = SearchKeyOf(names[i].data(), names[i].size());
    if (key.longer) continue;
    std::int32_t& already = taken[key.prefix];
    LiveTable::Cursor cursor(table, key);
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

}  // namespace

int Fcpopen(HWND hwnd, LPCSTR homedir, FcpAccess mode) {
  if (isopen) Fcpquit();
  busy = false;
  opened_home = homedir ? homedir : "";
  access = mode;

  // The lock comes first, so that a catalogue being changed by another program is left as it is.
  // A folder that does not exist is a home directory without its catalogue, as it always was.
  if (!folderlock.Open(FolderPath(opened_home))) {
    if (errno == ENOENT || errno == ENOTDIR) ShowStoreMessage(hwnd, kMsgReopenData);
    else ShowLockFailed(hwnd, opened_home, errno);
    opened_home.clear();
    return 1;
  }
  std::string holder;
  const LockMode lockmode = mode == FcpAccess::Write ? LockMode::Exclusive : LockMode::Shared;
  switch (folderlock.Take(lockmode, lockwait_ms, &holder)) {
    case CatalogueLock::Result::Taken: break;
    case CatalogueLock::Result::Busy:
      ShowCatalogueInUse(hwnd, opened_home, holder, lockwait_ms);
      folderlock.Close();
      busy = true;
      return 1;
    case CatalogueLock::Result::Failed:
      ShowLockFailed(hwnd, opened_home, errno);
      folderlock.Close();
      return 1;
  }
  if (LoadCatalogue(hwnd) != 0) {
    CloseFiles();
    folderlock.Close();
    opened_home.clear();
    return 1;
  }
  folderlock.Give();
  isopen = true;
  changed = untrusted = journalleft = false;
  return 0;
}

std::int32_t Fcpcount() { return idxcnt; }

int FcpRefresh() {
  if (!isopen || BatchOpen()) return isopen ? 0 : 1;
  const QuietMessages quiet;
  const int wait = std::exchange(lockwait_ms, 0);
  const bool entered = Enter(0, LockMode::Shared);
  lockwait_ms = wait;
  if (!entered) return 1;
  Leave();
  return 0;
}

int FcpHold(HWND hwnd, FcpAccess mode) {
  // A hold inside another serves under it, unless it needs the lock to write and the outer one
  // holds it only to read.
  if (holds > 0 && (mode == FcpAccess::Read || folderlock.exclusive())) {
    ++holds;
    return 0;
  }
  if (!Enter(hwnd, mode == FcpAccess::Write ? LockMode::Exclusive : LockMode::Shared)) return 1;
  ++holds;
  return 0;
}

void FcpRelease() {
  if (holds == 0 || --holds > 0) return;
  FcpLetReadersIn();
  if (!BatchOpen()) folderlock.Give();
}

int FcpKeepReadersOut(HWND hwnd) {
  if (readersout) return 0;
  if (!isopen || !folderlock.exclusive()) return 1;
  // The change number that this raises is this program's own: a table that matched the files
  // before still does.
  const bool current = !untrusted && CurrentStamp() == loadedstamp;
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) {
    ShowCatalogueInUse(hwnd, opened_home, "readers", lockwait_ms);
    busy = true;
    return 1;
  }
  readersout = true;
  if (current) loadedstamp = CurrentStamp();
  return 0;
}

void FcpLetReadersIn() {
  if (!readersout) return;
  readersout = false;
  folderlock.EndRewrite();
}

void FcpSetLockWait(int milliseconds) { lockwait_ms = milliseconds < 0 ? 0 : milliseconds; }
int FcpLockWait() { return lockwait_ms; }
bool FcpBusy() { return busy; }
std::int32_t FcpBatchAdded() { return batchadded; }

void Fcpquit() {
  appendpos = -1;
  // A batch left unfinished is still made durable; there is no one left to tell of a failure.
  if (BatchOpen() || unflushed) {
    bool countWritten = false;
    if (MakeBatchDurable(&countWritten) == 0) changed = true;
  }
  if (isopen && changed) RaiseGeneration(rewrote);
  CloseFiles();
  folderlock.Close();
  isopen = changed = untrusted = journalleft = readersout = false;
  holds = 0;
  opened_home.clear();
}

int Fcpget(HWND hwnd, recform* filerec) {
  appendpos = -1;
  Operation operation(hwnd, LockMode::Shared);
  if (!operation) return 1;
  // 1.
  if (idxcnt <= 0) return -1;

  // 2. and 3. The record found must carry the name: one that does not shows a table file that
  // does not hold what its header says, and the table is built from the records instead.
  table.SortAdds();
  const SearchKey key = SearchKeyOf(filerec->picid, sizeof filerec->picid);
  for (int attempt = 0;; ++attempt) {
    std::optional<TableEntry> found;
    bool damaged = false;
    {
      LiveTable::Cursor cursor(table, key);
      damaged = cursor.damaged();
      if (!damaged) {
        if (!cursor.valid()) return 2;
        if (!Matches(cursor.entry(), key)) return 1;
        found = cursor.entry();
      }
    }
    if (found) {
      // The record is read aside first, so that a failed read leaves the caller's record as it was.
      const std::int32_t slot = table.SlotOf(found->recnum);
      recform workrec;
      if (pending.Holds(slot)) {
        pending.Read(slot, &workrec);
      } else if (!ReadSlotViewed(hkey, slot, &workrec)) {
        ShowStoreMessage(hwnd, kMsgReadData);
        return 1;
      }
      if (RecordKey(workrec.picid) == found->key || !table.mapped()) {
        *filerec = workrec;
        return 0;
      }
    }
    if (attempt > 0) {
      ShowStoreMessage(hwnd, kMsgReadData);
      return 1;
    }
    if (!RebuildTable(hwnd)) return 1;
  }
}

int Fcplist(HWND hwnd, LPCSTR startrec, tabform* outrec, int count) {
  Operation operation(hwnd, LockMode::Shared);
  if (!operation) return 0;
  // 1.
  if (idxcnt <= 0 || count <= 0) return 0;

  // 2. to 5. Each entry of a table file is checked as it is copied.
  table.SortAdds();
  for (int attempt = 0; attempt < 2; ++attempt) {
    {
      LiveTable::Cursor cursor(table, SearchKeyOf(startrec, sizeof outrec->picid));
      int copied = 0;
      for (; cursor.valid() && copied < count; ++copied) {
        CopyName(cursor.entry().key, outrec[copied].picid);
        if (copied + 1 < count) cursor.Next();
      }
      if (!cursor.damaged()) return copied;
    }
    if (!RebuildTable(hwnd)) return 0;
  }
  ShowStoreMessage(hwnd, kMsgReadData);
  return 0;
}

int Fcpchg(HWND hwnd, const recform* filerec) {
  appendpos = -1;
  Operation operation(hwnd, LockMode::Exclusive);
  if (!operation) return 1;
  // 1.
  if (idxcnt <= 0) return 1;

  // 2. and 3.
  table.SortAdds();
  std::optional<TableEntry> found;
  if (!FindLive(hwnd, SearchKeyOf(filerec->picid, sizeof filerec->picid), &found) || !found) return 1;
  const std::int32_t slot = table.SlotOf(found->recnum);

  // 4. The name is the key it was found by, so the table stays as it is.
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) {
    ShowCatalogueInUse(hwnd, opened_home, "readers", lockwait_ms);
    busy = true;
    return 1;
  }
  unflushed = true;
  changed = rewrote = true;
  bool written = true;
  if (pending.Holds(slot)) {
    pending.Rewrite(slot, filerec);  // written with the rest of its batch
  } else {
    written = WriteSlots(hkey, slot, filerec, 1);
  }
  EndRewriteUnlessKept();
  if (!written) {
    ShowStoreMessage(hwnd, kMsgWriteData);
    return 1;
  }

  // 5.
  return 0;
}

int Fcpadd(HWND hwnd, const recform* filerec, int more) {
  // A batch takes the lock at its first add and gives it up at its last.
  const bool first = !BatchOpen();
  if (!Enter(hwnd, LockMode::Exclusive)) {
    if (more <= 0) batchadded = 0;
    return 2;
  }
  if (first) {
    batchbase = durablecnt;
    batchfirst = table.vcount();
    StartBatch(more);
  }

  // 1.
  int result;
  {
    result = AddEntry(hwnd, filerec, more);

    // The batch ends: the whole table is ordered again, and the batch is made durable, or undone.
    // Each call shows one message at most: a failed add of its own has shown it.
    if (more <= 0) {
      table.SortAdds();
      const std::int32_t before = durablecnt;
      if (const UINT failed = EndBatch(true)) {
        if (result != 2) ShowStoreMessage(hwnd, failed);
        result = 2;
        changed = rewrote = true;  // an undone batch may have taken back a count on disk
      }
      if (durablecnt != before) changed = true;
      batchadded = durablecnt - batchbase;
    }
  }
  Leave();
  return result;
}

int Fcpdel(HWND hwnd, LPCSTR picid) {
  appendpos = -1;
  Operation operation(hwnd, LockMode::Exclusive);
  if (!operation) return 1;
  // 1.
  if (idxcnt <= 0) return 1;

  // 2. and 3. A batch left open ends first, so that the count this delete writes covers only
  // records that are on disk.
  table.SortAdds();
  if (const UINT failed = EndBatch()) {
    ShowStoreMessage(hwnd, failed);
    return 1;
  }
  std::optional<TableEntry> found;
  if (!FindLive(hwnd, SearchKeyOf(picid, sizeof recform{}.picid), &found) || !found) return 1;

  // 4.
  const std::int32_t r = table.SlotOf(found->recnum);

  // 5. Close up the data file and write the smaller count, as one change that a failure or a
  // crash leaves whole or undone.
  changed = rewrote = true;
  if (const UINT failed = CloseUpWithJournal(r)) {
    if (failed == kReadersInTheWay) {
      ShowCatalogueInUse(hwnd, opened_home, "readers", lockwait_ms);
      busy = true;
    } else {
      ShowStoreMessage(hwnd, failed);
    }
    return 1;
  }

  // 6. and 7. The entry goes; the records that moved down need no renumbering, for their slots
  // follow from the dead ones below them.
  try {
    table.Remove({&found->recnum, 1});
  } catch (const std::bad_alloc&) {
    untrusted = true;  // the files are whole; the table is built from them again
  }
  --idxcnt;
  durablecnt = idxcnt;

  // 8. and 9.
  return 0;
}

int FcpdelMany(HWND hwnd, std::span<const std::string_view> names, std::vector<int>* results) {
  appendpos = -1;
  std::vector<int> outcome;
  try {
    outcome.assign(names.size(), 1);
  } catch (const std::bad_alloc&) {
    ShowStoreMessage(hwnd, kMsgAllocate);
    return 1;
  }
  auto answer = [&](int result) {
    if (results) results->swap(outcome);
    return result;
  };
  auto fail = [&](UINT message) {
    ShowStoreMessage(hwnd, message);
    for (int& one : outcome) one = 2;
    return answer(1);
  };
  Operation operation(hwnd, LockMode::Exclusive);
  if (!operation) {
    for (int& one : outcome) one = 2;
    return answer(1);
  }
  if (idxcnt <= 0 || names.empty()) return answer(0);

  // A batch left open ends first, so that the count written covers only records on disk.
  table.SortAdds();
  if (const UINT failed = EndBatch()) return fail(failed);

  // Everything the pass needs in memory is had before anything is written.
  std::vector<std::int32_t> vslots;
  DeletePlan plan;
  try {
    bool damaged = false;
    vslots = EntriesToDelete(names, outcome, &damaged);
    if (damaged) {
      if (!RebuildTable(hwnd)) {
        for (int& one : outcome) one = 2;
        return answer(1);
      }
      std::fill(outcome.begin(), outcome.end(), 1);
      vslots = EntriesToDelete(names, outcome, &damaged);
      if (damaged) return fail(kMsgReadData);
    }
    std::vector<std::int32_t> slots;
    slots.reserve(vslots.size());
    for (std::int32_t vslot : vslots) slots.push_back(table.SlotOf(vslot));
    plan = PlanDeletes(idxcnt, slots);
  } catch (const std::bad_alloc&) {
    return fail(kMsgAllocate);
  }
  if (vslots.empty()) return answer(0);

  // Every gap closed up and the smaller count written, as one change that a failure or a crash
  // leaves whole or undone.
  changed = rewrote = true;
  if (const UINT failed = CloseUpManyWithJournal(plan)) {
    for (int& one : outcome) one = one == 0 ? 2 : 1;
    if (failed == kReadersInTheWay) {
      ShowCatalogueInUse(hwnd, opened_home, "readers", lockwait_ms);
      busy = true;
    } else {
      ShowStoreMessage(hwnd, failed);
    }
    return answer(1);
  }

  // The entries go; the records that moved down need no renumbering, for their slots follow
  // from the dead ones below them.
  try {
    table.Remove(vslots);
  } catch (const std::bad_alloc&) {
    untrusted = true;  // the files are whole; the table is built from them again
  }
  idxcnt = durablecnt = plan.newcount;
  return answer(0);
}

int FcpSeq(HWND hwnd, LPCSTR /*homedir*/) {
  appendpos = -1;
  Operation operation(hwnd, LockMode::Exclusive);
  if (!operation) return 0;

  // 1. and 2. The work file is made new, never opened through whatever stands in its place: a
  // plain file left by an earlier resequence goes first; a link, a folder or a FIFO is refused.
  const std::string seq_filename = WorkFilePath(opened_home);
  FileFacts left;
  if (_lfacts(seq_filename.c_str(), &left, false) != 0 || (left.exists && !left.regular)) {
    ShowWorkFileRefused(hwnd, seq_filename, left.link ? ELOOP : left.folder ? EISDIR : EINVAL);
    return 0;
  }
  if (left.exists) _lunlink(seq_filename.c_str());
  FileHandle htemp(_lcreatnew(seq_filename.c_str()));
  if (!htemp) {
    ShowStoreMessage(hwnd, kMsgReopenData);
    return 0;
  }

  // 3.
  if (idxcnt <= 0) return 0;

  // 4. and 5. First copy: the records in table order into the work file, which must be whole and
  // on disk before anything is built from it. A batch left open ends first.
  table.SortAdds();
  if (const UINT ended = EndBatch()) {
    ShowStoreMessage(hwnd, ended);
    return 0;
  }
  std::vector<TableEntry> inorder;
  try {
    if (!table.CopyInOrder(inorder)) {
      untrusted = true;
      ShowStoreMessage(hwnd, kMsgReadData);
      return 0;
    }
  } catch (const std::bad_alloc&) {
    ShowStoreMessage(hwnd, kMsgAllocate);
    return 0;
  }
  UINT failed = WriteInTableOrder(hkey, htemp.get(), inorder, StoreBlockRecords());
  if (!failed && _lcommit(htemp.get()) != 0) failed = kMsgWriteData;
  if (failed) {
    ShowStoreMessage(hwnd, failed);
    return 0;
  }

  // 6. and 7. Second copy: the work file back over the data file, in place, so that the data file
  // keeps its owner, mode and length, and slots behind the count keep their bytes. The journal
  // names the work file first: a failure or crash during the copy is finished from the work file.
  JournalIntent intent;
  intent.oldcount = intent.newcount = idxcnt;
  intent.firstslot = 0;
  intent.records = idxcnt;
  if ((failed = WriteResequenceJournal(opened_home, htemp.get(), intent))) {
    ShowStoreMessage(hwnd, failed);
    return 0;
  }
  changed = rewrote = true;
  // The table's record numbers name the old slots from here on: nothing may use it again before
  // it has been built anew.
  untrusted = true;
  if (BeginRewriteRaised() != CatalogueLock::Result::Taken) {
    // Nothing moved yet: the journal goes, and the data file is as it was.
    if (ClearJournal(opened_home) != 0) journalleft = true;
    untrusted = false;
    ShowCatalogueInUse(hwnd, opened_home, "readers", lockwait_ms);
    busy = true;
    return 0;
  }
  failed = ApplyJournal(opened_home, hkey, intent);
  EndRewriteUnlessKept();
  if (failed) {
    ShowStoreMessage(hwnd, failed);
    return 0;
  }
  if (ClearJournal(opened_home) != 0) journalleft = true;

  // 8.
  return 1;
}
