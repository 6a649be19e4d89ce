// The index of fingerprints finds exactly what a scan of them all finds: every entry within the
// distance asked, each once, nearest first, for any number of keys; and a turned picture by its
// turns.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "pictures/lookalike_index.h"
#include "tests/support/temp_home.h"

namespace {

using pictures::LookalikeIndex;

std::vector<LookalikeIndex::Match> Scan(const std::vector<std::uint64_t>& hashes, const std::vector<std::uint32_t>& ids,
                                        std::uint64_t query, int max_distance) {
  std::vector<LookalikeIndex::Match> found;
  for (std::size_t i = 0; i < hashes.size(); ++i) {
    const int d = pictures::HammingDistance(hashes[i], query);
    if (d <= max_distance) found.push_back({ids[i], d});
  }
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.distance != b.distance ? a.distance < b.distance : a.id < b.id;
  });
  return found;
}

std::uint64_t FlipBits(std::uint64_t hash, int count, std::mt19937_64& random) {
  std::vector<int> bits(64);
  for (int i = 0; i < 64; ++i) bits[static_cast<std::size_t>(i)] = i;
  std::shuffle(bits.begin(), bits.end(), random);
  for (int i = 0; i < count; ++i) hash ^= std::uint64_t{1} << bits[static_cast<std::size_t>(i)];
  return hash;
}

TEST(LookalikeIndex, FindsWhatAScanFinds) {
  std::mt19937_64 random(19);
  std::vector<std::uint64_t> hashes;
  std::vector<std::uint32_t> ids;
  std::vector<std::uint64_t> queries;
  for (int i = 0; i < 20000; ++i) hashes.push_back(random());
  // Queries with neighbours planted at every distance from 0 to 16, some twice under one id.
  for (int q = 0; q < 40; ++q) {
    const std::uint64_t query = random();
    queries.push_back(query);
    for (int d = 0; d <= 16; ++d) hashes.push_back(FlipBits(query, d, random));
    hashes.push_back(query);
  }
  for (std::size_t i = 0; i < hashes.size(); ++i) ids.push_back(static_cast<std::uint32_t>(i % 15000));

  for (const int blocks : {1, 2, 3, 4, 5}) {
    const LookalikeIndex index(hashes, ids, blocks);
    EXPECT_EQ(index.size(), hashes.size());
    for (const int max_distance : {0, 2, 7, 8, 10, 12}) {
      // Long keys looked at far around cost too many look-ups for a test: a million at 32 bits by 6.
      if (max_distance / blocks > 3) continue;
      for (const std::uint64_t query : queries) {
        SCOPED_TRACE(testing::Message() << blocks << " keys, distance " << max_distance);
        ASSERT_EQ(index.Find(query, max_distance), Scan(hashes, ids, query, max_distance));
      }
    }
  }
}

TEST(LookalikeIndex, AFileOfItAnswersAsTheIndexDoes) {
  TempHome home;
  std::mt19937_64 random(7);
  std::vector<std::uint64_t> hashes;
  std::vector<std::uint32_t> ids;
  std::vector<std::uint64_t> queries;
  for (int i = 0; i < 5000; ++i) hashes.push_back(random());
  for (int q = 0; q < 20; ++q) {
    queries.push_back(random());
    for (int d = 0; d <= 9; ++d) hashes.push_back(FlipBits(queries.back(), d, random));
  }
  for (std::size_t i = 0; i < hashes.size(); ++i) ids.push_back(static_cast<std::uint32_t>(i * 3));
  const std::string path = home.host("lookalike.idx");
  LookalikeIndex::Label label{};
  label[0] = 'L';
  label[63] = 0x5A;
  for (const int blocks : {3, 4}) {
    const LookalikeIndex built(hashes, ids, blocks);
    ASSERT_TRUE(built.Save(path, label));
    LookalikeIndex::Label read{};
    const auto mapped = LookalikeIndex::Open(path, &read);
    ASSERT_TRUE(mapped.has_value());
    EXPECT_EQ(read, label);
    EXPECT_EQ(mapped->size(), hashes.size());
    // The first look-ups of a file read the parts they need, the later ones its mapping.
    for (const std::uint64_t query : queries) {
      ASSERT_EQ(mapped->Find(query), built.Find(query));
      const std::uint64_t turns[] = {query, ~query};
      ASSERT_EQ(mapped->NearFingerprints(turns), built.NearFingerprints(turns));
    }
    auto all = mapped->Fingerprints();
    ASSERT_TRUE(all.has_value());
    std::sort(all->begin(), all->end());
    std::vector<std::uint64_t> sorted = hashes;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(*all, sorted);
    EXPECT_FALSE(mapped->Damaged());
  }
  EXPECT_FALSE(home.exists("lookalike.idx.tmp"));

  // A file cut short, of another kind, with a changed header or label, or of one key (whose
  // look-ups would try every way to flip 8 of 64 bits) is refused.
  const std::string whole = home.read("lookalike.idx");
  std::string one_key = whole;
  one_key[12] = 1;
  const std::pair<const char*, std::string> refused[] = {
      {"short", whole.substr(0, whole.size() - 1)},
      {"longer", whole + std::string(8, '\0')},
      {"other", "TAVLOOK2" + whole.substr(8)},
      {"label", whole.substr(0, 70) + "x" + whole.substr(71)},
      {"one key", one_key},
  };
  for (const auto& [name, bytes] : refused) {
    SCOPED_TRACE(name);
    home.write("refused.idx", bytes);
    EXPECT_FALSE(LookalikeIndex::Open(home.host("refused.idx")).has_value());
  }
  EXPECT_FALSE(LookalikeIndex::Open(home.host("missing.idx")).has_value());

  // Damage in the arrays: starts that point anywhere (runs of 4G entries) are found by their
  // checksums as the look-ups read them; the look-ups then find nothing and say so, and read
  // nothing outside the file (the sanitizers' build would see it).
  std::string damaged = whole;
  for (std::size_t i = 256; i < 256 + 16384; ++i) damaged[i] = (i / 4) % 2 ? '\xFF' : '\0';
  home.write("damaged.idx", damaged);
  const auto opened = LookalikeIndex::Open(home.host("damaged.idx"));
  ASSERT_TRUE(opened.has_value());
  EXPECT_FALSE(opened->NearFingerprints(queries).has_value());
  EXPECT_TRUE(opened->Damaged());
  for (const std::uint64_t query : queries) {
    EXPECT_TRUE(opened->FindAnyTurn({{query, ~query, query ^ 0xFF, query >> 1}}).empty());
  }
}

TEST(LookalikeIndex, FindsAPictureByAnyOfItsTurnsOnce) {
  const std::vector<std::uint64_t> hashes = {0x0123456789ABCDEFull, 0xFEDCBA9876543210ull, 0x0F0F0F0F0F0F0F0Full};
  const std::vector<std::uint32_t> ids = {7, 8, 9};
  const LookalikeIndex index(hashes, ids);
  pictures::PerceptualHashes query;
  query.turns = {0xAAAAAAAAAAAAAAAAull, hashes[1] ^ 0x3, hashes[1] ^ 0x1, hashes[2] ^ 0x700};
  const std::vector<LookalikeIndex::Match> expected = {{8, 1}, {9, 3}};
  EXPECT_EQ(index.FindAnyTurn(query), expected);
  EXPECT_TRUE(LookalikeIndex().FindAnyTurn(query).empty());
}

}  // namespace
