// Perceptual fingerprints on a real photograph: its usual other forms (recompressed, resized,
// converted, turned by its pixels or by its orientation tag) look alike, a different photograph
// does not; and the thumbnail made from the same decode stands upright.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "pictures/jpeg_picture.h"
#include "pictures/picture_identity.h"
#include "tests/pictures/picture_files.h"
#include "tests/support/exif_blocks.h"
#include "tests/support/temp_home.h"

namespace {

using namespace picture_test;
using pictures::HammingDistance;
using pictures::IdentifyPicture;

// The nearest of a query's turns to a catalogued picture's upright fingerprint, as a look-up
// in the index finds it.
int Nearest(const pictures::PerceptualHashes& query, std::uint64_t catalogued) {
  int best = 64;
  for (std::uint64_t turn : query.turns) best = std::min(best, HammingDistance(turn, catalogued));
  return best;
}

std::string WithOrientation(const std::string& jpeg, int orientation) {
  return JpegWithSegments(JpegWithoutMetadata(jpeg), Segment(0xE1, ExifPayload({"", "", orientation, "", ""})));
}

TEST(PerceptualHash, OtherFormsOfAPhotographLookAlikeAndAnotherDoesNot) {
  if (!HaveImageTools()) GTEST_SKIP() << "ImageMagick and jpegtran are needed";
  TempHome home;
  const std::string source = FixturePath("chelsea.jpg");
  const auto original = IdentifyPicture(Bytes(Fixture("chelsea.jpg")));
  ASSERT_TRUE(original.perceptual.has_value());
  const std::uint64_t catalogued = original.perceptual->upright();

  const struct {
    const char* label;
    std::string command;  // makes out.* from the source
    const char* out;
  } forms[] = {
      {"recompressed at 60", "convert SRC -quality 60 OUT", "q60.jpg"},
      {"half size", "convert SRC -resize 50% -quality 75 OUT", "half.jpg"},
      {"quarter size", "convert SRC -resize 25% OUT", "quarter.jpg"},
      {"PNG", "convert SRC OUT", "c.png"},
      {"WebP", "convert SRC -quality 70 OUT", "c.webp"},
      {"TIFF in tiles", "convert SRC -compress zip -define tiff:tile-geometry=64x64 OUT", "c.tif"},
      {"turned by its pixels, jpegtran", "jpegtran -rotate 90 -outfile OUT SRC", "r90.jpg"},
      {"a half turn", "jpegtran -rotate 180 -outfile OUT SRC", "r180.jpg"},
      {"turned by ImageMagick", "convert SRC -rotate 270 OUT", "r270.jpg"},
  };
  for (const auto& form : forms) {
    SCOPED_TRACE(form.label);
    std::string command = form.command;
    command.replace(command.find("SRC"), 3, source);
    command.replace(command.find("OUT"), 3, home.host(form.out));
    ASSERT_TRUE(RunTool(command));
    const auto copy = IdentifyPicture(Bytes(ReadAll(home.host(form.out))));
    ASSERT_TRUE(copy.perceptual.has_value());
    EXPECT_LE(Nearest(*copy.perceptual, catalogued), pictures::kLookalikeDistance);
  }

  const auto other = IdentifyPicture(Bytes(Fixture("coffee.jpg")));
  ASSERT_TRUE(other.perceptual.has_value());
  EXPECT_GT(Nearest(*other.perceptual, catalogued), pictures::kLookalikeDistance + 10);
}

TEST(PerceptualHash, AnOrientationTagTurnsThePictureAsItsPixelsWouldBe) {
  if (!HaveImageTools()) GTEST_SKIP() << "ImageMagick and jpegtran are needed";
  TempHome home;
  const std::string source = FixturePath("chelsea.jpg");
  const std::string jpeg = Fixture("chelsea.jpg");
  // EXIF orientation and the jpegtran transform that shows the stored picture that way.
  const struct {
    int orientation;
    const char* transform;
  } cases[] = {{2, "-flip horizontal"}, {3, "-rotate 180"}, {4, "-flip vertical"}, {5, "-transpose"},
               {6, "-rotate 90"}, {7, "-transverse"}, {8, "-rotate 270"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.orientation);
    ASSERT_TRUE(RunTool(std::string("jpegtran ") + c.transform + " -outfile " + home.host("t.jpg") + " " + source));
    const auto tagged = IdentifyPicture(Bytes(WithOrientation(jpeg, c.orientation)));
    const auto turned = IdentifyPicture(Bytes(ReadAll(home.host("t.jpg"))));
    ASSERT_TRUE(tagged.perceptual && turned.perceptual);
    EXPECT_LE(HammingDistance(tagged.perceptual->upright(), turned.perceptual->upright()), 3);
  }
}

TEST(PerceptualHash, AFlatPictureIsOnlyDarkOrBright) {
  // Its frequencies are all nought: no bit may come from rounding noise, which differs between
  // builds and machines.
  const struct {
    int grey;
    std::uint64_t hash;
  } cases[] = {{0, 0}, {100, 0}, {128, std::uint64_t{1} << 63}, {255, std::uint64_t{1} << 63}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.grey);
    pictures::RgbImage flat{320, 240, std::vector<std::uint8_t>(320 * 240 * 3, static_cast<std::uint8_t>(c.grey))};
    const auto jpeg = pictures::EncodeJpeg(flat, 90);
    ASSERT_TRUE(jpeg.has_value());
    const auto identity = IdentifyPicture(*jpeg);
    ASSERT_TRUE(identity.perceptual.has_value());
    EXPECT_EQ(identity.perceptual->upright(), c.hash);
  }
}

// The looks that catalogues hold already are compared with those of the pictures added after:
// any change to the scale a picture is decoded at, to its grey square or to the hash would make
// every photograph catalogued before look like no other. A thumbnail asked for, of whatever side,
// changes nothing of them.
TEST(PerceptualHash, APhotographsFingerprintIsTheOneCataloguedBefore) {
  const struct {
    const char* fixture;
    std::uint64_t upright;
  } photographs[] = {{"chelsea.jpg", 0x3d7442413933fd46}, {"coffee.jpg", 0x7636781b760260ee}};
  for (const auto& photograph : photographs) {
    SCOPED_TRACE(photograph.fixture);
    const std::string jpeg = Fixture(photograph.fixture);
    for (const int side : {0, 128, 160}) {
      SCOPED_TRACE(side);
      pictures::IdentifyOptions options;
      options.thumbnail = side > 0;
      if (side > 0) options.thumbnail_side = side;
      const auto identity = IdentifyPicture(Bytes(jpeg), options);
      ASSERT_TRUE(identity.perceptual.has_value());
      EXPECT_EQ(identity.perceptual->upright(), photograph.upright) << std::hex << identity.perceptual->upright();
    }
  }
}

TEST(PerceptualHash, TheThumbnailIsSmallAndUpright) {
  const std::string jpeg = Fixture("chelsea.jpg");  // 448 x 288
  pictures::IdentifyOptions options;
  options.thumbnail = true;
  for (const int orientation : {1, 6}) {
    SCOPED_TRACE(orientation);
    const auto identity = IdentifyPicture(Bytes(WithOrientation(jpeg, orientation)), options);
    ASSERT_FALSE(identity.thumbnail_jpeg.empty());
    EXPECT_LT(identity.thumbnail_jpeg.size(), 12'000u);
    const std::string thumbnail(identity.thumbnail_jpeg.begin(), identity.thumbnail_jpeg.end());
    const auto layout = pictures::ReadJpegLayout(Bytes(thumbnail));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->width, orientation == 1 ? 160 : 103);
    EXPECT_EQ(layout->height, orientation == 1 ? 103 : 160);
  }
  EXPECT_TRUE(IdentifyPicture(Bytes(jpeg)).thumbnail_jpeg.empty());  // only when asked for
}

}  // namespace
