// Names as cameras, phones and people give them today, and the content behind them: every name is
// catalogued whole, a reused name with another picture behind it is told from the same file, and
// a renamed copy is found under the name it was catalogued with.

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "names/fingerprint.h"
#include "platform/kernel/faults.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/refusing_files.h"

namespace {

// The XXH3-128 of "abc", as xxhsum -H2 prints it.
constexpr const char* kAbcHash = "06b05ab6733a618578af5f94892f3950";

class CliFullNames : public CliTest {
 protected:
  // A file of the card "card" holding bytes; its host path.
  std::string Picture(const std::string& name, const std::string& bytes) { return home.write("card/" + name, bytes); }
  static std::string HashOf(const std::string& path) { return names::FingerprintFile(path).fingerprint.hash.Hex(); }

  // tavrolin-cli --home <cat> command paths...
  RunResult RunOn(std::vector<std::string> args, const std::vector<std::string>& paths) const {
    args.insert(args.end(), paths.begin(), paths.end());
    return Run(args);
  }
};

TEST_F(CliFullNames, TodaysNamesAreCataloguedWholeAndFoundAgain) {
  struct Case {
    const char* file;
    const char* name;  // NAME as written
    const char* ext;
  } cases[] = {
      {"IMG_20230103_215292.jpg", "IMG_20230103_215292.jpg", "jpg"},  // a phone's
      {"PXL_20240601_101112345.jpg", "PXL_20240601_101112345.jpg", "jpg"},
      {"IMG-20241213-WA0013.jpeg", "IMG-20241213-WA0013.jpeg", "jpeg"},  // a messaging app's
      {"Beach day 15.png", "Beach day 15.png", "png"},
      {"caf\xC3\xA9.jpg", "caf\xC3\xA9.jpg", "jpg"},
      {"a.b.c.jpeg", "a.b.c.jpeg", "jpeg"},
      {"a.jpg", "A", "JPG"},  // an 8.3 name, as the window program has always stored it
      {"IMG_2023", "IMG_2023", ""},  // never one entry with IMG_20230103_215292
  };
  std::vector<std::string> paths;
  std::string added, present;
  for (const Case& c : cases) {
    paths.push_back(Picture(c.file, std::string("the picture ") + c.file));
    added += std::string("added\t") + c.name + "\t" + paths.back() + "\n";
    present += std::string("present\t") + c.name + "\t" + paths.back() + "\n";
  }
  RunResult add = RunOn({"add", "--date", "03/06/96"}, paths);
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, added);
  EXPECT_EQ(add.err, "");
  // Only the 8.3 names are records of the old files, each exactly as the Add Files dialog wrote it.
  EXPECT_EQ(Data(), Record("A", "JPG", "03/06/96") + Record("IMG_2023", "", "03/06/96"));
  EXPECT_EQ(Index(), Count(2));
  EXPECT_EQ(Run({"count"}).out, "8\n");

  RunResult check = RunOn({"check"}, paths);
  EXPECT_EQ(check.code, 0);
  EXPECT_EQ(check.out, present);

  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    RunResult info = Run({"info", c.file});
    EXPECT_EQ(info.code, 0);
    const std::string fields = std::string(c.name) + "\t" + c.ext + "\t03/06/96\t" +
                               std::to_string(std::string("the picture ").size() + std::string(c.file).size()) + "\t";
    EXPECT_EQ(info.out.substr(0, fields.size()), fields);
    EXPECT_EQ(info.out.size(), fields.size() + 33) << info.out;  // 32 hex digits and the newline
  }
  // A second time they are duplicates of the same files, which is no error.
  add = RunOn({"add"}, paths);
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out.find("added"), std::string::npos) << add.out;
  EXPECT_EQ(Run({"count"}).out, "8\n");
}

TEST_F(CliFullNames, CaseNeverCountsAndANameIsWrittenAsItWasCatalogued) {
  const std::string lower = Picture("caf\xC3\xA9.jpg", "one picture");
  const std::string upper = Picture("other/CAF\xC3\x89.JPG", "one picture");
  ASSERT_EQ(RunOn({"add"}, {lower}).code, 0);

  RunResult add = RunOn({"add"}, {upper});
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, "duplicate\tcaf\xC3\xA9.jpg\t" + upper + "\n");
  EXPECT_EQ(RunOn({"check"}, {upper}).out, "present\tcaf\xC3\xA9.jpg\t" + upper + "\n");
  EXPECT_EQ(Run({"info", "CAF\xC3\x89.JPG"}).out.substr(0, 14), "caf\xC3\xA9.jpg\tjpg\t");
  EXPECT_EQ(Run({"list"}).out, "caf\xC3\xA9.jpg\n");

  RunResult remove = Run({"delete", "CAF\xC3\x89.jpg", "Caf\xC3\xA9.jpg"});
  EXPECT_EQ(remove.code, 1);
  EXPECT_EQ(remove.out, "deleted\tcaf\xC3\xA9.jpg\nnot found\tCaf\xC3\xA9.jpg\n");
  EXPECT_EQ(Run({"count"}).out, "0\n");
}

TEST_F(CliFullNames, AReusedNameWithAnotherPictureIsChangedAndIsCataloguedBesideTheFirst) {
  // Camera counters start again at 0001: the card's pictures have the names of archived ones.
  const std::string oldPic = Picture("archive/PIC00001.JPG", "last year's picture");
  const std::string oldPhone = Picture("archive/IMG_20230103_215292.jpg", "last year's phone picture");
  const std::string oldDsc = Picture("archive/DSC01513.JPG", "a picture of a tree");
  ASSERT_EQ(RunOn({"add", "--date", "03/06/96"}, {oldPic, oldPhone, oldDsc}).code, 0);
  const std::string data = Data(), index = Index();

  const std::string newPic = Picture("new/PIC00001.JPG", "this year's picture");
  const std::string newPhone = Picture("new/IMG_20230103_215292.jpg", "this year's phone picture");
  const std::string newDsc = Picture("new/DSC01513.PNG", "a picture of a house");  // an 8.3 name is its picid
  RunResult check = RunOn({"check"}, {newPic, newPhone, newDsc, oldPic});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.out, "changed\tPIC00001\t" + newPic + "\n" +
                       "changed\tIMG_20230103_215292.jpg\t" + newPhone + "\n" +
                       "changed\tDSC01513\t" + newDsc + "\n" +
                       "present\tPIC00001\t" + oldPic + "\n");

  RunResult add = RunOn({"add", "--date", "12/31/99"}, {newPic, newPhone, newDsc});
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, "changed\tPIC00001\t" + newPic + "\n" +
                     "changed\tIMG_20230103_215292.jpg\t" + newPhone + "\n" +
                     "changed\tDSC01513\t" + newDsc + "\n");
  EXPECT_EQ(Data(), data) << "the first picture of an 8.3 name stays its record; the others go beside it";
  EXPECT_EQ(Index(), index);
  EXPECT_EQ(RunOn({"check"}, {oldPic, oldPhone, oldDsc, newPic, newPhone, newDsc}).code, 0) << "every picture is archived";
  EXPECT_EQ(Run({"info", "PIC00001"}).out, "PIC00001\tJPG\t03/06/96\t19\t" + HashOf(oldPic) + "\n" +
                                             "PIC00001\tJPG\t12/31/99\t19\t" + HashOf(newPic) + "\n");
  EXPECT_EQ(RunOn({"add"}, {newPic, oldPhone}).out,
            "duplicate\tPIC00001\t" + newPic + "\nduplicate\tIMG_20230103_215292.jpg\t" + oldPhone + "\n");
}

TEST_F(CliFullNames, TwoCamerasPicturesOfOneNameInOneAddAreBothCatalogued) {
  const std::string first = Picture("a/PIC00001.JPG", "one camera's");
  const std::string second = Picture("b/PIC00001.JPG", "another camera's");
  const std::string again = Picture("c/PIC00001.JPG", "one camera's");
  RunResult add = RunOn({"add"}, {first, second, again});
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, "added\tPIC00001\t" + first + "\nchanged\tPIC00001\t" + second + "\nduplicate\tPIC00001\t" +
                         again + "\n");
  EXPECT_EQ(RunOn({"check", "--new"}, {first, second, again}).out, "");
}

// The store is handed a batch's full names in key order: the lines still come in the order of the
// files, the first of two files of one name is the one added, and the 8.3 records are written in
// the order of their files.
TEST_F(CliFullNames, ABatchIsAnsweredInTheOrderOfItsFilesWhateverOrderTheStoreTakesItIn) {
  const std::string zebra = Picture("zebra crossing.jpg", "zebra"), apple = Picture("apple tree.jpg", "apple");
  const std::string again = Picture("again/Zebra Crossing.JPG", "another zebra");
  RunResult add = Run({"add", "--date", "03/06/96", "-"},
                      zebra + "\nZ.GIF\n" + apple + "\nmissing name.png\n" + again + "\nA.GIF\n");
  EXPECT_EQ(add.code, 0);
  EXPECT_EQ(add.out, "added\tzebra crossing.jpg\t" + zebra + "\nadded\tZ\tZ.GIF\nadded\tapple tree.jpg\t" + apple +
                         "\nadded\tmissing name.png\tmissing name.png\nchanged\tzebra crossing.jpg\t" + again +
                         "\nadded\tA\tA.GIF\n");
  EXPECT_EQ(Data(), Record("Z", "GIF", "03/06/96") + Record("A", "GIF", "03/06/96"));
  EXPECT_EQ(Run({"list"}).out, "A\napple tree.jpg\nmissing name.png\nZ\nzebra crossing.jpg\n");
}

TEST_F(CliFullNames, ARenamedCopyIsFoundUnderTheNameItWasCataloguedWith) {
  const std::string holiday = Picture("archive/holiday.jpg", "the sea");
  const std::string beach = Picture("archive/Beach day 15.png", "the beach");
  ASSERT_EQ(RunOn({"add"}, {holiday, beach}).code, 0);

  const std::string renamed = Picture("card/IMG_20240601_101112.jpg", "the sea");
  const std::string copied = Picture("card/BEACH.PNG", "the beach");
  const std::string fresh = Picture("card/Beach day 16.png", "the dunes");
  RunResult check = RunOn({"check"}, {renamed, copied, fresh});
  EXPECT_EQ(check.code, 1);
  EXPECT_EQ(check.out, "copy\tIMG_20240601_101112.jpg\tHOLIDAY\t" + renamed + "\n" +
                       "copy\tBEACH\tBeach day 15.png\t" + copied + "\n" +
                       "absent\tBeach day 16.png\t" + fresh + "\n");
  EXPECT_EQ(Run({"--json", "check", copied}).out,
            R"({"outcome":"copy","name":"BEACH","other":"Beach day 15.png","path":")" + copied + "\"}\n");
}

// The other picture of a copy is printed by the name that holds it, whichever picture of that
// name it is: an 8.3 name's picid for the RAW beside its JPEG, a full name in the spelling it was
// first catalogued with for a picture added beside it under another spelling, and so too for an
// earlier file of the same add.
TEST_F(CliFullNames, TheOtherOfACopyIsPrintedByTheNameThatHoldsIt) {
  ASSERT_EQ(RunOn({"add"}, {Picture("archive/Beach Day.png", "sand"), Picture("archive/IMG_0042.JPG", "jpeg"),
                            Picture("archive/IMG_0042.CR2", "raw")})
                .code,
            0);
  ASSERT_EQ(RunOn({"add"}, {Picture("archive2/BEACH DAY.png", "sea")}).out.substr(0, 8), "changed\t");

  struct Case {
    const char* file;
    const char* bytes;
    const char* name;  // as printed
    const char* other;
  } const cases[] = {
      {"RAWCOPY.CR2", "raw", "RAWCOPY", "IMG_0042"},
      {"JPEGCOPY.JPG", "jpeg", "JPEGCOPY", "IMG_0042"},
      {"sea again.png", "sea", "sea again.png", "Beach Day.png"},
      {"sand again.png", "sand", "sand again.png", "Beach Day.png"},
  };
  for (const Case& c : cases) {
    const std::string path = Picture("card/" + std::string(c.file), c.bytes);
    EXPECT_EQ(RunOn({"check"}, {path}).out, std::string("copy\t") + c.name + "\t" + c.other + "\t" + path + "\n") << c.file;
  }

  // An add whose second file is a copy of its first, catalogued as a further picture of a name
  // that holds it in another spelling.
  const std::string beside = Picture("new/beach day.png", "dunes");
  const std::string copy = Picture("new/dunes copy.png", "dunes");
  EXPECT_EQ(RunOn({"add"}, {beside, copy}).out,
            "changed\tBeach Day.png\t" + beside + "\ncopy\tdunes copy.png\tBeach Day.png\t" + copy + "\n");
}

TEST_F(CliFullNames, CheckNewWritesEveryFileThatIsNotArchivedInAnyForm) {
  const std::string same = Picture("archive/PIC00001.JPG", "first");
  ASSERT_EQ(RunOn({"add"}, {same}).code, 0);
  const std::string changed = Picture("card/PIC00001.JPG", "second");
  const std::string copy = Picture("card/renamed.jpg", "first");
  const std::string absent = Picture("card/Beach day 15.png", "third");
  RunResult run = RunOn({"check", "--new"}, {same, changed, copy, absent});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, changed + "\n" + absent + "\n") << "a copy under another name is archived";
  run = RunOn({"check", "--new", "--with-copies"}, {same, changed, copy, absent});
  EXPECT_EQ(run.code, 1);
  EXPECT_EQ(run.out, changed + "\n" + copy + "\n" + absent + "\n");
  EXPECT_EQ(RunOn({"check", "--new"}, {same, copy}).code, 0);
}

TEST_F(CliFullNames, ANameCataloguedWithoutItsFileIsPresentByName) {
  // Typed names and entries of an old catalogue have no fingerprint: the name is all they know.
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "PIC00001.JPG", "Beach day 15.png"}).code, 0);
  RunResult info = Run({"info", "Beach day 15.png"});
  EXPECT_EQ(info.out, "Beach day 15.png\tpng\t03/06/96\n");

  const std::string pic = Picture("PIC00001.JPG", "abc");
  const std::string beach = Picture("Beach day 15.png", "anything");
  RunResult check = RunOn({"check"}, {pic, beach});
  EXPECT_EQ(check.code, 0);
  EXPECT_EQ(check.out, "present\tPIC00001\t" + pic + "\npresent\tBeach day 15.png\t" + beach + "\n");
  EXPECT_EQ(RunOn({"add"}, {pic}).out, "duplicate\tPIC00001\t" + pic + "\n");
}

TEST_F(CliFullNames, InfoAndListLongShowTheSizeAndHashOfAFileThatWasThere) {
  const std::string sunset = Picture("sunset.gif", "abc");
  const std::string beach = Picture("Beach day 15.png", "abc");
  ASSERT_EQ(Run({"add", "--date", "03/06/96", sunset, beach, "moon.gif"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"info", "sunset"}, std::string("SUNSET\tGIF\t03/06/96\t3\t") + kAbcHash + "\n"},
      {{"info", "beach DAY 15.PNG"}, std::string("Beach day 15.png\tpng\t03/06/96\t3\t") + kAbcHash + "\n"},
      {{"info", "moon"}, "MOON\tGIF\t03/06/96\n"},  // no file: as it has always been
      {{"--json", "info", "sunset"},
       std::string(R"({"name":"SUNSET","ext":"GIF","date":"1996-03-06","size":3,"hash":")") + kAbcHash + "\"}\n"},
      // Catalogue order: by name without regard to case, the two kinds together.
      {{"list", "--long"}, std::string("Beach day 15.png\tpng\t03/06/96\t3\t") + kAbcHash + "\nMOON\tGIF\t03/06/96\n" +
                               "SUNSET\tGIF\t03/06/96\t3\t" + kAbcHash + "\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Run(c.args);
    EXPECT_EQ(run.code, 0) << c.out;
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(CliFullNames, ALongNameIsNeverCutToAnotherFilesName) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "ABCDEFGH.gif", "a.jpg"}).code, 0);
  struct Case {
    std::vector<std::string> args;
    int code;
    std::string out;
  } cases[] = {
      {{"check", "--name", "ABCDEFGHIJ.gif", "a.b.c.jpeg"}, 1, "absent\tABCDEFGHIJ.gif\tABCDEFGHIJ.gif\nabsent\ta.b.c.jpeg\ta.b.c.jpeg\n"},
      {{"info", "ABCDEFGHIJ"}, 1, ""},
      {{"info", "a.b.c"}, 1, ""},
      {{"delete", "ABCDEFGHIJ", "a.b.c.jpeg"}, 1, "not found\tABCDEFGHIJ\nnot found\ta.b.c.jpeg\n"},
      {{"list"}, 0, "A\nABCDEFGH\n"},
      {{"list", "a b"}, 0, "ABCDEFGH\n"},  // a full name to start from, without regard to case
  };
  for (const Case& c : cases) {
    RunResult run = Run(c.args);
    EXPECT_EQ(run.code, c.code) << c.args[0];
    EXPECT_EQ(run.out, c.out);
  }
}

TEST_F(CliFullNames, AnOldCatalogueAnswersUnchangedAndFindsItsAccentedRecordsByTheirNames) {
  // An earlier version upper-cased only a to z and kept the other bytes of a name in its record.
  WriteCatalogue({Record("SUNSET", "GIF", "03/06/96"), Record("\xC3\xA4RGER", "GIF", "03/06/96")});
  const std::string data = Data(), index = Index();
  struct Case {
    std::vector<std::string> args;
    std::string out;
  } cases[] = {
      {{"check", "--name", "sunset.jpg", "\xC3\xA4rger.gif"}, "present\tSUNSET\tsunset.jpg\npresent\t\xC3\xA4RGER\t\xC3\xA4rger.gif\n"},
      {{"info", "\xC3\xA4rger.gif"}, "\xC3\xA4RGER\tGIF\t03/06/96\n"},
      {{"list", "--long"}, "SUNSET\tGIF\t03/06/96\n\xC3\xA4RGER\tGIF\t03/06/96\n"},
      {{"count"}, "2\n"},
  };
  for (const Case& c : cases) {
    RunResult run = Run(c.args);
    EXPECT_EQ(run.code, 0) << c.args[0];
    EXPECT_EQ(run.out, c.out);
  }
  // Nothing was made beside the old files, and they are as they were.
  std::vector<std::string> files;
  for (const auto& entry : std::filesystem::directory_iterator(cat)) files.push_back(entry.path().filename().string());
  std::sort(files.begin(), files.end());
  EXPECT_EQ(files, (std::vector<std::string>{"compfile.dat", "compfile.idx"}));
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Index(), index);
}

TEST_F(CliFullNames, ADamagedStoreOfFullNamesStopsEveryCommandAndCostsNoRecord) {
  ASSERT_EQ(Run({"add", "--date", "03/06/96", "sunset.gif", "Beach day 15.png"}).code, 0);
  const std::string data = Data(), index = Index();
  home.write("cat/compfile.db", "not what it should be");
  for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{
           {"count"}, {"check", "sunset.gif"}, {"add", "moon.gif"}, {"delete", "sunset"}}) {
    RunResult run = Run(args);
    EXPECT_EQ(run.code, 2) << args[0];
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err.find(cat + "/compfile.db"), std::string::npos) << run.err;  // it is named
  }
  EXPECT_EQ(Data(), data);
  EXPECT_EQ(Index(), index);
}

// Root reads every file, so there (as in CI) the tool runs as nobody in a child process.
TEST_F(CliFullNames, AFileThatCannotBeReadIsSkippedByAddAndFailsCheck) {
  ASSERT_EQ(chmod(home.path().c_str(), 0755), 0);
  ASSERT_EQ(chmod(cat.c_str(), 0777), 0);
  const std::string secret = Picture("secret.jpg", "bytes");
  ASSERT_EQ(chmod(home.host("card").c_str(), 0755), 0);
  ASSERT_EQ(chmod(secret.c_str(), 0), 0);
  const std::string results = home.host("results");
  ASSERT_EQ(mkdir(results.c_str(), 0777), 0);
  ASSERT_EQ(chmod(results.c_str(), 0777), 0);  // past the umask

  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(2);
    RunResult add = Run({"add", secret});
    RunResult check = Run({"check", secret});
    home.write("results/out", std::to_string(add.code) + add.out + std::to_string(check.code) + check.out + check.err);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0) << "could not become nobody";
  EXPECT_EQ(home.read("results/out"), "1skipped\tSECRET\tcannot read: Permission denied\t" + secret + "\n" +
                                          "2failed\tSECRET\t" + secret + "\n" + "tavrolin-cli: " + secret +
                                          ": cannot read: Permission denied\n");
  EXPECT_EQ(Run({"count"}).out, "0\n");
}

// The same through the host-file table, which fingerprints read files by: a file that cannot be
// opened, one whose bytes cannot be read once it is open, and one that cannot even be looked at.
TEST_F(CliFullNames, AFileThatTheHostRefusesIsSkippedByAddAndFailsCheck) {
  struct Case {
    RefusingFiles::Refused what;
    int error;
    const char* said;
  } cases[] = {{RefusingFiles::Refused::Opens, EACCES, "Permission denied"},
               {RefusingFiles::Refused::Reads, EIO, "Input/output error"},
               {RefusingFiles::Refused::Looks, EACCES, "Permission denied"}};
  const std::string secret = Picture("secret.jpg", "bytes");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.said);
    RefusingFiles host("secret.jpg", c.error, c.what);
    RunResult add{}, check{};
    {
      ScopedHostFiles refusing(host);
      add = RunOn({"add"}, {secret});
      check = RunOn({"check"}, {secret});
    }
    EXPECT_GE(host.refused(), 2) << "both commands read the file through the table";
    EXPECT_EQ(add.code, 1);
    EXPECT_EQ(add.out, "skipped\tSECRET\tcannot read: " + std::string(c.said) + "\t" + secret + "\n");
    EXPECT_EQ(check.code, 2);
    EXPECT_EQ(check.out, "failed\tSECRET\t" + secret + "\n");
    EXPECT_EQ(check.err, "tavrolin-cli: " + secret + ": cannot read: " + c.said + "\n");
    EXPECT_EQ(Run({"count"}).out, "0\n");
  }
}

// The fault hooks reach hashing: whichever open or read of an add fails, a file is catalogued
// with its true fingerprint or not at all, and an add after it takes the rest.
TEST_F(CliFullNames, EveryFailingOpenOrReadOfAnAddKeepsEveryFingerprintTrue) {
  const std::vector<std::string> files = {Picture("Beach day 15.png", "abc"), Picture("Beach day 16.png", "other")};
  const std::string info = std::string("Beach day 15.png\tpng\t03/06/96\t3\t") + kAbcHash + "\n";
  int hashingFailed = 0;
  for (FileCall kind : {FileCall::Open, FileCall::Read}) {
    for (long nth = 1;; ++nth) {
      SCOPED_TRACE((kind == FileCall::Open ? "open " : "read ") + std::to_string(nth));
      std::filesystem::remove_all(cat);
      std::filesystem::create_directory(cat);
      faults::Reset();
      faults::FailFileCall(kind, nth);
      const RunResult add = RunOn({"add", "--date", "03/06/96"}, files);
      const bool hit = faults::FaultFired();
      faults::Reset();
      if (add.out.find("cannot read: Input/output error") != std::string::npos) ++hashingFailed;

      const RunResult after = RunOn({"add", "--date", "03/06/96"}, files);
      EXPECT_TRUE(after.code == 0 || after.code == 1) << after.err;
      EXPECT_EQ(RunOn({"check"}, files).code, 0) << "both catalogued once the faults are gone";
      EXPECT_EQ(Run({"info", "Beach day 15.png"}).out, info) << add.out << add.err;
      if (!hit) break;
    }
  }
  EXPECT_GE(hashingFailed, 2) << "a failing open and a failing read of a file being hashed";
}

}  // namespace
