#pragma once
// What every picture decoder's fuzz target checks of its decode: the same bytes give the same
// result, rows come whole or the decode says it failed, and the averages stay within the range
// of a pixel.

#include <cstdint>

#include "fuzz/targets/fuzz_check.h"
#include "pictures/decode_limits.h"
#include "pictures/picture_reducer.h"

inline void CheckReduced(const pictures::PictureReducer& reducer, bool decoded) {
  if (!decoded) return;
  FUZZ_CHECK(reducer.Complete());
  const pictures::GreySquare grey = reducer.Grey();
  for (float p : grey.pixels) FUZZ_CHECK(p >= 0.0f && p <= 255.5f);
  const pictures::RgbImage thumbnail = reducer.Thumbnail();
  FUZZ_CHECK(thumbnail.width >= 1 && thumbnail.height >= 1 && thumbnail.width <= 160 && thumbnail.height <= 160);
  FUZZ_CHECK(thumbnail.pixels.size() == static_cast<std::size_t>(thumbnail.width) * thumbnail.height * 3);
}

// Small limits, so that the fuzzer spends its time on the structure, not on big pictures.
inline pictures::DecodeLimits FuzzLimits() {
  pictures::DecodeLimits limits;
  limits.max_pixels = 4'000'000;
  limits.max_side = 8192;
  return limits;
}
