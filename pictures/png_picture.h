#pragma once
// PNG: the identity of its image data and its decode (libpng).
//
// The image data is the header (IHDR), the palette and its transparency (PLTE, tRNS), the
// compressed pixels (IDAT, taken as one stream, so that however an encoder splits them they are
// the same) and an animation's frames (acTL, fcTL, fdAT). Text, EXIF, times, colour profiles and
// other ancillary chunks are metadata.

#include <cstdint>
#include <optional>
#include <span>

#include "names/fingerprint.h"
#include "pictures/decode_limits.h"
#include "pictures/picture_reducer.h"

namespace pictures {

// The identity of a PNG's image data, or nothing when it has no header or no image data.
std::optional<names::ContentHash> PngImageHash(std::span<const std::uint8_t> bytes);

// Decodes it, handing the rows to reducer (transparency is dropped, 16 bits become 8). False when
// it cannot be decoded or is over the limits.
bool DecodePng(std::span<const std::uint8_t> bytes, PictureReducer& reducer, const DecodeLimits& limits);

}  // namespace pictures
