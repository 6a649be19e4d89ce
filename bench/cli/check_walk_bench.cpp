// check -r over a folder of 100,000 files, beside a plain walk of the same folder that only counts
// its regular files (what find DIR -type f does), so that the ratio of the two can be read off:
// in-process, and as whole processes beside find itself, start-up and output to /dev/null included.
// The folder is 100 folders of 1,000 pictures each, named as a camera names them; the catalogue
// holds the names of the first half, so that half the files are found and half are new. Both run
// with the folder in the page cache, as a second look at a card is.
//
//   build/bench/cli_bench

#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/command_line.h"
#include "cli/folder_walk.h"

extern char** environ;

namespace {

constexpr int kFolders = 100;
constexpr int kFilesPerFolder = 1000;

// The card and its catalogue, made once for every benchmark and removed at exit.
struct Card {
  std::filesystem::path root;
  std::string files, catalogue;

  Card() {
    root = std::filesystem::temp_directory_path() / ("tavrolin-cli-bench-" + std::to_string(getpid()));
    files = (root / "card").string();
    catalogue = (root / "cat").string();
    std::filesystem::create_directories(catalogue);
    char name[32];
    for (int folder = 0; folder < kFolders; ++folder) {
      std::snprintf(name, sizeof name, "%03dCANON", 100 + folder);
      const std::filesystem::path dir = std::filesystem::path(files) / "DCIM" / name;
      std::filesystem::create_directories(dir);
      for (int file = 0; file < kFilesPerFolder; ++file) {
        std::snprintf(name, sizeof name, "P%07d.JPG", folder * kFilesPerFolder + file);
        std::ofstream(dir / name);
      }
    }
    // The first half catalogued, through the tool itself.
    std::vector<std::string> args{"tavrolin-cli", "--home", catalogue, "add", "-r"};
    for (int folder = 0; folder < kFolders / 2; ++folder) {
      std::snprintf(name, sizeof name, "%03dCANON", 100 + folder);
      args.push_back((std::filesystem::path(files) / "DCIM" / name).string());
    }
    Run(args);
  }
  ~Card() { std::filesystem::remove_all(root); }

  static int Run(const std::vector<std::string>& args) {
    std::vector<const char*> argv;
    for (const std::string& arg : args) argv.push_back(arg.c_str());
    std::istringstream in;
    std::ofstream out("/dev/null"), err("/dev/null");
    return RunCommandLine(static_cast<int>(argv.size()), argv.data(), in, out, err);
  }
};

Card& TheCard() {
  static Card card;
  return card;
}

// The yardstick: every regular file under the folder, counted, as find -type f walks it.
void BM_PlainWalk(benchmark::State& state) {
  const Card& card = TheCard();
  for (auto _ : state) {
    long files = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(card.files)) {
      files += entry.is_regular_file();
    }
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_PlainWalk)->Unit(benchmark::kMillisecond);

// The tool's own walk alone, with the paths built as they are written.
void BM_FolderWalk(benchmark::State& state) {
  const Card& card = TheCard();
  std::ostringstream err;
  for (auto _ : state) {
    FolderWalk walk(card.files, {}, err);
    long files = 0;
    for (std::string path; walk.Next(path);) ++files;
    benchmark::DoNotOptimize(files);
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_FolderWalk)->Unit(benchmark::kMillisecond);

// The whole command, from the arguments to the last line written to /dev/null, opening and
// closing the catalogue of 50,000 names included.
void BM_CheckRecursive(benchmark::State& state) {
  const Card& card = TheCard();
  std::vector<std::string> args{"tavrolin-cli", "--home", card.catalogue, "check", "-r", card.files};
  if (state.range(0)) args.insert(args.begin() + 3 + 1, "--new");
  for (auto _ : state) benchmark::DoNotOptimize(Card::Run(args));
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
  state.SetLabel(state.range(0) ? "check --new -r" : "check -r");
}
BENCHMARK(BM_CheckRecursive)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Runs a program to its end with its output going to /dev/null; returns its exit status.
int RunProcess(std::vector<std::string> args) {
  std::vector<char*> argv;
  for (std::string& arg : args) argv.push_back(arg.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int status = -1;
  if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ) == 0) waitpid(pid, &status, 0);
  posix_spawn_file_actions_destroy(&actions);
  return status;
}

// find DIR -type f > /dev/null, the measure the tool is held to.
void BM_FindProcess(benchmark::State& state) {
  const Card& card = TheCard();
  for (auto _ : state) benchmark::DoNotOptimize(RunProcess({"find", card.files, "-type", "f"}));
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_FindProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

// tavrolin-cli --home CAT check -r DIR > /dev/null.
void BM_CheckProcess(benchmark::State& state) {
  const Card& card = TheCard();
  for (auto _ : state) {
    benchmark::DoNotOptimize(RunProcess({TAVROLIN_CLI_PATH, "--home", card.catalogue, "check", "-r", card.files}));
  }
  state.SetItemsProcessed(state.iterations() * kFolders * kFilesPerFolder);
}
BENCHMARK(BM_CheckProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
