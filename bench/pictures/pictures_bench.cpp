// The look-alike index at ten million random fingerprints, with near neighbours planted for the
// queries: building it, one look-up of a fingerprint and one of a picture in all four turns, and
// the same from the index's file, mapped afresh for each look-up. The
// yardstick is an exact `check` of one name in tavrolin-cli, about 3 ms as a whole process
// (README); a look-up here is part of such a process.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <random>
#include <vector>

#include "pictures/lookalike_index.h"

namespace {

constexpr std::size_t kEntries = 10'000'000;
constexpr int kQueries = 4096;

struct Catalogue {
  std::vector<std::uint64_t> hashes;
  std::vector<std::uint32_t> ids;
  std::vector<pictures::PerceptualHashes> queries;
};

std::uint64_t FlipBits(std::uint64_t hash, int count, std::mt19937_64& random) {
  for (int flipped = 0; flipped < count;) {
    const std::uint64_t bit = std::uint64_t{1} << (random() % 64);
    if (hash & bit) continue;  // flip distinct bits: set only clear ones, then clear only set ones
    hash ^= bit;
    ++flipped;
  }
  return hash;
}

const Catalogue& TheCatalogue() {
  static const std::unique_ptr<Catalogue> catalogue = [] {
    auto c = std::make_unique<Catalogue>();
    std::mt19937_64 random(10);
    c->hashes.resize(kEntries);
    for (auto& h : c->hashes) h = random();
    c->ids.resize(kEntries);
    for (std::size_t i = 0; i < kEntries; ++i) c->ids[i] = static_cast<std::uint32_t>(i);
    // Each query is a picture whose turn k was catalogued with a few bits changed, and two more
    // copies of it at greater distances.
    for (int q = 0; q < kQueries; ++q) {
      pictures::PerceptualHashes query;
      for (auto& turn : query.turns) turn = random();
      const std::uint64_t catalogued = query.turns[static_cast<std::size_t>(q % 4)];
      for (int copy = 0; copy < 3; ++copy) {
        c->hashes[random() % kEntries] = FlipBits(catalogued, static_cast<int>(random() % 9), random);
      }
      c->queries.push_back(query);
    }
    return c;
  }();
  return *catalogue;
}

const pictures::LookalikeIndex& TheIndex(int blocks) {
  static std::unique_ptr<pictures::LookalikeIndex> indexes[9];
  auto& index = indexes[blocks];
  if (!index) index = std::make_unique<pictures::LookalikeIndex>(TheCatalogue().hashes, TheCatalogue().ids, blocks);
  return *index;
}

void BM_BuildIndex(benchmark::State& state) {
  const Catalogue& c = TheCatalogue();
  for (auto _ : state) {
    pictures::LookalikeIndex index(c.hashes, c.ids, static_cast<int>(state.range(0)));
    benchmark::DoNotOptimize(index.size());
  }
}
BENCHMARK(BM_BuildIndex)->Arg(3)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FindOneFingerprint(benchmark::State& state) {
  const auto& index = TheIndex(static_cast<int>(state.range(0)));
  const auto& queries = TheCatalogue().queries;
  std::size_t q = 0, found = 0;
  for (auto _ : state) {
    const auto& query = queries[q++ % queries.size()];
    found += index.Find(query.turns[q % 4], static_cast<int>(state.range(1))).size();
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindOneFingerprint)->Args({3, 8})->Args({4, 7})->Args({4, 8})->Unit(benchmark::kMicrosecond);

void BM_FindPictureInAllTurns(benchmark::State& state) {
  const auto& index = TheIndex(static_cast<int>(state.range(0)));
  const auto& queries = TheCatalogue().queries;
  std::size_t q = 0, found = 0;
  for (auto _ : state) found += index.FindAnyTurn(queries[q++ % queries.size()], static_cast<int>(state.range(1))).size();
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FindPictureInAllTurns)->Args({3, 8})->Args({4, 7})->Args({4, 8})->Unit(benchmark::kMicrosecond);

// What a command of the CLI would do: map the index's file (in the page cache) and look up one
// picture in all four turns.
void BM_OpenFileAndFindPicture(benchmark::State& state) {
  const std::string path = "/tmp/tavrolin-pictures-bench.idx";
  if (!TheIndex(3).Save(path)) {
    state.SkipWithError("cannot write the index's file");
    return;
  }
  const auto& queries = TheCatalogue().queries;
  std::size_t q = 0, found = 0;
  for (auto _ : state) {
    const auto index = pictures::LookalikeIndex::Open(path);
    found += index->FindAnyTurn(queries[q++ % queries.size()]).size();
  }
  state.counters["found"] = benchmark::Counter(static_cast<double>(found), benchmark::Counter::kAvgIterations);
  std::remove(path.c_str());
}
BENCHMARK(BM_OpenFileAndFindPicture)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
