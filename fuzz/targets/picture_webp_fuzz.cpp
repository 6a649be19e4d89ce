// WebP on any bytes: the chunk walk and the identity it gives, and libwebp's scaled decode.

#include <cstdint>
#include <span>

#include "fuzz/targets/picture_fuzz_checks.h"
#include "pictures/webp_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto hash = pictures::WebpImageHash(bytes);
  FUZZ_CHECK(pictures::WebpImageHash(bytes) == hash);
  pictures::PictureReducer reducer;
  CheckReduced(reducer, pictures::DecodeWebp(bytes, reducer, FuzzLimits()));
  return 0;
}
