/*
 * Tells a picture's format from the first bytes of a file, without decoding it. Signatures at
 * fixed offsets are tried first, then the brands of an ISO base media file; what matches neither
 * is None.
 */
#include "pictures/picture_format.h"

#include <cstring>

namespace pictures {
namespace {

// The length is passed because some signatures contain NUL bytes. Input too short for the
// signature is simply no match.
bool StartsWith(std::span<const std::uint8_t> bytes, std::size_t at, const char* text, std::size_t length) {
  return bytes.size() >= at + length && std::memcmp(bytes.data() + at, text, length) == 0;
}

// The brands of an ISO base media file ("ftyp" box) that mean a HEIF or AVIF still picture, and
// Canon's raw built on the same container.
PictureFormat FromBrands(std::span<const std::uint8_t> bytes) {
  if (!StartsWith(bytes, 4, "ftyp", 4)) return PictureFormat::None;
  if (StartsWith(bytes, 8, "crx ", 4)) return PictureFormat::Raw;
  // The box size, big-endian. The ftyp match above proves that at least 8 bytes are there.
  const std::size_t box = static_cast<std::size_t>(bytes[0]) << 24 | static_cast<std::size_t>(bytes[1]) << 16 |
                          static_cast<std::size_t>(bytes[2]) << 8 | bytes[3];
  // Stops at the end of the box or of the bytes given, whichever is first: a box of 24 in a longer
  // start has brands at 8, 16 and 20.
  const std::size_t end = box < bytes.size() ? box : bytes.size();
  for (std::size_t at = 8; at + 4 <= end; at += 4) {
    if (at == 12) continue;  // the minor version, not a brand
    for (const char* brand : {"heic", "heix", "heim", "heis", "hevc", "hevx", "mif1", "msf1", "avif", "avis"}) {
      if (std::memcmp(bytes.data() + at, brand, 4) == 0) return PictureFormat::Heif;
    }
  }
  return PictureFormat::None;
}

}  // namespace

PictureFormat SniffPictureFormat(std::span<const std::uint8_t> start) {
  if (StartsWith(start, 0, "\xFF\xD8\xFF", 3)) return PictureFormat::Jpeg;
  if (StartsWith(start, 0, "\x89PNG\r\n\x1A\n", 8)) return PictureFormat::Png;
  if (StartsWith(start, 0, "RIFF", 4) && StartsWith(start, 8, "WEBP", 4)) return PictureFormat::Webp;
  // Tested before the raw signatures, so a raw file that opens with a plain TIFF header counts as
  // Tiff.
  if (StartsWith(start, 0, "II*\0", 4) || StartsWith(start, 0, "MM\0*", 4)) return PictureFormat::Tiff;
  for (const char* raw : {"IIRO", "IIRS", "MMOR", "IIU\0", "FUJIFILM", "\0MRM", "FOVb"}) {
    // FUJIFILM is compared over 8 bytes and the others over 4; the second letter keeps FOVb among
    // the short ones.
    if (StartsWith(start, 0, raw, raw[0] == 'F' && raw[1] == 'U' ? 8 : 4)) return PictureFormat::Raw;
  }
  if (StartsWith(start, 0, "II\x1A\0\0\0HEAPCCDR", 14)) return PictureFormat::Raw;
  return FromBrands(start);
}

std::string_view PictureFormatName(PictureFormat format) {
  switch (format) {
    case PictureFormat::Jpeg: return "jpeg";
    case PictureFormat::Png: return "png";
    case PictureFormat::Webp: return "webp";
    case PictureFormat::Heif: return "heif";
    case PictureFormat::Tiff: return "tiff";
    case PictureFormat::Raw: return "raw";
    case PictureFormat::None: break;
  }
  return "";
}

}  // namespace pictures
