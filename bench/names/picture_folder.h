#pragma once
// A folder of made-up "pictures" (random bytes, so that no cache or compression can shortcut
// them) for the hashing benchmarks: 10,000 files of about 200 KB on average, 2,000 MB in all, in
// a new folder under /tmp that the destructor removes again. TAVROLIN_BENCH_PICTURES and
// TAVROLIN_BENCH_MB change the count and the total.

#include <cstdint>
#include <string>
#include <vector>

class PictureFolder {
 public:
  PictureFolder();
  ~PictureFolder();
  PictureFolder(const PictureFolder&) = delete;
  PictureFolder& operator=(const PictureFolder&) = delete;

  const std::vector<std::string>& paths() const { return paths_; }
  std::uint64_t total_bytes() const { return total_bytes_; }

  // Drops the files' pages from the page cache, so that the next read comes from the disk.
  void Evict() const;
  // Reads every file once, so that the next read comes from the page cache.
  void Warm() const;

 private:
  std::string root_;
  std::vector<std::string> paths_;
  std::uint64_t total_bytes_ = 0;
};

// Reads every file of paths to its end in blocks of block_bytes on threads threads, as the hashing
// does but without hashing: how fast the files can be read at all. Returns the bytes read.
std::uint64_t ReadAll(const std::vector<std::string>& paths, unsigned threads, std::size_t block_bytes);
