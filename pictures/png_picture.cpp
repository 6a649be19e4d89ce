/*
 * Gives a PNG held in memory its image hash and its decoded rows, by two separate passes. The hash
 * walks the chunks directly, without libpng, and takes in only what shapes the image. The decode
 * lets libpng turn every kind of PNG into 8-bit RGB rows for the reducer. Errors in libpng jump
 * back into Decode, so the row buffer and the libpng structures belong to DecodePng, which
 * releases them after success and failure alike.
 */
#include "pictures/png_picture.h"

#include <png.h>

#include <cstring>
#include <vector>

#include "pictures/image_data_hash.h"

namespace pictures {
namespace {

constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

// The casts come before the shifts because a byte is promoted to a signed int, in which a high
// byte shifted by 24 could overflow.
std::uint32_t BigEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[0]) << 24 | static_cast<std::uint32_t>(p[1]) << 16 |
         static_cast<std::uint32_t>(p[2]) << 8 | p[3];
}

// IDAT is not listed because PngImageHash handles it before asking here. The names that begin in
// lower case are ancillary by PNG's rules and would be left out of the hash if they were not
// named.
bool IsImageChunk(const std::uint8_t* type) {
  for (const char* name : {"IHDR", "PLTE", "tRNS", "acTL", "fcTL", "fdAT"}) {
    if (std::memcmp(type, name, 4) == 0) return true;
  }
  return false;
}

struct Reader {
  std::span<const std::uint8_t> bytes;
  std::size_t at = 0;
};

void ReadFromMemory(png_structp png, png_bytep out, png_size_t count) {
  auto* reader = static_cast<Reader*>(png_get_io_ptr(png));
  // at never passes the size, so the subtraction cannot wrap. png_error does not return, so a
  // short read never reaches the copy.
  if (count > reader->bytes.size() - reader->at) png_error(png, "truncated");
  std::memcpy(out, reader->bytes.data() + reader->at, count);
  reader->at += count;
}

// libpng's messages go nowhere; an error must not return to libpng, so it jumps back to the
// decode's start (libpng would print it first otherwise).
void Warning(png_structp, png_const_charp) {}
[[noreturn]] void Error(png_structp png, png_const_charp) { png_longjmp(png, 1); }

// An interlaced picture can only be had whole; above this many pixels it is not decoded.
constexpr std::uint64_t kMaxInterlacedPixels = 16'000'000;

// The decode proper. The row buffer lives in the caller, since a libpng error leaves this frame
// by longjmp.
bool Decode(png_structp png, png_infop info, const DecodeLimits& limits, PictureReducer& reducer,
            std::vector<std::uint8_t>& buffer) {
  // A libpng error in any call below arrives here a second time with a nonzero value. The locals
  // are not read after that, so it does not matter what they hold by then.
  if (setjmp(png_jmpbuf(png))) return false;
  // The limits must be set before png_read_info, which already parses the header and the chunks
  // ahead of the pixels.
  png_set_user_limits(png, limits.max_side, limits.max_side);
  png_set_chunk_cache_max(png, 1000);
  png_set_chunk_malloc_max(png, 64u << 20);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info), height = png_get_image_height(png, info);
  if (!WithinLimits(width, height, limits)) return false;
  const int interlaced = png_get_interlace_type(png, info) != PNG_INTERLACE_NONE;
  // Multiplied in 64 bits, as two 32-bit sides could wrap. At the limit the whole-picture buffer
  // takes 48,000,000 bytes.
  if (interlaced && static_cast<std::uint64_t>(width) * height > kMaxInterlacedPixels) return false;

  png_set_strip_16(png);
  png_set_strip_alpha(png);
  png_set_packing(png);
  png_set_palette_to_rgb(png);
  png_set_expand_gray_1_2_4_to_8(png);
  png_set_gray_to_rgb(png);
  // Must come before png_read_update_info. It gives 7 passes for an interlaced picture and 1 for
  // any other.
  const int passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);
  // Confirms that the conversions above left three bytes per pixel; longer rows would be written
  // past the end of the buffer.
  if (png_get_rowbytes(png, info) != static_cast<png_size_t>(width) * 3) return false;

  reducer.Start(static_cast<int>(width), static_cast<int>(height));
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 3;
  if (!interlaced) {
    buffer.resize(row_bytes);
    for (png_uint_32 y = 0; y < height; ++y) {
      png_read_row(png, buffer.data(), nullptr);
      reducer.AddRow(buffer.data(), 3);
    }
  } else {
    // Each pass fills in only some of the pixels, so all rows must be kept between passes and can
    // go to the reducer only after the last one.
    buffer.assign(row_bytes * height, 0);
    for (int pass = 0; pass < passes; ++pass) {
      for (png_uint_32 y = 0; y < height; ++y) png_read_row(png, buffer.data() + row_bytes * y, nullptr);
    }
    for (png_uint_32 y = 0; y < height; ++y) reducer.AddRow(buffer.data() + row_bytes * y, 3);
  }
  return true;
}

}  // namespace

std::optional<names::ContentHash> PngImageHash(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return std::nullopt;
  ImageDataHasher hasher("png");
  if (!hasher.ok()) return std::nullopt;
  bool header = false, data = false;
  std::size_t at = 8;
  // A chunk has 12 bytes around its payload: length, type and checksum. The condition also keeps
  // the subtraction below from wrapping. An IHDR with 13 bytes of payload moves at from 8 to 33.
  while (at + 12 <= bytes.size()) {
    const std::uint32_t length = BigEndian32(bytes.data() + at);
    const std::uint8_t* type = bytes.data() + at + 4;
    if (length > bytes.size() - at - 12) break;  // cut off inside the chunk
    const std::uint8_t* payload = bytes.data() + at + 8;
    if (std::memcmp(type, "IEND", 4) == 0) break;
    if (std::memcmp(type, "IDAT", 4) == 0) {
      // The name goes in once and no lengths follow, so 300 bytes in one chunk hash the same as
      // 100 and 200 in two.
      if (!data) hasher.Add("IDAT", 4);
      data = true;
      hasher.Add(payload, length);
    } else if (IsImageChunk(type) || (type[0] & 0x20) == 0) {  // and any critical chunk
      if (std::memcmp(type, "IHDR", 4) == 0) header = true;
      hasher.Add(type, 4);
      hasher.AddNumber(length);
      hasher.Add(payload, length);
    }
    at += 12 + static_cast<std::size_t>(length);
  }
  // A file cut off after its first pixel data still gets a hash, made from the whole chunks before
  // the cut.
  if (!header || !data) return std::nullopt;
  return hasher.Digest();
}

bool DecodePng(std::span<const std::uint8_t> bytes, PictureReducer& reducer, const DecodeLimits& limits) {
  if (bytes.size() < 8 || std::memcmp(bytes.data(), kSignature, 8) != 0) return false;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, Error, Warning);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  if (info == nullptr) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return false;
  }
  Reader reader{bytes, 0};
  png_set_read_fn(png, &reader, ReadFromMemory);
  // Checksums are not what decides whether a picture can be seen.
  png_set_crc_action(png, PNG_CRC_QUIET_USE, PNG_CRC_QUIET_USE);
  std::vector<std::uint8_t> buffer;
  const bool done = Decode(png, info, limits, reducer, buffer);
  png_destroy_read_struct(&png, &info, nullptr);
  return done && reducer.Complete();
}

}  // namespace pictures
