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

// The flips made once, with the index: enough for a look-up within 11 bits over three keys.
constexpr int kKeptRadius = 3;

}  // namespace

// Every way to flip 0..radius of a key's `bits` low bits, as XOR masks with their count, fewest
// first, walked as combinations of bit positions.
std::vector<LookalikeIndex::Flip> LookalikeIndex::Flips(int bits, int radius) {
  std::vector<Flip> flips;
  std::vector<int> chosen(static_cast<std::size_t>(std::min(radius, bits)));
  for (int count = 0; count <= radius && count <= bits; ++count) {
    for (int i = 0; i < count; ++i) chosen[static_cast<std::size_t>(i)] = i;
    for (;;) {
      std::uint64_t mask = 0;
      for (int i = 0; i < count; ++i) mask ^= std::uint64_t{1} << chosen[static_cast<std::size_t>(i)];
      flips.push_back({mask, count});
      int i = count - 1;  // the next combination of `count` positions out of `bits`
      while (i >= 0 && chosen[static_cast<std::size_t>(i)] == bits - count + i) --i;
      if (i < 0) break;
      ++chosen[static_cast<std::size_t>(i)];
      for (int j = i + 1; j < count; ++j) chosen[static_cast<std::size_t>(j)] = chosen[static_cast<std::size_t>(j - 1)] + 1;
    }
  }
  return flips;
}

LookalikeIndex::LookalikeIndex(std::span<const std::uint64_t> hashes, std::span<const std::uint32_t> ids, int blocks)
    : size_(std::min(hashes.size(), ids.size())) {
  blocks = std::clamp(blocks, 1, 8);
  tables_.resize(static_cast<std::size_t>(blocks));
  for (int bit = 0; bit < 64; ++bit) tables_[static_cast<std::size_t>(bit % blocks)].mask |= std::uint64_t{1} << bit;
  std::vector<std::uint32_t> keys(size_);
  for (Table& table : tables_) {
    table.bits = std::popcount(table.mask);
    table.flips = Flips(table.bits, kKeptRadius);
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


// Counting bits is most of a look-up's work: where the processor has an instruction for it, a
// copy of this function that uses it is chosen when the program starts.
__attribute__((target_clones("popcnt", "default")))
void LookalikeIndex::FindInto(std::span<const std::uint64_t> queries, int max_distance, std::vector<Match>& out) const {
  if (max_distance < 0 || tables_.empty()) return;
  const int radius = max_distance / static_cast<int>(tables_.size());
  // Every key within `radius` bits of each query's, in each table.
  struct Probe {
    std::uint64_t key;
    std::uint32_t begin, end;
    std::uint16_t query, table;
    int flips;
  };
  std::vector<Probe> probes;
  // The flips of each table, in order of their count: those made with the index where the
  // radius is small enough, else made now.
  std::vector<std::vector<Flip>> made(tables_.size());
  std::vector<std::span<const Flip>> flips_of(tables_.size());
  std::size_t total = 0;
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const std::vector<Flip>& kept = tables_[t].flips;
    if (radius <= kKeptRadius) {
      const auto end = std::find_if(kept.begin(), kept.end(), [&](const Flip& f) { return f.count > radius; });
      flips_of[t] = std::span(kept.data(), static_cast<std::size_t>(end - kept.begin()));
    } else {
      made[t] = Flips(tables_[t].bits, radius);
      flips_of[t] = made[t];
    }
    total += flips_of[t].size();
  }
  probes.reserve(total * queries.size());
  for (std::size_t q = 0; q < queries.size(); ++q) {
    for (std::size_t t = 0; t < tables_.size(); ++t) {
      const std::uint64_t key = Key(queries[q], tables_[t].mask);
      for (const Flip& flip : flips_of[t]) {
        probes.push_back({key ^ flip.mask, 0, 0, static_cast<std::uint16_t>(q), static_cast<std::uint16_t>(t), flip.count});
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
  for (const Probe& p : probes) {
    const Table& table = tables_[p.table];
    const std::uint64_t query = queries[p.query];
    const int flips = p.flips;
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
