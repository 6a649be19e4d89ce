// HEIC and AVIF on any bytes: libheif's reading and decode of the primary picture, and the
// identity of its decoded planes.

#include <cstdint>
#include <span>

#include "fuzz/targets/picture_fuzz_checks.h"
#include "pictures/heif_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  pictures::PictureReducer reducer;
  const auto decoded = pictures::DecodeHeif(bytes, reducer, FuzzLimits());
  if (!decoded) return 0;
  CheckReduced(reducer, decoded->rows);
  return 0;
}
