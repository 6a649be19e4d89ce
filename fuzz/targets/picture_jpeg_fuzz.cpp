// JPEG on any bytes: the layout walk and the identity it gives, the decode at reduced scale with
// libjpeg-turbo's errors caught, and the thumbnail encoded from it.

#include <cstdint>
#include <span>

#include "fuzz/targets/picture_fuzz_checks.h"
#include "pictures/decode_limits.h"
#include "pictures/jpeg_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto layout = pictures::ReadJpegLayout(bytes);
  if (!layout) return 0;
  FUZZ_CHECK(layout->scans >= 1);
  const auto again = pictures::ReadJpegLayout(bytes);
  FUZZ_CHECK(again && again->image_hash == layout->image_hash);
  pictures::PictureReducer reducer;
  const bool decoded = pictures::DecodeJpegReduced(bytes, *layout, reducer, FuzzLimits());
  CheckReduced(reducer, decoded);
  if (decoded) FUZZ_CHECK(pictures::EncodeJpeg(reducer.Thumbnail()).has_value());
  return 0;
}
