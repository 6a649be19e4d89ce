// How an import writes into DEST: a verified copy or nothing, never through a link, never over a
// file, and no temporary file left behind by a failure or kept from a run that died.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <set>
#include <string>

#include "cli/import_copy.h"
#include "names/fingerprint.h"
#include "tests/support/temp_home.h"

namespace {

// The tests plant real files, links and locks in a temporary home, then ask a DestTree for a
// folder of dest by its relative path. The descriptor that comes back is what CopyVerified writes
// into and LookAt examines. Outcomes are checked both by the returned values and by listing or
// reading the folders afterwards, so a stray file shows even when the call reports the right
// result. The flag given to DestTree separates a run that may create folders from a dry run.
std::set<std::string> NamesIn(const std::string& folder) {
  std::set<std::string> names;
  // The iterator passes over only "." and "..", so hidden names such as .tavrolin-import-77-0.tmp
  // are listed too. Subfolders are named but not entered.
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

class ImportCopy : public ::testing::Test {
 protected:
  names::Fingerprint FingerprintOf(const std::string& path) {
    names::FingerprintResult result = names::FingerprintFile(path);
    // ASSERT macros need a void function, so a failed read is only recorded here and the caller
    // goes on.
    EXPECT_EQ(result.status, names::FingerprintStatus::Done) << path;
    return result.fingerprint;
  }
  TempHome home;
};

TEST_F(ImportCopy, PlacesAVerifiedCopyWithTheCardsTimeOrNothingAtAll) {
  // The size is 3,145,728 + 3 = 3,145,731 bytes, so a copy that lost a short last block would
  // differ.
  const std::string source = home.write("card/IMG_0001.JPG", std::string(3 << 20, 'p') + "end");
  // Entry 0 is the access time and entry 1 the modification time. They must be set before the
  // fingerprint is taken below.
  const timespec times[2] = {{1'700'000'000, 0}, {1'600'000'000, 123}};
  ASSERT_EQ(utimensat(AT_FDCWD, source.c_str(), times, 0), 0);
  const names::Fingerprint real = FingerprintOf(source);
  names::Fingerprint wrongHash = real;
  // One flipped bit leaves size and time equal, so only the hash can tell the difference.
  wrongHash.hash.low ^= 1;
  home.mkdir("dest");
  home.write("dest/TAKEN.JPG", "someone else's picture");

  struct Case {
    const char* what;
    std::string source;
    names::Fingerprint expected;
    std::string name;
    int error;
    bool mismatch;
  } cases[] = {
      {"the card changed since it was judged", source, wrongHash, "A.JPG", 0, true},
      {"the name was taken meanwhile", source, real, "TAKEN.JPG", EEXIST, false},
      {"the card's file is gone", home.host("card/GONE.JPG"), real, "B.JPG", ENOENT, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DestTree tree(home.host("dest"), true);
    int error = 0;
    const int folder = tree.Folder("", &error);
    ASSERT_GE(folder, 0);
    std::uint64_t told = 0;
    CopyResult result = CopyVerified(c.source, c.expected, folder, tree.FolderPath(""), c.name,
                                     [&](std::uint64_t bytes) { told += bytes; });
    // A mismatch is no system error: the changed card gives error 0 with mismatch true, so a
    // caller has to look at both.
    EXPECT_EQ(result.error, c.error);
    EXPECT_EQ(result.mismatch, c.mismatch);
    // Nothing new under any name, temporary or final, and the file that was there is untouched.
    EXPECT_EQ(NamesIn(home.host("dest")), std::set<std::string>{"TAKEN.JPG"});
    EXPECT_EQ(home.read("dest/TAKEN.JPG"), "someone else's picture");
  }

  DestTree tree(home.host("dest"), true);
  int error = 0;
  const int folder = tree.Folder("2024/2024-06-01", &error);
  ASSERT_GE(folder, 0) << error;
  std::uint64_t told = 0;
  CopyResult result = CopyVerified(source, real, folder, tree.FolderPath("2024/2024-06-01"), "IMG_0001.JPG",
                                   [&](std::uint64_t bytes) { told += bytes; });
  ASSERT_EQ(result.error, 0);
  EXPECT_FALSE(result.mismatch);
  // The callback receives increments, not running totals: their sum is the whole file.
  EXPECT_EQ(told, real.size);
  EXPECT_EQ(result.copy, real);  // the same bytes and the same modification time
  EXPECT_EQ(home.read("dest/2024/2024-06-01/IMG_0001.JPG"), home.read("card/IMG_0001.JPG"));
  EXPECT_EQ(NamesIn(home.host("dest/2024/2024-06-01")), std::set<std::string>{"IMG_0001.JPG"});
}

TEST_F(ImportCopy, NeverFollowsALinkBelowDest) {
  home.mkdir("dest");
  home.mkdir("elsewhere");
  ASSERT_EQ(symlink(home.host("elsewhere").c_str(), home.host("dest/2024").c_str()), 0);
  home.write("dest/file", "not a folder");
  for (bool create : {true, false}) {
    DestTree tree(home.host("dest"), create);
    int error = 0;
    // -2 is a refusal with its reason in error, while -1 below means the folder does not exist
    // yet.
    EXPECT_EQ(tree.Folder("2024/2024-06-01", &error), -2);
    EXPECT_EQ(error, ELOOP);
    EXPECT_EQ(tree.Folder("file/x", &error), -2);
    EXPECT_EQ(error, ENOTDIR);
    // A dry run sees a folder that is not there yet as empty, and makes nothing.
    const int fresh = tree.Folder(create ? "2025/made" : "2025/not made", &error);
    // The creating pass runs first and makes 2025, so the dry run meets an existing parent with a
    // missing child.
    EXPECT_EQ(fresh >= 0, create);
    if (!create) {
      EXPECT_EQ(fresh, -1);
    }
  }
  EXPECT_TRUE(NamesIn(home.host("elsewhere")).empty());

  // A name that a link holds is taken, even when the link leads nowhere.
  DestTree tree(home.host("dest"), false);
  int error = 0;
  const int folder = tree.Folder("", &error);
  ASSERT_EQ(symlink("nowhere", home.host("dest/IMG_0001.JPG").c_str()), 0);
  const names::Fingerprint any{};
  // A check that followed the link would find no target and wrongly call the name free.
  EXPECT_EQ(LookAt(folder, "IMG_0001.JPG", home.host("dest/IMG_0001.JPG"), any, nullptr), Slot::Taken);
  EXPECT_EQ(LookAt(folder, "IMG_0002.JPG", home.host("dest/IMG_0002.JPG"), any, nullptr), Slot::Free);
}

TEST_F(ImportCopy, RemovesTheTemporaryFilesOfARunThatDiedButNotOfOneThatRuns) {
  home.mkdir("dest/2024");
  home.write("dest/2024/.tavrolin-import-77-0.tmp", "half a picture");
  const std::string running = home.write("dest/2024/.tavrolin-import-78-0.tmp", "being written");
  home.write("dest/2024/.tavrolin-import-notes.txt", "the user's own");
  const int held = open(running.c_str(), O_RDONLY);
  ASSERT_GE(held, 0);
  // flock belongs to the open file description, so this lock also holds against another open in
  // the same process, and the test can play the running import itself.
  ASSERT_EQ(flock(held, LOCK_EX), 0);
  {
    DestTree tree(home.host("dest"), true);
    int error = 0;
    ASSERT_GE(tree.Folder("2024", &error), 0);
    EXPECT_EQ(tree.leftoversRemoved(), 1);
  }
  close(held);
  EXPECT_EQ(NamesIn(home.host("dest/2024")),
            (std::set<std::string>{".tavrolin-import-78-0.tmp", ".tavrolin-import-notes.txt"}));
  // A dry run removes nothing.
  DestTree dry(home.host("dest"), false);
  int error = 0;
  ASSERT_GE(dry.Folder("2024", &error), 0);
  // Closing held released the lock on the 78-0 file, so only the dry run spares it now.
  EXPECT_EQ(dry.leftoversRemoved(), 0);
}

}  // namespace
