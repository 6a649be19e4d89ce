// The split of file names into catalogue names: today's phone, camera and messaging-app names,
// blanks, accents and dots; the 8.3 rule beside the record the Add Files dialog has always made;
// and keys that join only names that fold alike and sort 8.3 names as their records sort.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "names/case_fold.h"
#include "names/catalogue_name.h"
#include "shell/fcprec.h"
#include "shell/upcase.h"

namespace {

using names::CatalogueName;
using names::NameKind;
using names::NameProblem;
using names::SplitFileName;

constexpr NameKind k83 = NameKind::EightThree;
constexpr NameKind kFull = NameKind::Full;

TEST(CatalogueName, SplitsTodaysNames) {
  const struct {
    std::string name;
    NameKind kind;
    std::string base, extension;
    bool has_dot;
  } cases[] = {
      {"IMG_20230103_215292.jpg", kFull, "IMG_20230103_215292", "jpg", true},
      {"PXL_20240601_101112345.jpg", kFull, "PXL_20240601_101112345", "jpg", true},
      {"IMG-20241213-WA0013.jpeg", kFull, "IMG-20241213-WA0013", "jpeg", true},
      {"Beach day 15.png", kFull, "Beach day 15", "png", true},
      {"café.jpg", kFull, "café", "jpg", true},
      {"CAFÉ.JPG", kFull, "CAFÉ", "JPG", true},
      {"cafébars.jpg", kFull, "cafébars", "jpg", true},  // 8 letters, one outside ASCII
      {"a.b.c.jpeg", kFull, "a.b.c", "jpeg", true},       // base name to the last "."
      {"a.b", k83, "A", "B", true},
      {"a.jpg", k83, "A", "JPG", true},
      {"dsc01513.jpg", k83, "DSC01513", "JPG", true},
      {"ABCDEFGH.JPG", k83, "ABCDEFGH", "JPG", true},     // 8 characters
      {"abcdefghi.jpg", kFull, "abcdefghi", "jpg", true}, // 9
      {"ABCDEFGH", k83, "ABCDEFGH", "", false},
      {"ABCDEFGHI", kFull, "ABCDEFGHI", "", false},
      {"IMG_2023.JPG", k83, "IMG_2023", "JPG", true},
      {"IMG_20231224_123456.JPG", kFull, "IMG_20231224_123456", "JPG", true},
      {"photo.jpeg", k83, "PHOTO", "JPE", true},          // the extension cut to 3, as always
      {"photo.", k83, "PHOTO", "", true},
      {"!#$%&'().-@^_`{}~", k83, "!#$%&'()", "-@^", true},  // every punctuation mark of 8.3 names
      {"a+b.jpg", kFull, "a+b", "jpg", true},             // "+" is not one of them
      {"photo.j g", kFull, "photo", "j g", true},         // a blank in the extension
      {"photo.jpé", kFull, "photo", "jpé", true},
      {".profile", kFull, ".profile", "", false},         // a leading "." does not split
      {"..x", kFull, ".", "x", true},
      {"x y.", kFull, "x y", "", true},
      {"\u212Aelvin.jpg", k83, "KELVIN", "JPG", true},    // Kelvin sign: folds to k
      {"\u017Fun.png", k83, "SUN", "PNG", true},          // long s: folds to s
      {"IMG\xFF.jpg", kFull, "IMG\xFF", "jpg", true},     // not UTF-8
      {"\U0001F4F7", kFull, "\U0001F4F7", "", false},
  };
  for (const auto& c : cases) {
    const CatalogueName got = SplitFileName(c.name);
    EXPECT_EQ(got.problem, NameProblem::None) << c.name;
    EXPECT_EQ(got.kind, c.kind) << c.name;
    EXPECT_EQ(got.base, c.base) << c.name;
    EXPECT_EQ(got.extension, c.extension) << c.name;
    EXPECT_EQ(got.has_dot, c.has_dot) << c.name;
  }
  EXPECT_EQ(names::LetterCount(SplitFileName("cafébars.jpg").base), 8u);
}

TEST(CatalogueName, TakesEveryNameLinuxTakesAndNoOther) {
  const std::string longest = std::string(251, 'a') + ".jpg";
  ASSERT_EQ(longest.size(), 255u);
  EXPECT_EQ(SplitFileName(longest).problem, NameProblem::None);
  EXPECT_EQ(SplitFileName(longest).base, std::string(251, 'a'));
  std::string accented;  // 255 bytes, 128 letters
  for (int i = 0; i < 127; ++i) accented += "é";
  accented += "A";
  ASSERT_EQ(accented.size(), 255u);
  EXPECT_EQ(SplitFileName(accented).problem, NameProblem::None);
  EXPECT_EQ(names::LetterCount(SplitFileName(accented).base), 128u);

  const struct {
    std::string name;
    NameProblem problem;
  } refused[] = {
      {"", NameProblem::Empty},
      {longest + "x", NameProblem::TooLong},
      {"a/b.jpg", NameProblem::BadByte},
      {std::string("a\0b", 3), NameProblem::BadByte},
      {".", NameProblem::DotEntry},
      {"..", NameProblem::DotEntry},
  };
  for (const auto& c : refused) {
    const CatalogueName got = SplitFileName(c.name);
    EXPECT_EQ(got.problem, c.problem) << c.name;
    EXPECT_TRUE(got.key.empty()) << c.name;
  }
}

// The record of an 8.3 name is, byte for byte, what FileNameToRecord makes of the upper-cased
// name, for hand-picked names and for many made at random from the characters that matter.
TEST(CatalogueName, EightThreeNamesGiveTheRecordsOfToday) {
  std::vector<std::string> samples = {"a.jpg", "dsc01513.JPG", "ABCDEFGH.JPEG", "x.", "~.~", "PIC00001.JPG",
                                      "a.b.c", "abcdefghi", ".jpg", "a b.jpg", "a..b", "_-_.-_-"};
  std::mt19937 random(12345);
  const std::string alphabet = "aZ09_!~.. +";
  for (int i = 0; i < 20000; ++i) {
    std::string name(1 + random() % 13, ' ');
    for (char& c : name) c = alphabet[random() % alphabet.size()];
    samples.push_back(name);
  }
  int eight_three = 0;
  for (const std::string& name : samples) {
    std::string upper = name;
    UpperCase(upper.data());
    recform today{};
    const bool fits_today = FileNameToRecord(upper, today);
    const CatalogueName got = SplitFileName(name);
    if (got.problem != NameProblem::None) continue;  // ".", ".."
    if (got.kind != k83) {
      // Either today refused it or it holds what today's record cannot tell apart.
      const bool plain = std::all_of(upper.begin(), upper.end(), [](char c) { return c == '.' || names::IsEightThreeKeyChar(c); });
      EXPECT_TRUE(!fits_today || !plain || std::count(upper.begin(), upper.end(), '.') > 1) << name;
      continue;
    }
    ++eight_three;
    ASSERT_TRUE(fits_today) << name;
    EXPECT_STREQ(got.base.c_str(), today.picid) << name;
    EXPECT_STREQ(got.extension.c_str(), today.ext) << name;
  }
  EXPECT_GT(eight_three, 1000);
}

TEST(CatalogueName, KeysJoinOnlyNamesThatAreOne) {
  const struct {
    std::string a, b;
    bool one;
  } pairs[] = {
      {"café.jpg", "CAFÉ.JPG", true},
      {"Beach Day 15.PNG", "beach day 15.png", true},
      {"\u212Aelvin.jpg", "KELVIN.JPG", true},
      {"photo.jpeg", "PHOTO.JPE", true},  // today's cut of the extension
      {"abc.", "ABC", true},              // today's record of both
      {"IMG_20231224_123456.jpg", "IMG_2023.jpg", false},
      {"IMG_20231224_123456", "IMG_2023", false},
      {"ABCDEFGHIJ", "ABCDEFGH", false},
      {"a.b.c.jpeg", "a.jpg", false},
      {"a.b.c.jpeg", "a.b.c", false},
      {"x y.", "x y", false},
      {"café.jpg", "cafe.jpg", false},
      {"IMG\xFF.jpg", "IMG.jpg", false},
      {"IMG\xC3.jpg", "IMGÃ.jpg", false},  // a bad byte is not the letter it starts
      {"DSC01513.PNG", "DSC01513.JPG", false},
      {"\u0130.jpg", "i.jpg", false},
      // One name spelt composed and decomposed, as some systems write file names, is one name.
      {"caf\u00E9.jpg", "cafe\u0301.jpg", true},
      {"CAFE\u0301.JPG", "caf\u00E9.jpg", true},
      {"\uD55C\uAE00.png", "\u1112\u1161\u11AB\u1100\u1173\u11AF.png", true},  // Hangul by jamo
      {"A\u030A.jpg", "\u212B.jpg", true},      // A and a ring, the angstrom sign: both are \u00C5
      {"cafe\xFF\u0301.jpg", "caf\u00E9\xFF.jpg", false},  // a mark never joins a letter across a bad byte
  };
  for (const auto& p : pairs) {
    EXPECT_EQ(SplitFileName(p.a).key == SplitFileName(p.b).key, p.one) << p.a << " / " << p.b;
  }
  // A name spelt composed keeps the key it always had, so that catalogues made before find it.
  const std::string key = "CAF\u00E9 DE FLORE" + std::string("\0JPG", 4);
  EXPECT_EQ(SplitFileName("Caf\u00E9 de Flore.jpg").key, key);
  EXPECT_EQ(SplitFileName("Cafe\u0301 de Flore.jpg").key, key);
  EXPECT_EQ(SplitFileName("e\xFF\u0301.jpg").key, "E\xFF\u0301" + std::string("\0JPG", 4)) << "bad bytes as they are";
}

// Over many names made at random from letters that fold to each other, to ASCII, and not at all:
// equal keys mean the same record (8.3 names) or the same fold (full names), never one of each.
TEST(CatalogueName, KeysOfTheTwoKindsNeverMeet) {
  const std::vector<std::string> letters = {"a", "A", "k", "\u212A", "s", "\u017F", "é", "É", ".", " ", "_", "\xC3"};
  std::mt19937 random(777);
  std::map<std::string, CatalogueName> by_key;
  std::map<std::string, std::string> fold_of_key;
  for (int i = 0; i < 50000; ++i) {
    std::string name;
    const int count = 1 + static_cast<int>(random() % 11);
    for (int j = 0; j < count; ++j) name += letters[random() % letters.size()];
    const CatalogueName got = SplitFileName(name);
    if (got.problem != NameProblem::None) continue;
    const auto [at, added] = by_key.emplace(got.key, got);
    if (added) {
      fold_of_key[got.key] = names::FoldCase(name);
      continue;
    }
    ASSERT_EQ(at->second.kind, got.kind) << name;
    if (got.kind == kFull) {
      EXPECT_EQ(fold_of_key[got.key], names::FoldCase(name)) << name;
    } else {
      EXPECT_EQ(at->second.base, got.base) << name;
      EXPECT_EQ(at->second.extension, got.extension) << name;
    }
  }
}

TEST(CatalogueName, EightThreeKeysSortAsTheirRecordsDo) {
  std::vector<std::string> samples = {"AB", "AB!", "AB_", "AB.JPG", "AB!.JPG", "A", "A~", "0", "_X", "ZZZZZZZZ", "{", "AB.A"};
  std::mt19937 random(4242);
  const std::string alphabet = "AZaz09!#$%&'()-@^_`{}~";
  for (int i = 0; i < 5000; ++i) {
    std::string name(1 + random() % 8, ' ');
    for (char& c : name) c = alphabet[random() % alphabet.size()];
    if (random() % 2) name += ".JPG";
    samples.push_back(name);
  }
  std::vector<CatalogueName> split;
  for (const std::string& name : samples) {
    split.push_back(SplitFileName(name));
    ASSERT_EQ(split.back().kind, k83) << name;
  }
  std::sort(split.begin(), split.end(), [](const CatalogueName& a, const CatalogueName& b) { return a.key < b.key; });
  for (std::size_t i = 1; i < split.size(); ++i) {
    EXPECT_LE(std::strcmp(split[i - 1].base.c_str(), split[i].base.c_str()), 0)
        << split[i - 1].base << " before " << split[i].base;
  }
}

}  // namespace
