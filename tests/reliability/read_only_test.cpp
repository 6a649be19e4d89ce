// A catalogue that may only be read (another user's, or on a read-only mount) answers every
// reading command of tavrolin-cli, and no file of its folder is created or changed; a change is
// refused with a message that says why. As root, who may write anywhere, the tool runs as nobody.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "names/catalogue_name.h"
#include "store/detail/companion.h"
#include "tests/reliability/child_process.h"
#include "tests/reliability/reliability_fixture.h"
#include "tests/support/crash_files.h"

namespace {

namespace fs = std::filesystem;

class ReadOnlyCatalogue : public ReliabilityTest {
 protected:
  struct Result {
    int code;
    std::string out, err;
  };
  // tavrolin-cli on cat as a user who may not write to it.
  Result Reader(const std::vector<std::string>& args) {
    std::vector<std::string> all{"--home", cat, "--wait", "1"};
    all.insert(all.end(), args.begin(), args.end());
    std::string program = TAVROLIN_CLI_PATH;
    if (geteuid() == 0) {
      all.insert(all.begin(), {"--reuid=65534", "--regid=65534", "--clear-groups", program});
      program = "/usr/bin/setpriv";
    }
    const int code = WaitChild(StartChild(program, all, {.outPath = home.host("out.txt"), .errPath = home.host("err.txt")}));
    return {code, home.read("out.txt"), home.read("err.txt")};
  }

  // Every file of the catalogue's folder with its bytes, times and mode.
  std::map<std::string, std::string> Snapshot() const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::directory_iterator(cat)) {
      struct stat info {};
      ::stat(entry.path().c_str(), &info);
      std::ifstream in(entry.path(), std::ios::binary);
      std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      files[entry.path().filename()] = bytes + "|" + std::to_string(info.st_mtim.tv_nsec) + "|" +
                                       std::to_string(info.st_mtim.tv_sec) + "|" + std::to_string(info.st_mode);
    }
    return files;
  }
};

TEST_F(ReadOnlyCatalogue, AnswersEveryReadingCommandAndChangesNothing) {
  const std::vector<std::string> adds{"--home", cat, "add", "--date", "03/06/96", "sunset.gif", "beach.jpg"};
  ASSERT_EQ(WaitChild(StartChild(TAVROLIN_CLI_PATH, adds, {.outPath = "", .errPath = home.host("add-err.txt")})), 0)
      << home.read("add-err.txt");
  // Readable by all, writable by no one but root; the folders above it may be passed through.
  for (const auto& entry : fs::directory_iterator(cat)) ::chmod(entry.path().c_str(), 0444);
  ::chmod(cat.c_str(), 0555);
  ::chmod(home.path().c_str(), 0755);
  const auto before = Snapshot();

  Result check = Reader({"check", "--name", "sunset.png", "moon.gif"});
  EXPECT_EQ(check.code, 1) << check.err;
  EXPECT_EQ(check.out, "present\tSUNSET\tsunset.png\nabsent\tMOON\tmoon.gif\n");
  EXPECT_EQ(check.err, "");
  EXPECT_EQ(Reader({"info", "beach"}).out, "BEACH\tJPG\t03/06/96\n");
  EXPECT_EQ(Reader({"list"}).out, "BEACH\nSUNSET\n");
  EXPECT_EQ(Reader({"count"}).out, "2\n");

  // A writer is turned away with the reason, and nothing changes.
  Result add = Reader({"add", "moon.gif"});
  EXPECT_EQ(add.code, 2);
  EXPECT_EQ(add.out, "");
  EXPECT_NE(add.err.find("Permission denied"), std::string::npos) << add.err;
  EXPECT_EQ(Snapshot(), before);

  ::chmod(cat.c_str(), 0755);
  for (const auto& entry : fs::directory_iterator(cat)) ::chmod(entry.path().c_str(), 0644);
}

TEST_F(ReadOnlyCatalogue, AfterAWriterStoppedInMidCommitAReaderThatMayOnlyReadAnswersFromTheLastCommit) {
  const std::vector<std::string> adds{"--home", cat, "add", "--date", "03/06/96", "sunset.gif", "Beach day 15.png"};
  ASSERT_EQ(WaitChild(StartChild(TAVROLIN_CLI_PATH, adds, {.outPath = "", .errPath = home.host("add-err.txt")})), 0)
      << home.read("add-err.txt");
  const std::string pristine = home.host("pristine");
  fs::copy(cat, pristine);
  const names::CatalogueName late = names::SplitFileName("late name.jpeg");
  // The power goes at each change of a commit of another full name; the disk keeps what went to
  // the journal and none of what went to the database, so the journal is as hot as a stop leaves it.
  long hot = 0;
  for (long after = 0;; ++after) {
    SCOPED_TRACE(testing::Message() << "power cut after change " << after);
    fs::remove_all(cat);
    fs::copy(pristine, cat);
    bool crashed = false;
    {
      CrashFiles disk(after);
      companion::Store writer;
      if (writer.Open(cat + "/compfile.db", true, false, 0) == companion::OpenStatus::Opened) {
        const companion::Row row{companion::Kind::FullName, late.key, "late name.jpeg", "", "03/06/96", std::nullopt};
        writer.Apply({.insert = std::span<const companion::Row>(&row, 1)});
      }
      crashed = disk.crashed();
      writer.Close();
      disk.Reboot([](const CrashFiles::Pending& change) { return change.file != "compfile.db"; });
    }
    if (!crashed) break;
    hot += fs::exists(cat + "/compfile.db-journal") && fs::file_size(cat + "/compfile.db-journal") > 28;
    for (const auto& entry : fs::directory_iterator(cat)) ::chmod(entry.path().c_str(), 0444);
    ::chmod(cat.c_str(), 0555);
    ::chmod(home.path().c_str(), 0755);
    const auto before = Snapshot();

    // The commit before, or this one once it was whole.
    const Result list = Reader({"list"});
    EXPECT_EQ(list.code, 0) << list.err;
    const bool landed = list.out == "Beach day 15.png\nlate name.jpeg\nSUNSET\n";
    if (!landed) {
      EXPECT_EQ(list.out, "Beach day 15.png\nSUNSET\n");
    }
    EXPECT_EQ(Reader({"count"}).out, landed ? "3\n" : "2\n");
    EXPECT_EQ(Reader({"info", "Beach day 15.png"}).code, 0);
    EXPECT_EQ(Snapshot(), before) << "a reader that may only read changed the catalogue";

    ::chmod(cat.c_str(), 0755);
    for (const auto& entry : fs::directory_iterator(cat)) ::chmod(entry.path().c_str(), 0644);
    if (HasFailure()) break;
  }
  EXPECT_GT(hot, 0) << "no stop left the journal hot";
}

}  // namespace
