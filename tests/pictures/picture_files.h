#pragma once
// The picture tests' files: the committed photographs (tests/pictures/fixtures), their other
// forms made at run time by ImageMagick and jpegtran, and edits of JPEG, PNG and WebP structure
// done here byte by byte, so that each case changes just what it is about.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace picture_test {

// The committed photograph `name` (chelsea.jpg, coffee.jpg) as bytes.
std::string Fixture(const std::string& name);
std::string FixturePath(const std::string& name);

// Runs a shell command; false when it fails (a tool that is not installed).
bool RunTool(const std::string& command);
// Whether ImageMagick's convert and jpegtran are there.
bool HaveImageTools();

std::string ReadAll(const std::string& path);

inline std::span<const std::uint8_t> Bytes(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

// A JPEG with its APPn and COM segments left out (what a metadata strip does), and one with
// `segments` put in after its SOI.
std::string JpegWithoutMetadata(const std::string& jpeg);
std::string JpegWithSegments(const std::string& jpeg, const std::string& segments);

// PNG chunks: one made (with its checksum), one put in after IHDR, and the IDAT data split into
// two chunks.
std::string PngChunk(const std::string& type, const std::string& data);
std::string PngWithChunkAfterHeader(const std::string& png, const std::string& chunk);
std::string PngWithIdatSplit(const std::string& png);

// A simple (VP8 only) WebP made extended, with an EXIF chunk.
std::string WebpWithExif(const std::string& webp, const std::string& exif);

}  // namespace picture_test
