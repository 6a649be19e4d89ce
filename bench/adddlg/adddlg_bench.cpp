// The Add Files dialog at scale, offscreen: opening it on a folder of 100,000 files, and Select All
// then Add of those files into a catalogue of 1,000,000 names.
//
// The folder and the catalogue are made once per run in a temporary home (a few seconds, not
// timed). Run from the build folder: bench/adddlg_bench

#include <benchmark/benchmark.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/dialogs.h"
#include "platform/kernel/dospath.h"
#include "platform/kernel/lstr.h"
#include "platform/user/dialog.h"
#include "platform/user/resources.h"
#include "platform/user/uitest.h"
#include "resources/ui/selectbox.h"
#include "shell/TAVROLIN.h"
#include "store/FCP.h"

namespace fs = std::filesystem;

namespace {

constexpr int kFiles = 100'000;
constexpr std::int32_t kCatalogue = 1'000'000;

// A home folder of its own for the whole run: drive C: is it, the catalogue is in "tavro".
class BenchHome {
 public:
  BenchHome() {
    std::string pattern = (fs::temp_directory_path() / "tavrolin-bench-XXXXXX").string();
    if (!mkdtemp(pattern.data())) std::abort();
    root_ = pattern;
    setenv("HOME", root_.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root_ / ".config").c_str(), 1);
    ResetDriveMap();
    fs::create_directories(root_ / "tavro");
    MakeFolder();
    MakeCatalogue();
  }
  ~BenchHome() {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // A fresh copy of the catalogue of 1,000,000 names, the store closed.
  void ResetCatalogue() const {
    Fcpquit();
    fs::copy_file(root_ / "catalogue.dat", root_ / "tavro/compfile.dat", fs::copy_options::overwrite_existing);
    fs::copy_file(root_ / "catalogue.idx", root_ / "tavro/compfile.idx", fs::copy_options::overwrite_existing);
  }

 private:
  // 100,000 empty files f000000.jpg ... f099999.jpg in \tavro\pics\.
  void MakeFolder() const {
    const fs::path pics = root_ / "tavro/pics";
    fs::create_directories(pics);
    for (int i = 0; i < kFiles; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "f%06d.jpg", i);
      std::ofstream(pics / name);
    }
  }

  // 1,000,000 names N0000000 ..., in a scattered order, as a catalogue that grew over the years.
  void MakeCatalogue() const {
    std::string data(static_cast<std::size_t>(kCatalogue) * sizeof(recform), '\0');
    for (std::int32_t i = 0; i < kCatalogue; ++i) {
      recform rec{};
      std::snprintf(rec.picid, sizeof rec.picid, "N%07d", static_cast<int>((i * 7919LL) % kCatalogue));
      lstrcpyn(rec.ext, "JPG");
      lstrcpyn(rec.date, "01/02/95");
      std::memcpy(data.data() + static_cast<std::size_t>(i) * sizeof rec, &rec, sizeof rec);
    }
    std::ofstream(root_ / "catalogue.dat", std::ios::binary).write(data.data(), static_cast<std::streamsize>(data.size()));
    std::ofstream(root_ / "catalogue.idx", std::ios::binary)
        .write(reinterpret_cast<const char*>(&kCatalogue), sizeof kCatalogue);
  }

  fs::path root_;
};

const BenchHome& Home() {
  static const BenchHome home;
  return home;
}

// Opens the dialog in \tavro\pics\ (the catalogue already open).
HWND OpenInPics() {
  lstrcpyn(dfault.drive, "C:");
  lstrcpyn(dfault.dir, "\\tavro\\pics\\");
  return uitest::OpenDialog("SelectBox", 0, SELECTDLGPROC);
}

void CloseDialog(HWND hDlg) { uitest::Click(hDlg, kAddExitButtonId); }

void BM_OpenOnAFolderOf100000Files(benchmark::State& state) {
  Home().ResetCatalogue();
  uitest::Session session;
  if (StartUp() != 0) state.SkipWithError("the catalogue did not open");
  for (auto _ : state) {
    HWND hDlg = OpenInPics();
    state.PauseTiming();
    if (uitest::Rows(GetDlgItem(hDlg, kFileListId)).size() != kFiles) state.SkipWithError("files missing");
    CloseDialog(hDlg);
    state.ResumeTiming();
  }
  Fcpquit();
}
BENCHMARK(BM_OpenOnAFolderOf100000Files)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_SelectAllAndAdd100000IntoAMillion(benchmark::State& state) {
  uitest::Session session;
  for (auto _ : state) {
    state.PauseTiming();
    Home().ResetCatalogue();
    if (StartUp() != 0) state.SkipWithError("the catalogue did not open");
    HWND hDlg = OpenInPics();
    state.ResumeTiming();

    uitest::Click(hDlg, kSelectAllButtonId);
    uitest::Click(hDlg, kAddButtonId);

    state.PauseTiming();
    if (Fcpcount() != kCatalogue + kFiles) state.SkipWithError("not every file was added");
    CloseDialog(hDlg);
    Fcpquit();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_SelectAllAndAdd100000IntoAMillion)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  RegisterDialog(SELECTBOX);
  Home();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
