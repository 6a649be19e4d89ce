// Names and fingerprints.
//  - Fold/Split: the key of a name, for ASCII names (no table look-up) and for names with accents,
//    beside a plain copy of the name.
//  - Hash vs Read: fingerprinting a folder of 10,000 pictures (picture_folder.h) with one thread
//    and with every core, beside a plain read loop over the same files with as many threads, from
//    the disk (pages dropped before each run) and from the page cache. When Hash/cold comes close
//    to Read/cold, hashing keeps up with the disk. MB/s counts 10^6 bytes a second.
// build/bench/names_bench; the folder is made only when a hashing benchmark runs, and removed at
// the end.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench/names/picture_folder.h"
#include "names/case_fold.h"
#include "names/catalogue_name.h"
#include "names/fingerprint.h"

namespace {

const std::vector<std::string> kAsciiNames = {"IMG_20230103_215292.jpg", "PXL_20240601_101112345.jpg",
                                              "IMG-20241213-WA0013.jpeg", "DSC01513.JPG", "Beach day 15.png"};
const std::vector<std::string> kAccentedNames = {"Café au lait à Genève.JPG", "Ørsted-Straße 12.jpeg",
                                                 "Ελλάδα 2024.png", "ПРАЗДНИК.jpg", "cafébars.jpg"};

void BM_FoldKey(benchmark::State& state, const std::vector<std::string>* names) {
  std::size_t i = 0, bytes = 0;
  for (auto _ : state) {
    const std::string& name = (*names)[i++ % names->size()];
    benchmark::DoNotOptimize(names::FoldKey(name));
    bytes += name.size();
  }
  state.SetItemsProcessed(state.iterations());
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
// The yardstick for the key: a plain copy of the name into a new string.
void BM_CopyName(benchmark::State& state, const std::vector<std::string>* names) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::string((*names)[i++ % names->size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_CopyName, ascii, &kAsciiNames);
BENCHMARK_CAPTURE(BM_FoldKey, ascii, &kAsciiNames);
BENCHMARK_CAPTURE(BM_FoldKey, accented, &kAccentedNames);

void BM_SplitFileName(benchmark::State& state, const std::vector<std::string>* names) {
  std::size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(names::SplitFileName((*names)[i++ % names->size()]));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK_CAPTURE(BM_SplitFileName, ascii, &kAsciiNames);
BENCHMARK_CAPTURE(BM_SplitFileName, accented, &kAccentedNames);

std::unique_ptr<PictureFolder> made_folder;

const PictureFolder* Folder() {
  if (!made_folder) made_folder = std::make_unique<PictureFolder>();
  return made_folder.get();
}

enum class Cache { Cold, Warm };
constexpr std::size_t kBlock = 1 << 20;

unsigned Threads(const benchmark::State& state) {
  return state.range(0) == 0 ? std::max(1u, std::thread::hardware_concurrency()) : static_cast<unsigned>(state.range(0));
}

template <typename Pass>
void RunOverFolder(benchmark::State& state, Cache cache, Pass pass) {
  const PictureFolder& folder = *Folder();
  const unsigned threads = Threads(state);
  if (cache == Cache::Warm) folder.Warm();
  std::uint64_t bytes = 0;
  for (auto _ : state) {
    if (cache == Cache::Cold) {
      state.PauseTiming();
      folder.Evict();
      state.ResumeTiming();
    }
    bytes += pass(folder, threads);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
  state.counters["MB/s"] = benchmark::Counter(static_cast<double>(bytes) / 1e6, benchmark::Counter::kIsRate);
  state.counters["threads"] = threads;
  state.counters["files"] = static_cast<double>(folder.paths().size());
}

void BM_Hash(benchmark::State& state, Cache cache) {
  RunOverFolder(state, cache, [&](const PictureFolder& folder, unsigned threads) {
    const auto results = names::FingerprintFiles(folder.paths(), names::HashOptions{.threads = threads, .block_bytes = kBlock});
    std::uint64_t bytes = 0;
    for (const auto& r : results) {
      if (r.status != names::FingerprintStatus::Done) state.SkipWithError("a picture could not be hashed");
      bytes += r.fingerprint.size;
    }
    return bytes;
  });
}

void BM_Read(benchmark::State& state, Cache cache) {
  RunOverFolder(state, cache, [](const PictureFolder& folder, unsigned threads) {
    return ReadAll(folder.paths(), threads, kBlock);
  });
}

// Arg: threads, 0 for every core. One pass of ~2 GB is one iteration.
void FolderArgs(benchmark::internal::Benchmark* b) {
  b->Arg(1)->Arg(0)->Iterations(1)->Repetitions(2)->UseRealTime()->Unit(benchmark::kMillisecond);
}
BENCHMARK_CAPTURE(BM_Read, cold, Cache::Cold)->Apply(FolderArgs);
BENCHMARK_CAPTURE(BM_Hash, cold, Cache::Cold)->Apply(FolderArgs);
BENCHMARK_CAPTURE(BM_Read, warm, Cache::Warm)->Apply(FolderArgs);
BENCHMARK_CAPTURE(BM_Hash, warm, Cache::Warm)->Apply(FolderArgs);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  made_folder.reset();  // removes the pictures, if a hashing benchmark made them
  return 0;
}
