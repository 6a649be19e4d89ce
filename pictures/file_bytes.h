#pragma once
// A picture file read whole into memory, for the decoders and the metadata reader, which all work
// on bytes rather than on names. Only a regular file is read: the name is looked at without
// following a symbolic link and opened with O_NOFOLLOW | O_NONBLOCK, so a FIFO or a device is
// never waited on, and the opened file must be the one looked at.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace pictures {

// The most a picture file may hold to be read (a camera raw is tens of megabytes, a panorama a
// few hundred). A larger file is not read and has no picture identity.
inline constexpr std::uint64_t kMaxPictureFileBytes = 1ull << 30;

// The first `limit` bytes of the regular file at path (all of it when shorter), or nothing when
// it is not a regular file, cannot be read, or is larger than max_file_bytes.
std::optional<std::vector<std::uint8_t>> ReadFileBytes(const std::string& path, std::size_t limit,
                                                       std::uint64_t max_file_bytes = kMaxPictureFileBytes);

}  // namespace pictures
