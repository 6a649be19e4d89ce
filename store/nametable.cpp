#include "store/nametable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace {

// Below this many entries an insertion sort is cheaper than another distribution pass.
constexpr std::size_t kInsertionSortBelow = 32;

void InsertionSort(TableEntry* first, TableEntry* last) {
  for (TableEntry* next = first + 1; next < last; ++next) {
    TableEntry moving = *next;
    TableEntry* hole = next;
    while (hole > first && EntryBefore(moving, hole[-1])) {
      *hole = hole[-1];
      --hole;
    }
    *hole = moving;
  }
}

// Sorts [first, last), whose keys agree in every byte above shift + 8, on the byte at shift and
// below (most significant first), then by record number once all eight bytes agree.
void RadixSort(TableEntry* first, TableEntry* last, int shift) {
  while (true) {
    std::size_t count = static_cast<std::size_t>(last - first);
    if (count < kInsertionSortBelow) {
      InsertionSort(first, last);
      return;
    }
    if (shift < 0) {
      // Equal names: only the record numbers are left to order.
      std::sort(first, last, [](const TableEntry& a, const TableEntry& b) { return a.recnum < b.recnum; });
      return;
    }
    std::array<std::size_t, 256> sizes{};
    for (TableEntry* entry = first; entry < last; ++entry) ++sizes[(entry->key >> shift) & 0xFF];
    if (sizes[(first->key >> shift) & 0xFF] == count) {
      // Every key has this byte in common (trailing zeros of short names, shared prefixes).
      shift -= 8;
      continue;
    }

    // Each bucket's next free place and end; entries are swapped into their buckets in place.
    std::array<std::size_t, 256> next{}, end{};
    std::size_t at = 0;
    for (int digit = 0; digit < 256; ++digit) {
      next[digit] = at;
      at += sizes[digit];
      end[digit] = at;
    }
    for (int digit = 0; digit < 256; ++digit) {
      while (next[digit] < end[digit]) {
        TableEntry moving = first[next[digit]];
        int home = static_cast<int>((moving.key >> shift) & 0xFF);
        while (home != digit) {
          std::swap(moving, first[next[home]++]);
          home = static_cast<int>((moving.key >> shift) & 0xFF);
        }
        first[next[digit]++] = moving;
      }
    }

    std::size_t start = 0;
    for (int digit = 0; digit < 256; ++digit) {
      if (sizes[digit] > 1) RadixSort(first + start, first + start + sizes[digit], shift - 8);
      start += sizes[digit];
    }
    return;
  }
}

}  // namespace

void SortEntries(std::span<TableEntry> entries) {
  if (std::is_sorted(entries.begin(), entries.end(), EntryBefore)) return;
  RadixSort(entries.data(), entries.data() + entries.size(), 56);
}

void MergeTail(std::span<TableEntry> entries, std::size_t sortedCount) {
  if (sortedCount >= entries.size()) return;
  SortEntries(entries.subspan(sortedCount));
  if (sortedCount == 0 || !EntryBefore(entries[sortedCount], entries[sortedCount - 1])) return;
  // Only the front entries that sort after the tail's first entry have to move.
  auto front = entries.begin();
  auto middle = front + static_cast<std::ptrdiff_t>(sortedCount);
  auto from = std::upper_bound(front, middle, *middle, EntryBefore);
  if (middle + 1 == entries.end()) {
    // One entry, the common case of a single add: one block move opens its place.
    TableEntry moving = *middle;
    std::move_backward(from, middle, entries.end());
    *from = moving;
    return;
  }
  std::inplace_merge(from, middle, entries.end(), EntryBefore);
}

std::size_t FindStart(std::span<const TableEntry> entries, SearchKey key) {
  auto found = key.longer
                   ? std::upper_bound(entries.begin(), entries.end(), key.prefix,
                                      [](NameKey value, const TableEntry& entry) { return value < entry.key; })
                   : std::lower_bound(entries.begin(), entries.end(), key.prefix,
                                      [](const TableEntry& entry, NameKey value) { return entry.key < value; });
  return static_cast<std::size_t>(found - entries.begin());
}
