// The window layer at scale, offscreen: listing a folder of up to 100,000 files (the listing alone,
// and LB_DIR into a sorted multiple-selection list box), the bulk add against one LB_ADDSTRING at
// a time, and selecting every row and reading the selection back.
//
// The folders are made once per run in a temporary home (not timed). Run from the build folder:
// bench/user_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/kernel/dospath.h"
#include "platform/user/internal/dir_listing.h"
#include "platform/user/uitest.h"
#include "platform/user/user.h"

namespace fs = std::filesystem;

namespace {

// A home with folders f1000, f10000 and f100000 of that many empty files (and a few folders).
class BenchHome {
 public:
  BenchHome() {
    std::string pattern = (fs::temp_directory_path() / "tavrolin-user-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    ResetDriveMap();
    for (int count : {1000, 10000, 100000}) {
      fs::path folder = root_ / ("f" + std::to_string(count));
      fs::create_directories(folder / "sub");
      for (int i = 0; i < count; ++i) {
        char name[32];
        // Not in order, so that sorting has work to do.
        std::snprintf(name, sizeof name, "P%07d.JPG", (i * 7919) % count);
        std::ofstream(folder / name);
      }
    }
  }
  ~BenchHome() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

 private:
  fs::path root_;
};

const DialogItem kItems[] = {
    {ControlClass::ListBox, 101, 8, 30, 88, 100,
     WS_BORDER | WS_VSCROLL | LBS_DISABLENOSCROLL | WS_TABSTOP | LBS_SORT | LBS_EXTENDEDSEL | LBS_NOTIFY | WS_VISIBLE},
};
const DialogTemplate kDialog = {"BenchBox", WS_POPUP | WS_CAPTION | WS_SYSMENU, 20, 20, 240, 160, "", kItems};

BOOL QuietProc(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG; }

std::string Pattern(int count) { return "C:\\f" + std::to_string(count) + "\\*.*"; }

void BM_DirectoryRows(benchmark::State& state) {
  std::string pattern = Pattern(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    std::vector<ListRow> rows = user_internal::DirectoryRows(0, pattern);
    benchmark::DoNotOptimize(rows.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectoryRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_ListBoxDir(benchmark::State& state) {
  uitest::Session session;
  HWND hDlg = uitest::OpenDialogIndirect(kDialog, 0, QuietProc);
  std::string pattern = Pattern(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SendDlgItemMessage(hDlg, 101, LB_RESETCONTENT, 0, 0);
    SendDlgItemMessage(hDlg, 101, LB_DIR, 0, reinterpret_cast<LPARAM>(pattern.c_str()));
    uitest::PumpUntilIdle();  // and let the view lay the rows out and paint
  }
  if (SendDlgItemMessage(hDlg, 101, LB_GETCOUNT, 0, 0) != state.range(0)) state.SkipWithError("wrong count");
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListBoxDir)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

std::vector<ListRow> MakeRows(int count) {
  std::vector<ListRow> rows;
  for (int i = 0; i < count; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "P%07d.JPG", (i * 7919) % count);
    rows.push_back(ListRow{name, name, 0});
  }
  return rows;
}

void BM_ListBoxAddRows(benchmark::State& state) {
  uitest::Session session;
  HWND hDlg = uitest::OpenDialogIndirect(kDialog, 0, QuietProc);
  std::vector<ListRow> rows = MakeRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SendDlgItemMessage(hDlg, 101, LB_RESETCONTENT, 0, 0);
    ListBoxAddRows(GetDlgItem(hDlg, 101), rows);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListBoxAddRows)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

// The same rows one LB_ADDSTRING at a time, each a sorted insert: what the bulk add avoids.
void BM_ListBoxAddString(benchmark::State& state) {
  uitest::Session session;
  HWND hDlg = uitest::OpenDialogIndirect(kDialog, 0, QuietProc);
  std::vector<ListRow> rows = MakeRows(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    SendDlgItemMessage(hDlg, 101, LB_RESETCONTENT, 0, 0);
    for (const ListRow& row : rows) {
      SendDlgItemMessage(hDlg, 101, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row.text.c_str()));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_ListBoxAddString)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SelectAllAndReadSelection(benchmark::State& state) {
  uitest::Session session;
  HWND hDlg = uitest::OpenDialogIndirect(kDialog, 0, QuietProc);
  HWND list = GetDlgItem(hDlg, 101);
  ListBoxAddRows(list, MakeRows(static_cast<int>(state.range(0))));
  std::vector<int> selected(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) {
    SendMessage(list, LB_SETSEL, FALSE, -1);
    SendMessage(list, LB_SETSEL, TRUE, -1);
    LRESULT count = SendMessage(list, LB_GETSELCOUNT, 0, 0);
    SendMessage(list, LB_GETSELITEMS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(selected.data()));
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_SelectAllAndReadSelection)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  BenchHome home;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
