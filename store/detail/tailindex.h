#pragma once
// The names that a batch of adds has put behind the ordered front of the name table, found in
// constant time. Every add of a batch must see the adds made before it in the same batch, and
// sorting the whole table at each add would cost far more than the add itself; so the batch's
// entries stay unsorted behind the front, as they always did, and this index finds them.
//
// The index holds table positions, not addresses, so it survives the table's block being moved
// by a reallocation. Its memory is a block of the global heap, locked only within each call.
//
// Private to the store.

#include <cstdint>

#include "platform/kernel/wintypes.h"
#include "store/detail/nametable.h"

class TailIndex {
 public:
  TailIndex() = default;
  ~TailIndex() { Clear(); }
  TailIndex(const TailIndex&) = delete;
  TailIndex& operator=(const TailIndex&) = delete;

  // Adds the entry at position of the locked table entries. Returns false when the index cannot
  // get the memory to grow; it has then forgotten everything, and the caller must sort the table
  // so that no entry is left behind the front unindexed.
  bool Insert(const TableEntry* entries, std::uint32_t position);

  // Whether an indexed entry of the locked table entries carries key.
  bool Contains(const TableEntry* entries, NameKey key) const;

  // Forgets every entry and gives the memory back.
  void Clear();

 private:
  bool Grow(const TableEntry* entries);

  HGLOBAL block_ = nullptr;
  std::uint32_t capacity_ = 0;  // slots, a power of two; each holds a position + 1, or 0 when free
  int shift_ = 64;              // 64 - log2(capacity_)
  std::uint32_t size_ = 0;
};
