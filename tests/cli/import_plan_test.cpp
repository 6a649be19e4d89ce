// What an import decides before it copies: the template's checks and filling, the shots that go
// together, which files of a card are taken, and where a date comes from.

#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <ctime>
#include <string>
#include <vector>

#include "cli/import_plan.h"
#include "tests/support/temp_home.h"

namespace {

TEST(ImportTemplate, TellsWhatIsWrongBeforeAnythingIsOpened) {
  struct Case {
    const char* pattern;
    bool good;
  } cases[] = {
      {"{year}/{date}/{name}", true},
      {"{camera}/{year}-{month}-{day}_{time}_{counter}", true},
      {"plain", true},
      {"", false},
      {"/abs/{name}", false},
      {"{year}//{name}", false},
      {"{year}/../{name}", false},
      {"./{name}", false},
      {"{year}/", false},
      {"{yaer}/{name}", false},
      {"{year/{name}", false},
      {"year}/{name}", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(!TemplateProblem(c.pattern).has_value(), c.good) << c.pattern;
  }
}

TEST(ImportTemplate, FillsEveryFieldAndNeverLeavesDest) {
  const NameValues canon{"2024-06-01T10:11:12", "Canon", "Canon EOS R5", "IMG_0042"};
  const NameValues bare{"2023-12-31T23:59:58", "", "", "DSC"};
  const NameValues hostile{"2024-06-01T10:11:12", "..", "a/b", "x"};
  struct Case {
    const char* pattern;
    const NameValues& values;
    const char* filled;
  } cases[] = {
      {kDefaultTemplate, canon, "2024/2024-06-01/IMG_0042"},
      {"{year}/{month}/{day}/{time}-{counter}", canon, "2024/06/01/101112-0042"},
      {"{make}/{model}/{camera}_{name}", canon, "Canon/Canon EOS R5/Canon EOS R5_IMG_0042"},
      {"{camera}/{make}/{name}", bare, "unknown/unknown/DSC"},
      // A name without digits has an empty counter, which must not make an empty folder.
      {"{counter}/{name}", bare, "_/DSC"},
      // A value never adds a folder, nor climbs out of one.
      {"{make}/{model}/{name}", hostile, "_/a_b/x"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FillTemplate(c.pattern, c.values), c.filled) << c.pattern;
  }
  EXPECT_EQ(WithSuffix("IMG_0042", ".JPG", 0), "IMG_0042.JPG");
  EXPECT_EQ(WithSuffix("IMG_0042", ".CR2", 2), "IMG_0042-2.CR2");
  EXPECT_EQ(WithSuffix("README", "", 1), "README-1");
}

TEST(ImportShots, GroupsTheFilesOfOneShotByFolderAndBaseName) {
  const std::vector<std::string> card = {
      "c/100/IMG_0001.CR2", "c/100/IMG_0001.JPG", "c/100/IMG_0001-A.JPG", "c/100/img_0002.cr2",
      "c/100/MVI_0003.MOV", "c/101/IMG_0001.JPG", "c/100/IMG_0002.JPG",  "c/100/MVI_0003.THM",
      "c/100/a.b.jpg",      "c/100/a.jpg",        "c/100/GOPR0005.LRV", "c/100/GOPR0005.MP4",
  };
  std::vector<std::vector<std::string>> groups;
  for (const CardGroup& group : GroupShots(card)) groups.push_back(group.paths);
  const std::vector<std::vector<std::string>> expected = {
      {"c/100/IMG_0001.CR2", "c/100/IMG_0001.JPG"},
      {"c/100/IMG_0001-A.JPG"},
      {"c/100/img_0002.cr2", "c/100/IMG_0002.JPG"},  // case does not count
      {"c/100/MVI_0003.MOV", "c/100/MVI_0003.THM"},
      {"c/101/IMG_0001.JPG"},  // another folder: a restarted counter, not the same shot
      {"c/100/a.b.jpg"},       // the base runs to the last "."
      {"c/100/a.jpg"},
      {"c/100/GOPR0005.MP4", "c/100/GOPR0005.LRV"},  // the video before its proxy
  };
  EXPECT_EQ(groups, expected);
}

TEST(ImportShots, TakesPicturesVideosAndTheirCompanionsOnly) {
  for (const char* taken : {"IMG_0001.JPG", "x.jpeg", "a.CR2", "b.cr3", "c.NEF", "d.dng", "e.HEIC", "f.mp4",
                            "MVI_0001.MOV", "MVI_0001.THM", "GOPR0001.LRV", "IMG_0001.XMP"}) {
    EXPECT_TRUE(IsCardPicture(taken)) << taken;
  }
  for (const char* left : {"M0100.CTG", "AUTPRINT.MRK", "notes.txt", "JPG", ".jpg", "IMG_0001.", "jpg.bak"}) {
    EXPECT_FALSE(IsCardPicture(left)) << left;
  }
}

TEST(ImportValues, TakeTheShotsFirstDateTakenElseTheFilesClock) {
  TempHome home;
  const std::string raw = home.write("IMG_0001.CR2", "raw");
  const std::string jpeg = home.write("IMG_0001.JPG", "jpeg");
  std::tm local{};
  local.tm_year = 2021 - 1900;
  local.tm_mon = 2;
  local.tm_mday = 4;
  local.tm_hour = 5;
  local.tm_min = 6;
  local.tm_sec = 7;
  local.tm_isdst = -1;
  const timespec times[2] = {{mktime(&local), 0}, {mktime(&local), 0}};
  ASSERT_EQ(utimensat(AT_FDCWD, raw.c_str(), times, 0), 0);
  const CardGroup shot{{raw, jpeg}};

  // Only the JPEG can say when it was taken: the raw file beside it goes with that date.
  FactsReader jpegOnly = [&](const std::string& path) -> std::optional<PictureFacts> {
    if (path == jpeg) return PictureFacts{"2024-06-01T10:11:12", "Canon", "EOS"};
    return std::nullopt;
  };
  bool fromClock = true;
  NameValues values = ValuesOfGroup(shot, jpegOnly, &fromClock);
  EXPECT_FALSE(fromClock);
  EXPECT_EQ(values.taken, "2024-06-01T10:11:12");
  EXPECT_EQ(values.model, "EOS");
  EXPECT_EQ(values.base, "IMG_0001");

  // No date anywhere, or one from a camera whose clock was never set: the first file's time.
  for (const FactsReader& reader :
       {FactsReader(), FactsReader([](const std::string&) { return std::optional<PictureFacts>(PictureFacts{"0000-00-00T00:00:00", "", ""}); })}) {
    values = ValuesOfGroup(shot, reader, &fromClock);
    EXPECT_TRUE(fromClock);
    EXPECT_EQ(values.taken, "2021-03-04T05:06:07");
  }
}

}  // namespace
