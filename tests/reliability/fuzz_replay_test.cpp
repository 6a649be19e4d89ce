// A fuzz target run as a test in every build, with any compiler: each committed seed input, then
// a fixed series of mutations of them (byte flips, insertions, deletions, splices), as a short
// fuzz run that needs no libFuzzer. The target stops the test by itself when a rule breaks.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

std::vector<std::string> Seeds() {
  std::vector<std::string> seeds;
  for (const auto& entry : std::filesystem::directory_iterator(TAVROLIN_FUZZ_CORPUS)) {
    std::ifstream in(entry.path(), std::ios::binary);
    seeds.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  return seeds;
}

void RunInput(const std::string& input) {
  LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
}

std::string Mutate(std::string input, const std::vector<std::string>& seeds, std::mt19937& random) {
  auto pick = [&](std::size_t below) { return std::uniform_int_distribution<std::size_t>(0, below - 1)(random); };
  const int edits = 1 + static_cast<int>(pick(4));
  for (int edit = 0; edit < edits; ++edit) {
    switch (pick(5)) {
      case 0:
        if (!input.empty()) input[pick(input.size())] = static_cast<char>(pick(256));
        break;
      case 1: input.insert(input.begin() + static_cast<long>(pick(input.size() + 1)), static_cast<char>(pick(256))); break;
      case 2:
        if (!input.empty()) input.erase(pick(input.size()), 1 + pick(4));
        break;
      case 3: {  // splice in a piece of another seed
        const std::string& other = seeds[pick(seeds.size())];
        if (!other.empty()) {
          const std::size_t from = pick(other.size());
          input.insert(pick(input.size() + 1), other.substr(from, 1 + pick(other.size() - from)));
        }
        break;
      }
      default:  // a byte that matters to the format
        input.insert(pick(input.size() + 1), std::string(1, "\0\\.:[]-=\r\n \xFF"[pick(13)]));
        break;
    }
  }
  return input;
}

// The suite is named after the target (StoreFuzzReplay...), so that each replay has a name of its own.
TEST(TAVROLIN_FUZZ_SUITE, TheSeedInputsAndAFixedSeriesOfMutationsRunClean) {
  if (LLVMFuzzerInitialize) {
    int argc = 1;
    char name[] = "fuzz_replay";
    char* args[] = {name, nullptr};
    char** argv = args;
    LLVMFuzzerInitialize(&argc, &argv);
  }
  const std::vector<std::string> seeds = Seeds();
  ASSERT_FALSE(seeds.empty());
  for (const std::string& seed : seeds) RunInput(seed);
  std::mt19937 random(TAVROLIN_FUZZ_MUTATIONS);
  for (int i = 0; i < TAVROLIN_FUZZ_MUTATIONS; ++i) RunInput(Mutate(seeds[static_cast<std::size_t>(i) % seeds.size()], seeds, random));
  std::cout << "[ figures  ] " << TAVROLIN_FUZZ_TARGET << ": " << seeds.size() + TAVROLIN_FUZZ_MUTATIONS
            << " inputs run\n";
}

}  // namespace
