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

}  // namespace

std::optional<RawDecoded> DecodeRaw(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                    const DecodeLimits& limits) {
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  raw->imgdata.params.max_raw_memory_mb = 512;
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
  if (offset > 0 && length > 0 && offset <= bytes.size() && length <= bytes.size() - offset) {
    hasher.Add(bytes.data() + offset, static_cast<std::size_t>(length));
  } else {
    if (raw->unpack() != LIBRAW_SUCCESS) return std::nullopt;
    const libraw_rawdata_t& data = raw->imgdata.rawdata;
    if (data.raw_image != nullptr) {
      hasher.Add(data.raw_image, static_cast<std::size_t>(sizes.raw_pitch) * sizes.raw_height);
    } else if (data.color4_image != nullptr) {
      hasher.Add(data.color4_image, static_cast<std::size_t>(sizes.raw_pitch) * sizes.raw_height);
    } else if (data.color3_image != nullptr) {
      hasher.Add(data.color3_image, static_cast<std::size_t>(sizes.raw_pitch) * sizes.raw_height);
    } else {
      return std::nullopt;
    }
  }
  RawDecoded decoded{hasher.Digest(), false, ExifOrientation(sizes.flip)};

  if (raw->unpack_thumb() != LIBRAW_SUCCESS) return decoded;
  const libraw_thumbnail_t& thumb = raw->imgdata.thumbnail;
  if (thumb.thumb == nullptr || thumb.tlength == 0) return decoded;
  const std::span<const std::uint8_t> preview(reinterpret_cast<const std::uint8_t*>(thumb.thumb), thumb.tlength);
  if (thumb.tformat == LIBRAW_THUMBNAIL_JPEG) {
    if (const auto layout = ReadJpegLayout(preview)) decoded.rows = DecodeJpegReduced(preview, *layout, reducer, limits);
  } else if (thumb.tformat == LIBRAW_THUMBNAIL_BITMAP && thumb.tcolors == 3 &&
             static_cast<std::uint64_t>(thumb.twidth) * thumb.theight * 3 <= thumb.tlength &&
             WithinLimits(thumb.twidth, thumb.theight, limits)) {
    reducer.Start(thumb.twidth, thumb.theight);
    for (int y = 0; y < thumb.theight; ++y) reducer.AddRow(preview.data() + static_cast<std::size_t>(y) * thumb.twidth * 3, 3);
    decoded.rows = reducer.Complete();
  }
  return decoded;
}

}  // namespace pictures
