#include "pictures/lookalike_index.h"

#include <sys/mman.h>

#include <algorithm>
#include <bit>
#include <cstring>
#include <new>

namespace pictures {

template <typename T>
void LookalikeIndex::Array<T>::Allocate(std::size_t size) {
  constexpr std::size_t kHugePage = 2u << 20;
  const std::size_t bytes = std::max<std::size_t>(1, size * sizeof(T));
  const bool huge = bytes >= kHugePage;
  const std::size_t rounded = huge ? (bytes + kHugePage - 1) / kHugePage * kHugePage : bytes;
  void* memory = huge ? std::aligned_alloc(kHugePage, rounded) : std::malloc(rounded);
  if (memory == nullptr) throw std::bad_alloc();
  if (huge) ::madvise(memory, rounded, MADV_HUGEPAGE);  // a hint: without it, small pages
  data_.reset(static_cast<T*>(memory));
}

std::uint64_t LookalikeIndex::Key(std::uint64_t hash, std::uint64_t mask) {
  // The bits of hash under mask, packed low to high (what BMI2's pext does).
  std::uint64_t key = 0;
  int out = 0;
  for (std::uint64_t m = mask; m != 0; m &= m - 1, ++out) {
    if (hash & (m & -m)) key |= std::uint64_t{1} << out;
  }
  return key;
}

namespace {

// Bits of the starts' index: about one entry per start, within [10, 24] and the key's bits.
int StartBits(std::size_t entries, int key_bits) {
  int bits = 10;
  while (bits < 24 && (std::size_t{1} << bits) < entries) ++bits;
  return std::min(bits, key_bits);
}

}  // namespace

LookalikeIndex::LookalikeIndex(std::span<const std::uint64_t> hashes, std::span<const std::uint32_t> ids, int blocks)
    : size_(std::min(hashes.size(), ids.size())) {
  blocks = std::clamp(blocks, 1, 8);
  tables_.resize(static_cast<std::size_t>(blocks));
  for (int bit = 0; bit < 64; ++bit) tables_[static_cast<std::size_t>(bit % blocks)].mask |= std::uint64_t{1} << bit;
  std::vector<std::uint32_t> keys(size_);
  for (Table& table : tables_) {
    table.bits = std::popcount(table.mask);
    table.shift = table.bits - StartBits(size_, table.bits);
    // Counting sort by the key's start: the starts first, then each entry at its place.
    const std::size_t starts = (std::size_t{1} << (table.bits - table.shift)) + 1;
    table.starts.Allocate(starts);
    std::memset(&table.starts[0], 0, starts * sizeof(std::uint32_t));
    for (std::size_t i = 0; i < size_; ++i) {
      keys[i] = static_cast<std::uint32_t>(Key(hashes[i], table.mask) >> table.shift);
      ++table.starts[keys[i] + 1];
    }
    for (std::size_t v = 1; v < starts; ++v) table.starts[v] += table.starts[v - 1];
    table.hashes.Allocate(size_);
    table.ids.Allocate(size_);
    std::vector<std::uint32_t> next(&table.starts[0], &table.starts[0] + starts - 1);
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint32_t at = next[keys[i]]++;
      table.hashes[at] = hashes[i];
      table.ids[at] = ids[i];
    }
  }
}

void LookalikeIndex::FindInto(std::span<const std::uint64_t> queries, int max_distance, std::vector<Match>& out) const {
  if (max_distance < 0 || tables_.empty()) return;
  const int radius = max_distance / static_cast<int>(tables_.size());
  // Every key within `radius` bits of each query's, in each table: the key itself, then each
  // choice of 1..radius bits to flip, walked as combinations of bit positions.
  struct Probe {
    std::uint32_t query, table;
    std::uint64_t key;
    std::uint32_t begin = 0, end = 0;
  };
  std::vector<Probe> probes;
  for (std::uint32_t q = 0; q < queries.size(); ++q) {
    for (std::uint32_t t = 0; t < tables_.size(); ++t) {
      const Table& table = tables_[t];
      const std::uint64_t key = Key(queries[q], table.mask);
      std::vector<int> chosen(static_cast<std::size_t>(std::min(radius, table.bits)));
      for (int flips = 0; flips <= radius && flips <= table.bits; ++flips) {
        for (int i = 0; i < flips; ++i) chosen[static_cast<std::size_t>(i)] = i;
        for (;;) {
          std::uint64_t probe = key;
          for (int i = 0; i < flips; ++i) probe ^= std::uint64_t{1} << chosen[static_cast<std::size_t>(i)];
          probes.push_back({q, t, probe});
          // The next combination of `flips` positions out of table.bits.
          int i = flips - 1;
          while (i >= 0 && chosen[static_cast<std::size_t>(i)] == table.bits - flips + i) --i;
          if (i < 0) break;
          ++chosen[static_cast<std::size_t>(i)];
          for (int j = i + 1; j < flips; ++j) chosen[static_cast<std::size_t>(j)] = chosen[static_cast<std::size_t>(j - 1)] + 1;
        }
      }
    }
  }
  // The tables are far larger than the caches, so each probe is a wait for memory: the waits
  // are overlapped by asking for every start first, then for every run of entries, then reading.
  for (const Probe& p : probes) __builtin_prefetch(&tables_[p.table].starts[p.key >> tables_[p.table].shift]);
  for (Probe& p : probes) {
    const Table& table = tables_[p.table];
    const std::uint64_t start = p.key >> table.shift;
    p.begin = table.starts[start];
    p.end = table.starts[start + 1];
    if (p.begin < p.end) __builtin_prefetch(&table.hashes[p.begin]);
  }
  std::vector<std::uint64_t> query_keys(queries.size() * tables_.size());
  for (std::size_t q = 0; q < queries.size(); ++q) {
    for (std::size_t t = 0; t < tables_.size(); ++t) query_keys[q * tables_.size() + t] = Key(queries[q], tables_[t].mask);
  }
  for (const Probe& p : probes) {
    const Table& table = tables_[p.table];
    const std::uint64_t query = queries[p.query];
    const int flips = std::popcount(query_keys[p.query * tables_.size() + p.table] ^ p.key);
    for (std::uint32_t at = p.begin; at < p.end; ++at) {
      const std::uint64_t difference = table.hashes[at] ^ query;
      const int distance = std::popcount(difference);
      if (distance > max_distance) continue;
      // Found once only: at this probe's own key value (a start holds several values), and at
      // the first key in which it is within the radius.
      if (std::popcount(difference & table.mask) != flips || Key(table.hashes[at], table.mask) != p.key) continue;
      bool earlier = false;
      for (std::size_t e = 0; e < p.table && !earlier; ++e) earlier = std::popcount(difference & tables_[e].mask) <= radius;
      if (!earlier) out.push_back({table.ids[at], distance});
    }
  }
}

namespace {

void Sort(std::vector<LookalikeIndex::Match>& matches) {
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
}

}  // namespace

std::vector<LookalikeIndex::Match> LookalikeIndex::Find(std::uint64_t hash, int max_distance) const {
  std::vector<Match> matches;
  FindInto(std::span(&hash, 1), max_distance, matches);
  Sort(matches);
  return matches;
}

std::vector<LookalikeIndex::Match> LookalikeIndex::FindAnyTurn(const PerceptualHashes& picture, int max_distance) const {
  std::vector<Match> matches;
  FindInto(picture.turns, max_distance, matches);
  // An entry near two turns (a picture that looks the same turned) is kept at its nearest.
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return a.id != b.id ? a.id < b.id : a.distance < b.distance;
  });
  matches.erase(std::unique(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.id == b.id; }),
                matches.end());
  Sort(matches);
  return matches;
}

}  // namespace pictures
