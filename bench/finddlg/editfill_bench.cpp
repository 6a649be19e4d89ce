// EditFill on catalogues of 1,000 to 1,000,000 names: the work behind each key typed into the
// Search dialog (the key read from the edit, 16 names from the store, the list refilled, the result
// box painted). Run offscreen: build-.../bench/finddlg_bench.
// BM_TypedKeyInCatalogue does the same in a catalogue already made, full names and all (the scale
// run's): TAVROLIN_BENCH_CATALOGUE=FOLDER, and TAVROLIN_BENCH_KEYS=KEY,KEY,... to type (default a few
// phone-camera and 8.3 beginnings).

#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "app/dialogs.h"
#include "app/matchlist.h"
#include "platform/user/dialog.h"
#include "platform/user/resources.h"
#include "platform/user/uitest.h"
#include "platform/user/window.h"
#include "resources/ui/findbox.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"
#include "store/full_catalogue.h"

namespace {

namespace fs = std::filesystem;

// A catalogue of n names "P0000000", "P0000001", ..., written straight into its two files, with
// the records in a shuffled order as adding them over the years would leave them.
fs::path WriteCatalogue(const fs::path& root, int n) {
  const fs::path folder = root / ("cat" + std::to_string(n));
  fs::create_directories(folder);
  std::vector<int> order(n);
  for (int i = 0; i < n; ++i) order[i] = i;
  std::shuffle(order.begin(), order.end(), std::mt19937(7));

  std::string data(static_cast<std::size_t>(n) * sizeof(recform), '\0');
  for (int slot = 0; slot < n; ++slot) {
    recform rec{};
    std::snprintf(rec.picid, sizeof rec.picid, "P%07d", order[slot]);
    std::memcpy(rec.ext, "GIF", 4);
    std::memcpy(rec.date, "03/06/96", 9);
    std::memcpy(&data[static_cast<std::size_t>(slot) * sizeof(recform)], &rec, sizeof rec);
  }
  std::ofstream(folder / "compfile.dat", std::ios::binary) << data;
  const std::uint32_t count = static_cast<std::uint32_t>(n);
  const char index[4] = {static_cast<char>(count), static_cast<char>(count >> 8), static_cast<char>(count >> 16),
                         static_cast<char>(count >> 24)};
  std::ofstream(folder / "compfile.idx", std::ios::binary).write(index, 4);
  return folder;
}

fs::path BenchRoot() {
  static const fs::path root = [] {
    std::string pattern = (fs::temp_directory_path() / "tavrolin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    return fs::path(pattern);
  }();
  return root;
}

// The Search dialog over a catalogue of n names, with the store open on it. Google Benchmark runs
// a body several times, so the catalogue, the store and the dialog are kept for the next run of
// the same size and only remade when the size changes.
HWND SearchDialog(int n) {
  static std::map<int, fs::path> made;
  static int openSize = -1;
  static HWND hDlg = 0;
  if (openSize == n) return hDlg;

  if (hDlg != 0) DestroyWindow(hDlg);
  Fcpquit();
  if (!made.count(n)) made[n] = WriteCatalogue(BenchRoot(), n);
  if (Fcpopen(0, made[n].c_str()) != 0) std::abort();
  RegisterDialog(FINDBOX);
  hDlg = uitest::OpenDialog("FindBox", 0, FINDDLGPROC);
  if (hDlg == 0) std::abort();
  openSize = n;
  return hDlg;
}

// Keys spread over the whole catalogue, and some past its end, as a user would type them.
std::vector<std::string> Keys(int n) {
  std::mt19937 random(11);
  std::uniform_int_distribution<int> pick(0, n + n / 16);
  std::vector<std::string> keys;
  for (int i = 0; i < 256; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "P%07d", pick(random));
    key[1 + random() % 7] = '\0';  // a partly typed name
    keys.push_back(key);
  }
  return keys;
}

// The edit changes and EditFill runs, as on each key typed (SetDlgItemText sends EN_CHANGE).
void BM_TypedKey(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const HWND hDlg = SearchDialog(n);
  const std::vector<std::string> keys = Keys(n);
  std::size_t i = 0;
  for (auto _ : state) {
    SetDlgItemText(hDlg, kNameEditId, keys[i++ % keys.size()].c_str());
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedKey)->Arg(1000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// EditFill alone, on the last full page of the catalogue: the 16th name from the end as the key.
void BM_EditFillLastPage(benchmark::State& state) {
  const int n = static_cast<int>(state.range(0));
  const HWND hDlg = SearchDialog(n);
  char key[16];
  std::snprintf(key, sizeof key, "P%07d", n - kMatchCount);
  SetDlgItemText(hDlg, kNameEditId, key);
  for (auto _ : state) EditFill(hDlg);
}
BENCHMARK(BM_EditFillLastPage)->Arg(1000)->Arg(1000000)->Unit(benchmark::kMicrosecond);

// Keys typed, one a run, into the Search dialog over the catalogue in TAVROLIN_BENCH_CATALOGUE,
// opened for reading as a second window would open it, full names and all.
void BM_TypedKeyInCatalogue(benchmark::State& state) {
  const char* folder = std::getenv("TAVROLIN_BENCH_CATALOGUE");
  if (!folder || !*folder) {
    state.SkipWithError("TAVROLIN_BENCH_CATALOGUE names no catalogue");
    return;
  }
  std::vector<std::string> keys;
  const char* given = std::getenv("TAVROLIN_BENCH_KEYS");
  std::string list = given && *given ? given : "IMG_2023,IMG_20230704_01,IMG_202305,P12,P4711,HWT,IMG_20230999_9";
  for (std::size_t at = 0; at <= list.size();) {
    const std::size_t comma = std::min(list.find(',', at), list.size());
    if (comma > at) keys.push_back(list.substr(at, comma - at));
    at = comma + 1;
  }
  static HWND hDlg = 0;
  if (hDlg == 0) {
    if (Fcpopen(0, folder, FcpAccess::Read) != 0 || fullcat::Open(0, folder, FcpAccess::Read) != 0) std::abort();
    RegisterDialog(FINDBOX);
    hDlg = uitest::OpenDialog("FindBox", 0, FINDDLGPROC);
    if (hDlg == 0) std::abort();
  }
  std::size_t i = 0;
  for (auto _ : state) SetDlgItemText(hDlg, kNameEditId, keys[i++ % keys.size()].c_str());
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TypedKeyInCatalogue)->Unit(benchmark::kMicrosecond);

}  // namespace

// The offscreen platform says so each time a window is raised; that is no news.
void QuietMessages(QtMsgType type, const QMessageLogContext&, const QString& message) {
  if (message.startsWith(QLatin1String("This plugin does not support"))) return;
  std::fprintf(stderr, "%s\n", message.toLocal8Bit().constData());
  if (type == QtFatalMsg) std::abort();
}

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  qInstallMessageHandler(QuietMessages);
  QApplication app(argc, argv);
  uitest::Session session;  // the dialog opens without a modal loop
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  Fcpquit();
  std::error_code ignored;
  fs::remove_all(BenchRoot(), ignored);
  return 0;
}
