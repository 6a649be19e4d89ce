/*
 * Loads the fixture photographs, runs the outside image tools and rewrites JPEG, PNG and WebP
 * containers in memory. The edits take the file as a string of bytes and return a new one, leaving
 * the input as it was. They find their way by the format's own length fields, big-endian in JPEG
 * and PNG and little-endian in WebP, and never recompress the image data. They expect a
 * well-formed file of the right format.
 */
#include "tests/pictures/picture_files.h"

#include <zlib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace picture_test {
namespace {

// Each byte goes through unsigned char first: where char is signed, 0x80 would widen to 0xFFFFFF80
// and spoil the higher bytes. Four bytes must be there from `at` on.
std::uint32_t Big32(const std::string& s, std::size_t at) {
  return static_cast<std::uint32_t>(static_cast<unsigned char>(s[at])) << 24 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 1])) << 16 |
         static_cast<std::uint32_t>(static_cast<unsigned char>(s[at + 2])) << 8 | static_cast<unsigned char>(s[at + 3]);
}

// Highest byte first, so 258 gives 00 00 01 02.
std::string BigBytes(std::uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}
std::string LittleBytes(std::uint32_t v) {
  return {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16), static_cast<char>(v >> 24)};
}

}  // namespace

// A file that cannot be opened gives an empty string, the same as an empty file.
std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

std::string FixturePath(const std::string& name) { return std::string(TAVROLIN_PICTURE_FIXTURES) + "/" + name; }
std::string Fixture(const std::string& name) { return ReadAll(FixturePath(name)); }

bool RunTool(const std::string& command) { return std::system((command + " >/dev/null 2>&1").c_str()) == 0; }

// The static keeps the first answer, so the shell is asked once per process however many tests
// call this.
bool HaveImageTools() {
  static const bool have = RunTool("command -v convert") && RunTool("command -v jpegtran");
  return have;
}

std::string JpegWithoutMetadata(const std::string& jpeg) {
  std::string out = jpeg.substr(0, 2);
  std::size_t at = 2;
  // Walks the segments after the two SOI bytes. It stops at anything that is not a marker, and
  // what is left is copied unchanged at the end.
  while (at + 4 <= jpeg.size() && static_cast<unsigned char>(jpeg[at]) == 0xFF) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    // A segment's length counts its own two bytes but not the marker's two, so a length of 16
    // means 18 bytes to step over.
    const std::size_t length = static_cast<std::size_t>(static_cast<unsigned char>(jpeg[at + 2])) << 8 |
                               static_cast<unsigned char>(jpeg[at + 3]);
    if (marker == 0xDA) break;  // the scan and all after it stay
    if (!((marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE)) out += jpeg.substr(at, 2 + length);
    at += 2 + length;
  }
  return out + jpeg.substr(at);
}

std::string JpegWithSegments(const std::string& jpeg, const std::string& segments) {
  return jpeg.substr(0, 2) + segments + jpeg.substr(2);
}

std::string PngChunk(const std::string& type, const std::string& data) {
  const std::string body = type + data;
  // The checksum covers type and data but not the length, and the length counts the data alone.
  const auto crc = static_cast<std::uint32_t>(
      crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
  return BigBytes(static_cast<std::uint32_t>(data.size())) + body + BigBytes(crc);
}

std::string PngWithChunkAfterHeader(const std::string& png, const std::string& chunk) {
  // Eight bytes of signature, twelve for the chunk's length, type and checksum, then its data:
  // with IHDR's 13 bytes the new chunk goes in at 33.
  const std::size_t after_header = 8 + 12 + Big32(png, 8);
  return png.substr(0, after_header) + chunk + png.substr(after_header);
}

std::string PngWithIdatSplit(const std::string& png) {
  std::string out = png.substr(0, 8);
  for (std::size_t at = 8; at + 12 <= png.size();) {
    const std::uint32_t length = Big32(png, at);
    const std::string type = png.substr(at + 4, 4);
    // An IDAT of one byte or none cannot give two non-empty halves, so it is copied whole. A
    // length of 5 splits into 2 and 3, each half with its own checksum; decoders join consecutive
    // IDAT chunks into one stream.
    if (type == "IDAT" && length > 1) {
      const std::string data = png.substr(at + 8, length);
      out += PngChunk("IDAT", data.substr(0, length / 2)) + PngChunk("IDAT", data.substr(length / 2));
    } else {
      out += png.substr(at, 12 + length);
    }
    at += 12 + length;
  }
  return out;
}

std::string WebpWithExif(const std::string& webp, const std::string& exif) {
  // VP8X: flags (EXIF present), three reserved bytes, then canvas width - 1 and height - 1 in 24 bits.
  const std::string vp8 = webp.substr(12);
  // A VP8 key frame's size is in bytes 6..9 of its payload, 14 bits each.
  const std::size_t frame = 12 + 8;
  // The payload starts at 20, after the 12-byte RIFF header and the 8-byte chunk header. The mask
  // drops the two scaling bits above the size: bytes c0 01 give 448.
  const unsigned width = (static_cast<unsigned char>(webp[frame + 6]) | static_cast<unsigned char>(webp[frame + 7]) << 8) & 0x3FFF;
  const unsigned height = (static_cast<unsigned char>(webp[frame + 8]) | static_cast<unsigned char>(webp[frame + 9]) << 8) & 0x3FFF;
  std::string vp8x = "VP8X" + LittleBytes(10) + std::string("\x08\0\0\0", 4) + LittleBytes(width - 1).substr(0, 3) +
                     LittleBytes(height - 1).substr(0, 3);
  std::string exif_chunk = "EXIF" + LittleBytes(static_cast<std::uint32_t>(exif.size())) + exif;
  // RIFF chunks start at even offsets, so odd data gets a padding byte, which the chunk's own size
  // leaves out.
  if (exif.size() & 1) exif_chunk += '\0';
  const std::string body = "WEBP" + vp8x + vp8 + exif_chunk;
  // The RIFF size counts everything after itself, padding included, so it is taken once the body
  // is complete.
  return "RIFF" + LittleBytes(static_cast<std::uint32_t>(body.size())) + body;
}

}  // namespace picture_test
