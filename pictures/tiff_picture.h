#pragma once
// TIFF that is not a camera raw: the identity of its first picture's image data, read from its
// first directory: the tags that say how the pixels are laid out and coded, and the strips or
// tiles themselves. Descriptions, dates, EXIF, XMP, IPTC and ICC profiles are metadata; so are
// further directories (pages, thumbnails). Such a TIFF is not decoded: it has no perceptual
// fingerprint.

#include <cstdint>
#include <optional>
#include <span>

#include "names/fingerprint.h"

namespace pictures {

std::optional<names::ContentHash> TiffImageHash(std::span<const std::uint8_t> bytes);

}  // namespace pictures
