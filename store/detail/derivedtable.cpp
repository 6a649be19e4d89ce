#include "store/detail/derivedtable.h"

#include <sys/mman.h>
#include <xxhash.h>

#include <algorithm>
#include <bit>
#include <new>
#include <cerrno>
#include <cstddef>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#include <optional>

#include "platform/kernel/dospath.h"
#include "platform/kernel/hostfiles.h"

namespace {

// The derived files are read and written straight through the system's calls, past the fault
// hooks and any test's stand-in for the host's files: they are a hint, whose loss or damage costs
// at most a build of the table, and counting their calls would shift every call that an
// operation makes. What a fault or a crash can do to them (no file, an old one, lost pages) is
// tested on the files themselves.
class DerivedFile {
 public:
  DerivedFile() = default;
  ~DerivedFile() { Close(); }
  DerivedFile(const DerivedFile&) = delete;
  DerivedFile& operator=(const DerivedFile&) = delete;

  // Opens a plain file to read, never through a link, and never waiting on a FIFO.
  bool OpenToRead(const std::string& dosPath) {
    std::optional<std::string> host = HostPath(dosPath);
    return host && OpenHostToRead(*host);
  }
  bool OpenHostToRead(const std::string& host) {
    fd_ = PosixHostFiles().Open(host, O_RDONLY | O_NOFOLLOW | O_NONBLOCK, 0);
    struct stat info {};
    if (fd_ < 0 || PosixHostFiles().StatOpen(fd_, &info) != 0 || !S_ISREG(info.st_mode)) {
      Close();
      return false;
    }
    size_ = info.st_size;
    return true;
  }
  // Makes the file new, never through whatever stands in its place; a plain file that an
  // interrupted writer left goes first.
  bool MakeNew(const std::string& host) {
    struct stat info {};
    if (PosixHostFiles().StatPath(host, &info, false) == 0) {
      if (!S_ISREG(info.st_mode)) return false;
      PosixHostFiles().Unlink(host);
    }
    fd_ = PosixHostFiles().Open(host, O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW, 0666);
    return fd_ >= 0;
  }
  bool Read(void* bytes, std::size_t size) { return Transfer(bytes, size, false); }
  bool Write(const void* bytes, std::size_t size) { return Transfer(const_cast<void*>(bytes), size, true); }
  void Close() {
    if (fd_ >= 0) PosixHostFiles().Close(fd_);
    fd_ = -1;
  }
  int fd() const { return fd_; }
  long long size() const { return size_; }

 private:
  bool Transfer(void* bytes, std::size_t size, bool writing) {
    char* at = static_cast<char*>(bytes);
    while (size > 0) {
      const ssize_t done = writing ? PosixHostFiles().WriteAt(fd_, at, size, static_cast<off_t>(offset_))
                                   : PosixHostFiles().ReadAt(fd_, at, size, static_cast<off_t>(offset_));
      if (done <= 0) return false;
      at += done;
      size -= static_cast<std::size_t>(done);
      offset_ += done;
    }
    return true;
  }

  int fd_ = -1;
  long long size_ = 0;
  long long offset_ = 0;
};

void RemoveHostFile(const std::string& host) {
  struct stat info {};
  if (PosixHostFiles().StatPath(host, &info, false) == 0 && (S_ISREG(info.st_mode) || S_ISLNK(info.st_mode))) {
    PosixHostFiles().Unlink(host);
  }
}

void RemoveFile(const std::string& dosPath) {
  if (std::optional<std::string> host = HostPath(dosPath)) RemoveHostFile(*host);
}

constexpr char kMagic[8] = {'T', 'V', 'R', 'T', 'A', 'B', 'L', '1'};

// The header comes first, every number as the machine writes it (the file never leaves the
// machine that made it: it is rebuilt wherever it does not match); then the checksum of each page
// of 256 entries (4 KiB), 8 bytes each, and 8 bytes of padding when their number is odd; then the
// entries, 16 bytes each (nametable.h).
struct TableHeader {
  char magic[8];
  std::uint32_t entrybytes;
  std::uint32_t reserved;
  TableStamp stamp;           // the catalogue the table was made from
  std::uint64_t entrieshash;  // XXH3-64 of the pages' checksums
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
  header.stamp = stamp;
  header.entrieshash = entrieshash;
  header.headerhash = HeaderHash(header);
  return header;
}


}  // namespace

constexpr std::size_t kPageEntries = 256;

std::size_t PagesOf(std::size_t entries) { return (entries + kPageEntries - 1) / kPageEntries; }
// Where the entries start: behind the header and the pages' checksums, 16-byte aligned.
std::size_t EntriesOffset(std::size_t entries) { return kHeaderBytes + (PagesOf(entries) + 1) / 2 * 16; }

std::uint64_t PageHash(std::span<const TableEntry> entries, std::size_t page) {
  const std::span<const TableEntry> part = entries.subspan(page * kPageEntries, std::min(kPageEntries, entries.size() - page * kPageEntries));
  return XXH3_64bits(part.data(), part.size_bytes());
}

bool MappedTable::PageWhole(std::size_t entry) const {
  const std::size_t page = entry / kPageEntries;
  const std::uint64_t bit = std::uint64_t{1} << (page % 64);
  if (checked_[page / 64] & bit) return true;
  if (PageHash(entries(), page) != pagehashes_[page]) return false;
  checked_[page / 64] |= bit;
  return true;
}

namespace {

// Searches before the steps are kept, and how many levels of the bisection's tree are: 2^16 keys,
// half a megabyte, leave four steps of a search among ten million entries to the pages, all
// within one page.
constexpr std::size_t kSearchesBeforeSteps = 1024;
constexpr std::size_t kKeptSteps = std::size_t{1} << 16;

}  // namespace

void MappedTable::CountSearch() const {
  if (++searches_ != kSearchesBeforeSteps || count_ == 0) return;
  try {
    steps_.assign(std::min(kKeptSteps, std::bit_ceil(count_ + 1)), 0);
  } catch (const std::bad_alloc&) {
    steps_.clear();  // the searches go on reading every step from the pages
  }
}

bool MappedTable::KnownStep(std::size_t node, NameKey* key) const {
  if (node >= steps_.size() || steps_[node] == 0) return false;
  *key = steps_[node];
  return true;
}

void MappedTable::KeepStep(std::size_t node, NameKey key) const {
  if (node < steps_.size()) steps_[node] = key;
}

std::string TableFilePath(const std::string& homedir) { return homedir + "\\compfile.tbl"; }
std::string NewTableFilePath(const std::string& homedir) { return homedir + "\\compfile.tbn"; }

MappedTable& MappedTable::operator=(MappedTable&& other) noexcept {
  if (this != &other) {
    Close();
    open_ = std::exchange(other.open_, false);
    base_ = std::exchange(other.base_, nullptr);
    length_ = std::exchange(other.length_, 0);
    entries_ = std::exchange(other.entries_, nullptr);
    count_ = std::exchange(other.count_, 0);
    pagehashes_ = std::exchange(other.pagehashes_, nullptr);
    checked_ = std::move(other.checked_);
    steps_ = std::move(other.steps_);
    searches_ = std::exchange(other.searches_, 0);
    headerhash_ = other.headerhash_;
  }
  return *this;
}

bool MappedTable::Open(const std::string& homedir, const TableStamp& stamp) {
  TableStamp found;
  if (!OpenAny(homedir, &found)) return false;
  if (found == stamp) return true;
  Close();
  return false;
}

bool MappedTable::OpenAny(const std::string& homedir, TableStamp* stamp) {
  Close();
  std::optional<std::string> host = HostPath(TableFilePath(homedir));
  return host && OpenAnyAt(*host, stamp);
}

bool MappedTable::OpenAt(const std::string& hostFile, const TableStamp& stamp) {
  TableStamp found;
  if (!OpenAnyAt(hostFile, &found)) return false;
  if (found == stamp) return true;
  Close();
  return false;
}

bool MappedTable::OpenAnyAt(const std::string& hostFile, TableStamp* stamp) {
  Close();
  DerivedFile file;
  if (!file.OpenHostToRead(hostFile)) return false;
  TableHeader header;
  if (!file.Read(&header, sizeof header)) return false;
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.entrybytes != sizeof(TableEntry) ||
      header.headerhash != HeaderHash(header) || header.stamp.count < 0 || header.stamp.count > INT32_MAX) {
    return false;
  }
  const std::size_t count = static_cast<std::size_t>(header.stamp.count);
  const std::size_t length = EntriesOffset(count) + count * sizeof(TableEntry);
  if (file.size() != static_cast<long long>(length)) return false;
  *stamp = header.stamp;
  headerhash_ = header.headerhash;
  if (count == 0) {
    open_ = true;  // nothing to map: an empty table is had from the header alone
    return true;
  }
  void* mapped = mmap(nullptr, length, PROT_READ, MAP_SHARED, file.fd(), 0);
  if (mapped == MAP_FAILED) return false;
  const auto* pagehashes = reinterpret_cast<const std::uint64_t*>(static_cast<const char*>(mapped) + kHeaderBytes);
  if (XXH3_64bits(pagehashes, PagesOf(count) * sizeof(std::uint64_t)) != header.entrieshash) {
    munmap(mapped, length);
    return false;
  }
  // Lookups jump about the table; reading ahead would fetch pages that no lookup wants.
  madvise(mapped, length, MADV_RANDOM);
  open_ = true;
  base_ = mapped;
  length_ = length;
  entries_ = reinterpret_cast<const TableEntry*>(static_cast<const char*>(mapped) + EntriesOffset(count));
  count_ = count;
  pagehashes_ = pagehashes;
  checked_.assign((PagesOf(count) + 63) / 64, 0);
  return true;
}

void MappedTable::Close() {
  if (base_) munmap(base_, length_);
  open_ = false;
  base_ = nullptr;
  length_ = 0;
  entries_ = nullptr;
  count_ = 0;
  pagehashes_ = nullptr;
  checked_.clear();
  steps_.clear();
  searches_ = 0;
}

namespace {

// Writes the pieces into a file made new and renames it over target, where a reader sees the old
// file or the new one whole. Quiet.
// made and target are host paths.
bool PutInPlaceAt(const std::string& made, const std::string& target, std::initializer_list<std::span<const char>> pieces) {
  DerivedFile file;
  if (!file.MakeNew(made)) return false;
  bool written = true;
  for (std::span<const char> piece : pieces) written = written && file.Write(piece.data(), piece.size());
  file.Close();
  if (written && PosixHostFiles().Rename(made, target) == 0) return true;
  RemoveHostFile(made);
  return false;
}

bool PutInPlace(const std::string& made, const std::string& target, std::initializer_list<std::span<const char>> pieces) {
  std::optional<std::string> hostMade = HostPath(made), hostTarget = HostPath(target);
  return hostMade && hostTarget && PutInPlaceAt(*hostMade, *hostTarget, pieces);
}

template <typename T>
std::span<const char> BytesOf(std::span<const T> items) {
  return {reinterpret_cast<const char*>(items.data()), items.size_bytes()};
}

constexpr char kDeltaMagic[8] = {'T', 'V', 'R', 'D', 'E', 'L', 'T', '1'};

// The delta file's header: the stamp of the catalogue it stands for, its base, and what follows
// it: the adds (16 bytes each) and then the dead virtual slots (4 bytes each).
struct DeltaHeader {
  char magic[8];
  TableStamp stamp;  // the catalogue it stands for
  std::uint64_t basehash;
  std::int32_t vcount;
  std::int32_t added;
  std::int32_t dead;
  std::int32_t reserved;
  std::uint64_t bodyhash;
  std::uint64_t headerhash;
};
static_assert(sizeof(DeltaHeader) == 96);

std::string DeltaFilePath(const std::string& homedir) { return homedir + "\\compfile.tbd"; }
std::string NewDeltaFilePath(const std::string& homedir) { return homedir + "\\compfile.tdn"; }

}  // namespace

std::uint64_t WriteTableFile(const std::string& homedir, std::span<const TableEntry> entries, const TableStamp& stamp) {
  std::optional<std::string> made = HostPath(NewTableFilePath(homedir)), target = HostPath(TableFilePath(homedir));
  return made && target ? WriteTableFileAt(*target, *made, entries, stamp) : 0;
}

std::uint64_t WriteTableFileAt(const std::string& hostFile, const std::string& hostMade, std::span<const TableEntry> entries,
                               const TableStamp& stamp) {
  std::vector<std::uint64_t> pages;
  try {
    pages.resize(PagesOf(entries.size()));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  for (std::size_t page = 0; page < pages.size(); ++page) pages[page] = PageHash(entries, page);
  const TableHeader header = HeaderFor(stamp, XXH3_64bits(pages.data(), pages.size() * sizeof(std::uint64_t)));
  if (pages.size() % 2) pages.push_back(0);  // the entries start 16-byte aligned
  const std::span<const TableHeader> head(&header, 1);
  const std::span<const std::uint64_t> checks(pages);
  if (!PutInPlaceAt(hostMade, hostFile, {BytesOf(head), BytesOf(checks), BytesOf(entries)})) return 0;
  return header.headerhash;
}

void WriteTableDelta(const std::string& homedir, const TableStamp& stamp, std::uint64_t basehash, std::int32_t vcount,
                     std::span<const TableEntry> added, std::span<const std::int32_t> dead) {
  DeltaHeader header{};
  std::memcpy(header.magic, kDeltaMagic, sizeof kDeltaMagic);
  header.stamp = stamp;
  header.basehash = basehash;
  header.vcount = vcount;
  header.added = static_cast<std::int32_t>(added.size());
  header.dead = static_cast<std::int32_t>(dead.size());
  XXH3_state_t* state = XXH3_createState();
  if (!state) return;
  XXH3_64bits_reset(state);
  XXH3_64bits_update(state, added.data(), added.size_bytes());
  XXH3_64bits_update(state, dead.data(), dead.size_bytes());
  header.bodyhash = XXH3_64bits_digest(state);
  XXH3_freeState(state);
  header.headerhash = XXH3_64bits(&header, offsetof(DeltaHeader, headerhash));
  const std::span<const DeltaHeader> head(&header, 1);
  PutInPlace(NewDeltaFilePath(homedir), DeltaFilePath(homedir), {BytesOf(head), BytesOf(added), BytesOf(dead)});
}

TableDelta::~TableDelta() {
  if (mapping) munmap(mapping, length);
}

TableDelta& TableDelta::operator=(TableDelta&& other) noexcept {
  if (this != &other) {
    if (mapping) munmap(mapping, length);
    vcount = other.vcount;
    added = std::exchange(other.added, {});
    dead = std::move(other.dead);
    mapping = std::exchange(other.mapping, nullptr);
    length = std::exchange(other.length, 0);
  }
  return *this;
}

bool ReadTableDelta(const std::string& homedir, const TableStamp& stamp, std::uint64_t basehash, std::int32_t basecount,
                    TableDelta* delta) {
  DerivedFile file;
  DeltaHeader header;
  if (!file.OpenToRead(DeltaFilePath(homedir)) || !file.Read(&header, sizeof header)) return false;
  if (std::memcmp(header.magic, kDeltaMagic, sizeof kDeltaMagic) != 0 ||
      header.headerhash != XXH3_64bits(&header, offsetof(DeltaHeader, headerhash))) {
    return false;
  }
  if (!(header.stamp == stamp) || header.basehash != basehash || header.vcount < basecount || header.added < 0 ||
      header.dead < 0 || std::int64_t{header.added} > std::int64_t{header.vcount} - basecount ||
      std::int64_t{header.vcount} - header.dead != stamp.count) {
    return false;
  }
  const std::int64_t length = static_cast<std::int64_t>(sizeof header) + std::int64_t{header.added} * 16 + std::int64_t{header.dead} * 4;
  if (file.size() != length) return false;
  TableDelta read;
  read.vcount = header.vcount;
  read.length = static_cast<std::size_t>(length);
  void* mapped = mmap(nullptr, read.length, PROT_READ, MAP_SHARED, file.fd(), 0);
  if (mapped == MAP_FAILED) return false;
  read.mapping = mapped;
  const char* body = static_cast<const char*>(mapped) + sizeof header;
  const std::size_t addedBytes = static_cast<std::size_t>(header.added) * sizeof(TableEntry);
  const std::size_t deadBytes = static_cast<std::size_t>(header.dead) * sizeof(std::int32_t);
  if (XXH3_64bits(body, addedBytes + deadBytes) != header.bodyhash) return false;
  read.added = {reinterpret_cast<const TableEntry*>(body), static_cast<std::size_t>(header.added)};
  read.dead.resize(static_cast<std::size_t>(header.dead));
  if (deadBytes > 0) std::memcpy(read.dead.data(), body + addedBytes, deadBytes);
  // What the store itself would never write is not believed either: the dead slots, on which
  // every slot depends, here; each add where a lookup meets it (livetable.cpp).
  for (std::size_t i = 0; i < read.dead.size(); ++i) {
    if (read.dead[i] < 0 || read.dead[i] >= read.vcount || (i > 0 && read.dead[i - 1] >= read.dead[i])) return false;
  }
  *delta = std::move(read);
  return true;
}

void DiscardTableDelta(const std::string& homedir) { RemoveFile(DeltaFilePath(homedir)); }


bool EntryLooksSound(std::span<const TableEntry> entries, std::size_t at, std::int64_t count, const MappedTable* pages) {
  if (pages && !pages->PageWhole(at)) return false;
  const TableEntry& entry = entries[at];
  if (entry.key == 0 || entry.recnum < 0 || entry.recnum >= count) return false;
  return at == 0 || EntryBefore(entries[at - 1], entry);
}

bool CheckedFindStart(std::span<const TableEntry> entries, SearchKey key, std::int64_t count, const MappedTable* pages,
                      std::size_t* at) {
  // The steps kept are those of a search over the mapped table as a whole.
  const MappedTable* steps = pages && entries.data() == pages->entries().data() && entries.size() == pages->entries().size()
                                 ? pages
                                 : nullptr;
  if (steps) steps->CountSearch();
  // A lower (or, for a longer key, upper) bound by bisection, as FindStart finds it.
  std::size_t low = 0, high = entries.size(), node = 1;
  while (low < high) {
    const std::size_t middle = low + (high - low) / 2;
    NameKey probe = 0;
    if (!steps || !steps->KnownStep(node, &probe)) {
      if (!EntryLooksSound(entries, middle, count, pages)) return false;
      probe = entries[middle].key;
      // Kept only when sound for any count the table can have: its slot is one of the table's own.
      if (steps && entries[middle].recnum < static_cast<std::int64_t>(entries.size())) steps->KeepStep(node, probe);
    }
    const bool before = key.longer ? probe <= key.prefix : probe < key.prefix;
    if (before) {
      low = middle + 1;
      node = 2 * node + 1;
    } else {
      high = middle;
      node = 2 * node;
    }
  }
  if (low < entries.size() && !EntryLooksSound(entries, low, count, pages)) return false;
  *at = low;
  return true;
}
