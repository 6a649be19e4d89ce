/*
 * Builds EXIF payloads and JPEG marker segments as byte strings. ExifPayload turns the tags that
 * are set into entry lists, sizes the first directory to learn where the second one starts, then
 * writes both. Offsets count from the "II" bytes, not from the "Exif" prefix. The TIFF part is
 * little-endian, while a segment's length is big-endian, as JPEG wants.
 */
#include "tests/pictures/exif_blocks.h"

#include <utility>

namespace picture_test {
namespace {

void Put16(std::string& out, std::uint32_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>((value >> 8) & 0xFF);
}
void Put32(std::string& out, std::uint32_t value) {
  Put16(out, value & 0xFFFF);
  Put16(out, value >> 16);
}

struct Entry {
  std::uint16_t tag, type;  // type 2: ASCII, 3: SHORT, 4: LONG
  std::uint32_t count;
  std::string value;        // the value's bytes, little-endian
};

Entry Ascii(std::uint16_t tag, const std::string& text) { return {tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0'}; }
Entry Short(std::uint16_t tag, std::uint16_t value) {
  std::string bytes;
  Put16(bytes, value);
  return {tag, 3, 1, bytes};
}
Entry Long(std::uint16_t tag, std::uint32_t value) {
  std::string bytes;
  Put32(bytes, value);
  return {tag, 4, 1, bytes};
}

// Must agree byte for byte with what Ifd writes, or the Exif IFD's offset points to the wrong
// place. Retagging's four entries ("NIKON", "D700", orientation, Exif offset) take 2 + 48 + 4 = 54
// bytes, plus 6 and 5 padded to 6 for the two strings: 66, so the Exif IFD starts at 8 + 66 = 74.
std::size_t IfdSize(const std::vector<Entry>& entries) {
  std::size_t size = 2 + 12 * entries.size() + 4;
  for (const Entry& e : entries) {
    if (e.value.size() > 4) size += e.value.size() + (e.value.size() & 1);
  }
  return size;
}

// One IFD at offset `at` of the TIFF structure, its long values right after its entries.
std::string Ifd(const std::vector<Entry>& entries, std::uint32_t at) {
  std::string head, tail;
  Put16(head, static_cast<std::uint32_t>(entries.size()));
  std::uint32_t data_at = at + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  for (const Entry& e : entries) {
    Put16(head, e.tag);
    Put16(head, e.type);
    Put32(head, e.count);
    // A value of up to four bytes sits in the entry itself, zero-padded to keep the entry at 12
    // bytes; a longer one leaves its offset there.
    if (e.value.size() <= 4) {
      head += e.value + std::string(4 - e.value.size(), '\0');
    } else {
      Put32(head, data_at + static_cast<std::uint32_t>(tail.size()));
      tail += e.value;
      if (e.value.size() & 1) tail += '\0';
    }
  }
  Put32(head, 0);  // no next IFD
  return head + tail;
}

}  // namespace

std::string ExifPayload(const ExifTags& tags) {
  std::vector<Entry> exif;
  if (!tags.date_time_original.empty()) exif.push_back(Ascii(0x9003, tags.date_time_original));
  if (!tags.date_time_digitized.empty()) exif.push_back(Ascii(0x9004, tags.date_time_digitized));

  std::vector<Entry> ifd0;  // tags in ascending order, as TIFF wants
  if (!tags.make.empty()) ifd0.push_back(Ascii(0x010F, tags.make));
  if (!tags.model.empty()) ifd0.push_back(Ascii(0x0110, tags.model));
  if (tags.orientation != 0) ifd0.push_back(Short(0x0112, static_cast<std::uint16_t>(tags.orientation)));
  // Added before IfdSize runs so that its 12 bytes are counted; the real offset also fits in the
  // entry, so setting it later moves nothing.
  if (!exif.empty()) ifd0.push_back(Long(0x8769, 0));  // the Exif IFD's offset, set below

  const std::uint32_t ifd0_at = 8;
  const auto exif_at = static_cast<std::uint32_t>(ifd0_at + IfdSize(ifd0));
  if (!exif.empty()) ifd0.back() = Long(0x8769, exif_at);

  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, ifd0_at);
  tiff += Ifd(ifd0, ifd0_at);
  if (!exif.empty()) tiff += Ifd(exif, exif_at);
  return std::string("Exif\0\0", 6) + tiff;
}

std::string Segment(std::uint8_t marker, const std::string& payload) {
  std::string out;
  out += '\xFF';
  out += static_cast<char>(marker);
  // The length counts its own two bytes but not the marker's, so a payload can have at most 65533
  // bytes.
  const std::size_t length = payload.size() + 2;
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(length & 0xFF);
  return out + payload;
}

}  // namespace picture_test
