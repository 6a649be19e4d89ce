// The card's import and check as a library, as the window runs them: a cancel between shots keeps
// what was done and leaves the rest for the next import, a chosen part of the card is imported
// alone, and the check of a card tells each picture's verdict with its thumbnail.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "cli/card_check.h"
#include "cli/card_import.h"
#include "cli/catalogue.h"
#include "cli/message_log.h"
#include "names/fingerprint.h"
#include "pictures/jpeg_picture.h"
#include "pictures/picture_identity.h"
#include "store/thumbnails.h"
#include "tests/cli/cli_fixture.h"
#include "tests/pictures/picture_files.h"
#include "tests/support/import_card.h"

namespace {

std::string Photograph(const std::string& name) {
  std::ifstream in(std::string(TAVROLIN_PICTURE_FIXTURES) + "/" + name, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Keeps what it hears, and cancels once it has heard of stopAfter batches.
class Heard : public ImportListener {
 public:
  explicit Heard(int stopAfter = -1) : stopAfter_(stopAfter) {}
  void Seen(std::uint64_t) override { ++seen; }
  void Done() override { ++done; }
  void Batch(std::span<const ImportedFile> files) override {
    ++batches;
    for (const ImportedFile& file : files) words[file.path.substr(file.path.rfind("/DCIM/") + 6)] = file.word;
  }
  bool Cancelled() override { return stopAfter_ >= 0 && batches >= stopAfter_; }

  std::map<std::string, std::string> words;  // by the path below DCIM
  int seen = 0, done = 0, batches = 0;

 private:
  int stopAfter_;
};

class CardLibrary : public CliTest {
 protected:
  CardLibrary() : card(import_test::WriteCard(home)), dest(home.host("archive")) {}

  ImportSummary Import(Heard& heard, const ImportOptions& options, std::ostringstream& err) {
    MessageLog log(err);
    OpenCatalogue catalogue(cat);
    EXPECT_TRUE(catalogue.opened()) << err.str();
    std::ostringstream notes;
    return ImportCardPictures(card, dest, options, heard, notes);
  }

  std::string card, dest;
};

TEST_F(CardLibrary, ACancelKeepsTheShotsDoneAndTheNextImportTakesTheRest) {
  ImportOptions options;
  options.batchFiles = 1;  // a batch for each shot, so that the cancel falls between shots
  std::ostringstream err;
  MessageLog log(err);
  Heard first(/*stopAfter=*/2);
  const ImportSummary stopped = Import(first, options, err);
  EXPECT_TRUE(stopped.cancelled);
  EXPECT_FALSE(stopped.failed);
  // Two shots told: the raw file with its JPEG, then the second JPEG; nothing else heard of.
  ASSERT_EQ(first.words.size(), 3u) << err.str();
  EXPECT_EQ(first.words["100CANON/IMG_0001.CR2"], "imported");
  EXPECT_EQ(first.words.count("100CANON/IMG_0001.JPG"), 1u);
  EXPECT_EQ(first.words["100CANON/IMG_0002.JPG"], "imported");
  EXPECT_EQ(first.seen, 6);
  EXPECT_EQ(import_test::Tree(dest).size(), 3u);

  Heard second;
  const ImportSummary rest = Import(second, ImportOptions{}, err);
  EXPECT_FALSE(rest.cancelled);
  EXPECT_EQ(second.words["100CANON/IMG_0002.JPG"], "present");
  for (const char* copied : {"100CANON/MVI_0003.MOV", "101CANON/IMG_0001.JPG"}) {
    EXPECT_NE(second.words[copied].find("ed"), std::string::npos) << copied << " " << second.words[copied];
  }
  EXPECT_EQ(second.done, 6);
}

TEST_F(CardLibrary, TakesOnlyThePicturesItIsGiven) {
  ImportOptions options;
  options.takes = [](const std::string& path) { return path.find("101CANON") != std::string::npos; };
  std::ostringstream err;
  MessageLog log(err);
  Heard heard;
  Import(heard, options, err);
  EXPECT_EQ(heard.words, (std::map<std::string, std::string>{{"101CANON/IMG_0001.JPG", "imported"}})) << err.str();
  EXPECT_EQ(heard.seen, 1);
}

TEST_F(CardLibrary, CheckTellsEachVerdictWithAThumbnailOfAPicture) {
  home.write("card/DCIM/102CANON/CHELSEA.JPG", Photograph("chelsea.jpg"));
  ASSERT_EQ(Run({"add", card + "/DCIM/100CANON/IMG_0002.JPG"}).code, 0);
  // The same name for another picture, and the same picture under another name.
  ASSERT_EQ(Run({"add", "--date", "01/02/03", home.write("elsewhere/IMG_0001.JPG", "another picture")}).code, 0);
  home.write("card/DCIM/102CANON/COPY.JPG", home.read("card/DCIM/100CANON/IMG_0002.JPG"));

  std::ostringstream err, notes;
  MessageLog log(err);
  OpenCatalogue catalogue(cat);
  ASSERT_TRUE(catalogue.opened()) << err.str();
  const std::vector<std::string> paths = CardPictures(card, WalkOptions{}, notes);
  ASSERT_EQ(paths.size(), 8u) << notes.str();  // the camera's own catalogue file is no picture
  std::map<std::string, CheckedPicture> checked;
  for (CheckedPicture& picture : CheckCardPictures(paths)) checked[picture.name] = std::move(picture);

  struct Case {
    const char* name;
    CardVerdict verdict;
    const char* other;
  } cases[] = {
      {"IMG_0002", CardVerdict::Archived, ""}, {"COPY", CardVerdict::CopyOf, "IMG_0002.JPG"},
      {"IMG_0001", CardVerdict::Changed, ""},  {"CHELSEA", CardVerdict::New, ""},
      {"MVI_0003", CardVerdict::New, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(checked.count(c.name), 1u);
    EXPECT_EQ(checked[c.name].verdict, c.verdict) << VerdictWord(checked[c.name].verdict);
    EXPECT_EQ(checked[c.name].other, c.other);
  }
  // A real photograph gives a thumbnail of a few KB; the made-up JPEGs decode to nothing.
  const std::vector<std::uint8_t>& thumbnail = checked["CHELSEA"].thumbnail;
  ASSERT_GT(thumbnail.size(), 1000u);
  EXPECT_LT(thumbnail.size(), 12000u);
  EXPECT_EQ(thumbnail[0], 0xFF);
  EXPECT_EQ(thumbnail[1], 0xD8);
  EXPECT_TRUE(checked["IMG_0002"].thumbnail.empty());
}

}  // namespace

namespace {

// add keeps a thumbnail of each picture it catalogues, info --thumbnail gives it back, and an
// import keeps one of each copy; a file of thumbnails that cannot be had costs only thumbnails.
class KeptThumbnails : public CliTest {
 protected:
  std::string Thumbnail(const std::string& name, int* code) {
    const std::string out = home.host("thumb.jpg");
    std::filesystem::remove(out);
    RunResult info = Run({"info", "--thumbnail", out, name});
    *code = info.code;
    return std::filesystem::exists(out) ? home.read("thumb.jpg") : "";
  }
};

TEST_F(KeptThumbnails, AddKeepsAThumbnailOfAFewKilobytesThatInfoWritesOut) {
  const std::string photo = home.write("card/CHELSEA.JPG", Photograph("chelsea.jpg"));
  const std::string text = home.write("card/NOTES.JPG", "not a picture, whatever its name says");
  ASSERT_EQ(Run({"add", photo, text}).code, 0);
  int code = -1;
  const std::string jpeg = Thumbnail("CHELSEA", &code);
  EXPECT_EQ(code, 0);
  ASSERT_GT(jpeg.size(), 1000u);
  EXPECT_LT(jpeg.size(), 8000u);
  EXPECT_EQ(jpeg.substr(0, 2), "\xFF\xD8");
  // The picture that is none has no thumbnail: the record is written, with a note.
  EXPECT_EQ(Thumbnail("NOTES", &code), "");
  EXPECT_EQ(code, 1);
  // The same picture under another name shows the same thumbnail: it is kept by its content.
  ASSERT_EQ(Run({"add", home.write("elsewhere/Same cat.jpg", Photograph("chelsea.jpg"))}).code, 0);
  EXPECT_EQ(Thumbnail("Same cat.jpg", &code), jpeg);

  ASSERT_EQ(Run({"add", "--no-thumbnails", home.write("card/COFFEE.JPG", Photograph("coffee.jpg"))}).code, 0);
  EXPECT_EQ(Thumbnail("COFFEE", &code), "");
  EXPECT_EQ(code, 1);
  // As after an add stopped before its thumbnails: adding the same file again makes the one missing.
  RunResult again = Run({"add", home.host("card/COFFEE.JPG")});
  EXPECT_EQ(again.out.substr(0, 16), "duplicate\tCOFFEE");
  EXPECT_GT(Thumbnail("COFFEE", &code).size(), 1000u);
  EXPECT_EQ(code, 0);
}

TEST_F(KeptThumbnails, ALinkInPlaceOfTheFileIsRefusedAndTheAddGoesOn) {
  const std::string theirs = home.write("theirs.db", "someone's file");
  ASSERT_EQ(symlink(theirs.c_str(), home.host("cat/compthmb.db").c_str()), 0);
  RunResult added = Run({"add", home.write("card/CHELSEA.JPG", Photograph("chelsea.jpg"))});
  EXPECT_EQ(added.code, 0);
  EXPECT_EQ(added.out.substr(0, 14), "added\tCHELSEA\t");
  EXPECT_NE(added.err.find("no thumbnails kept in compthmb.db: it is a symbolic link"), std::string::npos) << added.err;
  EXPECT_EQ(home.read("theirs.db"), "someone's file");
}

TEST_F(KeptThumbnails, AnImportKeepsAThumbnailOfEachCopy) {
  home.write("card/DCIM/100CANON/IMG_0001.JPG", Photograph("coffee.jpg"));
  ASSERT_EQ(Run({"import", home.host("card"), home.host("archive")}).code, 0);
  int code = -1;
  EXPECT_GT(Thumbnail("IMG_0001", &code).size(), 1000u);
  EXPECT_EQ(code, 0);
}

// The thumbnail that add and import keep, made in the read that identified the picture, is the
// one that a decode of the file for its thumbnail alone makes: of the kept side, upright, and
// byte for byte the same, for a JPEG (decoded at a reduced scale) as for a PNG (decoded whole).
TEST_F(KeptThumbnails, TheThumbnailKeptIsTheOneADecodeOfTheFileAloneMakes) {
  if (!picture_test::HaveImageTools()) GTEST_SKIP() << "ImageMagick is needed";
  const std::string png = home.host("card/PNG.PNG");
  std::filesystem::create_directories(home.host("card"));
  ASSERT_TRUE(picture_test::RunTool("convert " + picture_test::FixturePath("chelsea.jpg") + " " + png));
  const struct {
    const char* name;  // as catalogued
    std::string path;
    const char* command;
    int width, height;  // of the thumbnail
  } cases[] = {
      {"JPEG", home.write("card/JPEG.JPG", Photograph("chelsea.jpg")), "add", 128, 82},
      {"PNG", png, "add", 128, 82},
      {"IMG_0001", home.write("dcim/DCIM/100CANON/IMG_0001.JPG", Photograph("coffee.jpg")), "import", 128, 85},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    pictures::IdentifyOptions alone;
    alone.thumbnail = true;
    alone.thumbnail_side = thumbs::kThumbnailSide;
    const std::vector<std::uint8_t> made = pictures::IdentifyPictureFile(c.path, alone).picture.thumbnail_jpeg;
    ASSERT_GT(made.size(), 1000u);
    const RunResult done = std::string(c.command) == "add" ? Run({"add", c.path})
                                                          : Run({"import", home.host("dcim"), home.host("archive")});
    ASSERT_EQ(done.code, 0) << done.err;
    int code = -1;
    const std::string kept = Thumbnail(c.name, &code);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(kept, std::string(made.begin(), made.end()));
    const auto layout = pictures::ReadJpegLayout(picture_test::Bytes(kept));
    ASSERT_TRUE(layout.has_value());
    EXPECT_EQ(layout->width, c.width);
    EXPECT_EQ(layout->height, c.height);
  }
}

// A delete takes away the thumbnails of the pictures it took out, but never one that a picture
// still catalogued shows: the same bytes under another name, or beside the name's other pictures.
TEST_F(KeptThumbnails, ADeleteTakesAwayTheThumbnailsThatNoCataloguedPictureShows) {
  // A catalogue that keeps no thumbnails gets no file of them from a delete.
  ASSERT_EQ(Run({"add", "--no-thumbnails", home.write("card/BARE.JPG", Photograph("coffee.jpg"))}).code, 0);
  ASSERT_EQ(Run({"delete", "BARE"}).code, 0);
  EXPECT_FALSE(home.exists("cat/compthmb.db"));

  const std::string cat1 = home.write("card/CHELSEA.JPG", Photograph("chelsea.jpg"));
  const std::string cat2 = home.write("elsewhere/Same cat.jpg", Photograph("chelsea.jpg"));
  const std::string cat3 = home.write("more/COFFEE.PNG", Photograph("chelsea.jpg"));
  const std::string coffee = home.write("card/COFFEE.JPG", Photograph("coffee.jpg"));
  ASSERT_EQ(Run({"add", cat1, cat2, coffee}).code, 0);
  ASSERT_EQ(Run({"add", cat3}).out.substr(0, 12), "copy\tCOFFEE\t");  // beside COFFEE.JPG
  const names::Fingerprint ofCat = names::FingerprintFile(cat1).fingerprint;
  const names::Fingerprint ofCoffee = names::FingerprintFile(coffee).fingerprint;
  const auto kept = [&](const names::Fingerprint& content) {
    thumbs::ThumbnailFile file;
    return file.Open(home.host("cat"), /*write=*/false) && file.Get(content).has_value();
  };
  ASSERT_TRUE(kept(ofCat));
  ASSERT_TRUE(kept(ofCoffee));

  struct Step {
    std::vector<std::string> args;
    bool catKept, coffeeKept;
  } steps[] = {
      {{"delete", "CHELSEA"}, true, true},                  // Same cat.jpg and COFFEE.PNG show it
      {{"delete", "Same cat.jpg"}, true, true},             // COFFEE.PNG does
      {{"delete", "--picture", cat1, "COFFEE"}, false, true},  // the last of it
      {{"delete", "COFFEE"}, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.args.back());
    const RunResult deleted = Run(step.args);
    EXPECT_EQ(deleted.code, 0) << deleted.err;
    EXPECT_EQ(deleted.err, "");
    EXPECT_EQ(kept(ofCat), step.catKept);
    EXPECT_EQ(kept(ofCoffee), step.coffeeKept);
  }
}

}  // namespace
