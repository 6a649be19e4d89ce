/*
 * Makes a temporary folder of random files, drops or loads their cached pages, and reads files
 * back in parallel. The constructor settles every size and path on one thread before its workers
 * start, so the workers share those vectors without a lock. Work is dealt out through an atomic
 * counter, and joining the threads marks the end of a pass.
 */
#include "bench/names/picture_folder.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <thread>

namespace {

// Unset or empty gives the fallback; otherwise the leading decimal digits count, so "500x" gives
// 500.
unsigned long EnvNumber(const char* name, unsigned long fallback) {
  const char* text = std::getenv(name);
  return text != nullptr && *text != '\0' ? std::strtoul(text, nullptr, 10) : fallback;
}

// Advances the caller's state, so equal starting states give equal sequences and the folder's
// sizes and bytes repeat from run to run.
std::uint64_t SplitMix(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Runs work(i) for every i below count on every core.
template <typename Work>
void OnEveryCore(std::size_t count, unsigned threads, Work work) {
  // Declared before the pool, so it outlives the threads: the jthreads join when the pool is
  // destroyed, and the call returns only once all work is done.
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      for (std::size_t i = next++; i < count; i = next++) work(i);
    });
  }
}

// hardware_concurrency may return 0, which would start no thread and do no work.
unsigned AllCores() { return std::max(1u, std::thread::hardware_concurrency()); }

}  // namespace

PictureFolder::PictureFolder() {
  const std::size_t count = EnvNumber("TAVROLIN_BENCH_PICTURES", 10000);
  const std::uint64_t total = EnvNumber("TAVROLIN_BENCH_MB", 2000) * 1000 * 1000;
  char pattern[] = "/tmp/tavrolin-names-bench-XXXXXX";
  if (::mkdtemp(pattern) == nullptr) throw std::runtime_error("cannot make a folder in /tmp");
  root_ = pattern;

  // Sizes from a quarter to 1.75 times the mean, as a phone's pictures vary with what they show.
  std::uint64_t seed = 2026;
  const std::uint64_t mean = total / count;
  std::vector<std::uint64_t> sizes(count);
  for (std::size_t i = 0; i < count; ++i) {
    // With the defaults the mean is 200,000, giving 50,000 to 350,000 bytes, so the sum is only
    // near the total asked for.
    sizes[i] = mean / 4 + SplitMix(seed) % (mean * 3 / 2 + 1);
    total_bytes_ += sizes[i];
    char name[32];
    std::snprintf(name, sizeof name, "/IMG_%05zu.jpg", i);
    paths_.push_back(root_ + name);
  }
  std::fprintf(stderr, "Writing %zu pictures, %.0f MB, to %s ...\n", count, total_bytes_ / 1e6, root_.c_str());
  OnEveryCore(count, AllCores(), [&](std::size_t i) {
    // Seeded by index alone, so the contents don't depend on which thread takes the file.
    std::uint64_t state = i * 7919 + 1;
    // Rounded up to whole words: 100,001 bytes take 12,501 words, of which only the first 100,001
    // bytes are written.
    std::vector<std::uint64_t> bytes(sizes[i] / 8 + 1);
    for (std::uint64_t& word : bytes) word = SplitMix(state);
    const int fd = ::open(paths_[i].c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const bool written = fd >= 0 && ::write(fd, bytes.data(), sizes[i]) == static_cast<ssize_t>(sizes[i]) &&
                         ::fdatasync(fd) == 0;  // clean pages, which Evict can drop
    if (fd >= 0) ::close(fd);
    if (!written) std::fprintf(stderr, "cannot write %s\n", paths_[i].c_str());
  });
}

PictureFolder::~PictureFolder() {
  std::error_code ignored;
  std::filesystem::remove_all(root_, ignored);
}

void PictureFolder::Evict() const {
  OnEveryCore(paths_.size(), AllCores(), [&](std::size_t i) {
    const int fd = ::open(paths_[i].c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return;
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    ::close(fd);
  });
}

void PictureFolder::Warm() const { ReadAll(paths_, AllCores(), 1 << 20); }

std::uint64_t ReadAll(const std::vector<std::string>& paths, unsigned threads, std::size_t block_bytes) {
  std::atomic<std::uint64_t> total{0};
  std::atomic<std::size_t> next{0};
  std::vector<std::jthread> pool;
  for (unsigned t = 0; t < threads; ++t) {
    pool.emplace_back([&] {
      const std::unique_ptr<char[]> buffer(new char[block_bytes]);
      std::uint64_t mine = 0;
      for (std::size_t i = next++; i < paths.size(); i = next++) {
        const int fd = ::open(paths[i].c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
        for (ssize_t got; (got = ::read(fd, buffer.get(), block_bytes)) > 0;) mine += static_cast<std::uint64_t>(got);
        ::close(fd);
      }
      total += mine;
    });
  }
  // Joins the threads; without it, total could be read before they add their sums.
  pool.clear();
  return total;
}
