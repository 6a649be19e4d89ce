// A card of nested folders, and paths on standard input: what add and check take, and how every
// line leads back to its file.

#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/support/refusing_files.h"

namespace {

using namespace std::string_literals;

class CliCard : public CliTest {
 protected:
  CliCard() {
    home.write("card/DCIM/100CANON/IMG_0001.JPG", "");
    home.write("card/DCIM/100CANON/IMG_0002.JPG", "");
    home.write("card/DCIM/101CANON/IMG_0003.JPG", "");
    home.write("card/DCIM/.thumbs/THUMB1.JPG", "");
    home.write("card/Beach day 15.png", "");
    home.write("card/t\tb.jpg", "");
    card = home.host("card");
  }
  std::string card;
};

TEST_F(CliCard, AddTakesEveryRegularFileUnderTheFolderWithItsPath) {
  RunResult run = Run({"add", "--date", "03/06/96", "-r", card + "/DCIM"});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "added\tIMG_0001\t" + card + "/DCIM/100CANON/IMG_0001.JPG\n"
            "added\tIMG_0002\t" + card + "/DCIM/100CANON/IMG_0002.JPG\n"
            "added\tIMG_0003\t" + card + "/DCIM/101CANON/IMG_0003.JPG\n");
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(Index(), Count(3));

  // A second time every file is a duplicate, which is no error; the full names are added whole.
  run = Run({"add", "--date", "03/06/96", "-r", card});
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out,
            "added\tBeach day 15.png\t" + card + "/Beach day 15.png\n"
            "duplicate\tIMG_0001\t" + card + "/DCIM/100CANON/IMG_0001.JPG\n"
            "duplicate\tIMG_0002\t" + card + "/DCIM/100CANON/IMG_0002.JPG\n"
            "duplicate\tIMG_0003\t" + card + "/DCIM/101CANON/IMG_0003.JPG\n"
            "added\tt\\tb.jpg\t" + card + "/t\\tb.jpg\n");  // a tab in a name or path is written \t
  EXPECT_EQ(Index(), Count(3));
  EXPECT_EQ(Run({"count"}).out, "5\n");
}

TEST_F(CliCard, CheckNewWritesExactlyThePathsOfTheFilesNotCatalogued) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", card + "/DCIM/100CANON/IMG_0001.JPG", "IMG_0003.GIF"}).code, 0);
  RunResult run = Run({"check", "--new", "-r", card});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, card + "/Beach day 15.png\n" + card + "/DCIM/100CANON/IMG_0002.JPG\n" + card + "/t\\tb.jpg\n");
  EXPECT_EQ(run.err, "");

  // With -0 the paths are written as they are, each ended by a NUL byte, for xargs -0.
  run = Run({"check", "--new", "-r", "-0", card});
  EXPECT_EQ(run.out, card + "/Beach day 15.png" + '\0' + card + "/DCIM/100CANON/IMG_0002.JPG" + '\0' + card +
                         "/t\tb.jpg" + '\0');

  run = Run({"check", "--new", "--hidden", "-r", card + "/DCIM"});
  EXPECT_EQ(run.out, card + "/DCIM/.thumbs/THUMB1.JPG\n" + card + "/DCIM/100CANON/IMG_0002.JPG\n");

  ASSERT_EQ(Run({"add", "-r", card}).code, 0);
  run = Run({"check", "--new", "-r", card});
  EXPECT_EQ(run.code, 0) << "every file is catalogued now, full names included";
  EXPECT_EQ(run.out, "");
}

TEST_F(CliCard, AFolderWithoutRecursionIsAUsageErrorThatNamesIt) {
  for (const char* command : {"add", "check"}) {
    RunResult run = Run({command, "a.jpg", card});
    EXPECT_EQ(run.code, 64) << command;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "tavrolin-cli: " + card + " is a folder (give -r to take the files in it)\n"
                       "Run with --help for more information.\n");
  }
  EXPECT_FALSE(home.exists("cat/compfile.dat")) << "nothing was opened";
}

TEST_F(CliCard, PathsComeFromStandardInputOneALineOrEndedByNul) {
  RunResult run = Run({"add", "--date", "03/06/96", "first.jpg", "-"}, "one.jpg\nsub/two.jpg\n");
  EXPECT_EQ(run.code, 0);
  EXPECT_EQ(run.out, "added\tFIRST\tfirst.jpg\nadded\tONE\tone.jpg\nadded\tTWO\tsub/two.jpg\n");

  // As find -print0 writes them: a newline is part of a name.
  run = Run({"-0", "check", "--name", "-"}, "one.jpg\0n\nl.jpg\0"s);
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, "present\tONE\tone.jpg\0absent\tn\\nl.jpg\tn\nl.jpg\0"s);
}

TEST_F(CliCard, InputThatCannotBeTakenIsSaidAndExitsTwo) {
  // A folder on standard input without -r: said, passed over, and the rest is done.
  RunResult run = Run({"check", "--name", "-"}, card + "\nmoon.gif\n");
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "absent\tMOON\tmoon.gif\n");
  EXPECT_EQ(run.err, "tavrolin-cli: " + card + " is a folder (give -r to take the files in it)\n");

  RefusingFiles unreadable("100CANON", EACCES);
  {
    ScopedHostFiles refused(unreadable);
    run = Run({"add", "--date", "03/06/96", "-r", card + "/DCIM"});
  }
  EXPECT_EQ(unreadable.refused(), 1);
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.out, "added\tIMG_0003\t" + card + "/DCIM/101CANON/IMG_0003.JPG\n");
  EXPECT_EQ(run.err, "tavrolin-cli: cannot read folder " + card + "/DCIM/100CANON: Permission denied\n");
}

}  // namespace
