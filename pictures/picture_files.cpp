/*
 * Turns paths into results that hold a byte fingerprint and, for pictures, an identity. One file
 * is read whole only if its first bytes look like a picture; those bytes then go to the caller's
 * decoder and to the hash. The pool version runs the same routine on several threads, which draw
 * indexes from a shared atomic counter and write each result at its path's index.
 */
#include "pictures/picture_files.h"

#include <xxhash.h>

#include <atomic>
#include <mutex>
#include <new>
#include <thread>

#include "pictures/file_bytes.h"
#include "pictures/picture_format.h"

namespace pictures {

PictureFileResult IdentifyPictureFileBy(IdentifyBytes identify, const std::string& path, const IdentifyOptions& options) {
  PictureFileResult result;
  WholeFile file;
  try {
    file = ReadWholeFile(path, kMaxPictureFileBytes, kFormatSniffBytes, [](std::span<const std::uint8_t> start) {
      return SniffPictureFormat(start) != PictureFormat::None;
    });
  } catch (const std::bad_alloc&) {
    // Running out of memory takes the same path as a file that is not a picture, so it still gets
    // a fingerprint but no picture identity.
    file.passed = true;  // too large to hold: hashed as a plain file
  }
  if (file.passed) {
    // Not a picture: its bytes only, hashed as they are read.
    const names::FingerprintResult plain = names::FingerprintFile(path);
    result.status = plain.status;
    result.error = plain.error;
    result.fingerprint = plain.fingerprint;
    return result;
  }
  if (file.error != 0) {
    result.error = file.error;
    return result;
  }
  if (file.changed) {
    result.status = names::FingerprintStatus::Changed;
    return result;
  }
  std::optional<PictureIdentity> picture = identify(file.bytes, options);
  if (!picture) {
    // A picture known by its bytes alone would be catalogued without what finds its copies.
    result.error = kNoDecodersError;
    return result;
  }
  // Hashed from the buffer that was decoded, so fingerprint and identity describe the same bytes
  // even if the file changes afterwards.
  const XXH128_hash_t digest = XXH3_128bits(file.bytes.data(), file.bytes.size());
  result.status = names::FingerprintStatus::Done;
  result.fingerprint.size = file.bytes.size();
  result.fingerprint.mtime_ns = file.mtime_ns;
  result.fingerprint.hash = {digest.high64, digest.low64};
  result.picture = std::move(*picture);
  return result;
}

std::vector<PictureFileResult> IdentifyPictureFilesBy(IdentifyBytes identify, std::span<const std::string> paths,
                                                      const IdentifyOptions& options, const names::HashOptions& pool) {
  std::vector<PictureFileResult> results(paths.size());
  if (paths.empty()) return results;
  unsigned threads = pool.threads != 0 ? pool.threads : std::thread::hardware_concurrency();
  if (threads == 0) threads = 1;
  // No more threads than files: 3 paths with 8 threads asked for give 3, two workers and the
  // caller.
  if (threads > paths.size()) threads = static_cast<unsigned>(paths.size());

  std::mutex progress_mutex;
  names::HashProgress progress;
  progress.files_total = paths.size();
  std::atomic<std::size_t> next{0};
  auto work = [&] {
    // Each index goes to exactly one thread, so results needs no lock. After a cancel the loop
    // still runs on, marking the remaining files Cancelled and counting them as done.
    for (std::size_t i = next++; i < paths.size(); i = next++) {
      if (pool.cancel != nullptr && pool.cancel->load(std::memory_order_relaxed)) {
        results[i].status = names::FingerprintStatus::Cancelled;
      } else {
        results[i] = IdentifyPictureFileBy(identify, paths[i], options);
      }
      if (pool.progress) {
        // The callback runs under the lock, so its calls never overlap and files_done rises by one
        // each time.
        const std::lock_guard lock(progress_mutex);
        ++progress.files_done;
        progress.bytes_done += results[i].fingerprint.size;
        pool.progress(progress);
      }
    }
  };
  std::vector<std::jthread> workers;
  workers.reserve(threads - 1);
  for (unsigned t = 1; t < threads; ++t) workers.emplace_back(work);
  work();  // the calling thread takes a share too
  // Clearing joins the threads, so every result is written before the return.
  workers.clear();
  return results;
}

}  // namespace pictures
