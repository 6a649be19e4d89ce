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

#include "store/nametable.h"

// What the catalogue looked like when a table was made from it.
struct TableStamp {
  std::int64_t count = 0;
  std::uint64_t data_inode = 0;
  std::int64_t data_size = 0;
  std::int64_t data_mtime_ns = 0;
  std::uint64_t changes = 0, rewrites = 0;  // compfile.gen
  bool operator==(const TableStamp&) const = default;
};

// The table file of the catalogue in homedir, mapped read-only.
class MappedTable {
 public:
  MappedTable() = default;
  ~MappedTable() { Close(); }
  MappedTable(const MappedTable&) = delete;
  MappedTable& operator=(const MappedTable&) = delete;

  // Maps the table file when its header matches stamp. False (and nothing mapped) otherwise.
  bool Open(const std::string& homedir, const TableStamp& stamp);
  void Close();
  bool open() const { return open_; }
  std::span<const TableEntry> entries() const { return {entries_, count_}; }
  // Whether the entries are what was written: read through once, so only a change costs it.
  bool Whole() const;

 private:
  bool open_ = false;
  void* base_ = nullptr;  // the mapping, when there are entries
  std::size_t length_ = 0;
  const TableEntry* entries_ = nullptr;
  std::size_t count_ = 0;
  std::uint64_t entrieshash_ = 0;
};

// The checksum of a table's entries that its file's header holds.
std::uint64_t EntriesHash(std::span<const TableEntry> entries);

// Puts a table file holding entries (in order) for stamp in place, quietly: a failure only leaves
// no usable table file, which costs the next opening a build.
void WriteTableFile(const std::string& homedir, std::span<const TableEntry> entries, const TableStamp& stamp);

// Removes the table file, so that no program believes it (when the catalogue changed in a way
// the stamp might not show). Quiet.
void DiscardTableFile(const std::string& homedir);

// The path of the table file, and of the new one while it is written.
std::string TableFilePath(const std::string& homedir);
std::string NewTableFilePath(const std::string& homedir);

// Whether entries[at] is an entry that a sound table of count records can hold: a name, a counted
// slot, and (when it has one) after its predecessor.
bool EntryLooksSound(std::span<const TableEntry> entries, std::size_t at, std::int64_t count);

// FindStart that checks every entry it looks at with EntryLooksSound. False when one fails.
bool CheckedFindStart(std::span<const TableEntry> entries, SearchKey key, std::int64_t count, std::size_t* at);
