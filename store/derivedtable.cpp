#include "store/derivedtable.h"

#include <sys/mman.h>
#include <xxhash.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/kernel/fileio.h"
#include "store/filehandle.h"

namespace {

constexpr char kMagic[8] = {'T', 'V', 'R', 'T', 'A', 'B', 'L', '1'};

// The header fills the first entries' room: 64 bytes, every number little-endian as the machine
// writes it (the file never leaves the machine that made it: it is rebuilt wherever it does not
// match). The entries follow it, 16 bytes each (nametable.h).
struct TableHeader {
  char magic[8];
  std::uint32_t entrybytes;
  std::uint32_t reserved;
  std::int64_t count;
  std::uint64_t data_inode;
  std::int64_t data_size;
  std::int64_t data_mtime_ns;
  std::uint64_t changes;
  std::uint64_t rewrites;
  std::uint64_t entrieshash;  // XXH3-64 of the entries
  std::uint64_t headerhash;   // XXH3-64 of every byte above
};
static_assert(sizeof(TableHeader) == 80);
constexpr std::size_t kHeaderBytes = sizeof(TableHeader);  // a multiple of 16: entries stay aligned

std::uint64_t HeaderHash(const TableHeader& header) {
  return XXH3_64bits(&header, offsetof(TableHeader, headerhash));
}

TableHeader HeaderFor(const TableStamp& stamp, std::uint64_t entrieshash) {
  TableHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.entrybytes = sizeof(TableEntry);
  header.count = stamp.count;
  header.data_inode = stamp.data_inode;
  header.data_size = stamp.data_size;
  header.data_mtime_ns = stamp.data_mtime_ns;
  header.changes = stamp.changes;
  header.rewrites = stamp.rewrites;
  header.entrieshash = entrieshash;
  header.headerhash = HeaderHash(header);
  return header;
}

// Writes all of bytes in pieces that _lwrite's count can hold.
bool WriteAll(HFILE file, const void* bytes, std::size_t size) {
  constexpr std::size_t kPiece = std::size_t{8} << 20;
  const char* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const std::size_t now = std::min(size, kPiece);
    if (_lwrite(file, at, static_cast<UINT>(now)) != now) return false;
    at += now;
    size -= now;
  }
  return true;
}

}  // namespace

std::uint64_t EntriesHash(std::span<const TableEntry> entries) { return XXH3_64bits(entries.data(), entries.size_bytes()); }

bool MappedTable::Whole() const { return EntriesHash(entries()) == entrieshash_; }

std::string TableFilePath(const std::string& homedir) { return homedir + "\\compfile.tbl"; }
std::string NewTableFilePath(const std::string& homedir) { return homedir + "\\compfile.tbn"; }

bool MappedTable::Open(const std::string& homedir, const TableStamp& stamp) {
  Close();
  FileHandle file(_lopenregular(TableFilePath(homedir).c_str(), OF_READ));
  if (!file) return false;
  FileFacts facts;
  if (_lfactsof(file.get(), &facts) != 0 || !facts.regular) return false;
  const std::size_t length = kHeaderBytes + static_cast<std::size_t>(stamp.count) * sizeof(TableEntry);
  if (facts.size != static_cast<long long>(length)) return false;
  TableHeader header;
  if (_lread(file.get(), &header, sizeof header) != sizeof header) return false;
  // Every field but the entries' checksum must be what this catalogue gives.
  const TableHeader expected = HeaderFor(stamp, header.entrieshash);
  if (std::memcmp(&header, &expected, sizeof header) != 0) return false;
  entrieshash_ = header.entrieshash;
  if (stamp.count == 0) {
    open_ = true;  // nothing to map: an empty table is had from the header alone
    return true;
  }
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED, file.get(), 0);
  if (mapped == MAP_FAILED) return false;
  // Lookups jump about the table; reading ahead would fetch pages that no lookup wants.
  madvise(mapped, length, MADV_RANDOM);
  open_ = true;
  base_ = mapped;
  length_ = length;
  entries_ = reinterpret_cast<const TableEntry*>(static_cast<const char*>(mapped) + kHeaderBytes);
  count_ = static_cast<std::size_t>(stamp.count);
  return true;
}

void MappedTable::Close() {
  if (base_) munmap(base_, length_);
  open_ = false;
  base_ = nullptr;
  length_ = 0;
  entries_ = nullptr;
  count_ = 0;
}

void WriteTableFile(const std::string& homedir, std::span<const TableEntry> entries, const TableStamp& stamp) {
  const std::string made = NewTableFilePath(homedir);
  // The new file is made new, never opened through whatever stands in its place; a plain file
  // that an interrupted writer left goes first.
  FileFacts left;
  if (_lfacts(made.c_str(), &left, false) != 0) return;
  if (left.exists) {
    if (!left.regular) return;
    _lunlink(made.c_str());
  }
  FileHandle file(_lcreatnew(made.c_str()));
  if (!file) return;
  const TableHeader header = HeaderFor(stamp, EntriesHash(entries));
  const bool written = WriteAll(file.get(), &header, sizeof header) &&
                       WriteAll(file.get(), entries.data(), entries.size_bytes());
  file.Close();
  if (!written || _lrename(made.c_str(), TableFilePath(homedir).c_str()) != 0) _lunlink(made.c_str());
}

void DiscardTableFile(const std::string& homedir) {
  FileFacts there;
  const std::string path = TableFilePath(homedir);
  if (_lfacts(path.c_str(), &there, false) == 0 && there.exists && (there.regular || there.link)) {
    _lunlink(path.c_str());
  }
}

bool EntryLooksSound(std::span<const TableEntry> entries, std::size_t at, std::int64_t count) {
  const TableEntry& entry = entries[at];
  if (entry.key == 0 || entry.recnum < 0 || entry.recnum >= count) return false;
  return at == 0 || EntryBefore(entries[at - 1], entry);
}

bool CheckedFindStart(std::span<const TableEntry> entries, SearchKey key, std::int64_t count, std::size_t* at) {
  // A lower (or, for a longer key, upper) bound by bisection, as FindStart finds it.
  std::size_t low = 0, high = entries.size();
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    if (!EntryLooksSound(entries, middle, count)) return false;
    const NameKey probe = entries[middle].key;
    const bool before = key.longer ? probe <= key.prefix : probe < key.prefix;
    if (before) low = middle + 1;
    else high = middle;
  }
  if (low < entries.size() && !EntryLooksSound(entries, low, count)) return false;
  *at = low;
  return true;
}
