/*
 * Checks two routines that edit a C string in place: one cuts a path into components, the other
 * trims a folder row to its bare name. Both tests run a table of inputs and hand over a writable
 * copy of each. For paths, Components turns the offsets that CutUp fills in back into a list of
 * strings, which can be compared with the expected one.
 */
#include "shell/cutup.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

namespace {

// Takes the path by value because CutUp works on the buffer it is given. Each part is read from
// its offset up to the next NUL, so the result depends on CutUp ending every component within that
// buffer.
std::vector<std::string> Components(std::string path, CutUpBrackets brackets) {
  std::array<int, kCutUpSlots> offtbl{};
  const int count = CutUp(path.data(), offtbl, brackets);
  std::vector<std::string> parts;
  for (int i = 0; i < count; ++i) parts.emplace_back(path.data() + offtbl[i]);
  return parts;
}

// A closing backslash normally vanishes, but in the ninth component it is kept, as that one is not
// cut any further: "9\\" stays whole.
TEST(CutUp, SplitsPathsIntoTheirComponents) {
  using V = std::vector<std::string>;
  struct Case {
    const char* path;
    CutUpBrackets brackets;
    V parts;
  } cases[] = {
      {"\\tavro\\pics\\", CutUpBrackets::Strip, V{"tavro", "pics"}},
      {"\\", CutUpBrackets::Strip, V{}},
      {"", CutUpBrackets::Strip, V{}},
      {"tavro\\pics", CutUpBrackets::Strip, V{"tavro", "pics"}},
      {"[-c-]", CutUpBrackets::Strip, V{"c"}},
      // From the ninth component on, the rest of the path is one component.
      {"\\1\\2\\3\\4\\5\\6\\7\\8\\9\\10\\11\\", CutUpBrackets::Strip, V{"1", "2", "3", "4", "5", "6", "7", "8", "9\\10\\11\\"}},
      {"\\1\\2\\3\\4\\5\\6\\7\\8\\9\\", CutUpBrackets::Strip, V{"1", "2", "3", "4", "5", "6", "7", "8", "9\\"}},
      // Brackets in a folder's name: stripped as if it were a drive row, or kept whole.
      {"\\a-]b\\", CutUpBrackets::Strip, V{"a"}},
      {"\\a-]b\\", CutUpBrackets::Keep, V{"a-]b"}},
      {"\\-]\\", CutUpBrackets::Strip, V{}},
      {"\\-]\\", CutUpBrackets::Keep, V{"-]"}},
      {"\\[-x\\[y]\\", CutUpBrackets::Keep, V{"[-x", "[y]"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Components(c.path, c.brackets), c.parts);
  }
}

// Blanks and dashes go from the front in any mixture, and blanks from the end, while those inside
// the name stay: "-- - -x y  " becomes "x y". A row of nothing else becomes empty.
TEST(TrimFolderRow, LeavesTheBareFolderName) {
  struct Case {
    const char* row;
    const char* trimmed;
  } cases[] = {
      {" pics", "pics"},       {"---- misc ", "misc"}, {" 1995 ", "1995"}, {"-- - -x y  ", "x y"},
      {"----  -misc ", "misc"}, {"- -", ""},           {" ", ""},          {"", ""},
  };
  for (const Case& c : cases) {
    std::string row = c.row;
    TrimFolderRow(row.data());
    // Compared as a C string because trimming in place does not change the length that the
    // std::string remembers.
    EXPECT_STREQ(row.c_str(), c.trimmed) << "row \"" << c.row << "\"";
  }
}

}  // namespace
