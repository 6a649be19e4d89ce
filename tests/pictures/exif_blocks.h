#pragma once
// Small pictures made in memory for the tests: an EXIF block (a little-endian TIFF structure with
// the tags asked for) and files that carry it, so that each case shows just what it is about.

#include <cstdint>
#include <string>
#include <vector>

namespace picture_test {

struct ExifTags {
  std::string make, model;                      // IFD0 0x010F, 0x0110; left out when empty
  int orientation = 0;                          // IFD0 0x0112; left out when 0
  std::string date_time_original;               // Exif IFD 0x9003; left out when empty
  std::string date_time_digitized;              // Exif IFD 0x9004; left out when empty
};

// "Exif\0\0" and the TIFF structure, as an APP1 segment's payload holds it.
std::string ExifPayload(const ExifTags& tags);

// A JPEG's marker segment: FF, marker, two bytes of length, payload.
std::string Segment(std::uint8_t marker, const std::string& payload);

}  // namespace picture_test
