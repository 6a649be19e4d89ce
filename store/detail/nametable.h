#pragma once
// The entries of the name table and the ordering work done on them: sorting, merging a batch's
// tail into the ordered front, and finding where a key stands.
//
// Entries are ordered by name, and entries of equal names (possible in a catalogue written by
// other means, and for "BADREC") by record number, so that every opening of the same files gives
// the same table.
//
// Private to the store.

#include <cstddef>
#include <cstdint>
#include <span>

#include "store/detail/namekey.h"

struct TableEntry {
  NameKey key;          // the entry's name (namekey.h)
  std::int32_t recnum;  // slot of the record in the data file
  std::int32_t unused;  // never read; keeps entries 16 bytes apart
};
static_assert(sizeof(TableEntry) == 16);

inline bool EntryBefore(const TableEntry& first, const TableEntry& second) {
  return first.key < second.key || (first.key == second.key && first.recnum < second.recnum);
}

// Sorts entries ascending. A range already in order is only read, never written. An in-place
// radix sort on the name's bytes: no memory beyond a few kilobytes of stack, and O(n) passes.
void SortEntries(std::span<TableEntry> entries);

// Sorts entries[sortedCount, size) and merges it into entries[0, sortedCount), which must be in
// order already. Leaves the range untouched when it is in order as a whole.
void MergeTail(std::span<TableEntry> entries, std::size_t sortedCount);

// In an ordered range: the position of the first entry that matches key or sorts after it, or
// entries.size() when there is none.
std::size_t FindStart(std::span<const TableEntry> entries, SearchKey key);

// Whether entry carries the name key.
inline bool Matches(const TableEntry& entry, SearchKey key) { return !key.longer && entry.key == key.prefix; }
