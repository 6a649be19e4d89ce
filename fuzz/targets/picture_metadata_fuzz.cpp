// Metadata on any bytes, through exiv2 and every picture format it reads: never a throw, and a
// date taken always in the one form "YYYY-MM-DDTHH:MM:SS", an orientation always 1..8.

#include <cctype>
#include <cstdint>
#include <span>

#include "fuzz/targets/fuzz_check.h"
#include "pictures/metadata.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto metadata = pictures::ReadPictureMetadata(std::span<const std::uint8_t>(data, size));
  if (!metadata) return 0;
  FUZZ_CHECK(metadata->orientation >= 1 && metadata->orientation <= 8);
  if (metadata->taken) {
    const std::string& taken = *metadata->taken;
    FUZZ_CHECK(taken.size() == 19 && taken[4] == '-' && taken[7] == '-' && taken[10] == 'T' && taken[13] == ':' &&
               taken[16] == ':');
    for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9, 11, 12, 14, 15, 17, 18}) {
      FUZZ_CHECK(std::isdigit(static_cast<unsigned char>(taken[i])));
    }
  }
  return 0;
}
