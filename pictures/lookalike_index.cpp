#include "pictures/lookalike_index.h"

#include <algorithm>
#include <bit>

namespace pictures {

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
    table.starts.assign((std::size_t{1} << (table.bits - table.shift)) + 1, 0);
    for (std::size_t i = 0; i < size_; ++i) {
      keys[i] = static_cast<std::uint32_t>(Key(hashes[i], table.mask) >> table.shift);
      ++table.starts[keys[i] + 1];
    }
    for (std::size_t v = 1; v < table.starts.size(); ++v) table.starts[v] += table.starts[v - 1];
    table.hashes.resize(size_);
    table.ids.resize(size_);
    std::vector<std::uint32_t> next(table.starts.begin(), table.starts.end() - 1);
    for (std::size_t i = 0; i < size_; ++i) {
      const std::uint32_t at = next[keys[i]]++;
      table.hashes[at] = hashes[i];
      table.ids[at] = ids[i];
    }
  }
}

void LookalikeIndex::FindInto(std::uint64_t hash, int max_distance, std::vector<Match>& out) const {
  if (max_distance < 0 || tables_.empty()) return;
  const int radius = max_distance / static_cast<int>(tables_.size());
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const Table& table = tables_[t];
    const std::uint64_t key = Key(hash, table.mask);
    // Every key within `radius` bits: the key itself, then each choice of 1..radius bits to flip,
    // walked as combinations of bit positions.
    std::vector<int> chosen(static_cast<std::size_t>(std::min(radius, table.bits)));
    for (int flips = 0; flips <= radius && flips <= table.bits; ++flips) {
      for (int i = 0; i < flips; ++i) chosen[static_cast<std::size_t>(i)] = i;
      for (;;) {
        std::uint64_t probe = key;
        for (int i = 0; i < flips; ++i) probe ^= std::uint64_t{1} << chosen[static_cast<std::size_t>(i)];
        const std::uint64_t start = probe >> table.shift;
        for (std::uint32_t at = table.starts[start], end = table.starts[start + 1]; at < end; ++at) {
          const std::uint64_t difference = table.hashes[at] ^ hash;
          const int distance = std::popcount(difference);
          if (distance > max_distance) continue;
          // Found once only: at this probe's own key value (a start holds several values), and
          // at the first key in which it is within the radius.
          if (std::popcount(difference & table.mask) != flips || Key(table.hashes[at], table.mask) != probe) continue;
          bool earlier = false;
          for (std::size_t e = 0; e < t && !earlier; ++e) earlier = std::popcount(difference & tables_[e].mask) <= radius;
          if (!earlier) out.push_back({table.ids[at], distance});
        }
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

namespace {

void Sort(std::vector<LookalikeIndex::Match>& matches) {
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
}

}  // namespace

std::vector<LookalikeIndex::Match> LookalikeIndex::Find(std::uint64_t hash, int max_distance) const {
  std::vector<Match> matches;
  FindInto(hash, max_distance, matches);
  Sort(matches);
  return matches;
}

std::vector<LookalikeIndex::Match> LookalikeIndex::FindAnyTurn(const PerceptualHashes& picture, int max_distance) const {
  std::vector<Match> matches;
  for (const std::uint64_t hash : picture.turns) FindInto(hash, max_distance, matches);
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
