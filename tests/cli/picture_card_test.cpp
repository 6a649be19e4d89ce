// A camera card as it comes, with real photographs: RAW+JPEG pairs, a video with its proxy,
// folders that rolled over to a counter of 0001 again and a counter that restarted. Everything
// on it is catalogued by one add, nothing is new to check afterwards, and a picture is known
// again in the forms it takes after it leaves the card.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli/names.h"
#include "tests/cli/cli_fixture.h"
#include "tests/pictures/picture_files.h"

namespace {

using picture_test::FixturePath;
using picture_test::HaveImageTools;

class CliPictureCard : public CliTest {
 protected:
  void SetUp() override {
    if (!HaveImageTools()) GTEST_SKIP() << "ImageMagick and jpegtran are needed";
  }

  // Makes path (below the home) with a shell command given the fixture's path and the new path.
  std::string Made(const std::string& path, const std::string& command) {
    const std::string to = home.host(path);
    std::filesystem::create_directories(std::filesystem::path(to).parent_path());
    EXPECT_TRUE(picture_test::RunTool(command + " '" + to + "'")) << command;
    return to;
  }
  std::string Copied(const std::string& path, const std::string& fixture) {
    return Made(path, "cp '" + FixturePath(fixture) + "'");
  }
};

TEST_F(CliPictureCard, ACardIsCataloguedWholeAndThenHoldsNothingNew) {
  // The first outing: a RAW+JPEG pair, a video with its thumbnail and a sports camera's video with
  // its low-resolution proxy, and a second folder whose counter rolled over to 0001.
  Copied("card/DCIM/100CANON/IMG_0001.JPG", "chelsea.jpg");
  home.write("card/DCIM/100CANON/IMG_0001.CR2", "the raw data of the cat");
  home.write("card/DCIM/100CANON/MVI_0002.MOV", "a film of the cat");
  Made("card/DCIM/100CANON/MVI_0002.THM", "convert '" + FixturePath("chelsea.jpg") + "' -resize 160x120");
  home.write("card/DCIM/100GOPRO/GOPR0003.MP4", "a ride");
  home.write("card/DCIM/100GOPRO/GOPR0003.LRV", "a ride, smaller");
  Copied("card/DCIM/101CANON/IMG_0001.JPG", "coffee.jpg");
  const std::string card = home.host("card");

  RunResult add = Run({"add", "-r", card});
  EXPECT_EQ(add.code, 0) << add.err;
  EXPECT_EQ(add.out.find("duplicate"), std::string::npos) << add.out;
  EXPECT_EQ(std::count(add.out.begin(), add.out.end(), '\n'), 7) << add.out;
  RunResult check = Run({"check", "--new", "-r", card});
  EXPECT_EQ(check.code, 0) << check.out;
  EXPECT_EQ(check.out, "");
  EXPECT_EQ(Run({"count"}).out, "3\n") << "names: IMG_0001, MVI_0002 and GOPR0003.MP4's full name";
  const std::string pictures = Run({"info", "IMG_0001"}).out;
  EXPECT_EQ(std::count(pictures.begin(), pictures.end(), '\n'), 3) << pictures;

  // The loop settles: the card again adds nothing.
  add = Run({"add", "-r", card});
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out.find("added"), std::string::npos) << add.out;
  EXPECT_EQ(add.out.find("changed"), std::string::npos) << add.out;

  // The next outing: the counter started again, over other pictures; one is a copy of an
  // archived one under the new name.
  const std::string again = Made("card2/DCIM/100CANON/IMG_0001.JPG", "convert '" + FixturePath("chelsea.jpg") + "' -flop");
  const std::string copy = Copied("card2/DCIM/100CANON/IMG_0004.JPG", "coffee.jpg");
  const std::string card2 = home.host("card2");
  check = Run({"check", "-r", card2});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.out, "changed\tIMG_0001\t" + again + "\ncopy\tIMG_0004\tIMG_0001\t" + copy + "\n");
  check = Run({"check", "--new", "-r", card2});
  EXPECT_EQ(check.out, again + "\n") << "a copy is archived already";
  add = Run({"add", "-"}, check.out);
  EXPECT_EQ(add.out, "changed\tIMG_0001\t" + again + "\n");
  EXPECT_EQ(Run({"check", "--new", "-r", card2}).out, "");

  // Deleting the name takes every picture of it, each said. Its pictures are then new again,
  // but for the one that the video's thumbnail looks like.
  const RunResult gone = Run({"delete", "IMG_0001"});
  // The first is the record (the RAW, found first in its folder), then the file names of the others.
  EXPECT_EQ(gone.out, "deleted\tIMG_0001\ndeleted\tIMG_0001.JPG\ndeleted\tIMG_0001.JPG\ndeleted\tIMG_0001.JPG\n");
  EXPECT_EQ(Run({"check", "--new", "-r", card}).out,
            card + "/DCIM/100CANON/IMG_0001.CR2\n" + card + "/DCIM/101CANON/IMG_0001.JPG\n");
}

TEST_F(CliPictureCard, APictureIsKnownAgainInEveryFormItTakesAndADifferentOneIsNot) {
  const std::string original = Copied("archive/IMG_0042.JPG", "chelsea.jpg");
  ASSERT_EQ(Run({"add", original}).code, 0);
  const std::string jpeg = picture_test::Fixture("chelsea.jpg");
  struct Case {
    std::string path;
    const char* verdict;
    const char* other;
  };
  const Case cases[] = {
      {home.write("forms/IMG_0042.JPG", picture_test::JpegWithSegments(jpeg, std::string("\xFF\xFE\x00\x07rated", 9))),
       "present", ""},  // a rating written by a photo manager, under its own name
      {home.write("forms/retagged.jpg", picture_test::JpegWithSegments(jpeg, std::string("\xFF\xFE\x00\x07rated", 9))),
       "copy", "IMG_0042"},
      {home.write("forms/stripped.jpg", picture_test::JpegWithoutMetadata(jpeg)), "copy", "IMG_0042"},
      {Made("forms/recompressed.jpg", "convert '" + original + "' -quality 60"), "similar", "IMG_0042"},
      {Made("forms/resized.jpg", "convert '" + original + "' -resize 50%"), "similar", "IMG_0042"},
      {Made("forms/converted.png", "convert '" + original + "'"), "similar", "IMG_0042"},
      {Made("forms/turned.jpg", "convert '" + original + "' -rotate 90"), "similar", "IMG_0042"},
      {Copied("forms/another.jpg", "coffee.jpg"), "absent", ""},
      {Made("forms/mirrored.jpg", "convert '" + original + "' -flop"), "absent", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    const RunResult run = Run({"check", c.path});
    const std::string name = NameOfFile(c.path).shown;
    EXPECT_EQ(run.out, std::string(c.verdict) + "\t" + name + "\t" + (*c.other ? std::string(c.other) + "\t" : "") +
                           c.path + "\n");
  }
  EXPECT_EQ(Run({"--json", "check", home.host("forms/stripped.jpg")}).out,
            R"({"outcome":"copy","name":"STRIPPED","other":"IMG_0042","path":")" + home.host("forms/stripped.jpg") + "\"}\n")
      << "a stripped copy says no date taken";
  EXPECT_EQ(Run({"--json", "check", original}).out,
            R"({"outcome":"present","name":"IMG_0042","taken":"2009-07-04T16:21:08","path":")" + original + "\"}\n");
}

TEST_F(CliPictureCard, OneAddTellsTheCopiesAndLookAlikesOfItsOwnEarlierPictures) {
  const std::string first = Copied("in/IMG_0001.JPG", "chelsea.jpg");
  const std::string copy = Copied("in/IMG_0002.JPG", "chelsea.jpg");
  const std::string small = Made("in/IMG_0003.JPG", "convert '" + first + "' -resize 50%");
  const std::string other = Copied("in/IMG_0004.JPG", "coffee.jpg");
  const RunResult add = Run({"add", first, copy, small, other});
  EXPECT_EQ(add.code, 0) << add.err;
  EXPECT_EQ(add.out, "added\tIMG_0001\t" + first + "\ncopy\tIMG_0002\tIMG_0001\t" + copy + "\nsimilar\tIMG_0003\tIMG_0001\t" +
                         small + "\nadded\tIMG_0004\t" + other + "\n");
}

// A check of many pictures reads the catalogue's looks into an index of its own after the first
// few questions: the answers are the same either way.
TEST_F(CliPictureCard, ACheckOfManyPicturesAnswersAlikeFromItsOwnIndexOfLooks) {
  ASSERT_EQ(Run({"add", Copied("archive/CAT.JPG", "chelsea.jpg"), Copied("archive/COFFEE.JPG", "coffee.jpg")}).code, 0);
  std::vector<std::string> files;
  std::string expected;
  for (int i = 0; i < 24; ++i) {
    const std::string name = "card/S" + std::to_string(100 + i) + ".JPG";
    const bool cat = i % 3 == 0;
    files.push_back(Made(name, "convert '" + FixturePath(cat ? "chelsea.jpg" : "coffee.jpg") + "' -resize " +
                                   std::to_string(40 + i) + "%"));
    expected += "similar\tS" + std::to_string(100 + i) + "\t" + (cat ? "CAT" : "COFFEE") + "\t" + files.back() + "\n";
  }
  files.push_back(Made("card/MIRROR.JPG", "convert '" + FixturePath("chelsea.jpg") + "' -flop"));
  expected += "absent\tMIRROR\t" + files.back() + "\n";
  files.push_back(Copied("card/SAME.JPG", "coffee.jpg"));
  expected += "copy\tSAME\tCOFFEE\t" + files.back() + "\n";
  std::vector<std::string> check = {"check"};
  check.insert(check.end(), files.begin(), files.end());
  EXPECT_EQ(Run(check).out, expected);
}

TEST_F(CliPictureCard, ImportCataloguesBothPicturesOfAShotAndLeavesALookAlikeOnTheCard) {
  const std::string archived = Copied("archive/IMG_0042.JPG", "chelsea.jpg");
  ASSERT_EQ(Run({"add", archived}).code, 0);
  const std::string lookalike = Made("card/DCIM/100CANON/IMG_0100.JPG", "convert '" + archived + "' -resize 50%");
  Copied("card/DCIM/100CANON/IMG_0101.JPG", "coffee.jpg");
  home.write("card/DCIM/100CANON/IMG_0101.CR2", "the raw data of the coffee");
  const RunResult import = Run({"import", "--template", "{name}", home.host("card"), home.host("dest")});
  EXPECT_EQ(import.code, 0) << import.err;
  EXPECT_NE(import.out.find("similar\tIMG_0100\tIMG_0042\t" + lookalike + "\n"), std::string::npos) << import.out;
  EXPECT_EQ(import.out.find("conflict"), std::string::npos) << import.out;
  EXPECT_FALSE(std::filesystem::exists(home.host("dest/IMG_0100.JPG")));
  const std::string shot = Run({"info", "IMG_0101"}).out;
  EXPECT_EQ(std::count(shot.begin(), shot.end(), '\n'), 2) << "the RAW and the JPEG: " << shot;
}

}  // namespace
