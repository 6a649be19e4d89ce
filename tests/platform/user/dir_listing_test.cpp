// LB_DIR/CB_DIR listings over real temporary folders, and the DOS pattern rule.

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "platform/kernel/dospath.h"
#include "platform/user/internal/dir_listing.h"
#include "tests/support/refusing_files.h"
#include "tests/support/temp_home.h"

using user_internal::DirectoryRows;
using user_internal::MatchesDosPattern;

namespace {

// The tests lay out a temporary home folder, ask DirectoryRows for the rows of a DOS path and
// compare mostly whole lists, so the order counts as well as the content. A row has a text to show
// and a target, the plain name behind it. The two agree for plain files, while folders and drives
// have their text in brackets. MatchesDosPattern is tested by itself, without files.
std::vector<std::string> Texts(const std::vector<ListRow>& rows) {
  std::vector<std::string> texts;
  for (const ListRow& row : rows) texts.push_back(row.text);
  return texts;
}

// The target of "[pics]" is "pics" and that of "[-d-]" is "D:", so nobody has to undo the brackets
// to get at the name.
std::vector<std::string> TargetsOf(const std::vector<ListRow>& rows) {
  std::vector<std::string> targets;
  for (const ListRow& row : rows) targets.push_back(row.target);
  return targets;
}

// Case is ignored, and both sides split at the last dot, so "a.b.jpg" is "a.b" with "jpg". A
// pattern without a dot asks for an empty extension, which is why "README" refuses "readme.txt";
// "*" by itself is the exception and takes every name.
TEST(DosPattern, MatchesNameAndExtensionSeparately) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"*.*", "photo.jpg", true},
      {"*.*", "README", true},  // no dot: empty extension, which "*" matches
      {"*.JPG", "photo.jpg", true},
      {"*.JPG", "photo.jpeg", false},
      {"*.JPG", "a.b.jpg", true},  // the last dot splits
      {"PHOTO.*", "photo", true},
      {"PHOTO.*", "photos.gif", false},
      {"P?OTO.*", "PHOTO.GIF", true},
      {"P?OTO.*", "POTO.GIF", false},  // "?" is exactly one character
      {"*", "anything.at.all", true},
      {"README", "readme", true},
      {"README", "readme.txt", false},
      {"*A*B*.*", "xxAyyBzz.q", true},
      {"*A*B*.*", "xxByyAzz.q", false},
      {"*.", "noext", true},
      {"*.", "has.ext", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MatchesDosPattern(c.pattern, c.name), c.matches) << c.pattern << " vs " << c.name;
  }
}

class DirListing : public testing::Test {
 protected:
  // Drive C: leads to this folder: what is written as "tavro/a.jpg" is listed under C:\tavro.
  TempHome home;
};

TEST_F(DirListing, AFolderThatTheHostRefusesListsNothingAndOthersStillList) {
  home.write("tavro/a.jpg", "x");
  home.write("other/b.jpg", "x");
  // Declared before the scope that uses it, so it is destroyed after that scope has ended.
  RefusingFiles host("tavro", EACCES);
  ScopedHostFiles refused(host);
  EXPECT_EQ(Texts(DirectoryRows(0, "C:\\tavro\\*.*")), std::vector<std::string>{});
  EXPECT_EQ(host.refused(), 1) << "the folder is read through the host-file table";
  EXPECT_EQ(Texts(DirectoryRows(0, "C:\\other\\*.*")), std::vector<std::string>{"b.jpg"});
}

TEST_F(DirListing, PlainFilesMatchThePatternAndSkipHiddenOnes) {
  home.write("tavro/b.JPG", "x");
  home.write("tavro/a.jpg", "x");
  home.write("tavro/c.gif", "x");
  home.write("tavro/.hidden.jpg", "x");
  home.mkdir("tavro/sub.jpg");  // a folder is no plain file
  // A first argument of 0 asks for plain files. The rows come sorted, although b.JPG was written
  // first.
  EXPECT_EQ(Texts(DirectoryRows(0, "C:\\tavro\\*.JPG")), (std::vector<std::string>{"a.jpg", "b.JPG"}));
  EXPECT_EQ(Texts(DirectoryRows(0, "C:\\tavro\\*.*")), (std::vector<std::string>{"a.jpg", "b.JPG", "c.gif"}));
  EXPECT_EQ(TargetsOf(DirectoryRows(0, "C:\\tavro\\*.*")), (std::vector<std::string>{"a.jpg", "b.JPG", "c.gif"}));
}

TEST_F(DirListing, FoldersOnlyWithTheParentBelowARoot) {
  home.mkdir("tavro/pics");
  home.mkdir("tavro/1995");
  home.mkdir("tavro/.git");
  home.write("tavro/file.txt", "x");
  home.mkdir("top");
  // 0x8010 gives folders without plain files, so file.txt is missing; .git is left out like other
  // names with a leading dot.
  auto below = DirectoryRows(0x8010, "C:\\tavro\\*.*");
  EXPECT_EQ(Texts(below), (std::vector<std::string>{"[..]", "[1995]", "[pics]"}));
  EXPECT_EQ(TargetsOf(below), (std::vector<std::string>{"..", "1995", "pics"}));
  // The drive's root has no parent entry.
  std::vector<std::string> root = Texts(DirectoryRows(0x8010, "C:\\*.*"));
  // Entries are counted instead of comparing the whole list, because the root holds other folders
  // too, such as top.
  EXPECT_EQ(std::count(root.begin(), root.end(), "[..]"), 0);
  EXPECT_EQ(std::count(root.begin(), root.end(), "[tavro]"), 1);
}

TEST_F(DirListing, FolderNamesThatTheNotationCannotCarryKeepTheirTarget) {
  // In brackets this name would begin with "[-", just as a drive such as "[-d-]" does, so the text
  // alone could mislead; the target keeps the exact name.
  home.mkdir("tavro/-dash");
  home.mkdir("tavro/[br]");
  home.mkdir("tavro/blank ");
  auto rows = DirectoryRows(0x8010, "C:\\tavro\\*.*");
  // The order fits a comparison in upper case: "-" is 0x2D, "B" 0x42 and "[" 0x5B. By plain bytes
  // "[br]" would come before "blank ", whose "b" is 0x62.
  EXPECT_EQ(TargetsOf(rows), (std::vector<std::string>{"..", "-dash", "blank ", "[br]"}));
}

TEST_F(DirListing, APathTypedInAnotherCaseFindsTheFolder) {
  home.write("pics/x.gif", "x");
  EXPECT_EQ(Texts(DirectoryRows(0, "C:\\PICS\\*.*")), (std::vector<std::string>{"x.gif"}));
}

TEST_F(DirListing, AFolderThatDoesNotExistGivesNoRows) {
  EXPECT_TRUE(DirectoryRows(0, "C:\\nowhere\\*.*").empty());
  // Not even the "[..]" row appears, which a folder below the root otherwise gets.
  EXPECT_TRUE(DirectoryRows(0x8010, "C:\\nowhere\\*.*").empty());
  EXPECT_TRUE(DirectoryRows(0x8010, "Q:\\*.*").empty());  // unmapped drive
}

TEST_F(DirListing, DrivesAreTheMappedLettersInOrder) {
  SetDriveFolder('D', home.mkdir("usb"));
  // D is mapped last, yet its row stands between C and Z. The text has the letter in lower case,
  // the target in upper case with a colon.
  auto rows = DirectoryRows(0xC000, "*");
  EXPECT_EQ(Texts(rows), (std::vector<std::string>{"[-c-]", "[-d-]", "[-z-]"}));
  EXPECT_EQ(TargetsOf(rows), (std::vector<std::string>{"C:", "D:", "Z:"}));
}

}  // namespace
