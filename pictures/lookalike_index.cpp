#include "pictures/lookalike_index.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>
#include <atomic>
#include <cstddef>
#include <new>
#include <unordered_map>
#include <utility>

#include <xxhash.h>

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
  keep_ = std::shared_ptr<const void>(memory, [](const void* p) { std::free(const_cast<void*>(p)); });
  data_ = static_cast<T*>(memory);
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


struct LookalikeIndex::Checks {
  const std::uint8_t* arrays = nullptr;  // the first byte checked
  std::size_t bytes = 0;                 // of the arrays, from there
  std::uint64_t arrays_at = 0;           // where they begin in the file
  const std::uint64_t* sums = nullptr;   // one for each 512 bytes (the last part may be shorter)
  std::unique_ptr<std::atomic<std::uint64_t>[]> checked;  // a bit for each part whose sum held
  std::atomic<bool> damaged{false};
  // The file, for the first look-ups (ColdParts); -1 once they are done.
  int fd = -1;
  std::atomic<int> cold_left{0};
  ~Checks() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

constexpr std::size_t kCheckedPart = 512;
// The look-ups of a file just mapped that read what they need instead: the first touch of a
// page of a mapping costs several times a read of it, and a look-up touches thousands of pages
// far apart, while a command that asks about one picture maps the file for that look-up alone.
// Later ones find the pages that the reads brought into the page cache mapped at a lower cost,
// and those already touched at no cost.
constexpr int kColdLookups = 4;

}  // namespace

// The parts of the file that one cold look-up has read, each checked against its sum once read.
class LookalikeIndex::ColdParts {
 public:
  explicit ColdParts(Checks& checks) : checks_(checks) {}
  // Copies n bytes of the arrays at `at` (a place in the mapping) to out; false when a part they
  // lie in cannot be read or fails its sum.
  bool Read(const void* at, void* out, std::size_t n) {
    const auto from = static_cast<std::size_t>(static_cast<const std::uint8_t*>(at) - checks_.arrays);
    if (n == 0) return true;
    if (from >= checks_.bytes || n > checks_.bytes - from) return Fail();
    auto* to = static_cast<std::uint8_t*>(out);
    for (std::size_t part = from / kCheckedPart; part <= (from + n - 1) / kCheckedPart; ++part) {
      const std::uint8_t* bytes = Part(part);
      if (!bytes) return false;
      const std::size_t begin = std::max(from, part * kCheckedPart), end = std::min(from + n, (part + 1) * kCheckedPart);
      std::memcpy(to, bytes + (begin - part * kCheckedPart), end - begin);
      to += end - begin;
    }
    return true;
  }

 private:
  bool Fail() {
    checks_.damaged = true;
    return false;
  }
  const std::uint8_t* Part(std::size_t part) {
    auto [it, made] = parts_.try_emplace(part);
    if (!made) return it->second.data();
    const std::size_t begin = part * kCheckedPart;
    const std::size_t size = std::min(kCheckedPart, checks_.bytes - begin);
    std::size_t got = 0;
    while (got < size) {
      const ssize_t n = ::pread(checks_.fd, it->second.data() + got, size - got,
                                static_cast<off_t>(checks_.arrays_at + begin + got));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        parts_.erase(it);
        Fail();
        return nullptr;
      }
      got += static_cast<std::size_t>(n);
    }
    if (XXH3_64bits(it->second.data(), size) != checks_.sums[part]) {
      parts_.erase(it);
      Fail();
      return nullptr;
    }
    checks_.checked[part / 64].fetch_or(std::uint64_t{1} << (part % 64), std::memory_order_relaxed);
    return it->second.data();
  }
  Checks& checks_;
  std::unordered_map<std::size_t, std::array<std::uint8_t, kCheckedPart>> parts_;
};

bool LookalikeIndex::Damaged() const { return checks_ && checks_->damaged.load(std::memory_order_relaxed); }

bool LookalikeIndex::Sound(const void* data, std::size_t bytes) const {
  if (!checks_) return true;
  Checks& checks = *checks_;
  const auto at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(data) - checks.arrays);
  if (bytes == 0) return true;
  if (at >= checks.bytes || bytes > checks.bytes - at) {  // never, for the arrays lie inside
    checks.damaged = true;
    return false;
  }
  for (std::size_t part = at / kCheckedPart; part <= (at + bytes - 1) / kCheckedPart; ++part) {
    std::atomic<std::uint64_t>& word = checks.checked[part / 64];
    const std::uint64_t bit = std::uint64_t{1} << (part % 64);
    if (word.load(std::memory_order_relaxed) & bit) continue;
    const std::size_t begin = part * kCheckedPart;
    const std::size_t size = std::min(kCheckedPart, checks.bytes - begin);
    if (XXH3_64bits(checks.arrays + begin, size) != checks.sums[part]) {
      checks.damaged = true;
      return false;
    }
    word.fetch_or(bit, std::memory_order_relaxed);
  }
  return true;
}

// Counting bits is most of a look-up's work: where the processor has an instruction for it, a
// copy of this function that uses it is chosen when the program starts.
__attribute__((target_clones("popcnt", "default")))
bool LookalikeIndex::FindInto(std::span<const std::uint64_t> queries, int max_distance, std::vector<Found>& out) const {
  if (max_distance < 0 || tables_.empty()) return true;
  if (Damaged()) return false;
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
  // A file's first look-ups read the parts they need (ColdParts); the others read the arrays
  // where they lie, each part checked the first time.
  std::optional<ColdParts> cold;
  if (checks_ && checks_->cold_left.load(std::memory_order_relaxed) > 0 &&
      checks_->cold_left.fetch_sub(1, std::memory_order_relaxed) > 0)
    cold.emplace(*checks_);
  auto read = [&](const void* at, void* to, std::size_t n) {
    if (cold) return cold->Read(at, to, n);
    if (!Sound(at, n)) return false;
    std::memcpy(to, at, n);
    return true;
  };
  // The tables are far larger than the caches, so each probe is a wait for memory: the waits
  // are overlapped by asking for every start first, then for every run of entries, then reading.
  if (!cold) {
    for (const Probe& p : probes) __builtin_prefetch(&tables_[p.table].starts[p.key >> tables_[p.table].shift]);
  }
  for (Probe& p : probes) {
    const Table& table = tables_[p.table];
    const std::uint64_t start = p.key >> table.shift;
    std::uint32_t bounds[2];
    if (!read(&table.starts[start], bounds, sizeof bounds)) return false;
    // Clamped, so that a damaged file mapped from disk never sends a look-up outside the arrays.
    p.end = std::min<std::uint32_t>(bounds[1], static_cast<std::uint32_t>(size_));
    p.begin = std::min(bounds[0], p.end);
    if (!cold && p.begin < p.end) __builtin_prefetch(&table.hashes[p.begin]);
  }
  std::vector<std::uint64_t> run;  // a cold look-up's copy of the entries of a probe
  for (const Probe& p : probes) {
    const Table& table = tables_[p.table];
    const std::uint64_t query = queries[p.query];
    const int flips = p.flips;
    const std::uint32_t count = p.end - p.begin;
    const std::uint64_t* hashes = &table.hashes[p.begin];
    if (cold) {
      run.resize(count);
      if (!cold->Read(hashes, run.data(), count * sizeof(std::uint64_t))) return false;
      hashes = run.data();
    } else if (!Sound(hashes, count * sizeof(std::uint64_t))) {
      return false;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
      const std::uint64_t hash = hashes[i];
      const std::uint64_t difference = hash ^ query;
      const int distance = std::popcount(difference);
      if (distance > max_distance) continue;
      // Found once only: at this probe's own key value (a start holds several values), and at
      // the first key in which it is within the radius.
      if (std::popcount(difference & table.mask) != flips || Key(hash, table.mask) != p.key) continue;
      bool earlier = false;
      for (std::size_t e = 0; e < p.table && !earlier; ++e) earlier = std::popcount(difference & tables_[e].mask) <= radius;
      if (earlier) continue;
      std::uint32_t id = 0;
      if (!read(&table.ids[p.begin + i], &id, sizeof id)) return false;
      out.push_back({id, distance, hash});
    }
  }
  return true;
}

namespace {

void Sort(std::vector<LookalikeIndex::Match>& matches) {
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
}

// The matches of what FindInto found (a template: its type is the index's own).
template <typename Found>
std::vector<LookalikeIndex::Match> Matches(const std::vector<Found>& found) {
  std::vector<LookalikeIndex::Match> matches;
  matches.reserve(found.size());
  for (const auto& f : found) matches.push_back({f.id, f.distance});
  return matches;
}

}  // namespace

std::vector<LookalikeIndex::Match> LookalikeIndex::Find(std::uint64_t hash, int max_distance) const {
  std::vector<Found> found;
  if (!FindInto(std::span(&hash, 1), max_distance, found)) return {};
  std::vector<Match> matches = Matches(found);
  Sort(matches);
  return matches;
}

std::vector<LookalikeIndex::Match> LookalikeIndex::FindAnyTurn(const PerceptualHashes& picture, int max_distance) const {
  std::vector<Found> found;
  if (!FindInto(picture.turns, max_distance, found)) return {};
  std::vector<Match> matches = Matches(found);
  // An entry near two turns (a picture that looks the same turned) is kept at its nearest.
  std::sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) {
    return a.id != b.id ? a.id < b.id : a.distance < b.distance;
  });
  matches.erase(std::unique(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.id == b.id; }),
                matches.end());
  Sort(matches);
  return matches;
}

std::optional<std::vector<std::uint64_t>> LookalikeIndex::NearFingerprints(std::span<const std::uint64_t> turns,
                                                                           int max_distance) const {
  std::vector<Found> found;
  if (!FindInto(turns, max_distance, found)) return std::nullopt;
  std::vector<std::uint64_t> near;
  near.reserve(found.size());
  for (const Found& f : found) near.push_back(f.hash);
  std::sort(near.begin(), near.end());
  near.erase(std::unique(near.begin(), near.end()), near.end());
  return near;
}

std::optional<std::vector<std::uint64_t>> LookalikeIndex::Fingerprints() const {
  if (tables_.empty() || size_ == 0) return std::vector<std::uint64_t>{};
  const Table& table = tables_[0];
  if (!Sound(&table.hashes[0], size_ * sizeof(std::uint64_t))) return std::nullopt;
  return std::vector<std::uint64_t>(&table.hashes[0], &table.hashes[0] + size_);
}

// The file: a header of 64 bytes ("TAVLOOK1", u32 version 2, u32 keys, u64 entries, u64 the
// checksum of the first 256 bytes with these 8 zero), 64 bytes of the caller's label, eight slots
// of 16 bytes for the keys (u64 mask, u32 key bits, u32 shift), then for each key its arrays, each
// starting at a multiple of 64 bytes so that it is aligned in the mapping:
//   u32 starts[2^(bits - shift) + 1], u64 fingerprints[entries], u32 ids[entries]
// and last, at a multiple of 64, a u64 checksum (XXH3) of each 512 bytes from the first array to
// the end of the last (the last part may be shorter). The file is exactly that long. Integers
// are in the machine's own byte order; on a machine of the other order the version reads wrong
// and the file is refused.
namespace {

constexpr char kMagic[8] = {'T', 'A', 'V', 'L', 'O', 'O', 'K', '1'};
constexpr std::uint32_t kVersion = 2;
constexpr std::size_t kHeaderBytes = 64;
constexpr std::size_t kLabelAt = 64;
constexpr std::size_t kKeysAt = 128;
constexpr std::size_t kArraysAt = 256;

std::uint64_t Aligned(std::uint64_t at) { return (at + 63) / 64 * 64; }

struct FileHeader {
  char magic[8];
  std::uint32_t version, keys;
  std::uint64_t entries;
  std::uint64_t checksum;
};
constexpr std::size_t kChecksumAt = 24;
static_assert(offsetof(FileHeader, checksum) == kChecksumAt);
struct KeyHeader {
  std::uint64_t mask;
  std::uint32_t bits, shift;
};

bool WriteAll(int fd, const void* data, std::size_t size) {
  const auto* p = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, p, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    p += n;
    size -= static_cast<std::size_t>(n);
  }
  return true;
}

// Writes the arrays through a buffer, summing each 512 bytes as they pass.
class SummedWriter {
 public:
  explicit SummedWriter(int fd) : fd_(fd) { buffer_.reserve(kBuffer); }
  bool Put(const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (ok_ && size > 0) {
      const std::size_t n = std::min(size, kBuffer - buffer_.size());
      buffer_.append(p, n);
      p += n;
      size -= n;
      at_ += n;
      if (buffer_.size() == kBuffer) Flush(false);
    }
    return ok_;
  }
  bool Pad() {
    static const char zeros[64] = {};
    return Put(zeros, static_cast<std::size_t>(Aligned(at_) - at_));
  }
  // The arrays are done: the rest is summed, and the sums follow at a multiple of 64.
  bool Finish() {
    Flush(true);
    static const char zeros[64] = {};
    return ok_ && WriteAll(fd_, zeros, static_cast<std::size_t>(Aligned(at_) - at_)) &&
           WriteAll(fd_, sums_.data(), sums_.size() * sizeof(std::uint64_t));
  }
  std::uint64_t at() const { return at_; }

 private:
  static constexpr std::size_t kBuffer = 1 << 20;  // a multiple of the part
  void Flush(bool last) {
    // Every part whole but, at the end, the last (what Finish pads is not summed).
    std::size_t summed = 0;
    while (buffer_.size() - summed >= kCheckedPart || (last && summed < buffer_.size())) {
      const std::size_t n = std::min(kCheckedPart, buffer_.size() - summed);
      sums_.push_back(XXH3_64bits(buffer_.data() + summed, n));
      summed += n;
    }
    ok_ = ok_ && WriteAll(fd_, buffer_.data(), buffer_.size());
    buffer_.clear();
  }
  int fd_;
  bool ok_ = true;
  std::uint64_t at_ = kArraysAt;
  std::string buffer_;
  std::vector<std::uint64_t> sums_;
};

std::uint64_t HeadChecksum(const std::uint8_t* head) {
  std::uint8_t copy[kArraysAt];
  std::memcpy(copy, head, sizeof copy);
  std::memset(copy + kChecksumAt, 0, sizeof(std::uint64_t));
  return XXH3_64bits(copy, sizeof copy);
}

}  // namespace

bool LookalikeIndex::Save(const std::string& path, const Label& label, const std::string& made) const {
  const std::string temporary = made.empty() ? path + ".tmp" : made;
  ::unlink(temporary.c_str());  // left by a crash
  const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::uint8_t head[kArraysAt] = {};
  FileHeader header{};
  std::memcpy(header.magic, kMagic, sizeof kMagic);
  header.version = kVersion;
  header.keys = static_cast<std::uint32_t>(tables_.size());
  header.entries = size_;
  std::memcpy(head, &header, sizeof header);
  std::memcpy(head + kLabelAt, label.data(), label.size());
  for (std::size_t t = 0; t < tables_.size(); ++t) {
    const KeyHeader key{tables_[t].mask, static_cast<std::uint32_t>(tables_[t].bits), static_cast<std::uint32_t>(tables_[t].shift)};
    std::memcpy(head + kKeysAt + t * sizeof key, &key, sizeof key);
  }
  const std::uint64_t checksum = HeadChecksum(head);
  std::memcpy(head + kChecksumAt, &checksum, sizeof checksum);
  bool ok = WriteAll(fd, head, sizeof head);
  SummedWriter out(fd);
  for (const Table& table : tables_) {
    const std::size_t starts = (std::size_t{1} << (table.bits - table.shift)) + 1;
    ok = ok && out.Pad() && out.Put(&table.starts[0], starts * sizeof(std::uint32_t));
    ok = ok && out.Pad() && (size_ == 0 || out.Put(&table.hashes[0], size_ * sizeof(std::uint64_t)));
    ok = ok && out.Pad() && (size_ == 0 || out.Put(&table.ids[0], size_ * sizeof(std::uint32_t)));
  }
  ok = ok && out.Finish();
  ok = ok && ::fsync(fd) == 0;
  ok = ::close(fd) == 0 && ok;
  if (ok) ok = ::rename(temporary.c_str(), path.c_str()) == 0;
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

std::optional<LookalikeIndex> LookalikeIndex::Open(const std::string& path, Label* label) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return std::nullopt;
  struct stat seen {};
  if (::fstat(fd, &seen) != 0 || !S_ISREG(seen.st_mode) || seen.st_size < static_cast<off_t>(kArraysAt)) {
    ::close(fd);
    return std::nullopt;
  }
  const auto length = static_cast<std::size_t>(seen.st_size);
  void* mapped = ::mmap(nullptr, length, PROT_READ, MAP_SHARED, fd, 0);
  if (mapped == MAP_FAILED) {
    ::close(fd);
    return std::nullopt;
  }
  // Kept open for the first look-ups, which read it (ColdParts); the mapping keeps it too.
  struct CloseUnlessKept {
    int fd;
    ~CloseUnlessKept() {
      if (fd >= 0) ::close(fd);
    }
  } file{fd};
  const std::shared_ptr<const void> mapping(mapped, [length](const void* p) { ::munmap(const_cast<void*>(p), length); });
  const auto* bytes = static_cast<const std::uint8_t*>(mapped);

  FileHeader header{};
  std::memcpy(&header, bytes, sizeof header);
  // Two keys at least: with one, a look-up would try every way to flip 8 of 64 bits.
  if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0 || header.version != kVersion || header.keys < 2 ||
      header.keys > 8 || header.entries > 0xFFFFFFFFull || header.checksum != HeadChecksum(bytes)) {
    return std::nullopt;
  }
  LookalikeIndex index;
  index.size_ = static_cast<std::size_t>(header.entries);
  index.tables_.resize(header.keys);
  std::uint64_t at = kArraysAt;
  for (std::size_t t = 0; t < header.keys; ++t) {
    KeyHeader key{};
    std::memcpy(&key, bytes + kKeysAt + t * sizeof key, sizeof key);
    Table& table = index.tables_[t];
    // The keys are dealt as the index deals them, bit i to key i mod keys, and nothing else.
    std::uint64_t dealt = 0;
    for (std::uint32_t bit = static_cast<std::uint32_t>(t); bit < 64; bit += header.keys) dealt |= std::uint64_t{1} << bit;
    table.mask = key.mask;
    table.bits = std::popcount(key.mask);
    if (key.mask != dealt || static_cast<int>(key.bits) != table.bits || key.shift > key.bits ||
        key.bits - key.shift > 24)
      return std::nullopt;
    table.shift = static_cast<int>(key.shift);
    table.flips = Flips(table.bits, kKeptRadius);
    const std::uint64_t starts = (std::uint64_t{1} << (key.bits - key.shift)) + 1;
    const std::uint64_t sizes[3] = {starts * 4, header.entries * 8, header.entries * 4};
    std::uint64_t offsets[3];
    for (int a = 0; a < 3; ++a) {
      at = Aligned(at);
      offsets[a] = at;
      at += sizes[a];
    }
    if (at > length) return std::nullopt;  // cut short
    table.starts.View(reinterpret_cast<const std::uint32_t*>(bytes + offsets[0]), mapping);
    table.hashes.View(reinterpret_cast<const std::uint64_t*>(bytes + offsets[1]), mapping);
    table.ids.View(reinterpret_cast<const std::uint32_t*>(bytes + offsets[2]), mapping);
  }
  // The sums, one for each part of the arrays, end the file exactly.
  const std::uint64_t arrays = at - kArraysAt;
  const std::uint64_t parts = (arrays + kCheckedPart - 1) / kCheckedPart;
  const std::uint64_t sums_at = Aligned(at);
  if (sums_at + parts * sizeof(std::uint64_t) != length) return std::nullopt;
  auto checks = std::make_shared<Checks>();
  checks->arrays = bytes + kArraysAt;
  checks->bytes = static_cast<std::size_t>(arrays);
  checks->sums = reinterpret_cast<const std::uint64_t*>(bytes + sums_at);
  checks->checked = std::make_unique<std::atomic<std::uint64_t>[]>(static_cast<std::size_t>(parts / 64 + 1));
  checks->arrays_at = kArraysAt;
  checks->fd = std::exchange(file.fd, -1);
  checks->cold_left = kColdLookups;
  index.checks_ = std::move(checks);
  if (label) std::memcpy(label->data(), bytes + kLabelAt, label->size());
  return index;
}

}  // namespace pictures
