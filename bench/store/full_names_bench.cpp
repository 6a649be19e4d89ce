// Full names beside 8.3 names: a catalogue of N 8.3 names and N full names (N = 1,000,000 by
// default, TAVROLIN_BENCH_FULL_NAMES to change it), each with a fingerprint.
//  - Lookups: Fcpget of an 8.3 name; Find and Check of an 8.3 name and of a full name through
//    the whole catalogue; Check of a new name whose content is catalogued (a copy) or not.
//  - A batch add of N names into an empty catalogue: 8.3 names through Fcpadd, the same through
//    the whole catalogue with and without fingerprints, and N full names with and without them.
//    Full names show x_eight_three: their time divided by that of the 8.3 names through Fcpadd.
//  - Listing 16 entries from a key (a full name's beginning, an 8.3 name's), as list -n 16 and the
//    Search dialog's match list do, and the count of entries, as the window shows at its start:
//    neither may read more than what it answers with.
//  - The companion store's size: companion_bytes_per_entry, its bytes (with its journal) divided
//    by the entries that it holds.
// Files live under $TAVROLIN_BENCH_DIR (default /tmp/tavrolin-bench), read warm.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "bench/store/corpus.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

std::int64_t Entries() {
  const char* text = std::getenv("TAVROLIN_BENCH_FULL_NAMES");
  const long long value = text && *text ? std::atoll(text) : 0;
  return value > 0 ? value : 1'000'000;
}

names::Fingerprint PrintOf(std::int64_t content) {
  const auto value = static_cast<std::uint64_t>(content);
  return {100000 + value % 5000000, 1700000000000000000 + content,
          {value * 0x9E3779B97F4A7C15ull ^ 0x1234, ~value * 0xBF58476D1CE4E5B9ull}};
}

// A phone camera's name for number i: distinct for every i, sharing long beginnings.
std::string FullNameOf(std::int64_t i) {
  const std::string digits = NameOf(i);
  return "IMG_2024" + digits.substr(0, 4) + "_" + digits.substr(4) + " (" + std::to_string(i % 7) + ").jpg";
}
std::string EightThreeNameOf(std::int64_t i) { return NameOf(i) + ".JPG"; }

std::vector<fullcat::NewEntry> EntriesOf(bool full, bool printed, std::int64_t count) {
  std::vector<fullcat::NewEntry> entries;
  entries.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    entries.push_back({full ? FullNameOf(i) : EightThreeNameOf(i), "12/22/26",
                       printed ? std::optional(PrintOf(full ? count + i : i)) : std::nullopt});
  }
  return entries;
}

std::string FreshFolder(const std::string& name) {
  const std::string folder = BenchRoot() + "/full-names/" + name;
  fs::remove_all(folder);
  fs::create_directories(folder);
  return folder;
}

void Die(const char* what) {
  std::fprintf(stderr, "full_names_bench: %s\n", what);
  std::exit(1);
}

void OpenBoth(const std::string& folder) {
  if (Fcpopen(0, folder.c_str()) != 0 || fullcat::Open(0, folder.c_str()) != 0) Die("cannot open the catalogue");
}
void CloseBoth() {
  fullcat::Close();
  Fcpquit();
}

double CompanionBytesPerEntry(const std::string& folder) {
  std::uintmax_t bytes = 0;
  for (const char* file : {"/compfile.db", "/compfile.db-journal"}) {
    std::error_code ignored;
    const std::uintmax_t size = fs::file_size(folder + file, ignored);
    if (!ignored) bytes += size;
  }
  const std::int64_t entries = fullcat::Count();
  return entries > 0 ? static_cast<double>(bytes) / static_cast<double>(entries) : 0;
}

// The catalogue of the lookups, built once and kept.
const std::string& LookupCatalogue() {
  static const std::string folder = [] {
    const std::string folder = BenchRoot() + "/full-names/lookup-" + std::to_string(Entries());
    if (fs::exists(folder + "/complete")) return folder;
    FreshFolder("lookup-" + std::to_string(Entries()));
    OpenBoth(folder);
    for (bool full : {false, true}) {
      const std::vector<fullcat::NewEntry> entries = EntriesOf(full, true, Entries());
      fullcat::Add(0, entries);
    }
    if (fullcat::Count() != 2 * Entries()) Die("the lookup catalogue is not whole");
    CloseBoth();
    std::FILE* mark = std::fopen((folder + "/complete").c_str(), "w");
    if (mark) std::fclose(mark);
    return folder;
  }();
  return folder;
}

class Lookups {
 public:
  Lookups() { OpenBoth(LookupCatalogue()); }
  ~Lookups() { CloseBoth(); }
  // Numbers of entries in a random order, the same each run.
  std::int64_t Next() { return std::uniform_int_distribution<std::int64_t>(0, Entries() - 1)(random_); }

 private:
  std::mt19937_64 random_{42};
};

void BM_Fcpget(benchmark::State& state) {
  Lookups lookups;
  for (auto _ : state) {
    recform rec{};
    const std::string picid = NameOf(lookups.Next());
    std::memcpy(rec.picid, picid.data(), picid.size());
    benchmark::DoNotOptimize(Fcpget(0, &rec));
  }
}

void BM_Find(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  Lookups lookups;
  for (auto _ : state) {
    const std::int64_t i = lookups.Next();
    const std::optional<fullcat::Entry> entry = fullcat::Find(0, full ? FullNameOf(i) : EightThreeNameOf(i));
    if (!entry) state.SkipWithError("not found");
  }
  state.SetLabel(full ? "full names" : "8.3 names");
}

void BM_Check(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  Lookups lookups;
  for (auto _ : state) {
    const std::int64_t i = lookups.Next();
    const fullcat::CheckAnswer answer =
        fullcat::Check(0, full ? FullNameOf(i) : EightThreeNameOf(i), PrintOf(full ? Entries() + i : i));
    if (answer.result != fullcat::CheckResult::Present) state.SkipWithError("not present");
  }
  state.SetLabel(full ? "full names, same file" : "8.3 names, same file");
}

void BM_CheckNewName(benchmark::State& state) {
  const bool copy = state.range(0) != 0;
  Lookups lookups;
  for (auto _ : state) {
    const std::int64_t i = lookups.Next();
    const fullcat::CheckAnswer answer =
        fullcat::Check(0, "renamed " + std::to_string(i) + ".jpg", PrintOf(copy ? Entries() + i : 3 * Entries() + i));
    if (answer.result != (copy ? fullcat::CheckResult::Copy : fullcat::CheckResult::Absent))
      state.SkipWithError("wrong answer");
  }
  state.SetLabel(copy ? "a renamed copy" : "new content");
}

// The pages of an export and of list after the first: 16 entries after a listed one, with
// records, both kinds.
void BM_ListAfter(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  Lookups lookups;
  for (auto _ : state) {
    const std::string name = full ? FullNameOf(lookups.Next()) : EightThreeNameOf(lookups.Next());
    const std::vector<fullcat::Entry> first = fullcat::List(0, name.substr(0, full ? 14 : 5),
                                                            full ? fullcat::Asked::Name : fullcat::Asked::Key, 1,
                                                            fullcat::ListDetail::Names);
    if (first.empty()) state.SkipWithError("nothing listed");
    const std::vector<fullcat::Entry> entries = fullcat::ListAfter(0, first.front(), 1, 16, fullcat::ListDetail::Records);
    if (entries.size() != 16) state.SkipWithError("fewer than 16");
  }
  state.SetLabel(full ? "one listed from a full name, then 16 after it" : "one listed from an 8.3 key, then 16 after it");
}

// The listing of the match lists and of list: 16 names, both kinds, no record read for the order
// but where a full name of the same base stands beside an 8.3 name; with Records, as list --long.
void BM_List(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const fullcat::ListDetail detail = state.range(1) != 0 ? fullcat::ListDetail::Records : fullcat::ListDetail::Names;
  Lookups lookups;
  for (auto _ : state) {
    const std::string name = full ? FullNameOf(lookups.Next()) : EightThreeNameOf(lookups.Next());
    const std::vector<fullcat::Entry> entries =
        fullcat::List(0, name.substr(0, full ? 14 : 5), full ? fullcat::Asked::Name : fullcat::Asked::Key, 16, detail);
    if (entries.size() != 16) state.SkipWithError("fewer than 16");
  }
  state.SetLabel(std::string(full ? "from a full name's beginning" : "from an 8.3 key") +
                 (detail == fullcat::ListDetail::Records ? ", with records" : ""));
}

void BM_Count(benchmark::State& state) {
  Lookups lookups;
  for (auto _ : state) {
    if (fullcat::Count() != 2 * Entries()) state.SkipWithError("wrong count");
  }
}

double& EightThreeBatchSeconds() {
  static double seconds = 0;
  return seconds;
}

// 8.3 names through Fcpadd, one batch.
void BM_BatchAddFcpadd(benchmark::State& state) {
  std::vector<recform> records;
  for (std::int64_t i = 0; i < Entries(); ++i) {
    recform rec{};
    const std::string picid = NameOf(i);
    std::memcpy(rec.picid, picid.data(), picid.size());
    std::memcpy(rec.ext, "JPG", 3);
    std::memcpy(rec.date, "12/22/26", 8);
    records.push_back(rec);
  }
  for (auto _ : state) {
    const std::string folder = FreshFolder("batch-fcpadd");
    if (Fcpopen(0, folder.c_str()) != 0) Die("cannot open");
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < records.size(); ++i) Fcpadd(0, &records[i], static_cast<int>(records.size() - 1 - i));
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    EightThreeBatchSeconds() = seconds;
    if (FcpBatchAdded() != Entries()) state.SkipWithError("not all added");
    Fcpquit();
  }
  state.SetLabel("8.3 names");
}

// The same through the whole catalogue, or full names; with fingerprints or without.
void BM_BatchAdd(benchmark::State& state) {
  const bool full = state.range(0) != 0;
  const bool printed = state.range(1) != 0;
  const std::vector<fullcat::NewEntry> entries = EntriesOf(full, printed, Entries());
  for (auto _ : state) {
    const std::string folder = FreshFolder("batch");
    OpenBoth(folder);
    const Clock::time_point start = Clock::now();
    const std::vector<fullcat::AddResult> results = fullcat::Add(0, entries);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    state.SetIterationTime(seconds);
    if (std::count(results.begin(), results.end(), fullcat::AddResult::Added) != Entries())
      state.SkipWithError("not all added");
    if (EightThreeBatchSeconds() > 0) state.counters["x_eight_three"] = seconds / EightThreeBatchSeconds();
    if (full || printed) state.counters["companion_bytes_per_entry"] = CompanionBytesPerEntry(folder);
    CloseBoth();
  }
  state.SetLabel(std::string(full ? "full names" : "8.3 names") + (printed ? ", fingerprints" : ""));
}

}  // namespace

BENCHMARK(BM_Fcpget);
BENCHMARK(BM_Find)->Arg(0)->Arg(1);
BENCHMARK(BM_Check)->Arg(0)->Arg(1);
BENCHMARK(BM_CheckNewName)->Arg(1)->Arg(0);
BENCHMARK(BM_ListAfter)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_List)->Args({0, 0})->Args({1, 0})->Args({0, 1})->Args({1, 1})->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Count)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BatchAddFcpadd)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BatchAdd)
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
