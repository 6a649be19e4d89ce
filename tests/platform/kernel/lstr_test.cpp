/*
 * Checks comparison order and the bounded copy and append on literal strings; the bounded calls
 * pass no size, so the limit has to come from the array itself.
 */
#include "platform/kernel/lstr.h"

#include <gtest/gtest.h>

namespace {

// Reduces a comparison result to -1, 0 or 1, so the cases depend on its sign and not on its size.
int Sign(int value) { return (value > 0) - (value < 0); }

TEST(Lstr, ComparesBytesAsUnsignedCharacters) {
  struct Case {
    const char* a;
    const char* b;
    int sign;
  } cases[] = {
      {"ABC", "ABC", 0},  {"AB", "ABC", -1},  {"B", "ABC", 1},
      {"Z", "a", -1},     // case-sensitive: upper case sorts first
      {"\xE9", "z", 1},   // a byte above 127 sorts after ASCII
      {"", "A", -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " vs " + c.b);
    EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.sign);
  }
}

TEST(Lstr, BoundedFormsNeverOverrunTheirField) {
  // Nine bytes leave room for eight characters and the terminator, so "AB" plus "CDEFGHIJ" stops
  // after H.
  char field[9];
  lstrcpyn(field, "ABCDEFGHIJKL");
  EXPECT_STREQ(field, "ABCDEFGH");
  lstrcpyn(field, "AB");
  lstrcatn(field, "CDEFGHIJ");
  EXPECT_STREQ(field, "ABCDEFGH");
  lstrcatn(field, "more");
  EXPECT_STREQ(field, "ABCDEFGH");
  EXPECT_EQ(lstrlen(field), 8);
  EXPECT_EQ(lstrlen(nullptr), 0);

  char path[32];
  lstrcpy(path, "C:\\tavro");
  lstrcat(path, "\\TAVRO.INI");
  EXPECT_STREQ(path, "C:\\tavro\\TAVRO.INI");
}

}  // namespace
