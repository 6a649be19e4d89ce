// The identity of a picture's image data: the same through a retag, a strip of its metadata or a
// re-chunking of its data, in each format; another for other pixels, other coding, or a file cut
// short; none for what is not a picture, and none for an empty file.

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

#include "pictures/picture_identity.h"
#include "tests/pictures/picture_files.h"
#include "tests/support/exif_blocks.h"
#include "tests/support/temp_home.h"

namespace {

using namespace picture_test;
using pictures::IdentifyPicture;
using pictures::PictureFormat;

// Three metadata segments a photo tool might add: EXIF, a comment and a Photoshop block. The
// Photoshop payload's length, 26, is given because it holds zero bytes that would otherwise end
// the string early.
std::string Retagging() {
  return Segment(0xE1, ExifPayload({"NIKON", "D700", 6, "2001:02:03 04:05:06", ""})) + Segment(0xFE, "rated 5 stars") +
         Segment(0xED, std::string("Photoshop 3.0\0" "8BIM\x04\x04\0\0\0\0\0\0", 26));
}

TEST(ImageIdentity, JpegKeepsItThroughRetagStripAndTrailer) {
  const std::string original = Fixture("chelsea.jpg");
  const auto base = IdentifyPicture(Bytes(original));
  ASSERT_EQ(base.format, PictureFormat::Jpeg);
  ASSERT_TRUE(base.image_hash.has_value());

  std::string other_scan = original;
  // A hundred bytes from the end stays clear of the two-byte end-of-image marker, so the file
  // keeps its structure and only the coded data differs.
  other_scan[other_scan.size() - 100] ^= 0x10;  // one bit of entropy-coded data
  const struct {
    const char* label;
    std::string bytes;
    bool same;
  } cases[] = {
      {"metadata added", JpegWithSegments(original, Retagging()), true},
      {"metadata stripped", JpegWithoutMetadata(original), true},
      {"stripped, then retagged", JpegWithSegments(JpegWithoutMetadata(original), Retagging()), true},
      {"bytes after the end of image", original + "\xFF\xD8 a camera's second picture", true},
      {"one bit of the scan", other_scan, false},
      {"cut short", original.substr(0, original.size() / 2), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto identity = IdentifyPicture(Bytes(c.bytes));
    // The cut file must have a hash too: half a scan still gives an identity, just not that of the
    // whole picture. Asserted because the next line dereferences it.
    ASSERT_TRUE(identity.image_hash.has_value());
    EXPECT_EQ(*identity.image_hash == *base.image_hash, c.same);
  }
}

TEST(ImageIdentity, PngAndWebpKeepItThroughMetadataAndChunking) {
  if (!HaveImageTools()) GTEST_SKIP() << "ImageMagick and jpegtran are needed";
  TempHome home;
  const std::string source = FixturePath("chelsea.jpg");
  ASSERT_TRUE(RunTool("convert " + source + " -strip " + home.host("c.png")));
  // One percent more brightness is a small change to the eye but gives other pixel values, so this
  // PNG must not share the first one's identity.
  ASSERT_TRUE(RunTool("convert " + source + " -strip -modulate 101 " + home.host("d.png")));
  ASSERT_TRUE(RunTool("convert " + source + " -strip -quality 80 " + home.host("c.webp")));
  const std::string png = ReadAll(home.host("c.png")), webp = ReadAll(home.host("c.webp"));
  // PNG's eXIf chunk and WebP's EXIF chunk hold the TIFF structure itself, so the six bytes of
  // "Exif\0\0" that a JPEG segment needs are dropped.
  const std::string exif = ExifPayload({"Canon", "", 6, "2009:07:04 16:21:08", ""}).substr(6);

  const struct {
    const char* label;
    std::string original, edited;
    bool same;
  } cases[] = {
      {"PNG text", png, PngWithChunkAfterHeader(png, PngChunk("tEXt", std::string("Comment\0rated 5", 15))), true},
      {"PNG EXIF and time", png,
       PngWithChunkAfterHeader(PngWithChunkAfterHeader(png, PngChunk("eXIf", exif)), PngChunk("tIME", "\x07\xE9\x01\x02\x03\x04\x05")),
       true},
      {"PNG data in two chunks", png, PngWithIdatSplit(png), true},
      {"PNG other pixels", png, ReadAll(home.host("d.png")), false},
      {"WebP made extended with EXIF", webp, WebpWithExif(webp, exif), true},
  };
  // Both forms are identified afresh and must each have a hash before the two are compared, so two
  // missing hashes can't pass for equal ones.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto before = IdentifyPicture(Bytes(c.original)), after = IdentifyPicture(Bytes(c.edited));
    ASSERT_TRUE(before.image_hash.has_value());
    ASSERT_TRUE(after.image_hash.has_value());
    EXPECT_EQ(*before.image_hash == *after.image_hash, c.same);
    // Asked of the changed pixels as well: each edited file must still decode, which shows that
    // the edit left a working picture and not merely bytes that hash well.
    EXPECT_TRUE(after.perceptual.has_value());
  }
  // The metadata put in is read back from the edited forms.
  const auto tagged = IdentifyPicture(Bytes(WebpWithExif(webp, exif)));
  ASSERT_TRUE(tagged.metadata.has_value());
  // The 6 is the orientation given to ExifPayload above. It proves that the EXIF chunk is really
  // found in the edited WebP, so the equal hashes don't come from overlooking the edit.
  EXPECT_EQ(tagged.metadata->orientation, 6);
}

// Several cases begin with a genuine signature, yet the format must still be None: a signature or
// container without image data isn't enough to name a format. Cases with zero bytes inside give
// their length, since a plain literal would stop at the first zero.
TEST(ImageIdentity, NoneForWhatIsNotAPicture) {
  const struct {
    const char* label;
    std::string bytes;
  } cases[] = {
      {"empty", ""},
      {"text", "IMG_0001.JPG is not a picture\n"},
      {"JPEG signature only", "\xFF\xD8\xFF\xE0"},
      {"JPEG metadata without a frame", JpegWithSegments(std::string("\xFF\xD8\xFF\xD9", 4), Retagging())},
      {"PNG signature only", std::string("\x89PNG\r\n\x1A\n", 8)},
      {"RIFF but no picture", std::string("RIFF\x04\0\0\0WEBP", 12)},
      {"TIFF header only", std::string("II*\0\x08\0\0\0\0\0", 10)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    const auto identity = IdentifyPicture(Bytes(c.bytes));
    EXPECT_EQ(identity.format, PictureFormat::None);
    EXPECT_FALSE(identity.image_hash.has_value());
    EXPECT_FALSE(identity.perceptual.has_value());
  }
}

TEST(ImageIdentity, TiffByItsStripsNotItsTags) {
  if (!HaveImageTools()) GTEST_SKIP() << "ImageMagick and jpegtran are needed";
  TempHome home;
  const std::string source = FixturePath("chelsea.jpg");
  ASSERT_TRUE(RunTool("convert " + source + " -strip -compress lzw " + home.host("a.tif")));
  // Same pixels and same LZW coding as a.tif, with only the comment and label added.
  ASSERT_TRUE(RunTool("convert " + source + " -strip -compress lzw -set comment 'a cat' -set label 'Chelsea' " + home.host("b.tif")));
  ASSERT_TRUE(RunTool("convert " + source + " -strip -compress none " + home.host("c.tif")));
  const auto a = IdentifyPicture(Bytes(ReadAll(home.host("a.tif"))));
  const auto b = IdentifyPicture(Bytes(ReadAll(home.host("b.tif"))));
  const auto c = IdentifyPicture(Bytes(ReadAll(home.host("c.tif"))));
  ASSERT_EQ(a.format, PictureFormat::Tiff);
  ASSERT_TRUE(a.image_hash && b.image_hash && c.image_hash);
  // Guards the next check: if the tool had written two identical files, equal hashes would prove
  // nothing about ignoring tags.
  EXPECT_NE(ReadAll(home.host("a.tif")), ReadAll(home.host("b.tif")));
  EXPECT_EQ(*a.image_hash, *b.image_hash);
  EXPECT_NE(*a.image_hash, *c.image_hash);  // other coding of the same pixels: a look-alike, not the same data
}

TEST(ImageIdentity, CameraRawBySensorDataAndPictureByItsPreview) {
  const std::string preview = Fixture("coffee.jpg");  // 300 x 200
  // The fourth argument varies the sensor data and the fifth is the description, so each of the
  // two variants below changes just one of them.
  const std::string dng = MakeDng(preview, 300, 200, 0, "first");
  const auto raw = IdentifyPicture(Bytes(dng));
  ASSERT_EQ(raw.format, PictureFormat::Raw);
  ASSERT_TRUE(raw.image_hash.has_value());
  // A longer description moves the sensor data within the file; other sensor values are another picture.
  const auto described = IdentifyPicture(Bytes(MakeDng(preview, 300, 200, 0, "a much longer description, rated 5")));
  const auto other = IdentifyPicture(Bytes(MakeDng(preview, 300, 200, 5, "first")));
  ASSERT_TRUE(described.image_hash && other.image_hash);
  EXPECT_EQ(*described.image_hash, *raw.image_hash);
  EXPECT_NE(*other.image_hash, *raw.image_hash);
  // Its look is its preview's.
  const auto jpeg = IdentifyPicture(Bytes(preview));
  ASSERT_TRUE(raw.perceptual && jpeg.perceptual);
  // One differing bit is allowed between the raw file's look and its preview's, so this is a check
  // of likeness, whereas the image hashes above are compared exactly.
  EXPECT_LE(pictures::HammingDistance(raw.perceptual->upright(), jpeg.perceptual->upright()), 1);
  ASSERT_TRUE(raw.metadata.has_value());
  EXPECT_EQ(raw.metadata->camera_make, "Tavrolin");
}

// The three files are a picture, a text, and an empty file with a picture's name. All must end as
// Done with the plain fingerprint, since not being a picture is no failure; only the first gets an
// image hash.
TEST(ImageIdentity, AFileIsHashedOnceWithTheSameFingerprintAsAnyFile) {
  TempHome home;
  const std::string jpeg = home.write("IMG_0001.JPG", Fixture("chelsea.jpg"));
  const std::string text = home.write("notes.txt", "not a picture");
  const std::string empty = home.write("empty.jpg", "");
  for (const std::string& path : {jpeg, text, empty}) {
    SCOPED_TRACE(path);
    const auto result = pictures::IdentifyPictureFile(path);
    const auto plain = names::FingerprintFile(path);
    ASSERT_EQ(result.status, names::FingerprintStatus::Done);
    EXPECT_EQ(result.fingerprint, plain.fingerprint);
    EXPECT_EQ(result.picture.image_hash.has_value(), path == jpeg);
  }
  const auto metadata = pictures::IdentifyPictureFile(jpeg).picture.metadata;
  ASSERT_TRUE(metadata.has_value());
  EXPECT_EQ(metadata->taken, "2009-07-04T16:21:08");
  EXPECT_EQ(metadata->camera_model, "Canon EOS 400D DIGITAL");
  // A folder is reported as an error even though its name ends like a picture's.
  EXPECT_EQ(pictures::IdentifyPictureFile(home.mkdir("folder.jpg")).error, EISDIR);
}

TEST(ImageIdentity, APoolIdentifiesFilesInOrderWithProgressAndCancel) {
  TempHome home;
  std::vector<std::string> paths;
  for (int i = 0; i < 12; ++i) {
    // The two pictures alternate, so a result stored in a neighbour's place would show up as a
    // wrong fingerprint.
    paths.push_back(home.write("IMG_" + std::to_string(i) + ".JPG", Fixture(i % 2 ? "coffee.jpg" : "chelsea.jpg")));
  }
  paths.push_back(home.write("notes.txt", "not a picture"));
  std::size_t calls = 0, last_done = 0;
  names::HashOptions pool;
  pool.threads = 4;
  // The counters are plain variables shared with the pool's callback, so the test counts on
  // progress calls not overlapping. With files_done strictly rising and one call for each of the
  // 13 paths, no step may be repeated or reported out of order.
  pool.progress = [&](const names::HashProgress& p) {
    ++calls;
    EXPECT_GT(p.files_done, last_done);
    last_done = p.files_done;
  };
  const auto results = pictures::IdentifyPictureFiles(paths, {}, pool);
  ASSERT_EQ(results.size(), paths.size());
  for (std::size_t i = 0; i < paths.size(); ++i) {
    EXPECT_EQ(results[i].status, names::FingerprintStatus::Done);
    EXPECT_EQ(results[i].fingerprint, names::FingerprintFile(paths[i]).fingerprint);
    // Compares optionals, so for notes.txt it checks that neither way finds an image hash.
    EXPECT_EQ(results[i].picture.image_hash, pictures::IdentifyPictureFile(paths[i]).picture.image_hash);
  }
  EXPECT_EQ(calls, paths.size());
  EXPECT_NE(results[0].picture.image_hash, results[1].picture.image_hash);

  // Set before the pool starts, so no file may be finished and each result must say Cancelled. The
  // pool keeps only a pointer to the flag, which has to outlive the call.
  const std::atomic<bool> cancel{true};
  pool.cancel = &cancel;
  // Drops the callback so that the cancelled run can't trip its check that files_done exceeds the
  // 13 already reached.
  pool.progress = nullptr;
  for (const auto& result : pictures::IdentifyPictureFiles(paths, {}, pool)) {
    EXPECT_EQ(result.status, names::FingerprintStatus::Cancelled);
  }
}

}  // namespace
