// The name table on disk beside the catalogue (compfile.tbl): an opening that finds it matching
// the files reads no record, and any table file that does not match, or is damaged, missing or
// not a plain file at all, is passed over for the records, with the same answers and no message.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>

#include "tests/store/file_log.h"
#include "tests/store/store_fixture.h"

namespace {

using TableFileTest = StoreTest;
namespace fs = std::filesystem;

// The header (80 bytes) and, for a table of up to 256 entries, one page checksum and its padding.
constexpr std::size_t kHeaderBytes = 96;
constexpr std::size_t kEntryBytes = 16;

std::size_t RecordReads(const FileLog& log) {
  return static_cast<std::size_t>(std::count(log.Reads().begin(), log.Reads().end(), "compfile.dat"));
}

TEST_F(TableFileTest, AnOpeningWithAMatchingTableFileReadsNoRecord) {
  WriteCatalogue({"C", "A", "B"});
  Open();  // a writer's opening builds the table and leaves it on disk
  Fcpquit();
  ASSERT_TRUE(home.exists("tavro/compfile.tbl"));

  for (FcpAccess access : {FcpAccess::Read, FcpAccess::Write}) {
    SCOPED_TRACE(access == FcpAccess::Read ? "reader" : "writer");
    FileLog log;
    ASSERT_EQ(Fcpopen(kOwner, kHome, access), 0);
    // The one read is the last byte that the count covers, which must be there.
    EXPECT_EQ(RecordReads(log), 1u) << "the opening read records";
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
    EXPECT_EQ(RecordReads(log), 1u) << "listing names read records";
    EXPECT_EQ(Stored("B"), Record("B", "2"));
    EXPECT_EQ(RecordReads(log), 2u) << "a lookup reads its one record";
    Fcpquit();
  }
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(TableFileTest, EachChangeLeavesATableThatTheNextOpeningTrusts) {
  WriteCatalogue({"C", "A", "B"});
  Open();
  ASSERT_EQ(Add("E"), 0);
  ASSERT_EQ(Add("F"), 0);
  ASSERT_EQ(Fcpdel(kOwner, "A"), 0);
  ASSERT_EQ(Fcpdel(kOwner, "F"), 0);  // an add since the table file was made
  const std::vector<std::string_view> many = {"C", "Z"};
  ASSERT_EQ(FcpdelMany(kOwner, many, nullptr), 0);
  recform changed = Rec("B", "PNG", "12/24/26");
  ASSERT_EQ(Fcpchg(kOwner, &changed), 0);
  Fcpquit();

  FileLog log;
  ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"B", "E"}));
  EXPECT_EQ(RecordReads(log), 1u);
  EXPECT_EQ(Stored("B"), Record("B", "PNG", "12/24/26"));
  Fcpquit();
}

// What may stand in the table file's place when the catalogue is opened.
struct Damage {
  const char* what;
  std::function<void(TempHome&)> apply;
};

void Overwrite(TempHome& home, std::size_t at, const std::string& bytes) {
  std::string table = home.read("tavro/compfile.tbl");
  table.replace(at, bytes.size(), bytes);
  home.write("tavro/compfile.tbl", table);
}

std::string EntryBytes(TempHome& home, std::size_t entry) {
  return home.read("tavro/compfile.tbl").substr(kHeaderBytes + entry * kEntryBytes, kEntryBytes);
}

// The data file rewritten in place by a program that keeps no change number, a second later.
void RewriteRecordsBehindTheStoresBack(TempHome& home, const std::string& records) {
  home.write("tavro/compfile.dat", records);
  const std::string path = home.host("tavro/compfile.dat");
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  timespec times[2] = {info.st_atim, info.st_mtim};
  times[1].tv_sec += 1;
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

TEST_F(TableFileTest, ATableFileThatDoesNotStandForTheFilesIsPassedOverForTheRecords) {
  const std::vector<Damage> damages = {
      {"missing", [](TempHome& home) { fs::remove(home.host("tavro/compfile.tbl")); }},
      {"stale: an old program added a record",
       [](TempHome& home) {
         home.write("tavro/compfile.dat", Records({"D", "B", "A", "C", "F"}));
         home.write("tavro/compfile.idx", CountBytes(5));
       }},
      {"stale: an old program rewrote the records in place",
       [](TempHome& home) { RewriteRecordsBehindTheStoresBack(home, Records({"D", "B", "F", "C"})); }},
      {"a header of garbage", [](TempHome& home) { Overwrite(home, 0, "garbage!"); }},
      {"a count in the header that is not the catalogue's", [](TempHome& home) { Overwrite(home, 16, std::string(1, '\x03')); }},
      {"cut short", [](TempHome& home) {
         const std::string table = home.read("tavro/compfile.tbl");
         home.write("tavro/compfile.tbl", table.substr(0, table.size() - 5));
       }},
      {"entries lost in a crash (zero bytes)",
       [](TempHome& home) { Overwrite(home, kHeaderBytes + kEntryBytes, std::string(2 * kEntryBytes, '\0')); }},
      {"entries out of order",
       [](TempHome& home) {
         const std::string first = EntryBytes(home, 0), last = EntryBytes(home, 3);
         Overwrite(home, kHeaderBytes, last);
         Overwrite(home, kHeaderBytes + 3 * kEntryBytes, first);
       }},
      {"a slot beyond the count", [](TempHome& home) { Overwrite(home, kHeaderBytes + 2 * kEntryBytes + 8, "\x40"); }},
      {"a symbolic link to the table of another catalogue",
       [](TempHome& home) {
         fs::copy_file(home.host("tavro/compfile.tbl"), home.host("other.tbl"));
         fs::remove(home.host("tavro/compfile.tbl"));
         fs::create_symlink(home.host("other.tbl"), home.host("tavro/compfile.tbl"));
       }},
      {"a folder",
       [](TempHome& home) {
         fs::remove(home.host("tavro/compfile.tbl"));
         fs::create_directory(home.host("tavro/compfile.tbl"));
       }},
      {"a FIFO",
       [](TempHome& home) {
         fs::remove(home.host("tavro/compfile.tbl"));
         ASSERT_EQ(::mkfifo(home.host("tavro/compfile.tbl").c_str(), 0600), 0);
       }},
      // The changes since the table file was made: E added, A deleted.
      {"no delta file", [](TempHome& home) { fs::remove(home.host("tavro/compfile.tbd")); }},
      {"a delta file of garbage", [](TempHome& home) { home.write("tavro/compfile.tbd", std::string(100, 'x')); }},
      {"a delta file whose changes are not what its header says",
       [](TempHome& home) {
         std::string delta = home.read("tavro/compfile.tbd");
         delta[delta.size() - 1] ^= 1;
         home.write("tavro/compfile.tbd", delta);
       }},
      {"a delta file cut short",
       [](TempHome& home) {
         const std::string delta = home.read("tavro/compfile.tbd");
         home.write("tavro/compfile.tbd", delta.substr(0, delta.size() - 4));
       }},
      {"a delta file of an earlier change",
       [](TempHome& home) {
         // What the delta said before the last change: only E added. Its stamp is not the catalogue's.
         home.write("tavro/compfile.tbd", home.read("earlier.tbd"));
       }},
      {"a delta file that is a link",
       [](TempHome& home) {
         fs::rename(home.host("tavro/compfile.tbd"), home.host("other.tbd"));
         fs::create_symlink(home.host("other.tbd"), home.host("tavro/compfile.tbd"));
       }},
  };
  for (const Damage& damage : damages) {
    for (FcpAccess access : {FcpAccess::Read, FcpAccess::Write}) {
      SCOPED_TRACE(testing::Message() << damage.what << (access == FcpAccess::Read ? ", reader" : ", writer"));
      fs::remove_all(home.host("tavro"));
      fs::remove(home.host("other.tbl"));
      fs::remove(home.host("other.tbd"));
      WriteCatalogue({"D", "B", "A", "C"});
      Open();
      ASSERT_EQ(Add("E"), 0);
      home.write("earlier.tbd", home.read("tavro/compfile.tbd"));
      ASSERT_EQ(Fcpdel(kOwner, "A"), 0);
      Fcpquit();
      damage.apply(home);
      const std::string data = Data();
      const std::int32_t count = static_cast<std::int32_t>(data.size() / 30);
      std::vector<std::string> names;
      const std::int32_t counted = static_cast<std::int32_t>(static_cast<unsigned char>(Index()[0]));
      for (std::int32_t slot = 0; slot < std::min(count, counted); ++slot) names.emplace_back(data.substr(slot * 30, 1));
      std::vector<std::string> sorted = names;
      std::sort(sorted.begin(), sorted.end());

      messages.clear();
      ASSERT_EQ(Fcpopen(kOwner, kHome, access), 0);
      EXPECT_EQ(Names(), sorted);
      for (std::size_t slot = 0; slot < names.size(); ++slot) {
        EXPECT_EQ(Stored(names[slot]), data.substr(slot * 30, 30)) << names[slot];
      }
      if (access == FcpAccess::Write) {
        // A change made from the damaged file's table would move or lose the wrong records.
        ASSERT_EQ(Fcpdel(kOwner, "B"), 0);
        EXPECT_EQ(Stored("B"), "");
        ExpectConsistent();
      }
      Fcpquit();
      EXPECT_TRUE(messages.calls().empty()) << ::testing::PrintToString(messages.texts());
      if (fs::exists(home.host("other.tbl")) && access == FcpAccess::Write) {
        EXPECT_FALSE(fs::is_symlink(home.host("tavro/compfile.tbl"))) << "the link was written through, not replaced";
      }
    }
  }
}

TEST_F(TableFileTest, AnEntryChangedButStillInOrderIsCaughtByItsPagesChecksum) {
  // Still in order and in range, so only the checksum shows it: "B" read as "BB".
  for (FcpAccess access : {FcpAccess::Read, FcpAccess::Write}) {
    SCOPED_TRACE(access == FcpAccess::Read ? "reader" : "writer");
    fs::remove_all(home.host("tavro"));
    WriteCatalogue({"D", "B", "A", "C"});
    Open();
    Fcpquit();
    std::string entry = EntryBytes(home, 1);
    entry[6] = 'B';  // the key's second byte (keys are stored as numbers, little-endian)
    Overwrite(home, kHeaderBytes + kEntryBytes, entry);
    ASSERT_EQ(Fcpopen(kOwner, kHome, access), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    if (access == FcpAccess::Write) {
      ASSERT_EQ(Fcpdel(kOwner, "B"), 0);
      EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D"}));
      ExpectConsistent();
    }
    Fcpquit();
  }
}

TEST_F(TableFileTest, AnythingPlantedWhereTheNewTableIsMadeIsLeftAloneAndTheStoreStillWorks) {
  home.write("outside.txt", "not the catalogue's");
  for (int plant = 0; plant < 3; ++plant) {
    SCOPED_TRACE(plant);
    fs::remove_all(home.host("tavro"));
    WriteCatalogue({"C", "A", "B"});
    const std::string made = home.host("tavro/compfile.tbn");
    if (plant == 0) fs::create_symlink(home.host("outside.txt"), made);
    if (plant == 1) fs::create_directory(made);
    if (plant == 2) {
      ASSERT_EQ(::mkfifo(made.c_str(), 0600), 0);
    }
    Open();
    ASSERT_EQ(Add("D"), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    Fcpquit();
    EXPECT_EQ(home.read("outside.txt"), "not the catalogue's");
    EXPECT_FALSE(home.exists("tavro/compfile.tbl")) << "a table was made through what stood in the way";
    EXPECT_TRUE(messages.calls().empty());
  }
}

std::vector<std::string> FilesIn(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A catalogue that no writer opens (copied, restored, on a disk that cannot be written): the first
// reader builds its table and keeps it in the user's cache folder, and the next reads no record,
// while the catalogue's folder stays as it was.
TEST_F(TableFileTest, ACatalogueThatOnlyReadersOpenIsBuiltOnceAndKeptOutsideItsFolder) {
  for (bool readonly : {false, true}) {
    SCOPED_TRACE(readonly ? "read-only folder" : "folder that could be written");
    fs::remove_all(home.host("tavro"));
    fs::remove_all(home.host(".cache"));
    WriteCatalogue({"D", "B", "A", "C"});
    const std::vector<std::string> before = FilesIn(home.host("tavro"));
    if (readonly) fs::permissions(home.host("tavro"), fs::perms::owner_read | fs::perms::owner_exec);
    for (int command = 0; command < 3; ++command) {
      SCOPED_TRACE(command);
      FileLog log;
      ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
      EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
      if (command == 0) {
        EXPECT_GT(RecordReads(log), 1u) << "the first reader has no table to map";
      } else {
        EXPECT_EQ(RecordReads(log), 1u) << "a reader after the first read records";
      }
      EXPECT_EQ(Stored("C"), Record("C", "3"));
      Fcpquit();
    }
    fs::permissions(home.host("tavro"), fs::perms::owner_all);
    EXPECT_EQ(FilesIn(home.host("tavro")), before) << "a reader made or changed a file of the catalogue's";
    EXPECT_TRUE(messages.calls().empty());
  }
}

// The kept table serves only the catalogue it was made from, as it stands.
TEST_F(TableFileTest, AReadersKeptTableIsPassedOverForAnotherCatalogueOrAChangedOne) {
  struct Case {
    const char* what;
    std::function<void(TempHome&)> change;
    std::vector<std::string> names;
  };
  const std::vector<Case> cases = {
      {"a copy of another catalogue put in its place",
       [](TempHome& home) {
         home.write("other/compfile.dat", Records({"Y", "X"}));
         home.write("other/compfile.idx", CountBytes(2));
         fs::remove_all(home.host("tavro"));
         fs::copy(home.host("other"), home.host("tavro"));
       },
       {"X", "Y"}},
      {"an old program added a record",
       [](TempHome& home) {
         home.write("tavro/compfile.dat", Records({"D", "B", "A", "C", "F"}));
         home.write("tavro/compfile.idx", CountBytes(5));
       },
       {"A", "B", "C", "D", "F"}},
      {"an old program rewrote the records in place",
       [](TempHome& home) { RewriteRecordsBehindTheStoresBack(home, Records({"D", "B", "F", "C"})); },
       {"B", "C", "D", "F"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(home.host("tavro"));
    fs::remove_all(home.host("other"));
    WriteCatalogue({"D", "B", "A", "C"});
    ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
    ASSERT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    Fcpquit();
    c.change(home);
    for (int command = 0; command < 2; ++command) {
      FileLog log;
      ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
      EXPECT_EQ(Names(), c.names);
      if (command == 1) {
        EXPECT_EQ(RecordReads(log), 1u) << "the changed catalogue's table was not kept";
      }
      Fcpquit();
    }
  }
  EXPECT_TRUE(messages.calls().empty());
}

// The user's cache folder is used only when it is safe: a folder, not a link, the user's own and
// closed to others' writes. Anything else is left as it is, and every reader builds its table.
TEST_F(TableFileTest, AReaderKeepsNoTableInACacheFolderThatIsNotSafe) {
  home.mkdir("elsewhere");
  const std::vector<Damage> plants = {
      {"a link to another folder",
       [](TempHome& home) {
         fs::create_directories(home.host(".cache"));
         fs::create_directory_symlink(home.host("elsewhere"), home.host(".cache/tavrolin"));
       }},
      {"a folder that others may write in",
       [](TempHome& home) {
         fs::create_directories(home.host(".cache/tavrolin"));
         fs::permissions(home.host(".cache/tavrolin"), fs::perms::all);
       }},
      {"a plain file", [](TempHome& home) { home.write(".cache/tavrolin", "not a folder"); }},
  };
  for (const Damage& plant : plants) {
    SCOPED_TRACE(plant.what);
    fs::remove_all(home.host(".cache"));
    fs::remove_all(home.host("tavro"));
    WriteCatalogue({"D", "B", "A", "C"});
    plant.apply(home);
    for (int command = 0; command < 2; ++command) {
      FileLog log;
      ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
      EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
      EXPECT_GT(RecordReads(log), 1u) << "a table was kept where it is not safe";
      Fcpquit();
    }
    EXPECT_TRUE(fs::is_empty(home.host("elsewhere")));
    if (fs::is_directory(home.host(".cache/tavrolin"))) {
      EXPECT_TRUE(fs::is_empty(home.host(".cache/tavrolin")));
    }
  }
  EXPECT_TRUE(messages.calls().empty());
}

// The cache folder does not grow without end: a kept table that no reader used for a month (its
// catalogue deleted, or rewritten into a data file of another inode) and a half-made one left by
// a killed reader go, when a reader keeps a table there or marks one it used. Nothing that is not
// a file of ours is touched, whatever its age.
TEST_F(TableFileTest, AReaderRemovesOnlyItsOwnStaleFilesFromTheCacheFolder) {
  const auto age = [this](const std::string& name, int days) {
    const timespec times[2] = {{time(nullptr) - days * 24 * 60 * 60, 0}, {time(nullptr) - days * 24 * 60 * 60, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, home.host(".cache/tavrolin/" + name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  };
  const auto plant = [&] {
    home.mkdir(".cache/tavrolin");
    home.write("elsewhere/table-1-6.tbl", "a file the link points to");
    struct Planted {
      const char* name;
      int days;
    } planted[] = {
        {"table-1-2.tbl", 31}, {"table-1-3.tbl", 10}, {"table-1-4.tbl.999.new", 2}, {"table-1-5.tbl.998.new", 0},
        {"notes.txt", 400},    {"table-1-8.tbl.bak", 400}, {"TABLE-1-9.TBL", 400}, {"table-x-1.tbl", 400},
        // the index of looks that a reader keeps beside its tables, by the same rule
        {"looks-1-a.lks", 31},  {"looks-1-b.lks", 10}, {"looks-1-c.lks.997.new", 2}, {"looks-1-d.tbl", 400},
        {"table-1-e.lks", 400},
    };
    for (const Planted& file : planted) {
      home.write(std::string(".cache/tavrolin/") + file.name, "old");
      age(file.name, file.days);
    }
    fs::remove(home.host(".cache/tavrolin/table-1-6.tbl"));
    fs::create_symlink(home.host("elsewhere/table-1-6.tbl"), home.host(".cache/tavrolin/table-1-6.tbl"));
    age("table-1-6.tbl", 400);
    fs::create_directory(home.host(".cache/tavrolin/table-1-7.tbl"));
    age("table-1-7.tbl", 400);
  };
  const std::vector<std::string> kept = {"TABLE-1-9.TBL", "looks-1-b.lks", "looks-1-d.tbl", "notes.txt",
                                         "table-1-3.tbl", "table-1-5.tbl.998.new", "table-1-6.tbl", "table-1-7.tbl",
                                         "table-1-8.tbl.bak", "table-1-e.lks", "table-x-1.tbl"};
  WriteCatalogue({"D", "B", "A", "C"});
  ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
  Fcpquit();
  const std::vector<std::string> made = FilesIn(home.host(".cache/tavrolin"));
  ASSERT_EQ(made.size(), 1u);
  const std::string own = made[0];
  const auto left = [&] {
    std::vector<std::string> names = FilesIn(home.host(".cache/tavrolin"));
    std::erase(names, own);
    return names;
  };

  // A reader keeps the table it built.
  fs::remove_all(home.host(".cache/tavrolin"));
  plant();
  ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
  Fcpquit();
  EXPECT_EQ(left(), kept);
  EXPECT_TRUE(home.exists(".cache/tavrolin/" + own));
  EXPECT_EQ(home.read("elsewhere/table-1-6.tbl"), "a file the link points to");

  // A reader maps the table kept for its catalogue, itself unused for longer than the others: it
  // is marked as used, not removed, and the stale ones go.
  plant();
  age(own, 90);
  {
    FileLog log;
    ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
    EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D"}));
    EXPECT_EQ(RecordReads(log), 1u) << "the kept table was not mapped";
    Fcpquit();
  }
  EXPECT_EQ(left(), kept);
  struct stat info {};
  ASSERT_EQ(stat(home.host(".cache/tavrolin/" + own).c_str(), &info), 0);
  EXPECT_GT(info.st_mtime, time(nullptr) - 60 * 60);
  EXPECT_TRUE(messages.calls().empty());
}

}  // namespace
