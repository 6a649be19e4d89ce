/*
 * Turns a HEIF picture held in memory into a hash of its decoded samples and, through a
 * PictureReducer, a grey square and a thumbnail. DecodeHeif turns other file types away and gives
 * the rest to RunApart, where DecodeHere decodes, hashes the planes and feeds RGB rows to a
 * reducer of its own. Answer packs that outcome into a string; ReadAnswer checks it and moves the
 * averages into the caller's reducer. The string carries no field names, so Answer and ReadAnswer
 * must keep the same order and types.
 */
#include "pictures/heif_picture.h"

#include <libheif/heif.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "pictures/image_data_hash.h"
#include "pictures/run_apart.h"

namespace pictures {
namespace {

// Owns the three libheif objects of one decode. The handle and image start null, so each early
// return in DecodeHere releases just what was obtained, the image first and the context last. A
// copy would release them twice.
struct Context {
  heif_context* context = heif_context_alloc();
  heif_image_handle* handle = nullptr;
  heif_image* image = nullptr;
  ~Context() {
    heif_image_release(image);
    heif_image_handle_release(handle);
    heif_context_free(context);
  }
};

// A view of one channel, borrowed from a heif_image and valid only while that image lives. stride
// counts bytes and may exceed the samples of a row.
struct Plane {
  const std::uint8_t* data = nullptr;
  int stride = 0, width = 0, height = 0, bits = 8;
  // The sample at (x, y) of a picture of `full_width` x `full_height`, as 8 bits.
  int At(int x, int y, int full_width, int full_height) const {
    // Scales picture coordinates to the plane's own size, since chroma planes may be smaller: x
    // 3001 of 4000 falls on sample 1500 of a plane 2000 wide. The product is taken in 64 bits
    // because two sides near 65,535 would overflow an int.
    const int px = static_cast<int>(static_cast<std::int64_t>(x) * width / full_width);
    const int py = static_cast<int>(static_cast<std::int64_t>(y) * height / full_height);
    const std::uint8_t* row = data + static_cast<std::ptrdiff_t>(py) * stride;
    if (bits <= 8) return row[px];
    // Deeper samples take two bytes, low byte first; the shift keeps the top eight bits, so 1023
    // at 10 bits becomes 255.
    const int value = row[2 * px] | row[2 * px + 1] << 8;
    return value >> (bits - 8);
  }
};

// Gives nothing for an absent channel or one whose description At could not use; more than 16 bits
// would not fit its two-byte read.
std::optional<Plane> GetPlane(const heif_image* image, heif_channel channel) {
  if (!heif_image_has_channel(image, channel)) return std::nullopt;
  Plane plane;
  plane.data = heif_image_get_plane_readonly(image, channel, &plane.stride);
  plane.width = heif_image_get_width(image, channel);
  plane.height = heif_image_get_height(image, channel);
  plane.bits = heif_image_get_bits_per_pixel_range(image, channel);
  if (plane.data == nullptr || plane.width <= 0 || plane.height <= 0 || plane.bits < 1 || plane.bits > 16) return std::nullopt;
  return plane;
}

// Rounds to nearest after limiting the range, so the largest value is 255.5, which truncates to
// 255 and cannot wrap.
std::uint8_t Clamp(double value) { return static_cast<std::uint8_t>(std::clamp(value, 0.0, 255.0) + 0.5); }

std::optional<HeifDecoded> DecodeHere(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                      const DecodeLimits& limits) {
  if (bytes.size() < 12 || heif_check_filetype(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 64))) ==
                               heif_filetype_no) {
    return std::nullopt;
  }
  Context heif;
  if (heif.context == nullptr) return std::nullopt;
  heif_context_set_maximum_image_size_limit(heif.context, static_cast<int>(limits.max_side));
  // The context goes on reading from bytes, which must therefore outlive heif.
  if (heif_context_read_from_memory_without_copy(heif.context, bytes.data(), bytes.size(), nullptr).code != heif_error_Ok) {
    return std::nullopt;
  }
  if (heif_context_get_primary_image_handle(heif.context, &heif.handle).code != heif_error_Ok) return std::nullopt;
  // The sides come from the handle, so an oversized picture is refused before heif_decode_image
  // allocates its planes.
  const int width = heif_image_handle_get_width(heif.handle), height = heif_image_handle_get_height(heif.handle);
  if (width <= 0 || height <= 0 ||
      !WithinLimits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), limits)) {
    return std::nullopt;
  }
  if (heif_decode_image(heif.handle, &heif.image, heif_colorspace_undefined, heif_chroma_undefined, nullptr).code !=
      heif_error_Ok) {
    return std::nullopt;
  }

  ImageDataHasher hasher("heif");
  if (!hasher.ok()) return std::nullopt;
  const heif_colorspace space = heif_image_get_colorspace(heif.image);
  hasher.AddNumber(static_cast<std::uint64_t>(space));
  hasher.AddNumber(static_cast<std::uint64_t>(heif_image_get_chroma_format(heif.image)));
  // The order of this list is part of the hash: reordering it would change the hash of pictures
  // with several planes.
  for (heif_channel channel : {heif_channel_Y, heif_channel_Cb, heif_channel_Cr, heif_channel_R, heif_channel_G,
                               heif_channel_B, heif_channel_Alpha, heif_channel_interleaved}) {
    const auto plane = GetPlane(heif.image, channel);
    if (!plane) continue;
    // Channel, size and depth go in ahead of the samples, so equal bytes laid out as different
    // planes hash differently.
    hasher.AddNumber(static_cast<std::uint64_t>(channel));
    hasher.AddNumber(static_cast<std::uint64_t>(plane->width) << 32 | static_cast<std::uint32_t>(plane->height));
    hasher.AddNumber(static_cast<std::uint64_t>(plane->bits));
    const int bytes_per_row = plane->width * (plane->bits > 8 ? 2 : 1) *
                              (channel == heif_channel_interleaved ? (heif_image_get_chroma_format(heif.image) ==
                                                                              heif_chroma_interleaved_RGBA ? 4 : 3)
                                                                   : 1);
    // Hashes row by row to leave out the padding between bytes_per_row and stride, which is not
    // picture data.
    for (int y = 0; y < plane->height; ++y) hasher.Add(plane->data + static_cast<std::ptrdiff_t>(y) * plane->stride, static_cast<std::size_t>(bytes_per_row));
  }
  HeifDecoded decoded{hasher.Digest(), false};

  // The rows: from luma and chroma, or from red, green and blue planes.
  const int image_width = heif_image_get_primary_width(heif.image), image_height = heif_image_get_primary_height(heif.image);
  const auto y_plane = GetPlane(heif.image, heif_channel_Y);
  const auto cb = GetPlane(heif.image, heif_channel_Cb), cr = GetPlane(heif.image, heif_channel_Cr);
  const auto r = GetPlane(heif.image, heif_channel_R), g = GetPlane(heif.image, heif_channel_G),
             b = GetPlane(heif.image, heif_channel_B);
  // Without usable planes for rows the hash still stands, and rows stays false.
  if (image_width <= 0 || image_height <= 0 || !((y_plane) || (r && g && b))) return decoded;
  std::vector<std::uint8_t> row(static_cast<std::size_t>(image_width) * 3);
  reducer.Start(image_width, image_height);
  for (int y = 0; y < image_height; ++y) {
    for (int x = 0; x < image_width; ++x) {
      std::uint8_t* p = row.data() + 3 * static_cast<std::size_t>(x);
      if (y_plane) {
        // Full-range BT.601 conversion, with chroma centred on 128: luma 100, Cb 128 and Cr 200
        // give red 201, green 49, blue 100. A picture lacking either chroma plane comes out grey.
        const double luma = y_plane->At(x, y, image_width, image_height);
        const double u = cb && cr ? cb->At(x, y, image_width, image_height) - 128.0 : 0.0;
        const double v = cb && cr ? cr->At(x, y, image_width, image_height) - 128.0 : 0.0;
        p[0] = Clamp(luma + 1.402 * v);
        p[1] = Clamp(luma - 0.344136 * u - 0.714136 * v);
        p[2] = Clamp(luma + 1.772 * u);
      } else {
        p[0] = static_cast<std::uint8_t>(r->At(x, y, image_width, image_height));
        p[1] = static_cast<std::uint8_t>(g->At(x, y, image_width, image_height));
        p[2] = static_cast<std::uint8_t>(b->At(x, y, image_width, image_height));
      }
    }
    reducer.AddRow(row.data(), 3);
  }
  decoded.rows = reducer.Complete();
  return decoded;
}

// libheif asserts (and so aborts) on some damaged files, and its codecs decode whatever they are
// given at full size: the decode runs apart, and hands back the identity and the two averages.
constexpr auto kDecodeTime = std::chrono::seconds(20);

// Copies the value's bytes as they lie in memory, so T must be trivially copyable and both ends
// must share its layout.
template <typename T>
void Put(std::string& out, const T& value) {
  out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

// Takes what Put wrote off the front of in; when too few bytes remain, both arguments stay as they
// were.
template <typename T>
bool Take(std::string_view& in, T& value) {
  if (in.size() < sizeof value) return false;
  std::memcpy(&value, in.data(), sizeof value);
  in.remove_prefix(sizeof value);
  return true;
}

// A failed decode is a single 0 byte, and one without rows ends after the second flag. The pixels
// go last, without a length, because width and height give it.
std::string Answer(const std::optional<HeifDecoded>& decoded, const PictureReducer& reducer) {
  std::string out;
  Put(out, static_cast<std::uint8_t>(decoded ? 1 : 0));
  if (!decoded) return out;
  Put(out, decoded->image_hash.high);
  Put(out, decoded->image_hash.low);
  Put(out, static_cast<std::uint8_t>(decoded->rows ? 1 : 0));
  if (!decoded->rows) return out;
  Put(out, reducer.Grey());
  const RgbImage thumbnail = reducer.Thumbnail();
  Put(out, static_cast<std::int32_t>(thumbnail.width));
  Put(out, static_cast<std::int32_t>(thumbnail.height));
  out.append(reinterpret_cast<const char*>(thumbnail.pixels.data()), thumbnail.pixels.size());
  return out;
}

// Adopt is reached only after every check has passed, so a short or inconsistent answer leaves the
// reducer untouched.
std::optional<HeifDecoded> ReadAnswer(std::string_view in, PictureReducer& reducer) {
  std::uint8_t found = 0, rows = 0;
  HeifDecoded decoded{};
  if (!Take(in, found) || found != 1 || !Take(in, decoded.image_hash.high) || !Take(in, decoded.image_hash.low) ||
      !Take(in, rows)) {
    return std::nullopt;
  }
  if (rows != 1) return decoded;
  GreySquare grey;
  std::int32_t width = 0, height = 0;
  // Both sides are bounded before they are multiplied, and the rest must match exactly: 160 x 120
  // needs 57,600 bytes.
  if (!Take(in, grey) || !Take(in, width) || !Take(in, height) || width <= 0 || height <= 0 ||
      width > reducer.ThumbnailSide() || height > reducer.ThumbnailSide() ||
      in.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3) {
    return std::nullopt;
  }
  reducer.Adopt(grey, RgbImage{width, height, std::vector<std::uint8_t>(in.begin(), in.end())});
  decoded.rows = true;
  return decoded;
}

}  // namespace

std::optional<HeifDecoded> DecodeHeif(std::span<const std::uint8_t> bytes, PictureReducer& reducer,
                                      const DecodeLimits& limits) {
  // Not even a HEIF file: no child to start.
  if (bytes.size() < 12 || heif_check_filetype(bytes.data(), static_cast<int>(std::min<std::size_t>(bytes.size(), 64))) ==
                               heif_filetype_no) {
    return std::nullopt;
  }
  const int side = reducer.ThumbnailSide();
  // Room for the longest answer: 64 bytes cover the flags, hash and sides, and a side of 256 adds
  // 196,608 for pixels.
  const std::size_t most = 64 + sizeof(GreySquare) + static_cast<std::size_t>(side) * side * 3;
  const auto answer = RunApart(
      [&] {
        PictureReducer here(side);
        const auto decoded = DecodeHere(bytes, here, limits);
        return Answer(decoded, here);
      },
      kDecodeTime, most);
  if (!answer) return std::nullopt;
  return ReadAnswer(*answer, reducer);
}

}  // namespace pictures
