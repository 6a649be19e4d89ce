#pragma once
// A picture file read whole into memory, for the decoders and the metadata reader, which all work
// on bytes rather than on names. Only a regular file is read: the name is looked at without
// following a symbolic link and opened with O_NOFOLLOW | O_NONBLOCK, so a FIFO or a device is
// never waited on, and the opened file must be the one looked at.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace pictures {

// The most a picture file may hold to be read whole (a camera raw is tens of megabytes, a
// panorama a few hundred); each thread that fingerprints holds one. A larger file has the
// fingerprint of its bytes only.
inline constexpr std::uint64_t kMaxPictureFileBytes = 512ull << 20;

// The first `limit` bytes of the regular file at path (all of it when shorter), or nothing when
// it is not a regular file, cannot be read, or is larger than max_file_bytes.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::size_t limit,
                                                       std::uint64_t max_file_bytes = kMaxPictureFileBytes);

struct WholeFile {
  int error = 0;         // the errno of the step that failed (EISDIR, ELOOP, EINVAL: not a regular file)
  bool changed = false;  // it changed while it was read
  bool passed = false;   // not read: larger than allowed, or its start was not wanted
  std::vector<std::uint8_t> bytes;
  std::int64_t mtime_ns = 0;
};

// The whole regular file at path, read when it is at most max_file_bytes and `wanted` accepts its
// first `start_bytes` bytes; checked afterwards not to have changed while it was read.
WholeFile ReadWholeFile(const std::string& path, std::uint64_t max_file_bytes, std::size_t start_bytes,
                        const std::function<bool(std::span<const std::uint8_t>)>& wanted);

}  // namespace pictures
