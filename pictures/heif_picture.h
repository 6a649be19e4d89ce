#pragma once
// HEIC and AVIF (libheif): the primary picture decoded once, at full size since these codecs have
// no reduced decode, for both its identity and its rows.
//
// libheif gives no way to the primary picture's coded data, so its identity is a hash of the
// decoded planes as the codec produced them (luma and chroma, before any conversion to RGB).
// HEVC and AV1 decoders are exact by their standards, so the planes depend only on the coded
// data, never on the decoder's version. The picture's turns and mirrors (the container's own
// properties, not EXIF) are applied by libheif, so they are part of it.
//
// libheif fails assertions on some damaged files, so the decode runs in a child process of its
// own (pictures/run_apart.h); a file that kills it has no picture identity.

#include <cstdint>
#include <optional>
#include <span>

#include "names/fingerprint.h"
#include "pictures/decode_limits.h"
#include "pictures/picture_reducer.h"

namespace pictures {

struct HeifDecoded {
  names::ContentHash image_hash;
  bool rows = false;  // the rows went to the reducer
};

// Nothing when it is not a HEIF/AVIF file, cannot be decoded or is over the limits.
std::optional<HeifDecoded> DecodeHeif(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                      const DecodeLimits& limits);

}  // namespace pictures
