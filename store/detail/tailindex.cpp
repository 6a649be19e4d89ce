/*
 * Keeps a hash set of name-table positions, with collisions moving on to the next slot. The keys
 * stay in the table, so lookups and regrowth read them through the entries passed in. Insert makes
 * room before it places a position. Positions are never removed singly, so a free slot ends a
 * search.
 */
#include "store/detail/tailindex.h"

#include "platform/kernel/memory.h"

namespace {

constexpr std::uint32_t kFirstCapacity = 1024;

// The product's top bits choose the slot: shift 54 leaves 10 bits, 0 to 1023.
std::uint32_t Home(NameKey key, int shift) {
  return static_cast<std::uint32_t>((key * 0x9E3779B97F4A7C15ULL) >> shift);
}

void Place(std::uint32_t* slots, std::uint32_t capacity, int shift, NameKey key, std::uint32_t position) {
  std::uint32_t at = Home(key, shift);
  while (slots[at] != 0) at = (at + 1) & (capacity - 1);
  // Position 0 is stored as 1, because 0 marks a free slot.
  slots[at] = position + 1;
}

}  // namespace

bool TailIndex::Grow(const TableEntry* entries) {
  std::uint32_t capacity = capacity_ == 0 ? kFirstCapacity : capacity_ * 2;
  HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, capacity * sizeof(std::uint32_t));
  if (!block) return false;
  // The first 1024 slots are 2^10, so 64 becomes 54; each doubling then takes off one.
  int shift = shift_ - (capacity_ == 0 ? 10 : 1);
  auto* slots = static_cast<std::uint32_t*>(GlobalLock(block));
  if (block_) {
    const auto* old = static_cast<const std::uint32_t*>(GlobalLock(block_));
    for (std::uint32_t at = 0; at < capacity_; ++at) {
      // A new shift changes home slots, so entries are placed afresh, not copied.
      if (old[at] != 0) Place(slots, capacity, shift, entries[old[at] - 1].key, old[at] - 1);
    }
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
  GlobalUnlock(block);
  block_ = block;
  capacity_ = capacity;
  shift_ = shift;
  return true;
}

bool TailIndex::Insert(const TableEntry* entries, std::uint32_t position) {
  // At most half full, so that a probe ends after a slot or two.
  if ((size_ + 1) * 2 > capacity_ && !Grow(entries)) {
    Clear();
    return false;
  }
  auto* slots = static_cast<std::uint32_t*>(GlobalLock(block_));
  Place(slots, capacity_, shift_, entries[position].key, position);
  GlobalUnlock(block_);
  ++size_;
  return true;
}

bool TailIndex::Contains(const TableEntry* entries, NameKey key) const {
  // While empty there may be no block, and shift_ may be 64, which a 64-bit shift does not allow.
  if (size_ == 0) return false;
  const auto* slots = static_cast<const std::uint32_t*>(GlobalLock(block_));
  bool found = false;
  for (std::uint32_t at = Home(key, shift_); slots[at] != 0; at = (at + 1) & (capacity_ - 1)) {
    if (entries[slots[at] - 1].key == key) {
      found = true;
      break;
    }
  }
  GlobalUnlock(block_);
  return found;
}

void TailIndex::Clear() {
  if (block_) GlobalFree(block_);
  block_ = nullptr;
  capacity_ = 0;
  shift_ = 64;
  size_ = 0;
}
