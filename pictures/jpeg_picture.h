#pragma once
// JPEG: the identity of its coded picture, its decode at reduced scale, and the encoding of a
// thumbnail (libjpeg-turbo).
//
// The coded picture is every marker segment from the start of the file to its end of image but
// the application segments (APP0..APP15: JFIF, EXIF, XMP, ICC profiles, IPTC, maker data) and
// comments, together with the entropy-coded data of each scan. Metadata written, changed or
// stripped by a photo tool leaves it as it was; so does whatever a camera appends after the end
// of image (a second, smaller picture).

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "names/fingerprint.h"
#include "pictures/decode_limits.h"
#include "pictures/picture_reducer.h"

namespace pictures {

struct JpegLayout {
  names::ContentHash image_hash;
  int scans = 0;             // start-of-scan segments: one for a baseline picture, ~10 progressive
  bool complete = false;     // an end of image was met; a truncated file has none
  int width = 0, height = 0;  // from the frame header
};

// The layout of a JPEG, or nothing when the bytes do not begin as one or hold no frame and scan.
std::optional<JpegLayout> ReadJpegLayout(std::span<const std::uint8_t> bytes);

// Decodes at the coarsest of 1/8, 1/4, 1/2 and full scale that keeps the shorter side at least
// min_side pixels (when the picture has that many), handing the rows to reducer. False when it
// cannot be decoded, is over the limits, or libjpeg-turbo gives up on it; a damaged scan that
// libjpeg-turbo can read past decodes with grey where the data was lost.
bool DecodeJpegReduced(std::span<const std::uint8_t> bytes, const JpegLayout& layout, PictureReducer& reducer,
                       const DecodeLimits& limits, int min_side = 160);

// A baseline JPEG of an RGB image, or nothing when it cannot be made.
std::optional<std::vector<std::uint8_t>> EncodeJpeg(const RgbImage& image, int quality = 80);

}  // namespace pictures
