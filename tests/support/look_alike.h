#pragma once
// A look-alike of a photograph for the tests of the window: the picture made smaller and
// compressed anew, as a messaging app sends it.

#include <cstdint>
#include <string>
#include <vector>

#include "pictures/picture_identity.h"

inline std::string LookAlike(const std::string& photograph) {
  pictures::IdentifyOptions options;
  options.thumbnail = true;
  options.thumbnail_side = 300;
  const std::vector<std::uint8_t> smaller =
      pictures::IdentifyPicture({reinterpret_cast<const std::uint8_t*>(photograph.data()), photograph.size()}, options)
          .thumbnail_jpeg;
  return {smaller.begin(), smaller.end()};
}
