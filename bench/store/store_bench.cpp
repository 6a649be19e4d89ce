// The catalogue store beside SQLite 3 doing the same jobs, at 10,000, 100,000 and 1,000,000
// records, and 10,000,000 with TAVROLIN_BENCH_HUGE=1 (the corpus alone takes a while to build).
// Files live under $TAVROLIN_BENCH_DIR (default /tmp/tavrolin-bench) and are read warm, from the
// system's cache, as they are in a program that runs.
//
// Each SQLite benchmark runs before the store's benchmark of the same job, and the store's then
// shows vs_sqlite: SQLite's time for the job divided by the store's (above 1, the store is faster).
// Opening also shows x_read_time, its time divided by the time that reading the data file's
// bytes takes, and peak_bytes_per_record, the peak memory of one opening per record (meaningful
// only with fresh memory, the default; see main).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "bench/store/corpus.h"
#include "bench/store/sqlite_catalogue.h"
#include "store/FCP.h"

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// SQLite's seconds per job and size, for the store's benchmark of the same job to compare with.
std::map<std::pair<std::string, std::int64_t>, double>& Yardsticks() {
  static std::map<std::pair<std::string, std::int64_t>, double> seconds;
  return seconds;
}

void ReportSqlite(benchmark::State& state, const std::string& job, double secondsPerJob) {
  Yardsticks()[{job, state.range(0)}] = secondsPerJob;
}

void ReportStore(benchmark::State& state, const std::string& job, double secondsPerJob) {
  auto found = Yardsticks().find({job, state.range(0)});
  if (found != Yardsticks().end() && secondsPerJob > 0) state.counters["vs_sqlite"] = found->second / secondsPerJob;
}

// Times only what Measure runs, and reports that as the iteration's time.
class Stopwatch {
 public:
  explicit Stopwatch(benchmark::State& state) : state_(state) {}
  template <typename Job>
  void Measure(Job&& job) {
    Clock::time_point start = Clock::now();
    job();
    double seconds = Since(start);
    state_.SetIterationTime(seconds);
    total_ += seconds;
    ++jobs_;
  }
  double PerJob() const { return jobs_ ? total_ / static_cast<double>(jobs_) : 0; }

 private:
  benchmark::State& state_;
  double total_ = 0;
  long jobs_ = 0;
};

const Corpus& CorpusFor(benchmark::State& state) { return CorpusOf(static_cast<std::int32_t>(state.range(0))); }

// A folder of its own for one benchmark's copy of a corpus.
std::string Workspace(const Corpus& corpus, const char* name) {
  std::string folder = corpus.folder + "/" + name;
  fs::create_directories(folder);
  return folder;
}

void PlaceCatalogue(const Corpus& corpus, const std::string& home, bool sorted) {
  CopyFile(sorted ? corpus.sortedData : corpus.addedData, home + "/compfile.dat");
  CopyFile(corpus.index, home + "/compfile.idx");
}

std::string PlaceDatabase(const Corpus& corpus, const std::string& folder) {
  std::string path = folder + "/catalogue.db";
  for (const char* suffix : {"-wal", "-shm"}) fs::remove(path + suffix);
  CopyFile(corpus.database, path);
  return path;
}

bool OpenStore(benchmark::State& state, const std::string& home) {
  if (Fcpopen(0, home.c_str()) == 0) return true;
  state.SkipWithError("Fcpopen failed");
  return false;
}

recform RecordNamed(const std::string& name) {
  recform record;
  std::memcpy(&record, RecordOf(name).data(), sizeof record);
  return record;
}

// Names of the corpus in an order that jumps all over the table.
std::vector<std::string> Probes(const Corpus& corpus) {
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < 4096; ++i) names.push_back(NameOf((i * 7919) % corpus.size));
  return names;
}

long StatusKilobytes(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::atol(line.c_str() + std::strlen(field));
  }
  return -1;
}

// The least time that reading path from front to back takes, in blocks of a megabyte, into a
// page-aligned buffer (the fastest way this system has).
double ReadSeconds(const std::string& path) {
  constexpr std::size_t kBlock = 1 << 20;
  std::unique_ptr<char, decltype(&std::free)> buffer(static_cast<char*>(std::aligned_alloc(4096, kBlock)), &std::free);
  double best = 1e9;
  for (int run = 0; run < 5; ++run) {
    int fd = ::open(path.c_str(), O_RDONLY);
    Clock::time_point start = Clock::now();
    while (::read(fd, buffer.get(), kBlock) > 0) {
    }
    best = std::min(best, Since(start));
    ::close(fd);
  }
  return best;
}

// --- Opening ---------------------------------------------------------------------------------

void BM_SqliteOpen(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string path = PlaceDatabase(corpus, Workspace(corpus, "sqlite-open"));
  std::vector<std::string> probes = Probes(corpus);
  Stopwatch watch(state);
  for (auto _ : state) {
    std::unique_ptr<SqliteCatalogue> db;
    recform record;
    watch.Measure([&] {
      db = std::make_unique<SqliteCatalogue>(path);  // opened and ready: one lookup answered
      benchmark::DoNotOptimize(db->Get(probes[0], &record));
    });
  }
  ReportSqlite(state, "open", watch.PerJob());
}

// built: the table file is taken away before each opening, which then reads and sorts every
// record, and leaves the table file again, as the first opening of a catalogue does.
void OpenStoreBench(benchmark::State& state, bool sorted, bool built = false) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, sorted ? "open-sorted" : "open-added");
  PlaceCatalogue(corpus, home, sorted);

  // Peak memory of one opening: the high-water mark is reset, then read after the opening.
  std::ofstream("/proc/self/clear_refs") << "5";
  long before = StatusKilobytes("VmRSS:");
  if (!OpenStore(state, home)) return;
  long peak = StatusKilobytes("VmHWM:");
  Fcpquit();

  Stopwatch watch(state);
  for (auto _ : state) {
    bool opened = false;
    if (built) std::filesystem::remove(home + "/compfile.tbl");
    watch.Measure([&] { opened = Fcpopen(0, home.c_str()) == 0; });
    if (!opened) state.SkipWithError("Fcpopen failed");
    Fcpquit();
  }
  ReportStore(state, "open", watch.PerJob());
  state.counters["x_read_time"] = watch.PerJob() / ReadSeconds(home + "/compfile.dat");
  if (before >= 0 && peak >= 0) {
    state.counters["peak_bytes_per_record"] = static_cast<double>(peak - before) * 1024 / corpus.size;
  }
}

void BM_FcpopenAdded(benchmark::State& state) { OpenStoreBench(state, false); }
void BM_FcpopenResequenced(benchmark::State& state) { OpenStoreBench(state, true); }
void BM_FcpopenBuildingTheTable(benchmark::State& state) { OpenStoreBench(state, false, true); }

// --- Finding and listing ---------------------------------------------------------------------

void BM_SqliteGet(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  SqliteCatalogue db(PlaceDatabase(corpus, Workspace(corpus, "sqlite-get")));
  std::vector<std::string> probes = Probes(corpus);
  recform record;
  std::size_t next = 0;
  Clock::time_point start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(db.Get(probes[next++ % probes.size()], &record));
  ReportSqlite(state, "get", Since(start) / static_cast<double>(state.iterations()));
}

void BM_Fcpget(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "get");
  PlaceCatalogue(corpus, home, false);
  if (!OpenStore(state, home)) return;
  std::vector<recform> probes;
  for (const std::string& name : Probes(corpus)) probes.push_back(RecordNamed(name));
  std::size_t next = 0;
  Clock::time_point start = Clock::now();
  for (auto _ : state) {
    recform record = probes[next++ % probes.size()];
    benchmark::DoNotOptimize(Fcpget(0, &record));
  }
  ReportStore(state, "get", Since(start) / static_cast<double>(state.iterations()));
  Fcpquit();
}

void BM_SqliteList16(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  SqliteCatalogue db(PlaceDatabase(corpus, Workspace(corpus, "sqlite-list")));
  std::vector<std::string> probes = Probes(corpus);
  tabform slots[16];
  std::size_t next = 0;
  Clock::time_point start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(db.List(probes[next++ % probes.size()], slots, 16));
  ReportSqlite(state, "list16", Since(start) / static_cast<double>(state.iterations()));
}

void BM_Fcplist16(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "list");
  PlaceCatalogue(corpus, home, false);
  if (!OpenStore(state, home)) return;
  std::vector<std::string> probes = Probes(corpus);
  tabform slots[16];
  std::size_t next = 0;
  Clock::time_point start = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(Fcplist(0, probes[next++ % probes.size()].c_str(), slots, 16));
  ReportStore(state, "list16", Since(start) / static_cast<double>(state.iterations()));
  Fcpquit();
}

// --- Adding ----------------------------------------------------------------------------------

constexpr int kBatch = 10000;

// Names that no corpus holds: numbers from 10^9 on.
std::string NewName(std::int64_t k) { return NameOf(1000000000LL + k); }

void BM_SqliteBatchAdd10000(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string folder = Workspace(corpus, "sqlite-batch");
  std::vector<recform> batch;
  for (int k = 0; k < kBatch; ++k) batch.push_back(RecordNamed(NewName(k)));
  Stopwatch watch(state);
  for (auto _ : state) {
    auto db = std::make_unique<SqliteCatalogue>(PlaceDatabase(corpus, folder));
    watch.Measure([&] {
      db->Begin();
      for (const recform& record : batch) db->Insert(record);
      db->Commit();
    });
  }
  ReportSqlite(state, "batch", watch.PerJob());
}

void BM_FcpaddBatch10000(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "batch");
  std::vector<recform> batch;
  for (int k = 0; k < kBatch; ++k) batch.push_back(RecordNamed(NewName(k)));
  Stopwatch watch(state);
  for (auto _ : state) {
    PlaceCatalogue(corpus, home, false);
    if (!OpenStore(state, home)) return;
    int added = 0;
    watch.Measure([&] {
      int more = kBatch;
      for (const recform& record : batch) added += Fcpadd(0, &record, --more) == 0;
    });
    if (added != kBatch) state.SkipWithError("an add failed");
    Fcpquit();
  }
  ReportStore(state, "batch", watch.PerJob());
}

constexpr int kMillion = 1000000;

void BM_SqliteBatchAdd1M(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string folder = Workspace(corpus, "sqlite-batch-1m");
  Stopwatch watch(state);
  for (auto _ : state) {
    auto db = std::make_unique<SqliteCatalogue>(PlaceDatabase(corpus, folder));
    watch.Measure([&] {
      db->Begin();
      for (int k = 0; k < kMillion; ++k) db->Insert(RecordNamed(NewName(k)));
      db->Commit();
    });
  }
  ReportSqlite(state, "batch1m", watch.PerJob());
}

// A batch of a million new names, as one Add Files run or tavrolin-cli add of that many would be.
void BM_FcpaddBatch1M(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "batch-1m");
  std::vector<recform> batch;
  for (int k = 0; k < kMillion; ++k) batch.push_back(RecordNamed(NewName(k)));
  Stopwatch watch(state);
  for (auto _ : state) {
    PlaceCatalogue(corpus, home, false);
    if (!OpenStore(state, home)) return;
    int added = 0;
    watch.Measure([&] {
      int more = kMillion;
      for (const recform& record : batch) added += Fcpadd(0, &record, --more) == 0;
    });
    if (added != kMillion) state.SkipWithError("an add failed");
    Fcpquit();
  }
  ReportStore(state, "batch1m", watch.PerJob());
}

void BM_SqliteSingleAdd(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  SqliteCatalogue db(PlaceDatabase(corpus, Workspace(corpus, "sqlite-single")));
  Stopwatch watch(state);
  std::int64_t k = 0;
  for (auto _ : state) {
    recform record = RecordNamed(NewName(k++));
    watch.Measure([&] { db.Insert(record); });
  }
  ReportSqlite(state, "single", watch.PerJob());
}

void BM_FcpaddSingle(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "single");
  PlaceCatalogue(corpus, home, false);
  if (!OpenStore(state, home)) return;
  Stopwatch watch(state);
  std::int64_t k = 0;
  for (auto _ : state) {
    recform record = RecordNamed(NewName(k++));
    int result = 2;
    watch.Measure([&] { result = Fcpadd(0, &record, 0); });
    if (result != 0) state.SkipWithError("the add failed");
  }
  ReportStore(state, "single", watch.PerJob());
  Fcpquit();
}

// --- Deleting --------------------------------------------------------------------------------

void BM_SqliteDeleteEarly(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  SqliteCatalogue db(PlaceDatabase(corpus, Workspace(corpus, "sqlite-delete")));
  Stopwatch watch(state);
  std::int64_t k = 0;
  for (auto _ : state) {
    std::string name = NameOf(k++ % corpus.size);
    watch.Measure([&] { db.Delete(name); });
    db.Insert(RecordNamed(name));
  }
  ReportSqlite(state, "delete", watch.PerJob());
}

void BM_FcpdelEarly(benchmark::State& state) {
  // Each delete takes the record in slot 0, so every other record moves; adding it back puts it
  // last, and the next record of the corpus is in slot 0.
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "delete");
  PlaceCatalogue(corpus, home, false);
  if (!OpenStore(state, home)) return;
  Stopwatch watch(state);
  std::int64_t k = 0;
  for (auto _ : state) {
    std::string name = NameOf(k++ % corpus.size);
    int result = 1;
    watch.Measure([&] { result = Fcpdel(0, name.c_str()); });
    recform back = RecordNamed(name);
    if (result != 0 || Fcpadd(0, &back, 0) != 0) state.SkipWithError("the delete failed");
  }
  ReportStore(state, "delete", watch.PerJob());
  Fcpquit();
}

void BM_SqliteDeleteLate(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  SqliteCatalogue db(PlaceDatabase(corpus, Workspace(corpus, "sqlite-delete-late")));
  Stopwatch watch(state);
  std::int64_t k = 0;
  for (auto _ : state) {
    std::string name = NameOf(corpus.size - 1 - k++ % 1000);
    watch.Measure([&] { db.Delete(name); });
    db.Insert(RecordNamed(name));
  }
  ReportSqlite(state, "delete-late", watch.PerJob());
}

void BM_FcpdelLate(benchmark::State& state) {
  // Each delete takes a record among the last thousand slots, so only the records behind it move;
  // adding it back puts it last again.
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "delete-late");
  PlaceCatalogue(corpus, home, false);
  if (!OpenStore(state, home)) return;
  Stopwatch watch(state);
  for (auto _ : state) {
    std::string name = NameOf(corpus.size - 500);
    int result = 1;
    watch.Measure([&] { result = Fcpdel(0, name.c_str()); });
    recform back = RecordNamed(name);
    if (result != 0 || Fcpadd(0, &back, 0) != 0) state.SkipWithError("the delete failed");
  }
  ReportStore(state, "delete-late", watch.PerJob());
  Fcpquit();
}

// The same job as BM_FcpdelLate through FcpdelMany with one name.
void BM_FcpdelManyLate(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "delete-many-late");
  PlaceCatalogue(corpus, home, false);
  if (!OpenStore(state, home)) return;
  Stopwatch watch(state);
  for (auto _ : state) {
    std::string name = NameOf(corpus.size - 500);
    const std::string_view names[] = {name};
    int result = 1;
    watch.Measure([&] { result = FcpdelMany(0, names, nullptr); });
    recform back = RecordNamed(name);
    if (result != 0 || Fcpadd(0, &back, 0) != 0) state.SkipWithError("the delete failed");
  }
  ReportStore(state, "delete-late", watch.PerJob());
  Fcpquit();
}

// 200 names spread over the whole catalogue, as one tavrolin-cli delete of that many would give.
std::vector<std::string> TwoHundredNames(const Corpus& corpus) {
  std::vector<std::string> names;
  for (std::int64_t i = 0; i < 200; ++i) names.push_back(NameOf((i * 7919 * 4099) % corpus.size));
  return names;
}

void BM_SqliteDelete200(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string folder = Workspace(corpus, "sqlite-delete-200");
  std::vector<std::string> names = TwoHundredNames(corpus);
  Stopwatch watch(state);
  for (auto _ : state) {
    auto db = std::make_unique<SqliteCatalogue>(PlaceDatabase(corpus, folder));
    watch.Measure([&] {
      db->Begin();
      for (const std::string& name : names) db->Delete(name);
      db->Commit();
    });
  }
  ReportSqlite(state, "delete200", watch.PerJob());
}

// The same 200 deletes one Fcpdel at a time: the tail moves once per name.
void BM_FcpdelOneByOne200(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "delete-200-one-by-one");
  std::vector<std::string> names = TwoHundredNames(corpus);
  Stopwatch watch(state);
  for (auto _ : state) {
    PlaceCatalogue(corpus, home, false);
    if (!OpenStore(state, home)) return;
    int deleted = 0;
    watch.Measure([&] {
      for (const std::string& name : names) deleted += Fcpdel(0, name.c_str()) == 0;
    });
    if (deleted != 200) state.SkipWithError("a delete failed");
    Fcpquit();
  }
  ReportStore(state, "delete200", watch.PerJob());
}
// The same 200 deletes in one FcpdelMany: one pass over the data file.
void BM_FcpdelMany200(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "delete-200-many");
  std::vector<std::string> names = TwoHundredNames(corpus);
  std::vector<std::string_view> views(names.begin(), names.end());
  Stopwatch watch(state);
  for (auto _ : state) {
    PlaceCatalogue(corpus, home, false);
    if (!OpenStore(state, home)) return;
    std::vector<int> results;
    int result = 1;
    watch.Measure([&] { result = FcpdelMany(0, views, &results); });
    if (result != 0 || std::count(results.begin(), results.end(), 0) != 200) state.SkipWithError("a delete failed");
    Fcpquit();
  }
  ReportStore(state, "delete200", watch.PerJob());
}

// --- Resequencing ----------------------------------------------------------------------------

void BM_SqliteVacuum(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  SqliteCatalogue db(PlaceDatabase(corpus, Workspace(corpus, "sqlite-vacuum")));
  Stopwatch watch(state);
  for (auto _ : state) watch.Measure([&] { db.Exec("VACUUM"); });
  ReportSqlite(state, "resequence", watch.PerJob());
}

void BM_FcpSeq(benchmark::State& state) {
  const Corpus& corpus = CorpusFor(state);
  std::string home = Workspace(corpus, "resequence");
  Stopwatch watch(state);
  for (auto _ : state) {
    PlaceCatalogue(corpus, home, false);
    if (!OpenStore(state, home)) return;
    int result = 0;
    watch.Measure([&] { result = FcpSeq(0, home.c_str()); });
    if (result != 1) state.SkipWithError("the resequence failed");
    Fcpquit();
  }
  ReportStore(state, "resequence", watch.PerJob());
}

void Sizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(10000)->Arg(100000)->Arg(1000000);
  const char* huge = std::getenv("TAVROLIN_BENCH_HUGE");
  if (huge && *huge && *huge != '0') bench->Arg(10000000);
  bench->Unit(benchmark::kMicrosecond);
}

void TimedSizes(benchmark::internal::Benchmark* bench) {
  Sizes(bench);
  bench->UseManualTime();
}

// The jobs that only matter at scale: 1,000,000 records, and 10,000,000 with TAVROLIN_BENCH_HUGE=1.
// Each iteration places a fresh copy of the catalogue, so a few iterations are enough.
void LargeSizes(benchmark::internal::Benchmark* bench) {
  bench->Arg(1000000);
  const char* huge = std::getenv("TAVROLIN_BENCH_HUGE");
  if (huge && *huge && *huge != '0') bench->Arg(10000000);
  bench->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
}

}  // namespace

BENCHMARK(BM_SqliteOpen)->Apply(TimedSizes);
BENCHMARK(BM_FcpopenAdded)->Apply(TimedSizes);
BENCHMARK(BM_FcpopenResequenced)->Apply(TimedSizes);
BENCHMARK(BM_FcpopenBuildingTheTable)->Apply(TimedSizes);
BENCHMARK(BM_SqliteGet)->Apply(Sizes);
BENCHMARK(BM_Fcpget)->Apply(Sizes);
BENCHMARK(BM_SqliteList16)->Apply(Sizes);
BENCHMARK(BM_Fcplist16)->Apply(Sizes);
BENCHMARK(BM_SqliteBatchAdd10000)->Apply(TimedSizes);
BENCHMARK(BM_FcpaddBatch10000)->Apply(TimedSizes);
BENCHMARK(BM_SqliteSingleAdd)->Apply(TimedSizes);
BENCHMARK(BM_FcpaddSingle)->Apply(TimedSizes);
BENCHMARK(BM_SqliteDeleteEarly)->Apply(TimedSizes);
BENCHMARK(BM_FcpdelEarly)->Apply(TimedSizes);
BENCHMARK(BM_SqliteDeleteLate)->Apply(TimedSizes);
BENCHMARK(BM_FcpdelLate)->Apply(TimedSizes);
BENCHMARK(BM_FcpdelManyLate)->Apply(TimedSizes);
BENCHMARK(BM_SqliteBatchAdd1M)->Apply(LargeSizes);
BENCHMARK(BM_FcpaddBatch1M)->Apply(LargeSizes);
BENCHMARK(BM_SqliteDelete200)->Apply(LargeSizes);
BENCHMARK(BM_FcpdelOneByOne200)->Apply(LargeSizes);
BENCHMARK(BM_FcpdelMany200)->Apply(LargeSizes);
BENCHMARK(BM_SqliteVacuum)->Apply(TimedSizes);
BENCHMARK(BM_FcpSeq)->Apply(TimedSizes);

int main(int argc, char** argv) {
  // Every large block comes from the system and goes back to it when freed (with a fixed threshold
  // malloc does not raise it on its own), so each opening meets fresh memory, as at a program's
  // start, and its peak memory is its own. TAVROLIN_BENCH_REUSE_MEMORY=1 leaves malloc as it is:
  // repeated openings then reuse the memory of the last one and fault in no pages.
  const char* reuse = std::getenv("TAVROLIN_BENCH_REUSE_MEMORY");
  if (!reuse || !*reuse || *reuse == '0') mallopt(M_MMAP_THRESHOLD, 1 << 20);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
