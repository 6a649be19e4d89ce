// What a reader pays for a writer beside it: one reader's whole question (open for reading, look a
// name up, close, as one `tavrolin-cli check` does) on a catalogue of 1,000,000 records, alone and
// while another process adds batches of 10,000 records to the same catalogue without pause. The
// reader never waits for a writer that appends; it builds its table from the files either way, and
// once more when a batch ended between its opening and its look-up. Files live under $TAVROLIN_BENCH_DIR (default /tmp/tavrolin-bench).

#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "store/FCP.h"

namespace {

constexpr std::int32_t kRecords = 1000000;

std::string Folder() {
  const char* base = std::getenv("TAVROLIN_BENCH_DIR");
  return std::string(base ? base : "/tmp/tavrolin-bench") + "/readers";
}

recform Numbered(char letter, std::int64_t n) {
  recform record{};
  std::snprintf(record.picid, sizeof record.picid, "%c%07lld", letter, static_cast<long long>(n % 10000000));
  std::strcpy(record.ext, "JPG");
  std::strcpy(record.date, "12/22/26");
  return record;
}

// A catalogue of kRecords names, made once.
const std::string& Catalogue() {
  static const std::string folder = [] {
    const std::string made = Folder();
    std::filesystem::remove_all(made);
    std::filesystem::create_directories(made);
    if (Fcpopen(0, made.c_str()) != 0) std::abort();
    for (std::int32_t i = 0; i < kRecords; ++i) {
      const recform record = Numbered('R', i * 7919LL % kRecords);
      Fcpadd(0, &record, (kRecords - 1 - i) % 10000);
    }
    Fcpquit();
    std::filesystem::copy_file(made + "/compfile.dat", made + "/made.dat");
    std::filesystem::copy_file(made + "/compfile.idx", made + "/made.idx");
    return made;
  }();
  return folder;
}

// A writer in a process of its own, adding batches of 10,000 new names (as tavrolin-cli add does)
// without pause until it is killed, or until it has added 50,000: the catalogue grows by at most
// 5 %, so that the reader beside it answers for a catalogue of much the same size as the reader
// alone.
pid_t StartWriter(const std::string& folder) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  if (Fcpopen(0, folder.c_str()) != 0) _exit(2);
  for (std::int64_t n = 0; n < 50000; ++n) {
    const recform record = Numbered('W', n);
    Fcpadd(0, &record, 9999 - static_cast<int>(n % 10000));
  }
  Fcpquit();
  _exit(0);
}

// Puts back the catalogue as it was made, without the writer's names.
void Restore(const std::string& folder) {
  std::filesystem::copy_file(folder + "/made.dat", folder + "/compfile.dat",
                             std::filesystem::copy_options::overwrite_existing);
  std::filesystem::copy_file(folder + "/made.idx", folder + "/compfile.idx",
                             std::filesystem::copy_options::overwrite_existing);
}

void Question(benchmark::State& state, const std::string& folder) {
  for (auto _ : state) {
    if (Fcpopen(0, folder.c_str(), FcpAccess::Read) != 0) {
      state.SkipWithError("the catalogue did not open");
      break;
    }
    recform key = Numbered('R', 123457);
    benchmark::DoNotOptimize(Fcpget(0, &key));
    Fcpquit();
  }
}

void BM_ReaderAlone(benchmark::State& state) {
  Restore(Catalogue());
  Question(state, Catalogue());
}

void BM_ReaderBesideAWriter(benchmark::State& state) {
  const std::string& folder = Catalogue();
  Restore(folder);
  const pid_t writer = StartWriter(folder);
  usleep(200000);  // the writer opens and begins its first batch
  FcpSetLockWait(60000);
  Question(state, folder);
  kill(writer, SIGKILL);
  waitpid(writer, nullptr, 0);
}

}  // namespace

BENCHMARK(BM_ReaderAlone)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_ReaderBesideAWriter)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
