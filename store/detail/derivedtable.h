#pragma once
// The name table kept on disk beside the catalogue, in "compfile.tbl", so that opening a large
// catalogue maps the table instead of reading every record and sorting: a lookup then touches a
// few pages of it, and opening costs the same at ten names and at ten million.
//
// The file is derived: compfile.dat and compfile.idx never need it, and a program that knows only
// them works as before. It is believed only when its header names the catalogue exactly as it
// stands (the count, the data file's inode, size and modification time, and both numbers of
// compfile.gen); any other file, a damaged one, a link, a folder or none at all is simply not
// used, and the table is built from the records as it always was. Writers put a new file in
// place after each change, made new beside it and renamed over it, so a reader sees the old file
// or the new one whole. Its contents are not flushed: a crash that keeps the header of a new file
// but loses some of its pages leaves zero bytes there, and every lookup checks each entry that it
// touches (a name, a counted slot, the order of its neighbours) and builds the table afresh at
// the first that fails. A program that is about to change the catalogue first checks the whole
// table against the checksum in its header, so that no change is ever made from a damaged table.
//
// Private to the store.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "store/detail/nametable.h"

// What the catalogue looked like when a table was made from it.
struct TableStamp {
  std::int64_t count = 0;
  std::uint64_t data_inode = 0;
  std::int64_t data_size = 0;
  std::int64_t data_mtime_ns = 0;
  std::uint64_t changes = 0, rewrites = 0;  // compfile.gen
  bool operator==(const TableStamp&) const = default;
};
static_assert(sizeof(TableStamp) == 48);  // written as it stands in both files' headers

// The table file of the catalogue in homedir, mapped read-only.
class MappedTable {
 public:
  MappedTable() = default;
  ~MappedTable() { Close(); }
  MappedTable(const MappedTable&) = delete;
  MappedTable& operator=(const MappedTable&) = delete;
  MappedTable(MappedTable&& other) noexcept { *this = std::move(other); }
  MappedTable& operator=(MappedTable&& other) noexcept;

  // Maps the table file when its header matches stamp. False (and nothing mapped) otherwise.
  bool Open(const std::string& homedir, const TableStamp& stamp);
  // Maps the table file when its header is sound, whatever catalogue it names: stamp gets that.
  bool OpenAny(const std::string& homedir, TableStamp* stamp);
  // The same for a table file at a host path of its own (a reader's, in the user's cache folder).
  bool OpenAt(const std::string& hostFile, const TableStamp& stamp);
  bool OpenAnyAt(const std::string& hostFile, TableStamp* stamp);
  // The hash of the header, which names this table among all others (a delta file names its base by it).
  std::uint64_t headerhash() const { return headerhash_; }
  void Close();
  bool open() const { return open_; }
  std::span<const TableEntry> entries() const { return {entries_, count_}; }
  // Whether the page of 256 entries that holds entry is what was written: its checksum is
  // checked the first time it is asked for.
  bool PageWhole(std::size_t entry) const;

  // The steps at the top of the bisection that CheckedFindStart makes over entries(): each is a
  // node of the bisection's tree (the first step is node 1; from node n the step to the lower
  // half is node 2n, to the upper half 2n + 1), and every search passes the same few of them. A
  // batch of lookups keeps the key that each of them met, once that entry was found sound, and
  // reads only the last steps of each search from the mapped pages, where memory is slow.
  // Nothing is kept for the first searches: a command of one lookup pays nothing for it.
  bool KnownStep(std::size_t node, NameKey* key) const;
  void KeepStep(std::size_t node, NameKey key) const;
  void CountSearch() const;

 private:
  bool open_ = false;
  void* base_ = nullptr;  // the mapping, when there are entries
  std::size_t length_ = 0;
  const TableEntry* entries_ = nullptr;
  std::size_t count_ = 0;
  const std::uint64_t* pagehashes_ = nullptr;
  mutable std::vector<std::uint64_t> checked_;  // a bit for each page whose checksum held
  mutable std::vector<NameKey> steps_;          // by node; 0 (never a sound key) when not met yet
  mutable std::size_t searches_ = 0;
  std::uint64_t headerhash_ = 0;
};

// What changed since a table file was made: the adds (in order, each with its virtual slot) and
// the virtual slots deleted (in order), as livetable.h keeps them. vcount: the next virtual slot.
// The adds are read where they lie in the mapped delta file, which the object holds.
struct TableDelta {
  TableDelta() = default;
  ~TableDelta();
  TableDelta(TableDelta&& other) noexcept { *this = std::move(other); }
  TableDelta& operator=(TableDelta&& other) noexcept;

  std::int32_t vcount = 0;
  std::span<const TableEntry> added;
  std::vector<std::int32_t> dead;

  void* mapping = nullptr;
  std::size_t length = 0;
};

// The delta file "compfile.tbd" beside the table file, written after a change that a new table
// file would cost too much for. Read only when it is sound, stands for stamp exactly, names the
// base by basehash, and its changes make a table of stamp.count entries from basecount.
bool ReadTableDelta(const std::string& homedir, const TableStamp& stamp, std::uint64_t basehash,
                    std::int32_t basecount, TableDelta* delta);
void WriteTableDelta(const std::string& homedir, const TableStamp& stamp, std::uint64_t basehash, std::int32_t vcount,
                     std::span<const TableEntry> added, std::span<const std::int32_t> dead);
void DiscardTableDelta(const std::string& homedir);



// Puts a table file holding entries (in order) for stamp in place, quietly: a failure only leaves
// no usable table file, which costs the next opening a build.
// Returns the new file's header hash, or 0 when no file was put in place.
std::uint64_t WriteTableFile(const std::string& homedir, std::span<const TableEntry> entries, const TableStamp& stamp);
// The same at host paths of its own: made (new, never through a link) and renamed over hostFile.
std::uint64_t WriteTableFileAt(const std::string& hostFile, const std::string& hostMade, std::span<const TableEntry> entries,
                               const TableStamp& stamp);


// The path of the table file, and of the new one while it is written.
std::string TableFilePath(const std::string& homedir);
std::string NewTableFilePath(const std::string& homedir);

// Whether entries[at] is an entry that a sound table of count records can hold: a name, a counted
// slot, (when it has one) after its predecessor, and, when pages is given, in a page of it whose
// checksum holds.
bool EntryLooksSound(std::span<const TableEntry> entries, std::size_t at, std::int64_t count,
                     const MappedTable* pages = nullptr);

// FindStart that checks every entry it looks at with EntryLooksSound. False when one fails.
bool CheckedFindStart(std::span<const TableEntry> entries, SearchKey key, std::int64_t count, const MappedTable* pages,
                      std::size_t* at);
