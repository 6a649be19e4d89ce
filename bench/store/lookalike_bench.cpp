// Pictures in the catalogue at scale: N pictures (N = 1,000,000 by default,
// TAVROLIN_BENCH_PICTURES to change it), each under a full name of its own with its fingerprint,
// the identity of its image data and a perceptual fingerprint drawn at random.
//  - CheckSameName: today's exact check, a catalogued name with its own picture (present).
//  - CheckLookalike: a new name whose picture is 3 bits from a catalogued one's (similar).
//  - CheckNewPicture: a new name and a random picture (absent, or for about 1 in 100 at ten
//    million, similar to a random look): every block of the look-alike query is looked up and
//    nothing is found, which is what most of a card costs.
//  Each of these two with the store's own indexes (/0: the catalogue opened to read, with no
//  index of looks kept as a file and none to be made) and with that file (/1, made first).
//  - CheckCard: a card of 1,000 new pictures, in slices of one read each, as check does it: with
//    the store's indexes alone (/0), and as check and add do (/1, cli/many_lookalikes.h), with
//    the file of looks there.
//  The decode of the file checked is not counted: the queries carry its fingerprints.
//  - MakeLooksFile: the file of looks made from every look of the store.
//  - companion_bytes_per_picture: the companion store's size divided by the pictures it holds;
//    looks_file_bytes_per_picture: the same of the file of looks.
// Files live under $TAVROLIN_BENCH_DIR (default /tmp/tavrolin-bench), read warm.

#include <benchmark/benchmark.h>

#include <bit>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/store/corpus.h"
#include "cli/many_lookalikes.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace fs = std::filesystem;

namespace {

std::int64_t Pictures() {
  const char* text = std::getenv("TAVROLIN_BENCH_PICTURES");
  const long long value = text && *text ? std::atoll(text) : 0;
  return value > 0 ? value : 1'000'000;
}

std::uint64_t Mix(std::uint64_t x) {
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Picture i: its bytes, its image data and its look, all as good as random.
names::Fingerprint PrintOf(std::int64_t i) {
  const auto value = static_cast<std::uint64_t>(i);
  return {100000 + Mix(value) % 5000000, 1700000000000000000 + i, {Mix(value ^ 1), Mix(value ^ 2)}};
}
fullcat::PictureKeys KeysOf(std::int64_t i) {
  const auto value = static_cast<std::uint64_t>(i);
  return {names::ContentHash{Mix(value ^ 3), Mix(value ^ 4)}, Mix(value ^ 5), "2024-06-01T10:11:12"};
}
std::string NameOfPicture(std::int64_t i) { return "IMG_2024" + NameOf(i) + " (" + std::to_string(i % 7) + ").jpg"; }

fullcat::LookalikeQuery QueryOf(std::uint64_t look) {
  // The other turns of a real picture are as far from its look as any other picture's.
  return {{look, Mix(look ^ 6), Mix(look ^ 7), Mix(look ^ 8)}};
}

void Die(const char* what) {
  std::fprintf(stderr, "lookalike_bench: %s\n", what);
  std::exit(1);
}

// The catalogue, built once and kept.
const std::string& Catalogue() {
  static const std::string folder = [] {
    const std::string folder = BenchRoot() + "/pictures/" + std::to_string(Pictures());
    if (fs::exists(folder + "/complete")) return folder;
    fs::remove_all(folder);
    fs::create_directories(folder);
    if (Fcpopen(0, folder.c_str()) != 0 || fullcat::Open(0, folder.c_str()) != 0) Die("cannot open the catalogue");
    constexpr std::int64_t kBatch = 250000;
    for (std::int64_t first = 0; first < Pictures(); first += kBatch) {
      std::vector<fullcat::NewEntry> entries;
      for (std::int64_t i = first; i < std::min(Pictures(), first + kBatch); ++i)
        entries.push_back({NameOfPicture(i), "06/01/24", PrintOf(i), KeysOf(i)});
      fullcat::Add(0, entries);
    }
    if (fullcat::Count() != Pictures()) Die("the catalogue is not whole");
    fullcat::Close();
    Fcpquit();
    std::FILE* mark = std::fopen((folder + "/complete").c_str(), "w");
    if (mark) std::fclose(mark);
    return folder;
  }();
  return folder;
}

std::string LooksFile() { return Catalogue() + "/compfile.lks"; }

// The catalogue opened; with_file: with the file of looks (made when missing), else opened to
// read with none, and with no cache folder to make one in.
class Opened {
 public:
  explicit Opened(bool with_file = true) {
    const FcpAccess access = with_file ? FcpAccess::Write : FcpAccess::Read;
    if (!with_file) {
      std::remove(LooksFile().c_str());
      setenv("XDG_CACHE_HOME", "/proc/no-cache-here", 1);
    }
    if (Fcpopen(0, Catalogue().c_str(), access) != 0 || fullcat::Open(0, Catalogue().c_str(), access) != 0)
      Die("cannot open");
    if (with_file && !fullcat::LooksKeptApart()) Die("cannot make the file of looks");
  }
  ~Opened() {
    fullcat::Close();
    Fcpquit();
  }
  std::int64_t Next() { return std::uniform_int_distribution<std::int64_t>(0, Pictures() - 1)(random_); }

 private:
  std::mt19937_64 random_{42};
};

void BM_CheckSameName(benchmark::State& state) {
  Opened catalogue;
  for (auto _ : state) {
    const std::int64_t i = catalogue.Next();
    const fullcat::CheckedFile file{PrintOf(i), KeysOf(i), QueryOf(*KeysOf(i).perceptual)};
    if (fullcat::Check(0, NameOfPicture(i), file).result != fullcat::CheckResult::Present) state.SkipWithError("not present");
  }
}

void BM_CheckLookalike(benchmark::State& state) {
  Opened catalogue(state.range(0) != 0);
  for (auto _ : state) {
    const std::int64_t i = catalogue.Next();
    const std::uint64_t look = *KeysOf(i).perceptual ^ 0x8000000100000001ull;  // 3 bits off
    const fullcat::CheckedFile file{PrintOf(Pictures() + i), {}, QueryOf(look)};
    if (fullcat::Check(0, "resized " + std::to_string(i) + ".jpg", file).result != fullcat::CheckResult::Similar)
      state.SkipWithError("not similar");
  }
}

void BM_CheckNewPicture(benchmark::State& state) {
  Opened catalogue(state.range(0) != 0);
  std::uint64_t n = 0, similar = 0;
  for (auto _ : state) {
    const std::int64_t i = Pictures() + static_cast<std::int64_t>(n++);
    const fullcat::CheckedFile file{PrintOf(i), KeysOf(i), QueryOf(*KeysOf(i).perceptual)};
    // Among ten million random looks, about one in a hundred random pictures has one within
    // the distance of a look-alike: that is found, at the same cost.
    const fullcat::CheckResult result = fullcat::Check(0, NameOfPicture(i), file).result;
    if (result == fullcat::CheckResult::Similar) ++similar;
    else if (result != fullcat::CheckResult::Absent) state.SkipWithError("neither absent nor similar");
  }
  state.counters["similar"] = benchmark::Counter(static_cast<double>(similar), benchmark::Counter::kAvgIterations);
}

void BM_CheckCard(benchmark::State& state) {
  const bool own_index = state.range(0) != 0;
  Opened catalogue(own_index);
  constexpr int kCard = 1000, kSlice = 1024;
  std::int64_t first = 2 * Pictures();
  for (auto _ : state) {
    ManyLookalikes lookalikes;  // one command's
    std::optional<fullcat::OneRead> slice;
    for (int n = 0; n < kCard; ++n) {
      if (n % kSlice == 0) slice.emplace(0);
      const std::int64_t i = first + n;
      fullcat::CheckedFile file{PrintOf(i), KeysOf(i), QueryOf(*KeysOf(i).perceptual)};
      if (own_index) lookalikes.Prepare(file);
      benchmark::DoNotOptimize(fullcat::Check(0, NameOfPicture(i), file));
    }
    first += kCard;
  }
  state.SetLabel(own_index ? "1,000 new pictures, as a command asks them" : "1,000 new pictures, the store's indexes");
}

void BM_MakeLooksFile(benchmark::State& state) {
  for (auto _ : state) {
    std::remove(LooksFile().c_str());
    Opened catalogue(true);
  }
}

void BM_CompanionSize(benchmark::State& state) {
  Opened catalogue;
  for (auto _ : state) benchmark::DoNotOptimize(fullcat::Count());
  std::uintmax_t bytes = 0;
  for (const char* file : {"/compfile.db", "/compfile.db-journal"}) {
    std::error_code ignored;
    const std::uintmax_t size = fs::file_size(Catalogue() + file, ignored);
    if (!ignored) bytes += size;
  }
  state.counters["companion_bytes_per_picture"] = static_cast<double>(bytes) / static_cast<double>(Pictures());
  std::error_code ignored;
  const std::uintmax_t looks = fs::file_size(LooksFile(), ignored);
  if (!ignored) state.counters["looks_file_bytes_per_picture"] = static_cast<double>(looks) / static_cast<double>(Pictures());
}

BENCHMARK(BM_CheckSameName)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckLookalike)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckNewPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CheckCard)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakeLooksFile)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompanionSize)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
