/*
 * Makes or opens the catalogue's files and checks what they hold before it is relied on. ReadCount
 * settles how many records there are, turning to DataFileIsNew when the index file is too short to
 * hold a count, and LoadEntries turns a given number of records into table entries. These work on
 * handles the caller has opened, and move their positions.
 */
#include "store/detail/catalogue_files.h"

#include <algorithm>
#include <cerrno>

#include "store/detail/blockbuffer.h"
#include "store/detail/blocksize.h"
#include "store/detail/namekey.h"
#include "store/store_status.h"

UINT LoadEntries(HFILE data, TableEntry* entries, std::int32_t count) {
  if (count == 0) return 0;
  if (!SeekSlot(data, 0)) return kMsgReadData;
  const std::int32_t block = std::min(StoreBlockRecords(), count);
  BlockBuffer buffer(std::int64_t{block} * kRecordBytes);
  if (!buffer.ok()) return kMsgAllocate;
  // With blocks of 100 and a count of 250, the passes read 100, 100 and 50 records.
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

Reach DataFileIsNew(HFILE data) {
  // One byte beyond a single slot already rules out a new file, without reading anything.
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
  // Part of a slot is not new, even if its bytes are all zero.
  if (got != sizeof slot) return Reach::No;
  return std::all_of(slot, slot + sizeof slot, [](char byte) { return byte == '\0'; }) ? Reach::Yes : Reach::No;
}

// Reads from where index stands, so the handle must come in at its start.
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
  // Lowest byte first: 44, 1, 0, 0 gives 300. A top byte of 128 or more comes out negative and is
  // refused below.
  const auto value = static_cast<std::int32_t>(std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 |
                                               std::uint32_t{bytes[2]} << 16 | std::uint32_t{bytes[3]} << 24);
  if (value < 0 || value > kMaxRecords) return kMsgReadIndex;
  // Only a data file too short for the count is refused; one holding more records passes.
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

bool FileExists(const std::string& path) {
  FileFacts facts;
  // A failed query counts as there, so doubt is never taken for absence.
  return _lfacts(path.c_str(), &facts, false) != 0 || facts.exists;
}

FileHandle CreateAndOpen(const std::string& path, const void* bytes, UINT size) {
  FileHandle made(_lcreatnew(path.c_str()));
  if (made) {
    _lwrite(made.get(), bytes, size);
    _llseek(made.get(), 0, 0);
  }
  return made;
}

FileHandle OpenOrCreate(const std::string& path, const void* bytes, UINT size) {
  FileHandle file = OpenCatalogueFile(path, OF_READWRITE);
  // errno must be read before another call can change it.
  if (file || errno != ENOENT) return file;
  return CreateAndOpen(path, bytes, size);
}
