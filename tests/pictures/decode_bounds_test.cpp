// Damaged and hostile pictures: a header that claims a huge picture is refused before anything
// of its size is allocated, a scan bomb is not decoded, the limits are the caller's, and a file
// cut short anywhere, in any format, never crashes or hangs.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>

#include "names/fingerprint.h"
#include "pictures/file_bytes.h"
#include "pictures/picture_identity.h"
#include "tests/pictures/picture_files.h"
#include "tests/support/exif_blocks.h"
#include "tests/support/temp_home.h"

namespace {

using namespace picture_test;
using pictures::IdentifyPicture;

std::string Big16(unsigned v) { return {static_cast<char>(v >> 8), static_cast<char>(v & 0xFF)}; }
std::string Big32(unsigned v) { return Big16(v >> 16) + Big16(v & 0xFFFF); }

// A baseline JPEG frame of width x height whose scan is a few bytes.
std::string JpegClaiming(unsigned width, unsigned height) {
  const std::string frame = std::string("\x08", 1) + Big16(height) + Big16(width) +
                            std::string("\x03\x01\x22\x00\x02\x11\x00\x03\x11\x00", 10);
  return "\xFF\xD8" + Segment(0xDB, std::string(1, '\0') + std::string(64, '\x01')) + Segment(0xC0, frame) +
         Segment(0xDA, std::string("\x03\x01\x00\x02\x11\x03\x11\x00\x3F\x00", 10)) + std::string(64, '\x55') + "\xFF\xD9";
}

std::string PngClaiming(unsigned width, unsigned height) {
  const std::string header = Big32(width) + Big32(height) + std::string("\x08\x02\x00\x00\x00", 5);
  // A little zlib stream of zeros: the start of the first row.
  const std::string idat("\x78\x9c\x63\x60\x60\x60\x00\x00\x00\x04\x00\x01", 12);
  return std::string("\x89PNG\r\n\x1A\n", 8) + PngChunk("IHDR", header) + PngChunk("IDAT", idat) + PngChunk("IEND", "");
}

std::string WebpLosslessClaiming(unsigned width, unsigned height) {
  // VP8L: signature 0x2F, then 14 bits of width - 1, 14 of height - 1, alpha, version.
  const std::uint32_t bits = (width - 1) | (height - 1) << 14;
  std::string payload = "\x2F";
  for (int i = 0; i < 4; ++i) payload += static_cast<char>(bits >> (8 * i));
  payload += std::string(16, '\0');
  std::string chunk = "VP8L" + std::string{static_cast<char>(payload.size()), 0, 0, 0} + payload;
  if (payload.size() & 1) chunk += '\0';
  const std::string body = "WEBP" + chunk;
  return "RIFF" + std::string{static_cast<char>(body.size()), 0, 0, 0} + body;
}

TEST(DecodeBounds, HugeHeadersAreRefusedAtOnce) {
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"JPEG of 65500 x 65500", JpegClaiming(65500, 65500)},
      {"JPEG of 20000 x 20000", JpegClaiming(20000, 20000)},
      {"PNG of 100000 x 100000", PngClaiming(100000, 100000)},
      {"PNG of 30000 x 30000", PngClaiming(30000, 30000)},
      {"WebP of 16384 x 16384", WebpLosslessClaiming(16384, 16384)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto start = std::chrono::steady_clock::now();
    const auto identity = IdentifyPicture(Bytes(c.bytes));
    EXPECT_FALSE(identity.perceptual.has_value());
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));  // not a decode of its size
  }
}

TEST(DecodeBounds, TheLimitsAreTheCallers) {
  const std::string jpeg = Fixture("chelsea.jpg");
  pictures::IdentifyOptions small;
  small.limits.max_pixels = 448 * 288 - 1;
  const auto refused = IdentifyPicture(Bytes(jpeg), small);
  EXPECT_TRUE(refused.image_hash.has_value());  // the data's identity needs no decode
  EXPECT_FALSE(refused.perceptual.has_value());
  small.limits.max_pixels = 448 * 288;
  EXPECT_TRUE(IdentifyPicture(Bytes(jpeg), small).perceptual.has_value());

  // Thousands of scans, each cheap to write and each a pass over the whole picture to decode.
  std::string scans;
  for (int i = 0; i < 1000; ++i) scans += Segment(0xDA, std::string("\x01\x01\x00\x00\x00\x00", 6)) + "\x01";
  const std::string bomb = jpeg.substr(0, jpeg.size() - 2) + scans + "\xFF\xD9";
  const auto identity = IdentifyPicture(Bytes(bomb));
  EXPECT_TRUE(identity.image_hash.has_value());
  EXPECT_FALSE(identity.perceptual.has_value());
}

TEST(DecodeBounds, DamagedPicturesSayNothingOnStandardError) {
  // The decoders' own messages would land in the middle of tavrolin-cli's output.
  const std::string jpeg = Fixture("chelsea.jpg");
  std::string bad_scan = jpeg;
  for (std::size_t i = jpeg.size() / 2; i < jpeg.size() / 2 + 64; ++i) bad_scan[i] = '\x17';
  std::string bad_preview = MakeDng(jpeg, 448, 288, 0, "");
  bad_preview.replace(bad_preview.find("\xFF\xD8\xFF"), 3, "\x01\xD8\xFF");  // no longer a JPEG
  // The decoders that run apart (HEIF, AVIF, raw) say theirs in a child process, failed assertions
  // included.
  std::vector<std::string> files = {bad_scan, jpeg.substr(0, jpeg.size() / 3), bad_preview,
                                    Fixture("aborts-the-heif-decoder.heic")};
  TempHome home;
  if (HaveImageTools()) {
    ASSERT_TRUE(RunTool("convert " + FixturePath("coffee.jpg") + " " + home.host("c.png")));
    ASSERT_TRUE(RunTool("convert " + FixturePath("coffee.jpg") + " -compress jpeg " + home.host("c.tif")));
    for (const char* name : {"c.png", "c.tif"}) {
      std::string damaged = ReadAll(home.host(name));
      for (std::size_t i = damaged.size() / 2; i < damaged.size() / 2 + 32; ++i) damaged[i] = '\x55';
      files.push_back(damaged);
      files.push_back(damaged.substr(0, damaged.size() * 3 / 4));
    }
  }
  if (RunTool("command -v heif-enc") && RunTool("heif-enc -q 50 -o " + home.host("c.avif") + " " + FixturePath("coffee.jpg"))) {
    // An AV1 stream with a damaged sequence header, and one with a damaged frame header: the AV1
    // decoder logs both.
    const std::string avif = ReadAll(home.host("c.avif"));
    const std::size_t data = avif.find("mdat") + 4;
    ASSERT_LT(data + 16, avif.size());
    for (const std::size_t at : {data + 3, data + 14}) {
      std::string damaged = avif;
      damaged[at] = '\xFF';
      files.push_back(damaged);
    }
  }
  for (const std::string& file : files) {
    testing::internal::CaptureStderr();
    IdentifyPicture(Bytes(file));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  }
}

TEST(DecodeBounds, ADecoderThatAbortsCostsOnlyThatFilesIdentity) {
  // libheif fails an assertion on this file: the decode runs apart, so the program goes on.
  const auto identity = IdentifyPicture(Bytes(Fixture("aborts-the-heif-decoder.heic")));
  EXPECT_FALSE(identity.perceptual.has_value());
  EXPECT_FALSE(identity.image_hash.has_value());
  // And a good picture after it is still known.
  EXPECT_TRUE(IdentifyPicture(Bytes(Fixture("chelsea.jpg"))).perceptual.has_value());
}

TEST(DecodeBounds, AFileCutShortAnywhereIsNoCrash) {
  std::vector<std::string> files = {Fixture("chelsea.jpg")};
  TempHome home;
  if (HaveImageTools()) {
    const std::string source = FixturePath("coffee.jpg");
    for (const char* form : {"c.png", "c.webp", "c.tif"}) {
      ASSERT_TRUE(RunTool("convert " + source + " -resize 50% " + home.host(form)));
      files.push_back(ReadAll(home.host(form)));
    }
    ASSERT_TRUE(RunTool("convert " + source + " -resize 50% -interlace PNG " + home.host("i.png")));
    files.push_back(ReadAll(home.host("i.png")));
    ASSERT_TRUE(RunTool("convert " + source + " -resize 50% -interlace JPEG " + home.host("p.jpg")));
    files.push_back(ReadAll(home.host("p.jpg")));
    if (RunTool("command -v heif-enc") && RunTool("heif-enc -q 50 -o " + home.host("c.heic") + " " + source)) {
      files.push_back(ReadAll(home.host("c.heic")));
    }
  }
  for (const std::string& file : files) {
    const auto whole = IdentifyPicture(Bytes(file));
    EXPECT_TRUE(whole.perceptual.has_value()) << pictures::PictureFormatName(whole.format);
    for (std::size_t cut = 0; cut < file.size(); cut += 1 + file.size() / 97) {
      const auto part = IdentifyPicture(Bytes(file.substr(0, cut)));
      if (part.image_hash && whole.image_hash) { EXPECT_NE(*part.image_hash, *whole.image_hash) << cut; }
    }
  }
}

}  // namespace

namespace {

// The host's calls, but every read of an open file fails as a failing disk's would.
class FailingReads final : public names::FileReader {
 public:
  int LookAt(const std::string& path, struct stat* info) override { return host_.LookAt(path, info); }
  int OpenToRead(const std::string& path) override { return host_.OpenToRead(path); }
  int LookAtOpen(int fd, struct stat* info) override { return host_.LookAtOpen(fd, info); }
  ssize_t ReadAt(int, void*, std::size_t, off_t) override {
    ++reads;
    errno = EIO;
    return -1;
  }
  int Close(int fd) override { return host_.Close(fd); }
  int reads = 0;

 private:
  names::FileReader& host_ = names::HostFileReader();
};

// A picture is read through the same calls as the fingerprint of its bytes, so that what a test
// does to those calls reaches the decoders too: a read that fails gives no picture identity.
TEST(DecodeBounds, PicturesAreReadThroughTheFingerprintsFileCalls) {
  TempHome home;
  const std::string path = home.write("frame.jpg", JpegClaiming(16, 16));
  FailingReads failing;
  names::SetFileReader(&failing);
  const pictures::WholeFile whole = pictures::ReadWholeFile(path, 1 << 20, 64, [](auto) { return true; });
  const bool any = pictures::ReadFileBytes(path, 64).has_value();
  names::SetFileReader(nullptr);
  EXPECT_GT(failing.reads, 0);
  EXPECT_EQ(whole.error, EIO);
  EXPECT_FALSE(any);
  EXPECT_TRUE(pictures::ReadFileBytes(path, 64).has_value()) << "the host's own calls again";
}

}  // namespace
