// PNG on any bytes: the chunk walk and the identity it gives, and libpng's decode with its
// errors caught.

#include <cstdint>
#include <span>

#include "fuzz/targets/picture_fuzz_checks.h"
#include "pictures/png_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto hash = pictures::PngImageHash(bytes);
  FUZZ_CHECK(pictures::PngImageHash(bytes) == hash);
  pictures::PictureReducer reducer;
  CheckReduced(reducer, pictures::DecodePng(bytes, reducer, FuzzLimits()));
  return 0;
}
