#pragma once
// TIFF that is not a camera raw: the identity of its first picture's image data, read from its
// first directory: the tags that say how the pixels are laid out and coded, and the strips or
// tiles themselves. Descriptions, dates, EXIF, XMP, IPTC and ICC profiles are metadata; so are
// further directories (pages, thumbnails). Its decode is libtiff's, a band of rows at a time.

#include <cstdint>
#include <optional>
#include <span>

#include "names/fingerprint.h"
#include "pictures/decode_limits.h"
#include "pictures/picture_reducer.h"

namespace pictures {

std::optional<names::ContentHash> TiffImageHash(std::span<const std::uint8_t> bytes);

// Decodes the first picture, handing the rows to reducer as stored (its Orientation tag is the
// caller's to apply, as EXIF's is). False when libtiff cannot, or it is over the limits.
bool DecodeTiff(std::span<const std::uint8_t> bytes, PictureReducer& reducer, const DecodeLimits& limits);

}  // namespace pictures
