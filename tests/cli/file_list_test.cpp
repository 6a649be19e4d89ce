/*
 * Checks how command line arguments, standard input and folder walks turn into the sequence of
 * paths the tool works on. The fixture builds one folder tree in a temporary home and makes that
 * home the working folder, so that arguments, expected paths and messages can be short relative
 * ones. Most checks go through a helper that drains a list to its end and leaves its failure flag
 * and messages in the fixture, to be looked at before the next call overwrites them. Where the
 * state between two paths matters, a list is stepped by hand.
 */
#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/file_list.h"
#include "tests/support/refusing_files.h"
#include "tests/support/temp_home.h"

namespace {

using namespace std::string_literals;

// A card of nested folders with the things a card or a shared folder may hold besides pictures.
class CliFileList : public ::testing::Test {
 protected:
  // The files are empty because a list is judged by names and kinds alone. The tree is built anew
  // for each test, so a test may add to it.
  CliFileList() {
    home.write("card/b.jpg", "");
    home.write("card/a.jpg", "");
    home.write("card/DCIM/100CANON/IMG_0001.JPG", "");
    home.write("card/DCIM/100CANON/IMG_0002.JPG", "");
    home.write("card/DCIM/.thumbs/IMG_0001.JPG", "");
    home.write("card/.hidden.jpg", "");
    home.write("elsewhere/far.jpg", "");
    home.mkdir("card/empty");
    const std::filesystem::path card = home.path() / "card";
    // A link's target is resolved from the folder that holds the link: "a.jpg" is card/a.jpg,
    // "../elsewhere" is the folder beside card, and ".." inside DCIM is card itself.
    std::filesystem::create_symlink("a.jpg", card / "link-to-a.jpg");
    std::filesystem::create_symlink("nowhere.jpg", card / "broken.jpg");
    std::filesystem::create_directory_symlink("../elsewhere", card / "link-to-elsewhere");
    std::filesystem::create_directory_symlink("..", card / "DCIM/link-to-card");  // a loop under -L
    // A walk has to pass over this fifo and the socket below without a word, and likewise
    // broken.jpg, whose target does not exist; none of them is in an expected list.
    mkfifo((card / "fifo").c_str(), 0600);
    // A socket, as a program that left one behind would have made it.
    int fd = socket(AF_UNIX, SOCK_STREAM, 0);
    // Zeroed, because the copy below writes no terminator: leaving out the last byte of sun_path
    // keeps a zero at the end of the path.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::string socketPath = (card / "socket").string();
    socketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    // Closing the descriptor does not remove the socket's name, so the walk still meets it.
    close(fd);
    std::filesystem::current_path(home.path());
  }
  // The body runs before the members are destroyed, so the process has left the temporary folder
  // by the time home goes.
  ~CliFileList() override { std::filesystem::current_path(oldFolder); }

  // Walks the list until Next returns false and gives back the paths in the order they came. The
  // failure flag is read only after the loop, since a folder that cannot be used is found while
  // listing.
  std::vector<std::string> Listed(std::vector<std::string> args, InputOptions options, const std::string& input = "") {
    std::istringstream in(input);
    std::ostringstream messages;
    FileList list(std::move(args), options, in, messages);
    std::vector<std::string> paths;
    for (std::string path; list.Next(path);) paths.push_back(path);
    failed = list.failed();
    err = messages.str();
    return paths;
  }

  // Initialised before the constructor's body runs, and so before it changes the working folder;
  // the destructor goes back to it.
  std::filesystem::path oldFolder = std::filesystem::current_path();
  TempHome home;
  // What the last call of Listed left, together with err.
  bool failed = false;
  std::string err;
};

using Paths = std::vector<std::string>;

TEST_F(CliFileList, TakesTheRegularFilesUnderAFolderInNameOrder) {
  struct Case {
    const char* what;
    Paths args;
    WalkOptions walk;
    // Byte order puts "." before digits, digits before capitals and capitals before small letters:
    // .hidden.jpg, then what DCIM holds, then a.jpg. A folder's files stand where the folder's own
    // name sorts.
    Paths paths;
  } cases[] = {
      {"plain",
       {"card"},
       {},
       {"card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG", "card/a.jpg", "card/b.jpg",
        "card/link-to-a.jpg"}},
      {"a trailing slash is kept once", {"card/DCIM/"}, {}, {"card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG"}},
      {"hidden",
       {"card"},
       {.follow = false, .hidden = true},
       {"card/.hidden.jpg", "card/DCIM/.thumbs/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0001.JPG",
        "card/DCIM/100CANON/IMG_0002.JPG", "card/a.jpg", "card/b.jpg", "card/link-to-a.jpg"}},
      {"following links, never round a loop",
       {"card"},
       {.follow = true, .hidden = false},
       {"card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG", "card/a.jpg", "card/b.jpg",
        "card/link-to-a.jpg", "card/link-to-elsewhere/far.jpg"}},
      // A folder named by the user is taken even when its name starts with "." or it is a link.
      {"a hidden folder given", {"card/DCIM/.thumbs"}, {}, {"card/DCIM/.thumbs/IMG_0001.JPG"}},
      {"a link given", {"card/link-to-elsewhere"}, {}, {"card/link-to-elsewhere/far.jpg"}},
      {"files and folders mixed, in the order given",
       {"z.jpg", "card/DCIM", "card/a.jpg"},
       {},
       {"z.jpg", "card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG", "card/a.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Listed(c.args, {.recursive = true, .walk = c.walk, .nul = false}), c.paths);
    EXPECT_FALSE(failed);
    // Only the walk that follows links from card meets DCIM/link-to-card, which leads back to a
    // folder it is already in. That is said once, but is no failure.
    if (c.walk.follow && c.args[0] == "card") {
      EXPECT_EQ(err, "tavrolin-cli: not following card/DCIM/link-to-card: it leads back to card\n");
    } else {
      EXPECT_EQ(err, "");
    }
  }
}

// IMG_2023 is exactly eight bytes long, so telling it from IMG_2023\x01 and IMG_20231 takes the
// ninth: the end of the name comes first, then \x01, then "1".
TEST_F(CliFileList, NamesSortByTheirBytesAlsoPastTheirFirstEight) {
  for (const char* name : {"IMG_20231224_b.jpg", "IMG_20231224_a.jpg", "IMG_2023", "IMG_202", "IMG_20231",
                           "IMG_2023\x01", "IMG_\xC3\xA4", "IMG_Z"}) {
    home.write(std::string("sorted/") + name, "");
  }
  // Bytes compare as unsigned: \xC3 comes after "Z", where a signed char would be negative and
  // come first.
  EXPECT_EQ(Listed({"sorted"}, {.recursive = true, .walk = {}, .nul = false}),
            (Paths{"sorted/IMG_202", "sorted/IMG_2023", "sorted/IMG_2023\x01", "sorted/IMG_20231",
                   "sorted/IMG_20231224_a.jpg", "sorted/IMG_20231224_b.jpg", "sorted/IMG_Z", "sorted/IMG_\xC3\xA4"}));
}

TEST_F(CliFileList, ReadsPathsFromStandardInputWhereTheArgumentIsADash) {
  struct Case {
    const char* what;
    InputOptions options;
    // A std::string, since the NUL-terminated input holds zero bytes; the s suffix on its literal
    // keeps what follows the first of them. An empty line gives no path, and the last NUL ends a
    // name without starting an empty one.
    std::string input;
    Paths paths;
  } cases[] = {
      {"lines", {}, "one.jpg\n\nBeach day 15.png\ntwo.jpg", {"first.jpg", "one.jpg", "Beach day 15.png", "two.jpg", "last.jpg"}},
      {"NUL-terminated, as find -print0 writes",
       {.recursive = false, .walk = {}, .nul = true},
       "t\tb.jpg\0n\nl.jpg\0"s,
       {"first.jpg", "t\tb.jpg", "n\nl.jpg", "last.jpg"}},
      {"a folder with -r", {.recursive = true, .walk = {}, .nul = false}, "card/DCIM\n",
       {"first.jpg", "card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG", "last.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(Listed({"first.jpg", "-", "last.jpg"}, c.options, c.input), c.paths);
    EXPECT_FALSE(failed);
    EXPECT_EQ(err, "");
  }
}

TEST_F(CliFileList, LeavesOutWhatExcludeMatchesByNameOrByPath) {
  struct Case {
    const char* what;
    Paths globs;
    Paths args;
    std::string input;
    Paths paths;
  } cases[] = {
      {"a kind of file, case as it is", {"*.JPG"}, {"card"}, "", {"card/a.jpg", "card/b.jpg", "card/link-to-a.jpg"}},
      {"a folder, with all it holds", {"100CAN?N"}, {"card"}, "", {"card/a.jpg", "card/b.jpg", "card/link-to-a.jpg"}},
      {"a path below the folder given", {"DCIM/*/IMG_0002.JPG", "link-*"}, {"card/"}, "",
       {"card/DCIM/100CANON/IMG_0001.JPG", "card/a.jpg", "card/b.jpg"}},
      // The folders that lead to what was given are the user's choice, not a name to match.
      {"never the folder given, nor those above it", {"card", "DCIM", "c*"}, {"card/DCIM"}, "",
       {"card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG"}},
      {"files given, and on standard input, by their name", {"*.tmp", "c*"}, {"card/a.jpg", "x/skip.tmp", "-"},
       "y/skip.tmp\ncard/b.jpg\n", {"card/a.jpg", "card/b.jpg"}},
      {"files given, by their path as given", {"card/*"}, {"card/a.jpg", "./card/b.jpg", "-"}, "card/c.jpg\n",
       {"./card/b.jpg"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    InputOptions options{.recursive = true, .walk = {}, .nul = false, .exclude = c.globs};
    EXPECT_EQ(Listed(c.args, options, c.input), c.paths);
    EXPECT_FALSE(failed);
    EXPECT_EQ(err, "");
  }
  // A folder left out is never gone into: the link that leads back into the walk goes unsaid.
  InputOptions options{.recursive = true, .walk = {.follow = true, .hidden = false}, .nul = false,
                       .exclude = {"link-to-*"}};
  EXPECT_EQ(Listed({"card/DCIM"}, options),
            (Paths{"card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG"}));
  EXPECT_EQ(err, "");
}

// Standard input is read a block at a time: lines that straddle a block's end come whole, the
// last one without its end too. The look that tells a folder is kept for the path, so that a name
// is looked at once; a path from the arguments was not looked at.
TEST_F(CliFileList, LongInputComesWholeAndEachNameOnItCarriesTheOneLookAtIt) {
  std::string input;
  Paths expected = {"first.jpg"};
  // Each line is 20 bytes, or 27 for every third, so about 447 kB in all, and the line ends fall
  // at shifting places in a block. The numbers run from 1000000 to 1019999 and keep seven digits.
  for (int i = 0; i < 20000; ++i) {
    expected.push_back("IMG_2023" + std::to_string(1000000 + i) + (i % 3 ? ".jpg" : " (copy).jpg"));
    input += expected.back() + "\n";
  }
  input += "card/a.jpg";
  expected.push_back("card/a.jpg");
  EXPECT_EQ(Listed({"first.jpg", "-"}, {}, input), expected);

  std::istringstream in("card/a.jpg\nmissing.jpg\n");
  std::ostringstream messages;
  FileList list({"card/b.jpg", "-"}, {}, in, messages);
  std::string path;
  ASSERT_TRUE(list.Next(path));
  EXPECT_FALSE(list.status()) << path;
  ASSERT_TRUE(list.Next(path));
  // Asserted rather than expected, because the lines after it dereference the optional.
  ASSERT_TRUE(list.status()) << path;
  EXPECT_EQ(list.status()->error, 0);
  EXPECT_TRUE(S_ISREG(list.status()->mode));
  ASSERT_TRUE(list.Next(path));
  ASSERT_TRUE(list.status()) << path;
  // A missing file is still handed out as a path; the error of the look goes with it.
  EXPECT_EQ(list.status()->error, ENOENT);
  EXPECT_FALSE(list.Next(path));
}

TEST_F(CliFileList, AFolderWithoutRecursionIsNeverAName) {
  // The first folder in argument order is the answer, card/DCIM and not card; the dash before it
  // is passed over.
  EXPECT_EQ(FolderAmong({"a.jpg", "-", "card/DCIM", "card"}, {}), "card/DCIM");
  EXPECT_EQ(FolderAmong({"a.jpg", "card/a.jpg", "missing"}, {}), std::nullopt);
  EXPECT_EQ(FolderAmong({"card"}, {.recursive = true, .walk = {}, .nul = false}), std::nullopt);

  // On standard input it is found only while reading: it is passed over, said, and the list failed.
  EXPECT_EQ(Listed({"-"}, {}, "a.jpg\ncard\nb.jpg\n"), (Paths{"a.jpg", "b.jpg"}));
  EXPECT_TRUE(failed);
  EXPECT_EQ(err, "tavrolin-cli: card is a folder (give -r to take the files in it)\n");
}

TEST_F(CliFileList, AFolderThatCannotBeReadIsSaidAndTheRestIsTaken) {
  Paths paths = Listed({"missing", "card/DCIM"}, {.recursive = true, .walk = {}, .nul = false});
  EXPECT_EQ(paths, (Paths{"missing", "card/DCIM/100CANON/IMG_0001.JPG", "card/DCIM/100CANON/IMG_0002.JPG"}));
  EXPECT_FALSE(failed) << "a missing file is a name, as without -r";

  // Refused through the host-file table rather than by permission bits, which would not stop a
  // test run as root.
  RefusingFiles unreadable("100CANON", EACCES);
  {
    // The refusal lasts only for this block, so the expectations below run with the usual table.
    ScopedHostFiles refused(unreadable);
    paths = Listed({"card"}, {.recursive = true, .walk = {}, .nul = false});
  }
  // Only the files of 100CANON are lost: the walk goes on with what sorts after it.
  EXPECT_EQ(paths, (Paths{"card/a.jpg", "card/b.jpg", "card/link-to-a.jpg"}));
  EXPECT_TRUE(failed);
  EXPECT_EQ(err, "tavrolin-cli: cannot read folder card/DCIM/100CANON: Permission denied\n");
}

}  // namespace
