#include "pictures/tiff_picture.h"

#include <vector>

#include "pictures/image_data_hash.h"

namespace pictures {
namespace {

class TiffReader {
 public:
  TiffReader(std::span<const std::uint8_t> bytes, bool little) : bytes_(bytes), little_(little) {}
  bool Has(std::uint64_t at, std::uint64_t length) const { return at <= bytes_.size() && length <= bytes_.size() - at; }
  std::uint32_t U16(std::size_t at) const {
    return little_ ? bytes_[at] | bytes_[at + 1] << 8 : bytes_[at] << 8 | bytes_[at + 1];
  }
  std::uint32_t U32(std::size_t at) const {
    return little_ ? U16(at) | U16(at + 2) << 16 : U16(at) << 16 | U16(at + 2);
  }
  std::span<const std::uint8_t> bytes() const { return bytes_; }

 private:
  std::span<const std::uint8_t> bytes_;
  bool little_;
};

std::uint32_t TypeSize(std::uint32_t type) {
  switch (type) {
    case 1: case 2: case 6: case 7: return 1;
    case 3: case 8: return 2;
    case 4: case 9: case 11: case 13: return 4;
    case 5: case 10: case 12: return 8;
    default: return 0;
  }
}

// The tags that decide what the pixels are.
bool DefinesPixels(std::uint32_t tag) {
  switch (tag) {
    case 256: case 257: case 258: case 259: case 262: case 266: case 277: case 278: case 284: case 317:
    case 320: case 322: case 323: case 338: case 339: case 347: case 530: case 531:
      return true;
    default:
      return false;
  }
}

struct Entry {
  std::uint32_t tag = 0, type = 0, count = 0;
  std::size_t value_at = 0;  // where its values are
};

std::vector<std::uint64_t> Values(const TiffReader& tiff, const Entry& entry) {
  std::vector<std::uint64_t> values;
  if (entry.type != 3 && entry.type != 4) return values;
  values.reserve(entry.count);
  for (std::uint32_t i = 0; i < entry.count; ++i) {
    values.push_back(entry.type == 3 ? tiff.U16(entry.value_at + 2 * i) : tiff.U32(entry.value_at + 4 * i));
  }
  return values;
}

constexpr std::uint32_t kMaxEntries = 4096;
constexpr std::uint32_t kMaxPieces = 1u << 20;

}  // namespace

std::optional<names::ContentHash> TiffImageHash(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8) return std::nullopt;
  const bool little = bytes[0] == 'I' && bytes[1] == 'I';
  if (!little && !(bytes[0] == 'M' && bytes[1] == 'M')) return std::nullopt;
  const TiffReader tiff(bytes, little);
  if (tiff.U16(2) != 42) return std::nullopt;
  const std::uint32_t ifd = tiff.U32(4);
  if (!tiff.Has(ifd, 2)) return std::nullopt;
  const std::uint32_t count = tiff.U16(ifd);
  if (count > kMaxEntries || !tiff.Has(ifd + 2ull, 12ull * count)) return std::nullopt;

  ImageDataHasher hasher(little ? "tiff-le" : "tiff-be");
  if (!hasher.ok()) return std::nullopt;
  Entry offsets, lengths;
  bool sized = false;
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::size_t at = ifd + 2 + 12 * static_cast<std::size_t>(i);
    Entry entry{tiff.U16(at), tiff.U16(at + 2), tiff.U32(at + 4), at + 8};
    const std::uint64_t size = static_cast<std::uint64_t>(TypeSize(entry.type)) * entry.count;
    if (size > 4) entry.value_at = tiff.U32(at + 8);
    if (TypeSize(entry.type) == 0 || !tiff.Has(entry.value_at, size)) continue;
    if (entry.tag == 273 || entry.tag == 324) offsets = entry;
    else if (entry.tag == 279 || entry.tag == 325) lengths = entry;
    else if (DefinesPixels(entry.tag)) {
      if (entry.tag == 256 || entry.tag == 257) sized = true;
      hasher.AddNumber(entry.tag);
      hasher.AddNumber(entry.type);
      hasher.Add(bytes.data() + entry.value_at, static_cast<std::size_t>(size));
    }
  }
  if (!sized || offsets.count == 0 || offsets.count != lengths.count || offsets.count > kMaxPieces) return std::nullopt;
  const std::vector<std::uint64_t> starts = Values(tiff, offsets), sizes = Values(tiff, lengths);
  if (starts.size() != offsets.count || sizes.size() != lengths.count) return std::nullopt;
  for (std::size_t i = 0; i < starts.size(); ++i) {
    if (!tiff.Has(starts[i], sizes[i])) return std::nullopt;  // a strip beyond the end: not this picture whole
    hasher.AddNumber(sizes[i]);
    hasher.Add(bytes.data() + starts[i], static_cast<std::size_t>(sizes[i]));
  }
  return hasher.Digest();
}

}  // namespace pictures
