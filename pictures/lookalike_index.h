#pragma once
// Perceptual fingerprints by Hamming distance, for millions of pictures: multi-index hashing.
//
// The 64 bits are dealt into `blocks` keys (bit i to key i mod blocks, so that each key holds low
// and high frequencies alike). Two fingerprints within distance d differ in at most d / blocks
// bits of at least one key, so a query looks in each key's table at every key within that radius
// and verifies the whole fingerprints of what it finds there.
//
// Layout: for each key, an array of the entries' fingerprints and one of their ids, both in the
// order of the key's value, and an array of 2^b + 1 starts into them, where b is the key's bits
// or fewer (about log2 of the entries, at most 24): the entries whose key begins with the b bits
// v are [start[v], start[v + 1]). Nothing but flat arrays of fixed-width integers, so the same
// layout can be written to a file and mapped, or kept as rows (key, value, id) of an SQLite
// table with an index on (key, value).
//
// At ten million entries and three keys of 21 or 22 bits, the tables hold about 5 entries per
// value and take 12 bytes per entry per key plus 8 to 16 MiB of starts per key (bench/pictures).

#include <array>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "pictures/perceptual_hash.h"

namespace pictures {

class LookalikeIndex {
 public:
  struct Match {
    std::uint32_t id;
    int distance;
    friend bool operator==(const Match&, const Match&) = default;
  };

  LookalikeIndex() = default;
  // ids[i] is the caller's id of hashes[i] (a row of the catalogue); ids need not be unique.
  // blocks: 1 to 8; more keys mean shorter keys, more entries found per value and fewer values
  // looked at per query (a query looks at about C(64 / blocks, d / blocks) values per key).
  LookalikeIndex(std::span<const std::uint64_t> hashes, std::span<const std::uint32_t> ids, int blocks = 3);

  std::size_t size() const { return size_; }

  // What a caller keeps in the file's header beside the index (what the index was made from).
  static constexpr std::size_t kLabelBytes = 64;
  using Label = std::array<std::uint8_t, kLabelBytes>;

  // The index as a file of its own (see lookalike_index.cpp for its layout), made at `made`
  // (default: beside `path`), flushed and renamed onto `path`, so that a crash leaves the old
  // file or the new one; false when it cannot be written. The file is made new, never through a
  // link: one left at `made` by a crash is removed first.
  bool Save(const std::string& path, const Label& label = {}, const std::string& made = {}) const;
  // An index mapped from such a file: ready at once, whatever its size, its arrays read from
  // the page cache as look-ups need them. Nothing when the file is not one, is cut short or its
  // header fails its checksum; *label gets the caller's label. Every 512 bytes of its arrays
  // have a checksum of their own, checked the first time a look-up reads them: a look-up that
  // meets one that fails finds nothing and says so (Damaged), and never reads outside the file.
  static std::optional<LookalikeIndex> Open(const std::string& path, Label* label = nullptr);

  // The entries within max_distance bits of hash, nearest first (then by id).
  std::vector<Match> Find(std::uint64_t hash, int max_distance = kLookalikeDistance) const;

  // The entries within max_distance of any turn of a picture, each once at its nearest turn.
  std::vector<Match> FindAnyTurn(const PerceptualHashes& picture, int max_distance = kLookalikeDistance) const;

  // The fingerprints kept within max_distance of any turn of a picture, each once, in order of
  // value; nothing when a part of a mapped file that the look-up read is damaged.
  std::optional<std::vector<std::uint64_t>> NearFingerprints(std::span<const std::uint64_t> turns,
                                                             int max_distance = kLookalikeDistance) const;
  // Every fingerprint kept, once for each entry, in no order; nothing when a part of a mapped
  // file is damaged.
  std::optional<std::vector<std::uint64_t>> Fingerprints() const;
  // Whether a look-up has met a part of the mapped file that failed its checksum.
  bool Damaged() const;

 private:
  // A fixed array in memory of its own, on huge pages where the system allows: a look-up goes to
  // a few hundred places far apart, and with small pages each would also miss the page tables.
  // Or a view of the same in a mapped file, which it keeps mapped.
  template <typename T>
  class Array {
   public:
    void Allocate(std::size_t size);
    void View(const T* data, std::shared_ptr<const void> keep) {
      keep_ = std::move(keep);
      data_ = const_cast<T*>(data);
    }
    T& operator[](std::size_t i) { return data_[i]; }
    const T& operator[](std::size_t i) const { return data_[i]; }

   private:
    std::shared_ptr<const void> keep_;  // the memory, or the mapping
    T* data_ = nullptr;
  };
  struct Flip {
    std::uint64_t mask;  // of key bits
    int count;           // bits in mask
  };
  struct Table {
    std::vector<Flip> flips;  // every way to flip up to a few of the key's bits, fewest first
    std::uint64_t mask = 0;  // the bits of the fingerprint this key is made of
    int bits = 0;            // of the key
    int shift = 0;           // the key's low bits that its start does not tell
    Array<std::uint32_t> starts;
    Array<std::uint64_t> hashes;
    Array<std::uint32_t> ids;
  };
  static std::uint64_t Key(std::uint64_t hash, std::uint64_t mask);
  static std::vector<Flip> Flips(int bits, int radius);
  struct Found {
    std::uint32_t id;
    int distance;
    std::uint64_t hash;
  };
  // False when a part of a mapped file that it read failed its checksum (out is then partial).
  bool FindInto(std::span<const std::uint64_t> queries, int max_distance, std::vector<Found>& out) const;

  // The checksums of a mapped file's arrays, 512 bytes each, and which of them were checked.
  struct Checks;
  class ColdParts;
  bool Sound(const void* data, std::size_t bytes) const;

  std::size_t size_ = 0;
  std::vector<Table> tables_;
  std::shared_ptr<Checks> checks_;  // a mapped file's; none in memory of its own
};

}  // namespace pictures
