// The catalogue store: opening, sorting and closing; finding, listing and rewriting; adding;
// deleting; resequencing. The data file holds the records, the index file their count, and the
// name table in memory answers every question about names.
//
// The table lives in one block of the global heap. Its entries keep each name as a 64-bit key
// (namekey.h) with the record's slot. The entries in use are ordered, except that a batch of adds
// leaves its own entries behind the ordered front until its last add; the tail index finds them
// meanwhile, so that no add of a batch misses a name that the batch added before it. Lookups
// bisect the ordered table; loading, moving and copying go in large blocks.

#include "store/FCP.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

#include "platform/kernel/dospath.h"
#include "platform/kernel/fileio.h"
#include "platform/kernel/memory.h"
#include "store/blockbuffer.h"
#include "store/blocksize.h"
#include "store/filehandle.h"
#include "store/namekey.h"
#include "store/nametable.h"
#include "store/seqcopy.h"
#include "store/slotio.h"
#include "store/slotmoves.h"
#include "store/storemsg.h"
#include "store/tailindex.h"

namespace {

// The store's state. Nothing outside this file sees it.
HFILE hkey = HFILE_ERROR;       // the data file, open for reading and writing while the store is open
HFILE hidx = HFILE_ERROR;       // the index file, likewise
HFILE hlock = HFILE_ERROR;      // the lock file, whose lock makes this program the catalogue's only writer
HGLOBAL hMem = nullptr;         // the block that holds the name table
TableEntry* testwrd = nullptr;  // the start of the locked table, during one operation
TableEntry* pointer = nullptr;  // the cursor into the locked table
std::int32_t idxcnt = 0;        // records in the catalogue, and table entries in use
std::int32_t maxrecs = 0;       // entries the table has room for
std::int32_t sortedcnt = 0;     // entries at the front known to be in order; behind them, a batch's adds
std::int32_t durablecnt = 0;    // the count on disk. Slots durablecnt to idxcnt - 1 hold the adds of the
                                // open batch: written, but neither flushed nor counted on disk yet.
TailIndex batchtail;            // finds the entries behind the ordered front
bool unflushed = false;         // the data file was written in place (a rewrite, a delete's moves)
                                // since it was last flushed
std::int64_t appendpos = -1;    // the data file's position after the last add, when nothing has moved it
                                // since; -1 otherwise. Adds in a row then write without positioning.
std::string opened_home;        // the home folder the store was opened in

constexpr std::int32_t kTableRoom = 50;  // spare entries given at opening, and at least at each enlargement

// The room an enlargement adds: 50 entries, as always, until the table holds 400; from then on an
// eighth of the table, so that a large catalogue is not moved in memory once every 50 adds. Only
// the moment of an enlargement (and so of an INF016) depends on it.
std::int32_t Enlargement(std::int32_t entries) { return std::max(kTableRoom, entries / 8); }

// The name of a catalogue file in homedir. Paths are strings, not 80-character buffers: a home
// folder of any length that the host accepts gives every file its full name.
std::string CatalogueFile(const std::string& homedir, const char* name) { return homedir + "\\" + name; }

// Locks the table's block for one operation and unlocks it on every path out.
class TableLock {
 public:
  TableLock() { Relock(); }
  ~TableLock() { Unlock(); }
  TableLock(const TableLock&) = delete;
  TableLock& operator=(const TableLock&) = delete;

  void Unlock() {
    if (testwrd) GlobalUnlock(hMem);
    testwrd = pointer = nullptr;
  }
  void Relock() { testwrd = pointer = hMem ? static_cast<TableEntry*>(GlobalLock(hMem)) : nullptr; }
};

std::span<TableEntry> EntriesInUse() { return {testwrd, static_cast<std::size_t>(idxcnt)}; }

// Brings every entry in use into order: a batch's own entries are sorted and merged into the
// ordered front. Needs the table locked. Replaces the 16-bit program's Shell sort, whose
// bubbling passes cost seconds at a million names; the results are the same order.
void SortTable() {
  pointer = testwrd;
  if (sortedcnt < idxcnt) MergeTail(EntriesInUse(), static_cast<std::size_t>(sortedcnt));
  sortedcnt = idxcnt;
  batchtail.Clear();
}

// The position of the entry that matches key in the ordered table, or idxcnt when none does.
std::int32_t FindEntry(SearchKey key) {
  std::span<TableEntry> entries = EntriesInUse();
  std::size_t at = FindStart(entries, key);
  if (at == entries.size() || !Matches(entries[at], key)) return idxcnt;
  return static_cast<std::int32_t>(at);
}

// Makes the open batch durable: its records reach the disk before a count covers them, and only
// then is the count written and flushed. A disk may keep unflushed writes in any order, so
// whatever a crash keeps of this, the count on disk never covers a record that is not on disk.
// Returns 0, or the message for the step that failed; countWritten tells whether the new count
// may have reached the index file.
UINT MakeBatchDurable(bool* countWritten) {
  *countWritten = false;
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
UINT EndBatch() {
  bool countWritten = false;
  const UINT failed = MakeBatchDurable(&countWritten);
  if (!failed) return 0;
  if (idxcnt != durablecnt) {
    const std::int32_t kept = durablecnt;
    std::span<TableEntry> entries = EntriesInUse();
    auto end = std::remove_if(entries.begin(), entries.end(), [kept](const TableEntry& entry) { return entry.recnum >= kept; });
    idxcnt = static_cast<std::int32_t>(end - entries.begin());
    sortedcnt = idxcnt;
    batchtail.Clear();
    appendpos = -1;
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
UINT ReadCount(HFILE index, HFILE data, std::int32_t* count) {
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
        if (!WriteCount(index, 0) || _lcommit(index) != 0) return kMsgReadIndex;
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

// Whether a file of that name is there at all, whether or not it can be opened.
bool FileExists(const std::string& path) {
  std::optional<std::string> host = HostPath(path);
  std::error_code ignored;
  return host && std::filesystem::exists(*host, ignored);
}

// Creates path holding bytes and opens it for reading and writing. The creation and its write are
// not checked: a creation that failed shows as the opening failing.
FileHandle CreateAndOpen(const std::string& path, const void* bytes, UINT size) {
  HFILE made = _lcreat(path.c_str(), 0);
  if (made != HFILE_ERROR) {
    _lwrite(made, bytes, size);
    _lclose(made);
  }
  return FileHandle(_lopen(path.c_str(), OF_READWRITE));
}

// Opens path for reading and writing; when that fails because there is no such file, creates it
// holding bytes and opens it again. A file that is there but would not open is never created
// anew, for creating empties it: a passing failure must not cost the catalogue.
FileHandle OpenOrCreate(const std::string& path, const void* bytes, UINT size) {
  HFILE file = _lopen(path.c_str(), OF_READWRITE);
  if (file != HFILE_ERROR || FileExists(path)) return FileHandle(file);
  return CreateAndOpen(path, bytes, size);
}

// Steps 2 to 4 of an add: the duplicate test, the record and the table. The caller holds the
// table locked through table and ends the batch.
int AddEntry(TableLock& table, HWND hwnd, const recform* filerec, int more) {
  // 2. The duplicate test: the ordered front by bisection, the batch's own adds through the tail
  // index, so that a name added earlier in the same batch is found like any other.
  const SearchKey key = SearchKeyOf(filerec->picid, sizeof filerec->picid);
  std::span<const TableEntry> front(testwrd, static_cast<std::size_t>(sortedcnt));
  const std::size_t at = FindStart(front, key);
  if (at < front.size() && Matches(front[at], key)) return 1;
  if (!key.longer && batchtail.Contains(testwrd, key.prefix)) return 1;

  // The first record of an empty catalogue reports its failures with the messages it always had.
  const bool first = idxcnt == 0;
  auto fail = [hwnd](UINT message) {
    ShowStoreMessage(hwnd, message);
    return 2;
  };

  // 3. The record goes into the slot behind the last counted one. Until the batch ends, no count
  // on disk covers it: no opening reads it, and the next append overwrites it.
  const std::int64_t slotpos = std::int64_t{idxcnt} * kRecordBytes;
  if (idxcnt >= kMaxRecords) return fail(first ? kMsgDataSeek : kMsgSeek);
  if (appendpos != slotpos && !SeekSlot(hkey, idxcnt)) return fail(first ? kMsgDataSeek : kMsgSeek);
  appendpos = -1;
  if (!WriteRecords(hkey, filerec, 1)) return fail(first ? kMsgWriteData : kMsgSeek);
  appendpos = slotpos + kRecordBytes;

  // 4. A full table is enlarged; the record written stays behind the count if that fails.
  if (idxcnt == maxrecs) {
    const std::int32_t room = std::min(idxcnt + Enlargement(idxcnt), kMaxRecords);
    table.Unlock();
    HGLOBAL grown = GlobalReAlloc(hMem, static_cast<DWORD>(room) * sizeof(TableEntry), GMEM_MOVEABLE);
    if (grown) hMem = grown;
    table.Relock();
    if (!grown) return fail(kMsgReallocate);
    maxrecs = room;
  }

  // The entry joins the batch's tail. The count is written when the batch ends (EndBatch).
  pointer = testwrd + idxcnt;
  *pointer = TableEntry{RecordKey(filerec->picid), idxcnt, 0};
  ++idxcnt;
  if (more > 0 && !batchtail.Insert(testwrd, static_cast<std::uint32_t>(idxcnt - 1))) {
    SortTable();  // no memory to index the batch's tail: order the table now instead
  }
  return 0;
}

// Brings the table in line with the data file after a failed delete could not put the file back:
// every counted slot is entered again under the name it now holds. The table is rebuilt in a new
// block and replaces the old one only when the whole file could be read.
void ReloadTable(TableLock& table) {
  HGLOBAL fresh = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(maxrecs) * sizeof(TableEntry));
  if (!fresh) return;
  auto* entries = static_cast<TableEntry*>(GlobalLock(fresh));
  const bool loaded = LoadEntries(hkey, entries, idxcnt) == 0;
  if (loaded) SortEntries({entries, static_cast<std::size_t>(idxcnt)});
  GlobalUnlock(fresh);
  if (!loaded) {
    GlobalFree(fresh);
    return;
  }
  table.Unlock();
  GlobalFree(hMem);
  hMem = fresh;
  table.Relock();
  sortedcnt = idxcnt;
  batchtail.Clear();
}

}  // namespace

int lockwait_ms = 5000;  // how long to wait for another program's lock

int Fcpopen(HWND hwnd, LPCSTR homedir, FcpAccess /*access*/) {
  const std::string home = homedir ? homedir : "";

  // The lock comes first, so that a catalogue in use by another program is left as it is. The lock
  // file holds nothing; flock's lock goes with the process, so a killed program never locks anyone
  // out. Where no lock file can be made (a missing or read-only folder) the store goes on without
  // one, and a missing folder fails below as it always did.
  const std::string lck_filename = CatalogueFile(home, "compfile.lck");
  FileHandle lock(_lopen(lck_filename.c_str(), OF_READWRITE));
  if (!lock) lock = FileHandle(_lcreat(lck_filename.c_str(), 0));
  if (lock && _llock(lock.get()) != 0) {
    ShowCatalogueInUse(hwnd, home);
    return 1;
  }

  // 1.
  const std::string dat_filename = CatalogueFile(home, "compfile.dat");
  const std::string idx_filename = CatalogueFile(home, "compfile.idx");

  // 2. A new data file gets one slot of zero bytes that no count covers; should a stale index file
  // ever count it, it reads as a "BADREC" entry, which the user can see and delete.
  const recform blank{};
  FileHandle data = OpenOrCreate(dat_filename, &blank, sizeof blank);
  if (!data) {
    ShowStoreMessage(hwnd, kMsgReopenData);
    return 1;
  }

  // 3. A missing index file is made afresh, counting 0, only beside the data file of a new
  // catalogue: beside one that may hold records it could have lost any count, and a count of 0
  // would let the next add overwrite slot 0. Such a catalogue is refused and left as it is.
  const unsigned char zero[4] = {};
  FileHandle index(_lopen(idx_filename.c_str(), OF_READWRITE));
  if (!index && !FileExists(idx_filename)) {
    switch (DataFileIsNew(data.get())) {
      case Reach::Error:
        ShowStoreMessage(hwnd, kMsgReadData);
        return 1;
      case Reach::No: break;
      case Reach::Yes:
        // The new index file is flushed before any record can be: were it lost in a crash while
        // a record of the first add reached the disk, the catalogue could not be opened again.
        index = CreateAndOpen(idx_filename, zero, sizeof zero);
        if (index && _lcommit(index.get()) != 0) index.Close();
        break;
    }
  }
  if (!index) {
    ShowStoreMessage(hwnd, kMsgReadIndex);
    return 1;
  }

  // 4.
  std::int32_t count = 0;
  if (UINT failed = ReadCount(index.get(), data.get(), &count)) {
    ShowStoreMessage(hwnd, failed);
    return 1;
  }

  // 5.
  const std::int32_t room = count + kTableRoom;
  HGLOBAL table = GlobalAlloc(GMEM_MOVEABLE, static_cast<DWORD>(room) * sizeof(TableEntry));
  if (!table) {
    ShowStoreMessage(hwnd, kMsgAllocate);
    return 1;
  }

  // 6. to 8. Load every counted record's name, then order the table; a data file written in order
  // by a resequence is only read by the sort.
  auto* entries = static_cast<TableEntry*>(GlobalLock(table));
  const UINT failed = LoadEntries(data.get(), entries, count);
  if (!failed && count > 0) SortEntries({entries, static_cast<std::size_t>(count)});

  // 9.
  GlobalUnlock(table);
  if (failed) {
    GlobalFree(table);
    ShowStoreMessage(hwnd, failed);
    return 1;
  }

  hlock = lock.Release();
  hkey = data.Release();
  hidx = index.Release();
  hMem = table;
  idxcnt = count;
  sortedcnt = count;
  durablecnt = count;
  maxrecs = room;
  unflushed = false;
  appendpos = -1;
  opened_home = home;
  return 0;
}

std::int32_t Fcpcount() { return idxcnt; }

void FcpSetLockWait(int milliseconds) { lockwait_ms = milliseconds < 0 ? 0 : milliseconds; }
int FcpLockWait() { return lockwait_ms; }

void Fcpquit() {
  appendpos = -1;
  // A batch left unfinished is still made durable; there is no one left to tell of a failure.
  bool countWritten = false;
  MakeBatchDurable(&countWritten);
  batchtail.Clear();
  if (hMem) GlobalFree(hMem);
  hMem = nullptr;
  testwrd = pointer = nullptr;
  for (HFILE* file : {&hkey, &hidx, &hlock}) {
    if (*file != HFILE_ERROR) _lclose(*file);
    *file = HFILE_ERROR;
  }
  idxcnt = maxrecs = sortedcnt = durablecnt = 0;
  unflushed = false;
  opened_home.clear();
}

int Fcpget(HWND hwnd, recform* filerec) {
  appendpos = -1;
  // 1.
  if (idxcnt <= 0) return -1;

  // 2. and 3.
  TableLock table;
  SortTable();
  const SearchKey key = SearchKeyOf(filerec->picid, sizeof filerec->picid);
  const std::size_t at = FindStart(EntriesInUse(), key);
  if (at == static_cast<std::size_t>(idxcnt)) return 2;
  pointer = testwrd + at;
  if (!Matches(*pointer, key)) return 1;

  // The record is read aside first, so that a failed read leaves the caller's record as it was.
  recform workrec;
  if (!ReadSlots(hkey, pointer->recnum, &workrec, 1)) {
    ShowStoreMessage(hwnd, kMsgReadData);
    return 1;
  }
  *filerec = workrec;
  return 0;
}

int Fcplist(HWND /*hwnd*/, LPCSTR startrec, tabform* outrec, int count) {
  // 1.
  if (idxcnt <= 0 || count <= 0) return 0;

  // 2. to 5.
  TableLock table;
  SortTable();
  const std::size_t start = FindStart(EntriesInUse(), SearchKeyOf(startrec, sizeof outrec->picid));
  TableEntry* end = testwrd + idxcnt;
  int copied = 0;
  for (pointer = testwrd + start; pointer < end && copied < count; ++pointer, ++copied) {
    CopyName(pointer->key, outrec[copied].picid);
  }
  return copied;
}

int Fcpchg(HWND hwnd, const recform* filerec) {
  appendpos = -1;
  // 1.
  if (idxcnt <= 0) return 1;

  // 2. and 3.
  TableLock table;
  SortTable();
  const std::int32_t at = FindEntry(SearchKeyOf(filerec->picid, sizeof filerec->picid));
  if (at == idxcnt) return 1;
  pointer = testwrd + at;

  // 4. The name is the key it was found by, so the table stays as it is.
  unflushed = true;
  if (!WriteSlots(hkey, pointer->recnum, filerec, 1)) {
    ShowStoreMessage(hwnd, kMsgWriteData);
    return 1;
  }

  // 5.
  return 0;
}

int Fcpadd(HWND hwnd, const recform* filerec, int more) {
  // 1.
  TableLock table;
  int result = AddEntry(table, hwnd, filerec, more);

  // The batch ends: the whole table is ordered again, and the batch is made durable, or undone.
  // Each call shows one message at most: a failed add of its own has shown it.
  if (more <= 0) {
    SortTable();
    if (const UINT failed = EndBatch()) {
      if (result != 2) ShowStoreMessage(hwnd, failed);
      result = 2;
    }
  }
  return result;
}

int Fcpdel(HWND hwnd, LPCSTR picid) {
  appendpos = -1;
  // 1.
  if (idxcnt <= 0) return 1;

  // 2. and 3. A batch left open ends first, so that the count this delete writes covers only
  // records that are on disk.
  TableLock table;
  SortTable();
  if (const UINT failed = EndBatch()) {
    ShowStoreMessage(hwnd, failed);
    return 1;
  }
  const std::int32_t point_at_del = FindEntry(SearchKeyOf(picid, sizeof recform{}.picid));
  if (point_at_del == idxcnt) return 1;

  // 4.
  const std::int32_t r = testwrd[point_at_del].recnum;

  // 5. Close up the data file. The deleted record is kept at hand, so that every move can be
  // undone: a delete that fails leaves each name with its own record.
  const std::int32_t moving = idxcnt - 1 - r;
  const std::int32_t block = std::max(1, std::min(StoreBlockRecords(), moving));
  BlockBuffer buffer((std::int64_t{block} + 1) * kRecordBytes);
  if (!buffer.ok()) {
    ShowStoreMessage(hwnd, kMsgAllocate);
    return 1;
  }
  char saved[kRecordBytes];
  if (!ReadSlots(hkey, r, saved, 1)) {
    ShowStoreMessage(hwnd, kMsgReadData);
    return 1;
  }
  unflushed = true;
  const MoveResult moved = CloseUpSlots(hkey, r, idxcnt, saved, buffer.data(), block);
  if (moved != MoveResult::Moved) {
    if (moved == MoveResult::Mixed) ReloadTable(table);
    ShowStoreMessage(hwnd, kMsgReadData);
    return 1;
  }

  // The moves are made durable before the smaller count is written, and the count before the
  // delete is reported: a crash never leaves a count that covers records not moved yet.
  UINT failed = 0;
  bool countWritten = false;
  if (_lcommit(hkey) != 0) {
    failed = kMsgReadData;
  } else if (!WriteCount(hidx, idxcnt - 1)) {
    failed = kMsgIndexSeek;
  } else {
    countWritten = true;
    if (_lcommit(hidx) != 0) failed = kMsgIndexSeek;
  }
  if (failed) {
    const bool undone = OpenUpSlots(hkey, r, idxcnt, saved, buffer.data(), block) &&
                        (!countWritten || WriteCount(hidx, idxcnt));
    if (!undone) ReloadTable(table);
    ShowStoreMessage(hwnd, failed);
    return 1;
  }

  // 6. and 7. Close up the table and renumber the records that moved down.
  std::memmove(testwrd + point_at_del, testwrd + point_at_del + 1,
               static_cast<std::size_t>(idxcnt - 1 - point_at_del) * sizeof(TableEntry));
  --idxcnt;
  for (TableEntry& entry : EntriesInUse()) {
    if (entry.recnum > r) --entry.recnum;
  }
  sortedcnt = idxcnt;
  durablecnt = idxcnt;
  unflushed = false;

  // 8. and 9.
  return 0;
}

int FcpSeq(HWND hwnd, LPCSTR homedir) {
  appendpos = -1;
  // 1.
  const std::string home = homedir ? homedir : "";
  const std::string seq_filename = CatalogueFile(home, "compfile.tmp");

  // 2. The work file is created empty, then opened for reading and writing.
  HFILE made = _lcreat(seq_filename.c_str(), 0);
  if (made != HFILE_ERROR) _lclose(made);
  FileHandle htemp(_lopen(seq_filename.c_str(), OF_READWRITE));
  if (!htemp) {
    ShowStoreMessage(hwnd, kMsgReopenData);
    return 0;
  }

  // 3.
  if (idxcnt <= 0) return 0;

  // 4. and 5. First copy: the records in table order into the work file, which must be whole and
  // on disk before anything is built from it. A batch left open ends first: the new data file is
  // read with the count on disk, which must cover every record it takes.
  TableLock table;
  SortTable();
  if (const UINT ended = EndBatch()) {
    ShowStoreMessage(hwnd, ended);
    return 0;
  }
  UINT failed = WriteInTableOrder(hkey, htemp.get(), EntriesInUse(), StoreBlockRecords());
  if (!failed && _lcommit(htemp.get()) != 0) failed = kMsgWriteData;
  if (failed) {
    ShowStoreMessage(hwnd, failed);
    return 0;
  }

  // 6. and 7. Second copy: not over the data file in place, but into a new data file beside it,
  // which takes the work file's records and then the slots behind the count unchanged, is made
  // durable, and replaces the data file in one rename. A crash at any moment leaves the old data
  // file or the new one, each whole; a failure leaves the old one untouched.
  const std::string new_filename = CatalogueFile(opened_home, "compfile.new");
  const std::string dat_filename = CatalogueFile(opened_home, "compfile.dat");
  {
    FileHandle built(_lcreat(new_filename.c_str(), 0));
    if (!built) {
      failed = kMsgReopenData;
    } else if (!SeekSlot(htemp.get(), 0)) {
      failed = kMsgReadData;
    } else if (!(failed = CopyToEnd(htemp.get(), built.get(), StoreBlockRecords()))) {
      if (!SeekSlot(hkey, idxcnt)) {
        failed = kMsgReadData;
      } else if (!(failed = CopyToEnd(hkey, built.get(), StoreBlockRecords())) && _lcommit(built.get()) != 0) {
        failed = kMsgWriteData;
      }
    }
  }
  // When only the flush of the folder fails, the rename is made: a crash could at worst bring back
  // the old data file, which is whole too, so the resequence counts as done.
  if (!failed && _lreplace(new_filename.c_str(), dat_filename.c_str()) != 0 && FileExists(new_filename)) {
    failed = kMsgWriteData;
  }
  if (failed) {
    // The half-built copy is emptied rather than left to take the disk's room.
    HFILE emptied = _lcreat(new_filename.c_str(), 0);
    if (emptied != HFILE_ERROR) _lclose(emptied);
    ShowStoreMessage(hwnd, failed);
    return 0;
  }

  // 8.
  return 1;
}
