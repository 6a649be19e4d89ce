/*
 * Checks that StoreProf writes dfault.dir to the home INI file of the last start-up, where the
 * next StartUp reads it.
 */
#include <string>

#include "platform/kernel/lstr.h"
#include "tests/shell/shell_fixture.h"

namespace {

using StoreProfTest = ShellTest;

TEST_F(StoreProfTest, TheFolderWrittenIsReadBackAtTheNextStartUp) {
  home.mkdir("tavro");
  WriteHomeIni("tavro", "; kept as it stands\n[TavroLin]\nfname=PHOTO\ndir=\\old\\\n");
  ASSERT_EQ(StartUp(), 0);
  lstrcpyn(dfault.dir, "\\pics\\");
  StoreProf();
  // Only the dir value changes; the comment line and fname keep their text and order.
  EXPECT_EQ(home.read("tavro/TAVRO.INI"), "; kept as it stands\n[TavroLin]\nfname=PHOTO\ndir=\\pics\\\n");
  Fcpquit();

  ASSERT_EQ(StartUp(), 0);
  EXPECT_STREQ(dfault.dir, "\\pics\\");
  EXPECT_STREQ(dfault.name, "PHOTO");
  EXPECT_TRUE(boxes.calls().empty());
}

TEST_F(StoreProfTest, CreatesTheHomeIniWhenMissing) {
  home.mkdir("tavro");
  ASSERT_EQ(StartUp(), 0);
  StoreProf();
  EXPECT_EQ(home.read("tavro/TAVRO.INI"), "[TavroLin]\ndir=\\tavro\\\n");
}

TEST_F(StoreProfTest, AFailedWriteShowsNothing) {
  WriteProgramIni("[TavroLin]\nhomedir=" + home.host("missing") + "\n");
  ASSERT_EQ(StartUp(), 1);
  // Drops the message of the failed start-up, so a box found below can only come from StoreProf.
  boxes.clear();
  StoreProf();
  EXPECT_TRUE(boxes.calls().empty());
  EXPECT_FALSE(home.exists("missing"));
}

}  // namespace
