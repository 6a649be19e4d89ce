// Camera raw and TIFF on any bytes: libraw's opening, the identity of the sensor data and the
// decode of the embedded preview; the TIFF directory walk, the identity of its strips and
// libtiff's decode.

#include <cstdint>
#include <span>

#include "fuzz/targets/picture_fuzz_checks.h"
#include "pictures/raw_picture.h"
#include "pictures/tiff_picture.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto tiff = pictures::TiffImageHash(bytes);
  FUZZ_CHECK(pictures::TiffImageHash(bytes) == tiff);
  if (tiff) {
    pictures::PictureReducer strips;
    CheckReduced(strips, pictures::DecodeTiff(bytes, strips, FuzzLimits()));
  }
  pictures::PictureReducer reducer;
  const auto raw = pictures::DecodeRaw(bytes, reducer, FuzzLimits());
  if (!raw) return 0;
  FUZZ_CHECK(raw->orientation >= 1 && raw->orientation <= 8);
  CheckReduced(reducer, raw->rows);
  return 0;
}
