#include "pictures/jpeg_picture.h"

#include <csetjmp>
#include <cstdio>
#include <cstring>
// jpeglib.h needs FILE and size_t declared before it.
#include <jpeglib.h>

#include "pictures/image_data_hash.h"

namespace pictures {
namespace {

constexpr std::uint8_t kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kCOM = 0xFE;

bool IsApplication(std::uint8_t marker) { return marker >= 0xE0 && marker <= 0xEF; }
bool IsRestart(std::uint8_t marker) { return marker >= 0xD0 && marker <= 0xD7; }
// Start-of-frame markers: C0..CF but C4 (DHT), C8 (JPG) and CC (DAC).
bool IsFrame(std::uint8_t marker) { return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC; }

// Where the entropy-coded data that starts at `from` ends: at the first marker that is neither a
// stuffed zero (FF 00) nor a restart marker.
std::size_t EndOfEntropyData(std::span<const std::uint8_t> bytes, std::size_t from) {
  std::size_t at = from;
  while (at < bytes.size()) {
    const void* found = std::memchr(bytes.data() + at, 0xFF, bytes.size() - at);
    if (found == nullptr) return bytes.size();
    at = static_cast<std::size_t>(static_cast<const std::uint8_t*>(found) - bytes.data());
    if (at + 1 >= bytes.size()) return bytes.size();
    const std::uint8_t next = bytes[at + 1];
    if (next == 0x00 || IsRestart(next) || next == 0xFF) {
      at += next == 0xFF ? 1 : 2;  // FF FF: a fill byte before a marker or more data
      continue;
    }
    return at;
  }
  return bytes.size();
}

// libjpeg-turbo reports a fatal error by calling error_exit, which must not return: it jumps back
// to the decode's start. Warnings (damaged data it reads past) are not shown.
struct ErrorManager {
  jpeg_error_mgr pub;
  std::jmp_buf back;
};

[[noreturn]] void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->back, 1); }
void Silent(j_common_ptr) {}

void PrepareErrors(ErrorManager& errors) {
  jpeg_std_error(&errors.pub);
  errors.pub.error_exit = JumpBack;
  errors.pub.output_message = Silent;
}

// libjpeg-turbo's own memory, for the coefficients of a progressive picture: refused beyond this.
constexpr long kMaxDecoderMemory = 400L << 20;

// The decode proper. Nothing with a destructor lives in this frame, since a fatal error leaves it
// by longjmp.
bool Decode(jpeg_decompress_struct& info, ErrorManager& errors, std::span<const std::uint8_t> bytes,
            const DecodeLimits& limits, int min_side, PictureReducer& reducer) {
  if (setjmp(errors.back)) return false;
  jpeg_create_decompress(&info);
  info.mem->max_memory_to_use = kMaxDecoderMemory;
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  if (jpeg_read_header(&info, TRUE) != JPEG_HEADER_OK) return false;
  if (!WithinLimits(info.image_width, info.image_height, limits)) return false;

  const JDIMENSION shorter = info.image_width < info.image_height ? info.image_width : info.image_height;
  unsigned denominator = 8;
  while (denominator > 1 && shorter / denominator < static_cast<JDIMENSION>(min_side)) denominator /= 2;
  info.scale_num = 1;
  info.scale_denom = denominator;
  info.do_fancy_upsampling = FALSE;
  info.do_block_smoothing = FALSE;
  int channels = 3;
  if (info.jpeg_color_space == JCS_GRAYSCALE) {
    info.out_color_space = JCS_GRAYSCALE;
    channels = 1;
  } else if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    info.out_color_space = JCS_CMYK;
    channels = 4;
  } else {
    info.out_color_space = JCS_RGB;
  }
  jpeg_start_decompress(&info);
  const int width = static_cast<int>(info.output_width), height = static_cast<int>(info.output_height);
  reducer.Start(width, height);
  JSAMPARRAY row = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * static_cast<JDIMENSION>(channels), 1);
  JSAMPARRAY rgb = (*info.mem->alloc_sarray)(reinterpret_cast<j_common_ptr>(&info), JPOOL_IMAGE,
                                             info.output_width * 3, 1);
  while (info.output_scanline < info.output_height) {
    if (jpeg_read_scanlines(&info, row, 1) != 1) return false;
    if (channels == 4) {
      // Adobe's CMYK JPEGs store the inks inverted: full ink is 0.
      for (int x = 0; x < width; ++x) {
        const JSAMPLE* p = row[0] + 4 * x;
        for (int c = 0; c < 3; ++c) rgb[0][3 * x + c] = static_cast<JSAMPLE>(p[c] * p[3] / 255);
      }
      reducer.AddRow(rgb[0], 3);
    } else {
      reducer.AddRow(row[0], channels);
    }
  }
  jpeg_finish_decompress(&info);
  return true;
}

bool Encode(jpeg_compress_struct& info, ErrorManager& errors, const RgbImage& image, int quality,
            unsigned char** out, unsigned long* size) {
  if (setjmp(errors.back)) return false;
  jpeg_create_compress(&info);
  jpeg_mem_dest(&info, out, size);
  info.image_width = static_cast<JDIMENSION>(image.width);
  info.image_height = static_cast<JDIMENSION>(image.height);
  info.input_components = 3;
  info.in_color_space = JCS_RGB;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = const_cast<JSAMPLE*>(image.pixels.data() + static_cast<std::size_t>(info.next_scanline) * image.width * 3);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  return true;
}

}  // namespace

std::optional<JpegLayout> ReadJpegLayout(std::span<const std::uint8_t> bytes) {
  if (bytes.size() < 4 || bytes[0] != 0xFF || bytes[1] != kSOI) return std::nullopt;
  ImageDataHasher hasher("jpeg");
  if (!hasher.ok()) return std::nullopt;
  JpegLayout layout;
  bool framed = false;
  std::size_t at = 2;
  while (at + 1 < bytes.size()) {
    if (bytes[at] != 0xFF) break;  // not a marker where one must be: the picture ends here
    const std::uint8_t marker = bytes[at + 1];
    if (marker == 0xFF) {  // a fill byte
      ++at;
      continue;
    }
    if (marker == kEOI) {
      layout.complete = true;
      break;
    }
    if (IsRestart(marker) || marker == 0x01 || marker == 0x00) {  // markers without a length
      hasher.Add(bytes.data() + at, 2);
      at += 2;
      continue;
    }
    if (at + 4 > bytes.size()) break;
    const std::size_t length = static_cast<std::size_t>(bytes[at + 2]) << 8 | bytes[at + 3];
    if (length < 2 || at + 2 + length > bytes.size()) break;  // cut off inside the segment
    const std::size_t end = at + 2 + length;
    if (!IsApplication(marker) && marker != kCOM) hasher.Add(bytes.data() + at, end - at);
    if (IsFrame(marker) && length >= 8 && !framed) {
      framed = true;
      layout.height = bytes[at + 5] << 8 | bytes[at + 6];
      layout.width = bytes[at + 7] << 8 | bytes[at + 8];
    }
    at = end;
    if (marker == kSOS) {
      ++layout.scans;
      const std::size_t data_end = EndOfEntropyData(bytes, at);
      hasher.Add(bytes.data() + at, data_end - at);
      at = data_end;
    }
  }
  if (!framed || layout.scans == 0) return std::nullopt;
  layout.image_hash = hasher.Digest();
  return layout;
}

bool DecodeJpegReduced(std::span<const std::uint8_t> bytes, const JpegLayout& layout, PictureReducer& reducer,
                       const DecodeLimits& limits, int min_side) {
  if (layout.scans > limits.max_jpeg_scans) return false;
  // A frame header's size is checked before libjpeg-turbo is asked to do anything; it checks again.
  if (layout.width != 0 && !WithinLimits(static_cast<std::uint64_t>(layout.width), static_cast<std::uint64_t>(layout.height), limits)) {
    return false;
  }
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  PrepareErrors(errors);
  info.err = &errors.pub;
  const bool done = Decode(info, errors, bytes, limits, min_side, reducer);
  jpeg_destroy_decompress(&info);
  return done && reducer.Complete();
}

std::optional<std::vector<std::uint8_t>> EncodeJpeg(const RgbImage& image, int quality) {
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
    return std::nullopt;
  }
  jpeg_compress_struct info{};
  ErrorManager errors{};
  PrepareErrors(errors);
  info.err = &errors.pub;
  unsigned char* out = nullptr;
  unsigned long size = 0;
  const bool done = Encode(info, errors, image, quality, &out, &size);
  jpeg_destroy_compress(&info);
  std::optional<std::vector<std::uint8_t>> result;
  if (done && out != nullptr) result.emplace(out, out + size);
  std::free(out);
  return result;
}

}  // namespace pictures
