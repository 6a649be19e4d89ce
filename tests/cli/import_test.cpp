// import with the built tool on a small generated card: what it prints, what lands in DEST and
// under which names, what the catalogue then holds, and that the card is never changed.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "cli/catalogue.h"
#include "cli/commands.h"
#include "cli/message_log.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/import_card.h"

extern char** environ;

namespace {

using import_test::Tree;

class CardImport : public CliTest {
 protected:
  CardImport() : card(import_test::WriteCard(home)), dest(home.host("archive")) {}

  // The built tool with --home cat and args, its output in files of the home.
  RunResult Tool(std::vector<std::string> args) {
    args.insert(args.begin(), {TAVROLIN_CLI_PATH, "--home", cat});
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, home.host("out.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, home.host("err.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, home.read("out.txt"), home.read("err.txt")};
  }

  // A line of the output with the card's path and DEST's path given below their folders.
  std::string Line(const std::string& word, const std::string& name, const std::string& inDest,
                   const std::string& onCard) const {
    return word + "\t" + name + "\t" + dest + "/" + inDest + "\t" + card + "/DCIM/" + onCard + "\n";
  }

  // What a first import of the card writes. A raw file and its JPEG share an 8.3 name, as do a
  // video and its thumbnail: both pictures of each are catalogued under it. done: "imported" or
  // "import".
  std::vector<std::string> FirstImport(const std::string& done, const std::string& renamed) const {
    return {Line(done, "IMG_0001", "2024/2024-06-01/IMG_0001.CR2", "100CANON/IMG_0001.CR2"),
            Line(done, "IMG_0001", "2024/2024-06-01/IMG_0001.JPG", "100CANON/IMG_0001.JPG"),
            // DEST holds another IMG_0002.JPG of that day.
            Line(renamed, "IMG_0002-1.JPG", "2024/2024-06-01/IMG_0002-1.JPG", "100CANON/IMG_0002.JPG"),
            // No date taken in the video: its file's time.
            Line(done, "MVI_0003", "2024/2024-06-02/MVI_0003.MOV", "100CANON/MVI_0003.MOV"),
            Line(done, "MVI_0003", "2024/2024-06-02/MVI_0003.THM", "100CANON/MVI_0003.THM"),
            // The counter restarted: the same name, the same day, another picture.
            Line(renamed, "IMG_0001-1.JPG", "2024/2024-06-01/IMG_0001-1.JPG", "101CANON/IMG_0001.JPG")};
  }

  static std::vector<std::string> Lines(std::string out) {
    std::vector<std::string> lines;
    for (std::size_t start = 0, end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
      lines.push_back(out.substr(start, end - start + 1));
    }
    return lines;
  }

  std::string card, dest;
};

TEST_F(CardImport, ADryRunShowsWhatTheImportDoesAndASecondImportCopiesNothing) {
  home.write("archive/2024/2024-06-01/IMG_0002.JPG", "another day's picture");
  const auto cardBefore = Tree(card);
  const auto destBefore = Tree(dest);

  RunResult dry = Tool({"import", "--dry-run", card, dest});
  EXPECT_EQ(dry.code, 0) << dry.err;
  EXPECT_EQ(Lines(dry.out), FirstImport("import", "rename"));
  EXPECT_NE(dry.err.find("left 1 file(s) on the card"), std::string::npos) << dry.err;
  EXPECT_EQ(Tree(dest), destBefore);
  EXPECT_EQ(Run({"count"}).out, "0\n");

  RunResult first = Tool({"import", card, dest});
  EXPECT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(Lines(first.out), FirstImport("imported", "renamed"));
  EXPECT_NE(first.err.find("2 picture(s) had no date taken"), std::string::npos) << first.err;
  // Each copy holds its card file's bytes, nothing else was written, and the card is as it was.
  const auto copies = Tree(dest);
  const std::map<std::string, std::string> placed = {
      {"2024/2024-06-01/IMG_0001.CR2", "100CANON/IMG_0001.CR2"},
      {"2024/2024-06-01/IMG_0001.JPG", "100CANON/IMG_0001.JPG"},
      {"2024/2024-06-01/IMG_0002-1.JPG", "100CANON/IMG_0002.JPG"},
      {"2024/2024-06-01/IMG_0002.JPG", ""},
      {"2024/2024-06-02/MVI_0003.MOV", "100CANON/MVI_0003.MOV"},
      {"2024/2024-06-02/MVI_0003.THM", "100CANON/MVI_0003.THM"},
      {"2024/2024-06-01/IMG_0001-1.JPG", "101CANON/IMG_0001.JPG"}};
  ASSERT_EQ(copies.size(), placed.size());
  for (const auto& [inDest, onCard] : placed) {
    ASSERT_TRUE(copies.count(inDest)) << inDest;
    EXPECT_EQ(copies.at(inDest), onCard.empty() ? destBefore.at(inDest) : cardBefore.at("DCIM/" + onCard)) << inDest;
  }
  EXPECT_EQ(Tree(card), cardBefore);
  EXPECT_EQ(Run({"check", dest + "/2024/2024-06-01/IMG_0002-1.JPG"}).code, 0);

  // A picture renamed on the card is archived already: left there, and said.
  home.write("card/DCIM/100CANON/IMG_9999.JPG", home.read("card/DCIM/100CANON/IMG_0002.JPG"));
  RunResult second = Tool({"import", card, dest});
  EXPECT_LE(second.code, 1) << second.err;
  EXPECT_EQ(second.out.find("imported\t"), std::string::npos) << second.out;
  EXPECT_EQ(second.out.find("renamed\t"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("copy\tIMG_0002\tIMG_0002-1.JPG\t" + card + "/DCIM/100CANON/IMG_0002.JPG\n"),
            std::string::npos);
  EXPECT_NE(second.out.find("copy\tIMG_9999\tIMG_0002-1.JPG\t" + card + "/DCIM/100CANON/IMG_9999.JPG\n"),
            std::string::npos)
      << second.out;
  EXPECT_EQ(Tree(dest), copies);
}

// The commands in-process, with batches that end after every file, every shot, or not at all:
// a name planned or a picture copied in one batch is known to the next.
TEST_F(CardImport, WhereABatchEndsChangesNothing) {
  struct Case {
    int files;
    std::uint64_t bytes;
  } cases[] = {{1, 1'000'000'000}, {2, 1'000'000'000}, {3, 1'000'000'000}, {256, 1}, {256, 1'000'000'000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.files << " files or " << c.bytes << " bytes a batch");
    std::filesystem::remove_all(dest);
    std::filesystem::remove_all(cat);
    std::filesystem::create_directories(cat);
    home.write("archive/2024/2024-06-01/IMG_0002.JPG", "another day's picture");
    // The same picture twice on the card: the second is a copy of the first's new name.
    home.write("card/DCIM/101CANON/IMG_0009.JPG", home.read("card/DCIM/100CANON/MVI_0003.MOV"));
    std::ostringstream out, err;
    {
      MessageLog log(err);
      OpenCatalogue catalogue(cat);
      ASSERT_TRUE(catalogue.opened()) << err.str();
      Report report(out, OutputFormat::Lines);
      Progress progress(err, /*terminal=*/false);
      Output io{report, err, progress};
      ImportOptions options;
      options.batchFiles = c.files;
      options.batchBytes = c.bytes;
      EXPECT_LE(ImportCard(card, dest, options, io), ExitCode::Negative);
    }
    std::vector<std::string> expected = FirstImport("imported", "renamed");
    expected.push_back("copy\tIMG_0009\tMVI_0003\t" + card + "/DCIM/101CANON/IMG_0009.JPG\n");
    EXPECT_EQ(Lines(out.str()), expected) << err.str();
  }
}

TEST_F(CardImport, NamesByTheTemplateAndRefusesABadOneBeforeOpeningAnything) {
  RunResult named = Tool({"import", "--dry-run", "--template", "{camera}/{year}{month}{day}_{counter}", card, dest});
  EXPECT_EQ(named.code, 0) << named.err;
  EXPECT_NE(named.out.find(dest + "/Canon EOS R5/20240601_0001.CR2\t"), std::string::npos) << named.out;
  EXPECT_NE(named.out.find(dest + "/unknown/20240602_0003.THM\t"), std::string::npos) << named.out;

  for (const char* bad : {"{year}/../{name}", "{when}/{name}", "/{name}"}) {
    RunResult refused = Tool({"import", "--template", bad, card, dest});
    EXPECT_EQ(refused.code, 64) << bad;
    EXPECT_FALSE(std::filesystem::exists(dest)) << bad;
  }
  EXPECT_EQ(Tool({"import", home.host("no card"), dest}).code, 64);
}

// --exclude takes the same globs as add and check, matched below CARD: a folder by its name is
// not even read, a kind of file by its name, a path with "/" below the card.
TEST_F(CardImport, LeavesOutWhatExcludeMatches) {
  RunResult run = Tool({"import", "--dry-run", "--exclude", "101CANON", "--exclude", "*.THM", "--exclude",
                        "DCIM/100CANON/IMG_0002.*", card, dest});
  EXPECT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("100CANON/IMG_0001.CR2\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("100CANON/MVI_0003.MOV\n"), std::string::npos) << run.out;
  for (const char* left : {"101CANON/", ".THM", "IMG_0002"}) EXPECT_EQ(run.out.find(left), std::string::npos) << left;
}

TEST_F(CardImport, WritesNothingThroughALinkInDest) {
  home.mkdir("archive");
  home.mkdir("elsewhere");
  ASSERT_EQ(symlink(home.host("elsewhere").c_str(), (dest + "/2024").c_str()), 0);
  RunResult linked = Tool({"import", card, dest});
  EXPECT_EQ(linked.code, 1);
  EXPECT_NE(linked.out.find("skipped\tIMG_0001\ta symbolic link"), std::string::npos) << linked.out;
  EXPECT_TRUE(Tree(home.host("elsewhere")).empty());
  EXPECT_EQ(Run({"count"}).out, "0\n");
}

TEST_F(CardImport, CataloguesACopyAlreadyInPlaceAndRemovesWhatAStoppedRunLeft) {
  // What an import killed after placing a copy, and while writing another, leaves behind.
  home.write("archive/2024/2024-06-01/IMG_0002.JPG", home.read("card/DCIM/100CANON/IMG_0002.JPG"));
  home.write("archive/2024/2024-06-01/.tavrolin-import-1234-7.tmp", "half a copy");
  RunResult resumed = Tool({"import", card, dest});
  EXPECT_LE(resumed.code, 1) << resumed.err;
  EXPECT_NE(resumed.out.find(Line("kept", "IMG_0002", "2024/2024-06-01/IMG_0002.JPG", "100CANON/IMG_0002.JPG")),
            std::string::npos)
      << resumed.out;
  EXPECT_NE(resumed.err.find("removed 1 temporary file(s)"), std::string::npos) << resumed.err;
  EXPECT_FALSE(home.exists("archive/2024/2024-06-01/.tavrolin-import-1234-7.tmp"));
  EXPECT_EQ(Run({"check", card + "/DCIM/100CANON/IMG_0002.JPG"}).code, 0);
}

// A picture on the card that is archived under another name is told by import as check tells
// it: OTHER is the catalogued name, an 8.3 name's picid also when the picture is one of several
// of that name (IMG_0001.JPG beside IMG_0001.CR2).
TEST_F(CardImport, TellsACopyOnTheCardAsCheckTellsIt) {
  ASSERT_LE(Run({"import", card, dest}).code, 1);
  home.write("card/DCIM/102CANON/IMG_0077.JPG", home.read("card/DCIM/100CANON/IMG_0001.JPG"));
  home.write("card/DCIM/102CANON/IMG_0078.JPG", home.read("card/DCIM/100CANON/IMG_0002.JPG"));
  const std::string again = card + "/DCIM/102CANON";
  const std::vector<std::string> expected = {"copy\tIMG_0077\tIMG_0001\t" + again + "/IMG_0077.JPG\n",
                                             "copy\tIMG_0078\tIMG_0002\t" + again + "/IMG_0078.JPG\n"};
  RunResult checked = Run({"check", again + "/IMG_0077.JPG", again + "/IMG_0078.JPG"});
  EXPECT_EQ(Lines(checked.out), expected) << checked.err;
  RunResult imported = Run({"import", "--exclude", "100CANON", "--exclude", "101CANON", card, dest});
  EXPECT_EQ(Lines(imported.out), expected) << imported.err;
}

}  // namespace
