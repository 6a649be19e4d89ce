// A batch of lookups, as `tavrolin-cli check` of many names makes it: 100,000 names, half of them
// catalogued, on a catalogue of 1,000,000 that only readers open, looked up in slices of 1,024
// names each of one read (fullcat::OneRead), beside the same names looked up one read each, and
// beside SQLite answering the same names from a table of the same records in one read
// transaction. The store and its companion are opened once, before the timing, as the CLI opens
// them once for a command. Files live under $TAVROLIN_BENCH_DIR (default /tmp/tavrolin-bench).

#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/store/sqlite_catalogue.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace {

constexpr std::int32_t kRecords = 1000000;
constexpr int kNames = 100000;
constexpr int kSlice = 1024;

std::string Folder() {
  const char* base = std::getenv("TAVROLIN_BENCH_DIR");
  return std::string(base ? base : "/tmp/tavrolin-bench") + "/batch-check";
}

recform Numbered(char letter, std::int64_t n) {
  recform record{};
  std::snprintf(record.picid, sizeof record.picid, "%c%07lld", letter, static_cast<long long>(n));
  std::strcpy(record.ext, "JPG");
  std::strcpy(record.date, "12/22/26");
  return record;
}

// The catalogue's two files written as they stand (records in a scattered order, then the count),
// an empty companion store beside them, and the same records in SQLite. Made once.
const std::string& Catalogue() {
  static const std::string folder = [] {
    const std::string made = Folder();
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made + "/cache");
    setenv("XDG_CACHE_HOME", (made + "/cache").c_str(), 1);
    std::vector<recform> records;
    records.reserve(kRecords);
    for (std::int32_t i = 0; i < kRecords; ++i) records.push_back(Numbered('R', i * 7919LL % kRecords));
    std::ofstream(made + "/compfile.dat", std::ios::binary)
        .write(reinterpret_cast<const char*>(records.data()), static_cast<std::streamsize>(records.size() * sizeof(recform)));
    const std::int32_t count = kRecords;
    std::ofstream(made + "/compfile.idx", std::ios::binary).write(reinterpret_cast<const char*>(&count), sizeof count);
    SqliteCatalogue sqlite(made + "/names.db");
    sqlite.CreateTable();
    sqlite.Begin();
    for (const recform& record : records) sqlite.Insert(record);
    sqlite.Commit();
    return made;
  }();
  return folder;
}

// Half catalogued, half not, in a scattered order.
std::vector<std::string> Asked(bool withExt) {
  std::vector<std::string> names;
  for (int i = 0; i < kNames; ++i) {
    const recform record = Numbered(i % 2 ? 'Q' : 'R', (i * 104729LL) % kRecords);
    names.push_back(std::string(record.picid) + (withExt ? ".JPG" : ""));
  }
  return names;
}

// Opens the store and its companion to read, as a command does; the first opening of all builds
// the table and keeps it for the next.
bool OpenToRead(benchmark::State& state) {
  const std::string& folder = Catalogue();
  if (Fcpopen(0, folder.c_str(), FcpAccess::Read) != 0 || fullcat::Open(0, folder.c_str(), FcpAccess::Read) != 0) {
    state.SkipWithError("the catalogue did not open");
    return false;
  }
  return true;
}

void Close() {
  fullcat::Close();
  Fcpquit();
}

void CheckAll(benchmark::State& state, bool inSlices) {
  if (!OpenToRead(state)) return;
  const std::vector<std::string> names = Asked(true);
  for (auto _ : state) {
    int present = 0;
    std::optional<fullcat::OneRead> slice;
    for (std::size_t i = 0; i < names.size(); ++i) {
      if (inSlices && i % kSlice == 0) {
        slice.reset();
        slice.emplace(0);
      }
      present += fullcat::Check(0, names[i], std::nullopt).result == fullcat::CheckResult::Present;
    }
    if (present != kNames / 2) state.SkipWithError("not half of the names were found");
  }
  Close();
}

void BM_CheckInSlicesOfOneRead(benchmark::State& state) { CheckAll(state, true); }
void BM_CheckEachNameARead(benchmark::State& state) { CheckAll(state, false); }

void BM_SqliteCheckInOneTransaction(benchmark::State& state) {
  SqliteCatalogue sqlite(Catalogue() + "/names.db");
  const std::vector<std::string> names = Asked(false);
  for (auto _ : state) {
    int present = 0;
    recform record{};
    sqlite.Begin();
    for (const std::string& name : names) present += sqlite.Get(name, &record);
    sqlite.Commit();
    if (present != kNames / 2) state.SkipWithError("not half of the names were found");
  }
}

}  // namespace

BENCHMARK(BM_CheckInSlicesOfOneRead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckEachNameARead)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SqliteCheckInOneTransaction)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
