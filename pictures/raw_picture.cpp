#include "pictures/raw_picture.h"

#include <libraw/libraw.h>

#include <memory>

#include "pictures/image_data_hash.h"
#include "pictures/jpeg_picture.h"

namespace pictures {
namespace {

// libraw's turns (sizes.flip) in EXIF numbering.
int ExifOrientation(int flip) {
  switch (flip) {
    case 3: return 3;
    case 5: return 8;
    case 6: return 6;
    default: return 1;
  }
}

void IgnoreDataError(void*, const char*, int) {}

}  // namespace

std::optional<RawDecoded> DecodeRaw(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                    const DecodeLimits& limits) {
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  raw->imgdata.params.max_raw_memory_mb = 512;
  raw->set_dataerror_handler(IgnoreDataError, nullptr);  // libraw's own says so on standard error
  if (raw->open_buffer(const_cast<std::uint8_t*>(bytes.data()), bytes.size()) != LIBRAW_SUCCESS) return std::nullopt;
  const libraw_image_sizes_t& sizes = raw->imgdata.sizes;
  if (!WithinLimits(sizes.raw_width, sizes.raw_height, limits)) return std::nullopt;

  ImageDataHasher hasher("raw");
  if (!hasher.ok()) return std::nullopt;
  hasher.AddNumber(sizes.raw_width);
  hasher.AddNumber(sizes.raw_height);
  const auto& unpacker = raw->get_internal_data_pointer()->unpacker_data;
  const auto offset = static_cast<std::uint64_t>(unpacker.data_offset);
  const std::uint64_t length = unpacker.data_size;
  if (offset == 0 || offset >= bytes.size()) return std::nullopt;
  // Where libraw does not know the data's length, it runs to the end of the file, as in the
  // formats that do not say.
  hasher.Add(bytes.data() + offset,
             static_cast<std::size_t>(length > 0 && length <= bytes.size() - offset ? length : bytes.size() - offset));
  RawDecoded decoded{hasher.Digest(), false, ExifOrientation(sizes.flip)};

  // The JPEG preview is taken from the file as it lies and decoded here. libraw's own unpacking
  // of previews is not used: it copies them, and decodes some with warnings on standard error.
  const auto preview_at = static_cast<std::uint64_t>(raw->get_internal_data_pointer()->internal_data.toffset);
  const std::uint64_t preview_length = raw->imgdata.thumbnail.tlength;
  if (preview_at > 0 && preview_length >= 4 && preview_at < bytes.size() && preview_length <= bytes.size() - preview_at &&
      bytes[preview_at] == 0xFF && bytes[preview_at + 1] == 0xD8) {
    const auto preview = bytes.subspan(static_cast<std::size_t>(preview_at), static_cast<std::size_t>(preview_length));
    if (const auto layout = ReadJpegLayout(preview)) decoded.rows = DecodeJpegReduced(preview, *layout, reducer, limits);
  }
  return decoded;
}

}  // namespace pictures
