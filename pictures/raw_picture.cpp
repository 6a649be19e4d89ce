#include "pictures/raw_picture.h"

#include <libraw/libraw.h>

#include <chrono>
#include <cstring>
#include <memory>
#include <string>

#include "pictures/image_data_hash.h"
#include "pictures/jpeg_picture.h"
#include "pictures/run_apart.h"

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

// What libraw finds in a file: where its parts lie, nothing it decoded.
struct RawLayout {
  bool raw = false;
  std::uint32_t width = 0, height = 0;
  int flip = 0;
  std::uint64_t data_offset = 0, data_size = 0, preview_offset = 0, preview_length = 0;
};

RawLayout ReadLayout(std::span<const std::uint8_t> bytes) {
  RawLayout layout;
  auto raw = std::make_unique<LibRaw>(LIBRAW_OPTIONS_NONE);
  raw->imgdata.params.max_raw_memory_mb = 512;
  raw->set_dataerror_handler(IgnoreDataError, nullptr);  // libraw's own says so on standard error
  if (raw->open_buffer(const_cast<std::uint8_t*>(bytes.data()), bytes.size()) != LIBRAW_SUCCESS) return layout;
  const libraw_internal_data_t& internal = *raw->get_internal_data_pointer();
  layout.raw = true;
  layout.width = raw->imgdata.sizes.raw_width;
  layout.height = raw->imgdata.sizes.raw_height;
  layout.flip = raw->imgdata.sizes.flip;
  layout.data_offset = static_cast<std::uint64_t>(internal.unpacker_data.data_offset);
  layout.data_size = internal.unpacker_data.data_size;
  layout.preview_offset = static_cast<std::uint64_t>(internal.internal_data.toffset);
  layout.preview_length = raw->imgdata.thumbnail.tlength;
  return layout;
}

// libraw's parsers crash on some hostile files and have hung on others, so they run apart, and
// hand back only where the parts lie.
constexpr auto kLayoutTime = std::chrono::seconds(10);

std::optional<RawLayout> ReadLayoutApart(std::span<const std::uint8_t> bytes) {
  const auto answer = RunApart(
      [bytes] {
        const RawLayout layout = ReadLayout(bytes);
        return std::string(reinterpret_cast<const char*>(&layout), sizeof layout);
      },
      kLayoutTime, sizeof(RawLayout));
  if (!answer || answer->size() != sizeof(RawLayout)) return std::nullopt;
  RawLayout layout;
  std::memcpy(&layout, answer->data(), sizeof layout);
  return layout;
}

}  // namespace

std::optional<RawDecoded> DecodeRaw(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                    const DecodeLimits& limits) {
  const auto layout = ReadLayoutApart(bytes);
  if (!layout || !layout->raw || !WithinLimits(layout->width, layout->height, limits)) return std::nullopt;

  ImageDataHasher hasher("raw");
  if (!hasher.ok()) return std::nullopt;
  hasher.AddNumber(layout->width);
  hasher.AddNumber(layout->height);
  const std::uint64_t offset = layout->data_offset, length = layout->data_size;
  if (offset == 0 || offset >= bytes.size()) return std::nullopt;
  // Where libraw does not know the data's length, it runs to the end of the file, as in the
  // formats that do not say.
  hasher.Add(bytes.data() + offset,
             static_cast<std::size_t>(length > 0 && length <= bytes.size() - offset ? length : bytes.size() - offset));
  RawDecoded decoded{hasher.Digest(), false, ExifOrientation(layout->flip)};

  // The JPEG preview is taken from the file as it lies and decoded here. libraw's own unpacking
  // of previews is not used: it copies them, and decodes some with warnings on standard error.
  const std::uint64_t preview_at = layout->preview_offset, preview_length = layout->preview_length;
  if (preview_at > 0 && preview_length >= 4 && preview_at < bytes.size() && preview_length <= bytes.size() - preview_at &&
      bytes[preview_at] == 0xFF && bytes[preview_at + 1] == 0xD8) {
    const auto preview = bytes.subspan(static_cast<std::size_t>(preview_at), static_cast<std::size_t>(preview_length));
    if (const auto found = ReadJpegLayout(preview)) decoded.rows = DecodeJpegReduced(preview, *found, reducer, limits);
  }
  return decoded;
}

}  // namespace pictures
