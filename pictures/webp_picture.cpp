/*
 * Hashes and decodes WebP bytes, both behind the same check of the RIFF header. The hash walks the
 * chunks itself and takes in only those that carry picture data, while the decode leaves parsing
 * to libwebp and passes its RGB rows to the reducer.
 */
#include "pictures/webp_picture.h"

#include <webp/decode.h>

#include <cstring>

#include "pictures/image_data_hash.h"

namespace pictures {
namespace {

// The casts come before the shifts because a byte of 128 or more shifted by 24 would not fit a
// signed int.
std::uint32_t LittleEndian32(const std::uint8_t* p) {
  return static_cast<std::uint32_t>(p[3]) << 24 | static_cast<std::uint32_t>(p[2]) << 16 |
         static_cast<std::uint32_t>(p[1]) << 8 | p[0];
}

bool IsImageChunk(const std::uint8_t* type) {
  for (const char* name : {"VP8 ", "VP8L", "ALPH", "ANIM", "ANMF"}) {
    if (std::memcmp(type, name, 4) == 0) return true;
  }
  return false;
}

// The size field in bytes 4 to 7 is not compared with the real size; the chunk walk goes by the
// span alone.
bool IsWebp(std::span<const std::uint8_t> bytes) {
  return bytes.size() >= 12 && std::memcmp(bytes.data(), "RIFF", 4) == 0 && std::memcmp(bytes.data() + 8, "WEBP", 4) == 0;
}

}  // namespace

std::optional<names::ContentHash> WebpImageHash(std::span<const std::uint8_t> bytes) {
  if (!IsWebp(bytes)) return std::nullopt;
  ImageDataHasher hasher("webp");
  if (!hasher.ok()) return std::nullopt;
  bool coded = false;
  std::size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::uint8_t* type = bytes.data() + at;
    const std::uint32_t length = LittleEndian32(bytes.data() + at + 4);
    // Whole chunks before the cut stay in the hash, so a truncated file can still get one. The
    // loop condition keeps this subtraction from going below zero.
    if (length > bytes.size() - at - 8) break;  // cut off inside the chunk
    if (IsImageChunk(type)) {
      coded = true;
      hasher.Add(type, 4);
      hasher.AddNumber(length);
      hasher.Add(bytes.data() + at + 8, length);
    }
    // A chunk of length 5 advances by 8 + 5 + 1 = 14.
    at += 8 + static_cast<std::size_t>(length) + (length & 1);  // chunks are padded to even sizes
  }
  if (!coded) return std::nullopt;
  return hasher.Digest();
}

bool DecodeWebp(std::span<const std::uint8_t> bytes, PictureReducer& reducer, const DecodeLimits& limits,
                int min_side) {
  if (!IsWebp(bytes)) return false;
  WebPDecoderConfig config;
  if (!WebPInitDecoderConfig(&config)) return false;
  if (WebPGetFeatures(bytes.data(), bytes.size(), &config.input) != VP8_STATUS_OK) return false;
  if (config.input.has_animation) return false;
  const int width = config.input.width, height = config.input.height;
  if (!WithinLimits(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(height), limits)) return false;

  const int shorter = width < height ? width : height;
  // With min_side 256, a 4000x3000 picture becomes 341x256, while one whose shorter side is 512 or
  // less is decoded at full size.
  if (shorter > 2 * min_side) {
    const double scale = static_cast<double>(min_side) / shorter;
    config.options.use_scaling = 1;
    config.options.scaled_width = static_cast<int>(width * scale + 0.5);
    config.options.scaled_height = static_cast<int>(height * scale + 0.5);
    // Matters when min_side is 0, where both sides would round to 0.
    if (config.options.scaled_width < 1) config.options.scaled_width = 1;
    if (config.options.scaled_height < 1) config.options.scaled_height = 1;
  }
  config.output.colorspace = MODE_RGB;
  if (WebPDecode(bytes.data(), bytes.size(), &config) != VP8_STATUS_OK) {
    WebPFreeDecBuffer(&config.output);
    return false;
  }
  const WebPRGBABuffer& rgb = config.output.u.RGBA;
  reducer.Start(config.output.width, config.output.height);
  // Rows are stride bytes apart, which may exceed width * 3. They point into libwebp's buffer, so
  // it is freed only after the last one.
  for (int y = 0; y < config.output.height; ++y) reducer.AddRow(rgb.rgba + static_cast<std::size_t>(y) * rgb.stride, 3);
  WebPFreeDecBuffer(&config.output);
  return reducer.Complete();
}

}  // namespace pictures
