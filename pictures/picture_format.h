#pragma once
// Which kind of picture a file is, told by its first bytes (never by its name).

#include <cstdint>
#include <span>
#include <string_view>

namespace pictures {

enum class PictureFormat {
  None,  // not a picture this room knows
  Jpeg,
  Png,
  Webp,
  Heif,  // HEIC and AVIF
  Tiff,  // TIFF, or a camera raw built on it: which one, libraw decides
  Raw,   // a camera raw with a signature of its own
};

// Enough of a file's start to tell: a few dozen bytes.
inline constexpr std::size_t kFormatSniffBytes = 64;

PictureFormat SniffPictureFormat(std::span<const std::uint8_t> start);

std::string_view PictureFormatName(PictureFormat format);

}  // namespace pictures
