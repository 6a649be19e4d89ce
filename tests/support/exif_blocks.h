#pragma once
// Small pictures made in memory for the tests: an EXIF block (a little-endian TIFF structure with
// the tags asked for) and files that carry it, so that each case shows just what it is about.

#include <cstdint>
#include <initializer_list>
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

// One entry of a little-endian TIFF directory, and the ways to make one.
struct TiffEntry {
  std::uint16_t tag, type;  // type 1: BYTE, 2: ASCII, 3: SHORT, 4: LONG
  std::uint32_t count;
  std::string value;  // the value's bytes, little-endian
};
TiffEntry Ascii(std::uint16_t tag, const std::string& text);
TiffEntry Short(std::uint16_t tag, std::uint16_t value);
TiffEntry Shorts(std::uint16_t tag, std::initializer_list<std::uint16_t> values);
TiffEntry Long(std::uint16_t tag, std::uint32_t value);
TiffEntry Bytes(std::uint16_t tag, std::initializer_list<std::uint8_t> values);
// The bytes of a directory that begins at offset `at` of the file, its long values right after
// its entries (put in ascending order of tag), with no next directory.
std::string TiffDirectory(std::vector<TiffEntry> entries, std::uint32_t at);

// A DNG of a camera raw: IFD0 with a JPEG preview and a description, and a sub-IFD of 16-bit
// sensor values (64 x 48, a Bayer pattern) made from seed.
std::string MakeDng(const std::string& preview_jpeg, int preview_width, int preview_height, unsigned seed,
                    const std::string& description);

// A JPEG's marker segment: FF, marker, two bytes of length, payload.
std::string Segment(std::uint8_t marker, const std::string& payload);

}  // namespace picture_test
