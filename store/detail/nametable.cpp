#include "store/detail/nametable.h"

#include <algorithm>
#include <memory>
#include <new>
#include <array>
#include <atomic>
#include <thread>
#include <utility>
#include <vector>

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

using Digits = std::array<std::size_t, 256>;

int DigitOf(const TableEntry& entry, int shift) { return static_cast<int>((entry.key >> shift) & 0xFF); }

// Swaps the entries from first on, as many as sizes counts, into the buckets of their byte at
// shift, in place.
void Distribute(TableEntry* first, int shift, const Digits& sizes) {
  Digits next{}, end{};
  std::size_t at = 0;
  for (int digit = 0; digit < 256; ++digit) {
    next[digit] = at;
    at += sizes[digit];
    end[digit] = at;
  }
  for (int digit = 0; digit < 256; ++digit) {
    while (next[digit] < end[digit]) {
      TableEntry moving = first[next[digit]];
      int home = DigitOf(moving, shift);
      while (home != digit) {
        std::swap(moving, first[next[home]++]);
        home = DigitOf(moving, shift);
      }
      first[next[digit]++] = moving;
    }
  }
}

// Counts the bytes at shift and below, skipping every byte that all keys of [first, last) share
// (the trailing zeros of short names, common prefixes). Returns false when the keys are all equal.
bool CountDigits(TableEntry* first, TableEntry* last, int& shift, Digits& sizes) {
  const auto count = static_cast<std::size_t>(last - first);
  for (; shift >= 0; shift -= 8) {
    sizes.fill(0);
    for (TableEntry* entry = first; entry < last; ++entry) ++sizes[DigitOf(*entry, shift)];
    if (sizes[DigitOf(*first, shift)] != count) return true;
  }
  return false;
}

// Sorts [first, last), whose keys agree in every byte above shift + 8, on the byte at shift and
// below (most significant first), then by record number once all eight bytes agree.
void RadixSort(TableEntry* first, TableEntry* last, int shift) {
  std::size_t count = static_cast<std::size_t>(last - first);
  if (count < kInsertionSortBelow) {
    InsertionSort(first, last);
    return;
  }
  Digits sizes;
  if (!CountDigits(first, last, shift, sizes)) {
    // Equal names: only the record numbers are left to order.
    std::sort(first, last, [](const TableEntry& a, const TableEntry& b) { return a.recnum < b.recnum; });
    return;
  }
  Distribute(first, shift, sizes);
  std::size_t start = 0;
  for (int digit = 0; digit < 256; ++digit) {
    if (sizes[digit] > 1) RadixSort(first + start, first + start + sizes[digit], shift - 8);
    start += sizes[digit];
  }
}

// Below this many entries one thread sorts faster than several can be started.
constexpr std::size_t kParallelFrom = std::size_t{1} << 17;

// A large table is distributed once on its leading byte; the buckets are then independent and are
// sorted side by side by the machine's cores, the largest first. The result is the same as
// RadixSort's: the order of entries is total, so it does not depend on who sorted what.
void ParallelRadixSort(TableEntry* first, TableEntry* last) {
  unsigned workers = std::min(std::thread::hardware_concurrency(), 8u);
  int shift = 56;
  Digits sizes;
  if (workers < 2 || !CountDigits(first, last, shift, sizes)) {
    RadixSort(first, last, 56);
    return;
  }
  Distribute(first, shift, sizes);

  struct Bucket {
    TableEntry* first;
    TableEntry* last;
  };
  std::vector<Bucket> buckets;
  TableEntry* start = first;
  for (std::size_t size : sizes) {
    if (size > 1) buckets.push_back({start, start + size});
    start += size;
  }
  std::sort(buckets.begin(), buckets.end(),
            [](const Bucket& a, const Bucket& b) { return a.last - a.first > b.last - b.first; });

  std::atomic<std::size_t> taken{0};
  auto work = [&] {
    for (std::size_t i = taken++; i < buckets.size(); i = taken++) RadixSort(buckets[i].first, buckets[i].last, shift - 8);
  };
  std::vector<std::jthread> helpers;
  for (unsigned i = 1; i < workers; ++i) helpers.emplace_back(work);
  work();
}

}  // namespace

void SortEntries(std::span<TableEntry> entries) {
  if (std::is_sorted(entries.begin(), entries.end(), EntryBefore)) return;
  if (entries.size() >= kParallelFrom) {
    ParallelRadixSort(entries.data(), entries.data() + entries.size());
  } else {
    RadixSort(entries.data(), entries.data() + entries.size(), 56);
  }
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
  // The tail is copied aside and merged in from the back, so that only the front entries that
  // sort after its first one move, each once, and no buffer the size of the table is needed.
  const std::size_t tailCount = static_cast<std::size_t>(entries.end() - middle);
  std::unique_ptr<TableEntry[]> tail(new (std::nothrow) TableEntry[tailCount]);
  if (!tail) {
    std::inplace_merge(from, middle, entries.end(), EntryBefore);
    return;
  }
  std::copy(middle, entries.end(), tail.get());
  auto out = entries.end();
  auto frontEnd = middle;
  std::size_t left = tailCount;
  while (left > 0) {
    if (frontEnd != from && EntryBefore(tail[left - 1], *(frontEnd - 1))) {
      *--out = *--frontEnd;
    } else {
      *--out = tail[--left];
    }
  }
}

std::size_t FindStart(std::span<const TableEntry> entries, SearchKey key) {
  auto found = key.longer
                   ? std::upper_bound(entries.begin(), entries.end(), key.prefix,
                                      [](NameKey value, const TableEntry& entry) { return value < entry.key; })
                   : std::lower_bound(entries.begin(), entries.end(), key.prefix,
                                      [](const TableEntry& entry, NameKey value) { return entry.key < value; });
  return static_cast<std::size_t>(found - entries.begin());
}
