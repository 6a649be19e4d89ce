#pragma once
// WebP: the identity of its image data and its decode at reduced scale (libwebp).
//
// The image data is the coded picture's chunks (VP8, VP8L, the alpha plane ALPH, an animation's
// ANIM and ANMF); the extended header VP8X, which only says which chunks follow, and EXIF, XMP
// and ICCP are metadata.

#include <cstdint>
#include <optional>
#include <span>

#include "names/fingerprint.h"
#include "pictures/decode_limits.h"
#include "pictures/picture_reducer.h"

namespace pictures {

std::optional<names::ContentHash> WebpImageHash(std::span<const std::uint8_t> bytes);

// Decodes a still WebP scaled down to about min_side pixels on its shorter side (libwebp scales
// while it decodes), handing the rows to reducer. False for an animation, a damaged file or one
// over the limits.
bool DecodeWebp(std::span<const std::uint8_t> bytes, PictureReducer& reducer, const DecodeLimits& limits,
                int min_side = 256);

}  // namespace pictures
