#pragma once
// What a picture says about itself: when it was taken, by which camera, and which way up it is
// to be shown. Read with exiv2 from EXIF, and from XMP where a file has no EXIF date.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace pictures {

struct PictureMetadata {
  // The local time the picture was taken, "YYYY-MM-DDTHH:MM:SS" (no zone: cameras keep local
  // time). From DateTimeOriginal, else DateTimeDigitized (CreateDate); nothing when neither is
  // there or it is not a real date (cameras write "0000:00:00 00:00:00" when the clock was unset).
  std::optional<std::string> taken;
  std::string camera_make, camera_model;  // trailing blanks and NULs removed; empty when absent
  // EXIF orientation 1..8 (1: as stored); 1 when absent or out of range. A HEIC or AVIF is turned
  // by its container's own marks, which its decoder applies; its EXIF orientation is not applied
  // again.
  int orientation = 1;
};

// The metadata of the picture at path, or nothing when it is not a regular file, cannot be read,
// or is not a picture (a video, a document, arbitrary bytes). A picture without metadata gives
// the defaults. Never throws; safe to call from several threads at once.
std::optional<PictureMetadata> ReadPictureMetadata(const std::string& path);

// The same from the bytes of a file held in memory.
std::optional<PictureMetadata> ReadPictureMetadata(std::span<const std::uint8_t> bytes);

}  // namespace pictures
