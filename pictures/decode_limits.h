#pragma once
// What one decode may cost. A picture over these is refused before anything its size asks for is
// allocated, so that a damaged or hostile header cannot make a decode take memory or time out of
// proportion to the file.

#include <cstdint>

namespace pictures {

struct DecodeLimits {
  std::uint64_t max_pixels = 100'000'000;  // width x height of the coded picture
  std::uint32_t max_side = 65'535;         // either side
  int max_jpeg_scans = 100;                // a progressive JPEG has about ten; thousands are a bomb
};

inline bool WithinLimits(std::uint64_t width, std::uint64_t height, const DecodeLimits& limits) {
  return width > 0 && height > 0 && width <= limits.max_side && height <= limits.max_side &&
         width * height <= limits.max_pixels;
}

}  // namespace pictures
