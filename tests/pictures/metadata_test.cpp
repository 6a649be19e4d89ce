// What a picture says about itself: the date taken from the first of the EXIF dates that is a
// real date, camera and orientation; and nothing at all for what is not a picture or not a
// regular file, whatever its bytes.

#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "pictures/metadata.h"
#include "tests/support/exif_blocks.h"
#include "tests/support/temp_home.h"

namespace {

using picture_test::ExifPayload;
using picture_test::ExifTags;
using picture_test::Segment;
using pictures::ReadPictureMetadata;

// A JPEG as far as its metadata goes: the metadata segments, then the start of its scan.
std::string JpegWith(const std::string& segments) {
  // The lengths are given explicitly because the scan header holds zero bytes: from a plain
  // literal the string would end after its first two.
  return "\xFF\xD8" + segments + Segment(0xDA, std::string("\x01\x01\x00\x00\x3F\x00", 6)) +
         std::string("\x12\x34\x56", 3) + "\xFF\xD9";
}

TEST(PictureMetadata, ReadsDateCameraAndOrientationFromExif) {
  TempHome home;
  // The tags are make, model, orientation, original date and digitized date, in that order. The
  // rows with orientation 0 and 9 both expect 1, the upright default.
  const struct {
    const char* label;
    ExifTags tags;
    std::optional<std::string> taken;
    const char* make;
    const char* model;
    int orientation;
  } cases[] = {
      {"original first", {"Canon", "Canon EOS 5D", 6, "2021:07:14 18:03:59", "2021:07:15 09:00:00"},
       "2021-07-14T18:03:59", "Canon", "Canon EOS 5D", 6},
      {"digitized when no original", {"", "", 0, "", "2019:01:02 03:04:05"}, "2019-01-02T03:04:05", "", "", 1},
      {"an unset clock is no date", {"NIKON CORPORATION", "", 3, "0000:00:00 00:00:00", ""}, std::nullopt,
       "NIKON CORPORATION", "", 3},
      {"an unset original falls back", {"", "", 0, "    :  :     :  :  ", "2020:02:29 23:59:59"}, "2020-02-29T23:59:59",
       "", "", 1},
      {"trailing blanks go", {"OLYMPUS IMAGING CORP.  ", "E-M5   ", 8, "", ""}, std::nullopt,
       "OLYMPUS IMAGING CORP.", "E-M5", 8},
      {"orientation out of range", {"", "", 9, "", ""}, std::nullopt, "", "", 1},
      {"month 13 is no date", {"", "", 0, "2020:13:01 00:00:00", ""}, std::nullopt, "", "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.label);
    // Every round writes over the same file, so only the tags differ between cases. 0xE1 is APP1,
    // the JPEG segment that carries EXIF.
    const std::string path = home.write("a.jpg", JpegWith(Segment(0xE1, ExifPayload(c.tags))));
    const auto metadata = ReadPictureMetadata(path);
    // Stops the test before an empty optional is dereferenced below.
    ASSERT_TRUE(metadata.has_value());
    EXPECT_EQ(metadata->taken, c.taken);
    EXPECT_EQ(metadata->camera_make, c.make);
    EXPECT_EQ(metadata->camera_model, c.model);
    EXPECT_EQ(metadata->orientation, c.orientation);
  }
}

TEST(PictureMetadata, HeicCarriesItsExifToo) {
  TempHome home;
  // The shell's exit status tells whether the encoder is installed; without it the test is
  // skipped, not failed.
  if (std::system("command -v heif-enc >/dev/null 2>&1") != 0) GTEST_SKIP() << "heif-enc is needed";
  const std::string heic = home.host("a.heic");
  // Once the encoder is known to be there, a failed conversion is a test failure. The date and
  // make expected below have to come through from the JPEG's own EXIF.
  ASSERT_EQ(std::system(("heif-enc -q 40 -o " + heic + " " + std::string(TAVROLIN_PICTURE_FIXTURES) +
                         "/chelsea.jpg >/dev/null 2>&1").c_str()), 0);
  const auto metadata = ReadPictureMetadata(heic);
  ASSERT_TRUE(metadata.has_value());
  EXPECT_EQ(metadata->taken, "2009-07-04T16:21:08");
  EXPECT_EQ(metadata->camera_make, "Canon");
}

TEST(PictureMetadata, APictureWithoutMetadataGivesTheDefaults) {
  TempHome home;
  // A 1x1 grey PNG.
  const std::string png(
      "\x89PNG\r\n\x1a\n\0\0\0\rIHDR\0\0\0\x01\0\0\0\x01\x08\x00\0\0\0\x3a\x7e\x9b\x55\0\0\0\x0aIDAT"
      "\x78\x9c\x63\x60\0\0\0\x02\0\x01\x48\xaf\xa4\x71\0\0\0\0IEND\xae\x42\x60\x82",
      67);
  // Neither picture carries EXIF: the JPEG goes straight from its start marker to its scan. The
  // result must still hold a value, because an empty one means "not a picture", while a picture
  // without tags gives no date, an empty make and orientation 1.
  for (const std::string& bytes : {png, JpegWith("")}) {
    const auto metadata = ReadPictureMetadata(home.write("p", bytes));
    ASSERT_TRUE(metadata.has_value());
    EXPECT_FALSE(metadata->taken.has_value());
    EXPECT_EQ(metadata->camera_make, "");
    EXPECT_EQ(metadata->orientation, 1);
  }
}

TEST(PictureMetadata, NothingForWhatIsNotAPictureOrNotARegularFile) {
  TempHome home;
  const std::string jpeg = JpegWith(Segment(0xE1, ExifPayload({"Canon", "", 1, "2021:07:14 18:03:59", ""})));
  home.write("photo.jpg", jpeg);
  // The control case: these bytes are accepted from a regular file, so the refusal of the link to
  // them below is due to the link and not to the content.
  ASSERT_TRUE(ReadPictureMetadata(home.host("photo.jpg")).has_value());

  // The text begins with a date in EXIF form, so a reader that merely looked for dates would be
  // caught here.
  const std::string text = home.write("notes.txt", "2021:07:14 18:03:59 is when it was\n");
  const std::string empty = home.write("empty.jpg", "");
  // A video's first box: exiv2 reads videos too, but they are not pictures.
  const std::string video = home.write("clip.mp4", std::string("\0\0\0\x18" "ftypisom\0\0\x02\0isomiso2", 24) +
                                                       std::string(64, '\0'));
  const std::string folder = home.mkdir("folder.jpg");
  const std::string link = home.host("link.jpg");
  ASSERT_EQ(::symlink(home.host("photo.jpg").c_str(), link.c_str()), 0);
  const std::string fifo = home.host("fifo.jpg");
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);  // a reader that opened it would wait for ever
  // The last path is never created, which covers a file that does not exist.
  for (const std::string& path : {text, empty, video, folder, link, fifo, home.host("missing.jpg")}) {
    SCOPED_TRACE(path);
    EXPECT_FALSE(ReadPictureMetadata(path).has_value());
  }
}

TEST(PictureMetadata, DamagedMetadataNeverThrows) {
  TempHome home;
  const std::string exif = ExifPayload({"Canon", "Canon EOS 5D", 6, "2021:07:14 18:03:59", ""});
  std::string bad_offsets = exif;
  // Overwrites four bytes in every twelve, the size of a TIFF directory entry, at 14, 26, 38 and
  // so on. Read as little-endian the new value is 0x7fffffff, far beyond the block. The bound i +
  // 4 keeps each replacement inside the string, so its size stays the same and only the values are
  // wrong.
  for (std::size_t i = 14; i + 4 <= bad_offsets.size(); i += 12) bad_offsets.replace(i, 4, "\xff\xff\xff\x7f");
  // The last case declares a segment of 0xFFFF, or 65535, bytes in a file that ends right after
  // that length.
  const std::string cases[] = {
      JpegWith(Segment(0xE1, exif)).substr(0, 30),  // cut inside the EXIF block
      JpegWith(Segment(0xE1, bad_offsets)),
      JpegWith(Segment(0xE1, exif.substr(0, 20))),
      std::string("\xFF\xD8\xFF\xE1\xFF\xFF", 6),  // a segment that claims more than there is
  };
  for (const std::string& bytes : cases) {
    // The view borrows the string's bytes and is valid only while that string lives, here for one
    // round.
    const std::span<const std::uint8_t> view(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    // Both ways in are tried, from memory and from a file. The result is ignored on purpose: the
    // test asks only that damage does not escape as an exception.
    EXPECT_NO_THROW(ReadPictureMetadata(view));
    EXPECT_NO_THROW(ReadPictureMetadata(home.write("bad.jpg", bytes)));
  }
}

}  // namespace
