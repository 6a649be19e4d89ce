#pragma once
// Camera raw (libraw): the identity of the sensor data and the embedded preview as its picture.
// libraw only finds where the parts lie, in a child process of its own that is killed after ten
// seconds (its parsers crash on some hostile files); the hashing and the decode are done here.
//
// The identity is a hash of the sensor data as the file stores it (its offset and length from
// libraw), so that a metadata edit, which rewrites the directories around it, leaves it as it
// was; where libraw does not know the data's length, from its offset to the end of the file
// (unpacking it instead would take a second a file). The
// perceptual fingerprint and the thumbnail come from the camera's own preview (a JPEG, decoded
// at reduced scale like any other), which shows the picture as the camera made it: decoding the
// sensor data would take a second and give another rendering of the same picture. A raw without
// a JPEG preview has no perceptual fingerprint.

#include <cstdint>
#include <optional>
#include <span>

#include "names/fingerprint.h"
#include "pictures/decode_limits.h"
#include "pictures/picture_reducer.h"

namespace pictures {

struct RawDecoded {
  names::ContentHash image_hash;
  bool rows = false;  // the preview's rows went to the reducer
  int orientation = 1;  // of the preview, as libraw reads it (EXIF numbering)
};

// Nothing when libraw does not take it for a camera raw, or it is over the limits.
std::optional<RawDecoded> DecodeRaw(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                    const DecodeLimits& limits);

}  // namespace pictures
