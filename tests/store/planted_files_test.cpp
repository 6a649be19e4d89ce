// Links and odd files planted in the catalogue's folder where the store keeps files of its own:
// the work file, the journal and the change number. Each is refused with a message that names it,
// or, when it is a plain file left behind, taken over; the catalogue and anything a link points
// to are never changed through it, and nothing waits on a FIFO.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "tests/store/store_fixture.h"

namespace {

using PlantedFiles = StoreTest;
namespace fs = std::filesystem;

enum class Plant { LinkOutside, LinkToData, Fifo, Folder };

void PlantAt(const TempHome& home, const std::string& relative, Plant plant) {
  const std::string path = home.host(relative);
  switch (plant) {
    case Plant::LinkOutside: fs::create_symlink(home.host("outside.txt"), path); break;
    case Plant::LinkToData: fs::create_symlink(home.host("tavro/compfile.dat"), path); break;
    case Plant::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
    case Plant::Folder: fs::create_directory(path); break;
  }
}

const char* Why(Plant plant) {
  return plant == Plant::Folder ? "it is a folder"
         : plant == Plant::Fifo ? "it is not a plain file"
                                : "it is a symbolic link";
}

TEST_F(PlantedFiles, AnythingButAPlainFileInPlaceOfAFileOfTheStoreIsRefusedAndFollowedNowhere) {
  struct Case {
    const char* file;
    bool atOpening;  // refused when the catalogue is opened (else at a resequence)
  } files[] = {{"compfile.tmp", false}, {"compfile.jnl", true}, {"compfile.gen", true}};
  const std::vector<std::string> names = {"C", "A", "B"};
  for (const Case& c : files) {
    for (Plant plant : {Plant::LinkOutside, Plant::LinkToData, Plant::Fifo, Plant::Folder}) {
      SCOPED_TRACE(testing::Message() << c.file << " planted as kind " << static_cast<int>(plant));
      fs::remove_all(home.host("tavro"));
      home.write("outside.txt", "not the catalogue's");
      WriteCatalogue(names);
      PlantAt(home, std::string("tavro/") + c.file, plant);
      const std::string data = Data(), index = Index();
      const std::string refused = "The catalogue is left as it is: " + home.host(std::string("tavro/") + c.file) +
                                  " cannot be used (" + Why(plant) + ").";
      messages.clear();
      if (c.atOpening) {
        EXPECT_EQ(Fcpopen(kOwner, kHome), 1);
      } else {
        Open();
        EXPECT_EQ(FcpSeq(kOwner, kHome), 0);
      }
      EXPECT_EQ(messages.texts(), std::vector<std::string>{refused});
      Fcpquit();
      EXPECT_EQ(Data(), data);
      EXPECT_EQ(Index(), index);
      EXPECT_EQ(home.read("outside.txt"), "not the catalogue's");
    }
  }
}

TEST_F(PlantedFiles, PlainFilesLeftBehindAreTakenOver) {
  WriteCatalogue({"C", "A", "B"});
  home.write("tavro/compfile.tmp", "left by an earlier resequence");
  home.write("tavro/compfile.jnl", "a journal that was never made whole");
  home.write("tavro/compfile.gen", "");
  Open();
  EXPECT_FALSE(home.exists("tavro/compfile.jnl")) << "a void journal goes at the opening";
  EXPECT_EQ(FcpSeq(kOwner, kHome), 1);
  EXPECT_TRUE(messages.calls().empty());
  Reopen();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Work(), Record("A", "1") + Record("B", "2") + Record("C", "0"));
}

TEST_F(PlantedFiles, AResequenceKeepsTheDataFilesModeInodeAndTailAsTheyAre) {
  // The records are copied back in place: the data file stays the same file, private if it was
  // private, and a sparse tail behind the count is neither read nor copied.
  const std::string target = home.host("tavro/compfile.dat");
  {
    std::string bytes = Records({"C", "A", "B"});
    home.write("tavro/compfile.dat", bytes);
    ASSERT_EQ(::truncate(target.c_str(), 1 << 30), 0);  // a gigabyte of hole behind the records
  }
  home.write("tavro/compfile.idx", CountBytes(3));
  ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
  struct stat before {};
  ASSERT_EQ(::stat(target.c_str(), &before), 0);

  Open();
  EXPECT_EQ(FcpSeq(kOwner, kHome), 1);
  Fcpquit();
  struct stat after {};
  ASSERT_EQ(::stat(target.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_EQ(after.st_mode & 07777, 0600u);
  EXPECT_EQ(after.st_size, 1 << 30);
  EXPECT_LE(after.st_blocks, before.st_blocks + 8) << "the tail was written";
  std::string head(90, '\0');
  std::ifstream(target, std::ios::binary).read(head.data(), 90);  // not the gigabyte behind
  EXPECT_EQ(head, Record("A", "1") + Record("B", "2") + Record("C", "0"));
}

TEST_F(PlantedFiles, TheDataAndIndexFilesAreNeverOpenedOrMadeThroughALinkAndNothingWaitsOnAFifo) {
  // A link there would let a writer overwrite whatever it names, or make a catalogue outside the
  // home; a catalogue kept elsewhere is reached by pointing homedir there instead.
  enum class Kind { Link, DanglingLink, Fifo, Folder };
  struct Case {
    const char* file;
    const char* other;
  } files[] = {{"compfile.dat", "compfile.idx"}, {"compfile.idx", "compfile.dat"}};
  for (const Case& c : files) {
    for (Kind kind : {Kind::Link, Kind::DanglingLink, Kind::Fifo, Kind::Folder}) {
      for (FcpAccess access : {FcpAccess::Write, FcpAccess::Read}) {
        SCOPED_TRACE(testing::Message() << c.file << " planted as kind " << static_cast<int>(kind)
                                        << (access == FcpAccess::Write ? " for a writer" : " for a reader"));
        fs::remove_all(home.host("tavro"));
        fs::remove(home.host("absent.txt"));
        home.write("outside.txt", "not the catalogue's");
        WriteCatalogue({"C", "A", "B"});
        const std::string path = home.host(std::string("tavro/") + c.file);
        const std::string other = home.read(std::string("tavro/") + c.other);
        fs::remove(path);
        switch (kind) {
          case Kind::Link: fs::create_symlink(home.host("outside.txt"), path); break;
          case Kind::DanglingLink: fs::create_symlink(home.host("absent.txt"), path); break;
          case Kind::Fifo: ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); break;
          case Kind::Folder: fs::create_directory(path); break;
        }
        const char* why = kind == Kind::Folder ? "it is a folder"
                          : kind == Kind::Fifo ? "it is not a plain file"
                                               : "it is a symbolic link";
        messages.clear();
        EXPECT_EQ(Fcpopen(kOwner, kHome, access), 1);
        EXPECT_EQ(messages.texts(), std::vector<std::string>{"The catalogue is left as it is: " + path +
                                                             " cannot be used (" + why + ")."});
        Fcpquit();
        EXPECT_EQ(home.read("outside.txt"), "not the catalogue's");
        EXPECT_FALSE(fs::exists(home.host("absent.txt")));
        EXPECT_EQ(home.read(std::string("tavro/") + c.other), other);
      }
    }
  }
}

TEST_F(PlantedFiles, ALinkAtTheDataFileIsRefusedEvenWhenAJournalIsToBeSettledThroughIt) {
  // A journal kept by failing the write that makes it void; the data file is then replaced by a
  // link to a copy of its bytes elsewhere, which settling the journal through it would rewrite.
  const std::vector<std::string> names = {"G", "B", "I", "A", "E"};
  const std::string_view deletes[] = {"I", "B"};
  std::string journal;
  for (long nth = 1; journal.empty(); ++nth) {
    ASSERT_LT(nth, 100) << "no write leaves the journal behind";
    WriteCatalogue(names);
    Open();
    faults::FailFileCall(FileCall::Write, nth);
    const int result = FcpdelMany(kOwner, deletes, nullptr);
    faults::Reset();
    messages.clear();
    if (result == 0 && home.exists("tavro/compfile.jnl")) journal = home.read("tavro/compfile.jnl");
    Fcpquit();
  }
  WriteCatalogue(names);
  home.write("tavro/compfile.jnl", journal);
  home.write("outside.dat", Data());
  const std::string path = home.host("tavro/compfile.dat");
  fs::remove(path);
  fs::create_symlink(home.host("outside.dat"), path);
  messages.clear();
  EXPECT_EQ(Fcpopen(kOwner, kHome), 1);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{"The catalogue is left as it is: " + path +
                                                       " cannot be used (it is a symbolic link)."});
  Fcpquit();
  EXPECT_EQ(home.read("outside.dat"), Records(names));
  EXPECT_EQ(home.read("tavro/compfile.jnl"), journal);
}

}  // namespace
