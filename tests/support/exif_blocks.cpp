/*
 * Builds TIFF directories, DNG files and JPEG segments as byte strings, little-endian except for
 * the segment length. The tag helpers turn values into entries, and Ifd lays these out with
 * offsets counted from the start of the TIFF structure. A directory must hold the offsets of data
 * placed after it, so both builders settle sizes first: ExifPayload computes them with IfdSize,
 * while MakeDng lays its directories out twice.
 */
#include "tests/support/exif_blocks.h"

#include <algorithm>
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

using Entry = TiffEntry;

// Must agree with what Ifd writes, as ExifPayload places the second directory by it. One entry
// with a 5-byte value takes 2 + 12 + 4 + 6 = 24 bytes.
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
  // Long values begin after the count, the entries and the next-directory offset: at 26 for one
  // entry in a directory at 8.
  std::uint32_t data_at = at + 2 + 12 * static_cast<std::uint32_t>(entries.size()) + 4;
  for (const Entry& e : entries) {
    Put16(head, e.tag);
    Put16(head, e.type);
    Put32(head, e.count);
    if (e.value.size() <= 4) {
      head += e.value + std::string(4 - e.value.size(), '\0');
    } else {
      Put32(head, data_at + static_cast<std::uint32_t>(tail.size()));
      tail += e.value;
      // Padding keeps the next value on an even offset; the entry's count leaves it out.
      if (e.value.size() & 1) tail += '\0';
    }
  }
  Put32(head, 0);  // no next IFD
  return head + tail;
}

}  // namespace

// The count includes the closing NUL, so "Test" counts 5 and no longer fits inside the entry.
TiffEntry Ascii(std::uint16_t tag, const std::string& text) {
  return {tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
}
TiffEntry Short(std::uint16_t tag, std::uint16_t value) { return Shorts(tag, {value}); }
TiffEntry Shorts(std::uint16_t tag, std::initializer_list<std::uint16_t> values) {
  std::string bytes;
  for (std::uint16_t v : values) Put16(bytes, v);
  return {tag, 3, static_cast<std::uint32_t>(values.size()), bytes};
}
TiffEntry Long(std::uint16_t tag, std::uint32_t value) {
  std::string bytes;
  Put32(bytes, value);
  return {tag, 4, 1, bytes};
}
TiffEntry Bytes(std::uint16_t tag, std::initializer_list<std::uint8_t> values) {
  std::string bytes;
  for (std::uint8_t v : values) bytes += static_cast<char>(v);
  return {tag, 1, static_cast<std::uint32_t>(values.size()), bytes};
}

std::string TiffDirectory(std::vector<TiffEntry> entries, std::uint32_t at) {
  std::sort(entries.begin(), entries.end(), [](const TiffEntry& a, const TiffEntry& b) { return a.tag < b.tag; });
  return Ifd(entries, at);
}

std::string MakeDng(const std::string& preview_jpeg, int preview_width, int preview_height, unsigned seed,
                    const std::string& description) {
  constexpr int kWidth = 64, kHeight = 48;
  std::string raw;
  for (int y = 0; y < kHeight; ++y) {
    // Values stay within 0 to 4095: x = 5, y = 0, seed = 0 gives 4985 % 4096 = 889.
    for (int x = 0; x < kWidth; ++x) Put16(raw, static_cast<std::uint32_t>((x * 997 + y * 131 + seed) % 4096));
  }
  const auto p_width = static_cast<std::uint32_t>(preview_width), p_height = static_cast<std::uint32_t>(preview_height);
  // The directories' sizes do not depend on the offsets they hold, so they are made twice: once
  // to learn where everything goes, once with the offsets.
  auto directories = [&](std::uint32_t sub_at, std::uint32_t preview_at, std::uint32_t raw_at) {
    const std::vector<TiffEntry> ifd0 = {
        Long(254, 1), Long(256, p_width), Long(257, p_height), Shorts(258, {8, 8, 8}), Short(259, 7), Short(262, 6),
        Ascii(270, description), Ascii(271, "Tavrolin"), Ascii(272, "Test"), Long(273, preview_at), Short(274, 1),
        Short(277, 3), Long(278, p_height), Long(279, static_cast<std::uint32_t>(preview_jpeg.size())),
        Long(330, sub_at), Bytes(50706, {1, 4, 0, 0}), Ascii(50708, "Tavrolin Test")};
    const std::vector<TiffEntry> sub = {
        Long(254, 0), Long(256, kWidth), Long(257, kHeight), Short(258, 16), Short(259, 1), Short(262, 32803),
        Long(273, raw_at), Short(277, 1), Long(278, kHeight), Long(279, static_cast<std::uint32_t>(raw.size())),
        Shorts(33421, {2, 2}), Bytes(33422, {0, 1, 1, 2}), Short(50717, 4095)};
    const std::string first = TiffDirectory(ifd0, 8);
    return std::pair(first, TiffDirectory(sub, static_cast<std::uint32_t>(8 + first.size())));
  };
  const auto sizes = directories(0, 0, 0);
  // The file runs header (8 bytes), IFD0, sub-IFD, preview, raw values. The sub-IFD's 13 entries
  // hold their values in place, so it takes 2 + 156 + 4 = 162 bytes.
  const auto sub_at = static_cast<std::uint32_t>(8 + sizes.first.size());
  const auto preview_at = static_cast<std::uint32_t>(sub_at + sizes.second.size());
  const auto raw_at = static_cast<std::uint32_t>(preview_at + preview_jpeg.size());
  const auto [ifd0, sub] = directories(sub_at, preview_at, raw_at);
  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, 8);
  return tiff + ifd0 + sub + preview_jpeg + raw;
}

std::string ExifPayload(const ExifTags& tags) {
  // Ifd does not sort, so these must be pushed in ascending order of tag.
  std::vector<Entry> exif;
  if (!tags.date_time_original.empty()) exif.push_back(Ascii(0x9003, tags.date_time_original));
  if (!tags.date_time_digitized.empty()) exif.push_back(Ascii(0x9004, tags.date_time_digitized));

  std::vector<Entry> ifd0;  // tags in ascending order, as TIFF wants
  if (!tags.make.empty()) ifd0.push_back(Ascii(0x010F, tags.make));
  if (!tags.model.empty()) ifd0.push_back(Ascii(0x0110, tags.model));
  if (tags.orientation != 0) ifd0.push_back(Short(0x0112, static_cast<std::uint16_t>(tags.orientation)));
  if (!exif.empty()) ifd0.push_back(Long(0x8769, 0));  // the Exif IFD's offset, set below

  const std::uint32_t ifd0_at = 8;
  // The placeholder entry is already counted here. With only an orientation and one date, IFD0
  // takes 2 + 24 + 4 = 30 bytes and the Exif IFD starts at 38.
  const auto exif_at = static_cast<std::uint32_t>(ifd0_at + IfdSize(ifd0));
  if (!exif.empty()) ifd0.back() = Long(0x8769, exif_at);

  std::string tiff = "II";
  Put16(tiff, 42);
  Put32(tiff, ifd0_at);
  tiff += Ifd(ifd0, ifd0_at);
  if (!exif.empty()) tiff += Ifd(exif, exif_at);
  // The explicit length 6 keeps both NULs. Offsets count from "II", not from this prefix.
  return std::string("Exif\0\0", 6) + tiff;
}

std::string Segment(std::uint8_t marker, const std::string& payload) {
  std::string out;
  out += '\xFF';
  out += static_cast<char>(marker);
  // The length covers its own two bytes but not the marker, and goes high byte first: 300 payload
  // bytes give 302, or 01 2E. It has 16 bits, so a payload may hold at most 65533 bytes.
  const std::size_t length = payload.size() + 2;
  out += static_cast<char>(length >> 8);
  out += static_cast<char>(length & 0xFF);
  return out + payload;
}

}  // namespace picture_test
