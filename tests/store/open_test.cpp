// Opening, loading, sorting and closing the store; the catalogue's lock.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <ctime>

#include <climits>
#include <fstream>
#include <map>
#include <cstddef>
#include <filesystem>
#include <optional>

#include <gmock/gmock.h>

#include "platform/kernel/fileio.h"
#include "platform/kernel/hostfiles.h"
#include "store/detail/filehandle.h"
#include "store/detail/journal.h"
#include "tests/store/store_fixture.h"

namespace {

using OpenTest = StoreTest;

// A lock on the catalogue's folder taken the way another program would take it.
class ForeignLock {
 public:
  explicit ForeignLock(const std::string& folder) : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY)) {}
  ~ForeignLock() { Release(); }
  bool Take(int how = LOCK_EX) { return fd_ >= 0 && ::flock(fd_, how | LOCK_NB) == 0; }
  // Puts up the mark of a writer about to move records in place (a read lock on byte 2).
  bool MarkRewriting() {
    struct flock range {};
    range.l_type = F_RDLCK;
    range.l_whence = SEEK_SET;
    range.l_start = 2;
    range.l_len = 1;
    return fd_ >= 0 && ::fcntl(fd_, F_OFD_SETLK, &range) == 0;
  }
  void Release() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

TEST(RecordLayout, FieldsLieWhereTheFilesHaveThem) {
  EXPECT_EQ(offsetof(recform, picid), 0u);
  EXPECT_EQ(offsetof(recform, ext), 9u);
  EXPECT_EQ(offsetof(recform, date), 13u);
  EXPECT_EQ(offsetof(recform, p1), 22u);
  EXPECT_EQ(offsetof(recform, p2), 26u);
  EXPECT_EQ(offsetof(tabform, picid), 0u);
  EXPECT_EQ(offsetof(tabform, recnum), 9u);
  EXPECT_EQ(offsetof(tabform, picfill), 13u);
}

TEST_F(OpenTest, MissingFilesAreCreatedEmpty) {
  Open();
  EXPECT_EQ(Data(), std::string(30, '\0')) << "one uncounted slot of zero bytes";
  EXPECT_EQ(Index(), std::string(4, '\0'));
  EXPECT_EQ(Fcpcount(), 0);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(HeldMemoryLocks(), 0);
}

TEST_F(OpenTest, LoadsTheCountedRecordsInNameOrder) {
  struct Case {
    const char* what;
    std::vector<std::string> slots;
    std::vector<std::string> sorted;
  } cases[] = {
      {"descending", {"E", "D", "C", "B", "A"}, {"A", "B", "C", "D", "E"}},
      {"ascending", {"A", "B", "C", "D", "E"}, {"A", "B", "C", "D", "E"}},
      {"a name before its extensions", {"ABD", "ABC", "AB", "A"}, {"A", "AB", "ABC", "ABD"}},
      {"bytes compare unsigned", {"\xC9T", "ZOO", "AA"}, {"AA", "ZOO", "\xC9T"}},
      {"case counts", {"abc", "ABC", "Abc"}, {"ABC", "Abc", "abc"}},
      {"one record", {"ONLY"}, {"ONLY"}},
      {"eight characters", {"ZZZZZZZZ", "AAAAAAAA"}, {"AAAAAAAA", "ZZZZZZZZ"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteCatalogue(c.slots);
    Open();
    EXPECT_EQ(Names(), c.sorted);
    for (std::size_t slot = 0; slot < c.slots.size(); ++slot) {
      EXPECT_EQ(Stored(c.slots[slot]), Record(c.slots[slot], std::to_string(slot))) << "each name keeps its slot";
    }
    EXPECT_EQ(HeldMemoryLocks(), 0);
    Fcpquit();
  }
}

TEST_F(OpenTest, RecordsWithoutAProperNameAreListedAsBadrec) {
  WriteFiles(Record("GOOD", "0") + Record("", "1") + Record("ABCDEFGHI", "2") + Record("BADREC", "3") +
                 Record("ABCDEFGH", "4"),
             CountBytes(5));
  Open();
  EXPECT_EQ(Names(), (std::vector<std::string>{"ABCDEFGH", "BADREC", "BADREC", "BADREC", "GOOD"}));
  EXPECT_EQ(Stored("BADREC"), Record("", "1")) << "the first of them, in its stored form";
  EXPECT_EQ(Data().substr(30, 30), Record("", "1")) << "the stored record is not changed";
}

TEST_F(OpenTest, OnlyCountedSlotsAreLoaded) {
  WriteFiles(Records({"B", "A", "STALE"}), CountBytes(2));
  Open();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
  ExpectConsistent();
}

TEST_F(OpenTest, ACountThatCannotBeTrustedIsRefused) {
  // A missing or short index file is a new catalogue's only beside a data file that holds nothing
  // or the one slot of zero bytes a new data file gets; anywhere else a count of 0 would let the
  // next add overwrite slot 0, a stored record.
  const std::string two = Records({"B", "A"});
  const std::string fresh(30, '\0');
  const std::optional<std::string> missing;
  struct Case {
    const char* what;
    std::string data;
    std::optional<std::string> index;  // nothing: no index file
    std::string message;               // empty: opens
    std::int32_t count;
  } cases[] = {
      {"empty index file, new data file", fresh, "", "", 0},
      {"empty index file, empty data file", "", "", "", 0},
      {"short index file, new data file", fresh, std::string(2, '\0'), "", 0},
      {"no index file, new data file", fresh, missing, "", 0},
      {"no index file, empty data file", "", missing, "", 0},
      {"empty index file, records in the data file", two, "", kFcp010, 0},
      {"short index file, records in the data file", two, CountBytes(2).substr(0, 3), kFcp010, 0},
      {"empty index file, one record", Record("ONLY"), "", kFcp010, 0},
      {"no index file, records in the data file", two, missing, kFcp010, 0},
      {"no index file, one record", Record("ONLY"), missing, kFcp010, 0},
      {"no index file, part of a slot", std::string(12, '\0'), missing, kFcp010, 0},
      {"negative count", two, CountBytes(-1), kFcp010, 0},
      {"more records than the data file holds", two, CountBytes(3), kFcp010, 0},
      {"a record cut short", two + "xyz", CountBytes(3), kFcp010, 0},
      {"beyond every position", two, CountBytes(INT32_MAX), kFcp010, 0},
      {"every record there", two, CountBytes(2), "", 2},
      {"bytes behind the count are not read", two, CountBytes(1) + "junk", "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove(home.host("tavro/compfile.idx"));
    home.write("tavro/compfile.dat", c.data);
    if (c.index) home.write("tavro/compfile.idx", *c.index);
    messages.clear();
    int result = Fcpopen(kOwner, kHome);
    if (c.message.empty()) {
      EXPECT_EQ(result, 0);
      EXPECT_TRUE(messages.calls().empty());
      EXPECT_EQ(Fcpcount(), c.count);
      if (c.count == 0) {
        EXPECT_EQ(Index(), CountBytes(0)) << "a new catalogue's index file counts 0";
      } else {
        EXPECT_EQ(Index(), *c.index) << "opening writes nothing";
      }
    } else {
      EXPECT_EQ(result, 1);
      EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
      EXPECT_EQ(LiveMemoryBlocks(), blocksBefore) << "a failed opening holds nothing";
      EXPECT_EQ(home.exists("tavro/compfile.idx"), c.index.has_value()) << "no index file is made";
      if (c.index) {
        EXPECT_EQ(Index(), *c.index);
      }
    }
    EXPECT_EQ(Data(), c.data) << "opening never writes the data file";
    Fcpquit();
  }
}

TEST_F(OpenTest, EachFailureShowsItsMessageAndChangesNothing) {
  // The call numbers follow an opening of an existing catalogue: Open 1 is the folder (for its
  // lock), Open 2 finds no journal, Open 3 is the data file, Open 4 the index file; Read 1 is the
  // count, Seek 1 and Read 2 check the last counted record, Seek 2 and Read 3 load.
  struct Case {
    FileCall kind;
    long nth;
    std::string message;
  } cases[] = {
      {FileCall::Open, 3, kFcp005}, {FileCall::Open, 4, kFcp010}, {FileCall::Read, 1, kFcp010},
      {FileCall::Seek, 1, kFcp012}, {FileCall::Read, 2, kFcp012}, {FileCall::Seek, 2, kFcp012},
      {FileCall::Read, 3, kFcp012},
  };
  const std::string data = Records({"C", "A", "B"});
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "call kind " << static_cast<int>(c.kind) << " number " << c.nth);
    WriteFiles(data, CountBytes(3));
    messages.clear();
    faults::Reset();
    faults::FailFileCall(c.kind, c.nth);
    EXPECT_EQ(Fcpopen(kOwner, kHome), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(Data(), data) << "a file that would not open is never created anew";
    EXPECT_EQ(Index(), CountBytes(3));
    EXPECT_EQ(LiveMemoryBlocks(), blocksBefore);
    Fcpquit();
  }
  faults::Reset();
  messages.clear();
  Open();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
}

TEST_F(OpenTest, RefusedMemoryShowsInf015) {
  WriteCatalogue({"C", "A", "B"});
  for (long nth : {1, 2}) {  // the table, then the loading buffer
    SCOPED_TRACE(nth);
    messages.clear();
    faults::Reset();
    faults::FailMemoryRequest(nth);
    EXPECT_EQ(Fcpopen(kOwner, kHome), 1);
    EXPECT_EQ(messages.texts(), std::vector<std::string>{kInf015});
    EXPECT_EQ(LiveMemoryBlocks(), blocksBefore);
    Fcpquit();
  }
}

TEST_F(OpenTest, AMissingHomeFolderFailsWithFcp005) {
  EXPECT_EQ(Fcpopen(kOwner, "C:\\nowhere"), 1);
  ASSERT_EQ(messages.calls().size(), 1u);
  const MessageBoxCall& box = messages.calls()[0];
  EXPECT_EQ(box.text, kFcp005);
  EXPECT_EQ(box.owner, kOwner);
  EXPECT_EQ(box.caption, "TavroLin");
  EXPECT_EQ(box.style, MB_OK | MB_ICONINFORMATION);
  EXPECT_FALSE(home.exists("nowhere"));
  EXPECT_EQ(LiveMemoryBlocks(), blocksBefore);
}

TEST_F(OpenTest, ACatalogueInUseByAnotherProgramIsLeftAlone) {
  home.mkdir("tavro");
  ForeignLock other(home.host("tavro"));
  ASSERT_TRUE(other.Take());
  FcpSetLockWait(0);
  EXPECT_EQ(Fcpopen(kOwner, kHome), 1);
  ASSERT_EQ(messages.calls().size(), 1u);
  EXPECT_THAT(messages.calls()[0].text,
              testing::MatchesRegex("The catalogue in " + home.host("tavro") + " is in use by store_tests \\(process [0-9]+\\)\\."));
  EXPECT_EQ(messages.calls()[0].caption, "TavroLin");
  EXPECT_FALSE(home.exists("tavro/compfile.dat")) << "nothing is created";
  EXPECT_FALSE(home.exists("tavro/compfile.idx"));
  Fcpquit();

  // A reader goes on while a writer only appends (it creates nothing, and finds no catalogue yet),
  // and waits while one moves records in place, which puts up its mark on the folder.
  messages.clear();
  EXPECT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
  EXPECT_EQ(Fcpcount(), 0);
  Fcpquit();
  EXPECT_FALSE(home.exists("tavro/compfile.dat"));
  ASSERT_TRUE(other.MarkRewriting());
  EXPECT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 1);
  EXPECT_EQ(messages.calls().size(), 1u);
  Fcpquit();
  other.Release();
  FcpSetLockWait(5000);
  messages.clear();
  Open();
}

TEST_F(OpenTest, TheLockIsHeldOnlyWhileAnOperationOrABatchRuns) {
  WriteCatalogue({"A"});
  Open();
  ForeignLock other(home.host("tavro"));
  ASSERT_TRUE(other.Take()) << "an open store holds no lock between operations";
  FcpSetLockWait(0);
  EXPECT_EQ(Add("B"), 2) << "a writer waits for the lock, then says who holds it";
  EXPECT_EQ(messages.calls().size(), 1u);
  EXPECT_EQ(Stored("A"), Record("A", "0")) << "a reader does not wait for a writer that appends";
  EXPECT_EQ(Fcpdel(kOwner, "A"), 1);
  EXPECT_EQ(messages.calls().size(), 2u);
  EXPECT_EQ(Index(), CountBytes(1)) << "nothing changed";
  other.Release();
  messages.clear();

  // A batch of adds holds the lock from its first add to its last.
  ForeignLock again(home.host("tavro"));
  EXPECT_EQ(Add("C", 1), 0);
  EXPECT_FALSE(again.Take(LOCK_SH));
  EXPECT_EQ(Add("D", 0), 0);
  EXPECT_TRUE(again.Take());
  again.Release();
  FcpSetLockWait(5000);
  EXPECT_TRUE(messages.calls().empty());
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D"}));
}

TEST_F(OpenTest, AnotherProgramsChangeIsSeenBeforeTheNextOperation) {
  WriteCatalogue({"A", "B"});
  Open();
  // Another program deletes B and adds C while this one keeps the store open. It knows nothing
  // of compfile.gen; its writes show in the files' times, a moment later than this opening.
  WriteFiles(Records({"A", "C"}), CountBytes(2));
  const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, home.host("tavro/compfile.dat").c_str(), later, 0), 0);
  EXPECT_EQ(Stored("C"), Record("C", "1"));
  EXPECT_EQ(Stored("B"), "");
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C"}));
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(OpenTest, EveryInjectedFailureLeavesAWorkingCatalogue) {
  // SQLite's habit: fail call 1, then 2, then 3..., of each kind, once, in a new home and in an
  // existing catalogue; each opening either succeeds with the right table or fails with one
  // message, holding nothing.
  const FileCall kinds[] = {FileCall::Open, FileCall::Create, FileCall::Read, FileCall::Write,
                            FileCall::Seek, FileCall::Lock};
  for (bool existing : {false, true}) {
    for (int kind = -1; kind < static_cast<int>(std::size(kinds)); ++kind) {
      for (long nth = 1;; ++nth) {
        SCOPED_TRACE(testing::Message() << "existing " << existing << " kind " << kind << " call " << nth);
        std::filesystem::remove_all(home.host("tavro"));
        home.mkdir("tavro");
        if (existing) WriteCatalogue({"B", "C", "A"});
        messages.clear();
        faults::Reset();
        if (kind < 0) faults::FailMemoryRequest(nth); else faults::FailFileCall(kinds[kind], nth);
        int result = Fcpopen(kOwner, kHome);
        bool fired = faults::FaultFired();
        faults::Reset();
        if (result == 0) {
          EXPECT_TRUE(messages.calls().empty());
          const std::vector<std::string> expected =
              existing ? std::vector<std::string>{"A", "B", "C"} : std::vector<std::string>{};
          EXPECT_EQ(Names(), expected);
        } else {
          EXPECT_EQ(messages.calls().size(), 1u);
          EXPECT_EQ(LiveMemoryBlocks(), blocksBefore);
        }
        if (existing) {
          EXPECT_EQ(Data(), Records({"B", "C", "A"}));
          EXPECT_EQ(Index(), CountBytes(3));
        }
        Fcpquit();
        if (!fired) break;
      }
    }
  }
}

}  // namespace

namespace {

// Every file of the folder with its bytes and times, to tell that nothing was written.
std::map<std::string, std::pair<std::string, std::int64_t>> Snapshot(const std::string& folder) {
  std::map<std::string, std::pair<std::string, std::int64_t>> files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    struct stat info {};
    ::stat(entry.path().c_str(), &info);
    std::ifstream in(entry.path(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    files[entry.path().filename()] = {bytes, info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec};
  }
  return files;
}

// The journal of a close-up of slot on a catalogue of names, as a delete writes it.
std::string CloseUpJournal(TempHome& home, const std::vector<std::string>& names, std::int32_t slot) {
  std::filesystem::remove_all(home.host("scratch"));
  home.mkdir("scratch");
  home.write("scratch/compfile.dat", Records(names));
  FileHandle data(_lopen("C:\\scratch\\compfile.dat", OF_READ));
  JournalIntent intent;
  intent.oldcount = static_cast<std::int32_t>(names.size());
  intent.newcount = intent.oldcount - 1;
  intent.firstslot = slot;
  intent.records = intent.oldcount - 1 - slot;
  std::memcpy(intent.removed, Record(names[static_cast<std::size_t>(slot)], std::to_string(slot)).data(), 30);
  EXPECT_EQ(WriteCloseUpJournal("C:\\scratch", data.get(), intent), 0u);
  return home.read("scratch/compfile.jnl");
}

// The files as a reader meets them while writers come and go: no journal at its first look, one
// when it opens it (a writer about to delete E), and by the time it has the writers' lock that
// delete is done, G was added, and a delete of A was stopped after its journal was written.
class WritersComeAndGo final : public HostFiles {
 public:
  WritersComeAndGo(TempHome& home, std::string first, std::string later)
      : home_(home), first_(std::move(first)), later_(std::move(later)) {}
  int Open(const std::string& path, int flags, mode_t mode) override { return real_.Open(path, flags, mode); }
  ssize_t ReadAt(int fd, void* buffer, size_t count, off_t offset) override { return real_.ReadAt(fd, buffer, count, offset); }
  ssize_t WriteAt(int fd, const void* buffer, size_t count, off_t offset) override {
    return real_.WriteAt(fd, buffer, count, offset);
  }
  off_t Size(int fd) override { return real_.Size(fd); }
  int Sync(int fd) override { return real_.Sync(fd); }
  int Lock(int fd) override { return real_.Lock(fd); }
  int Close(int fd) override { return real_.Close(fd); }
  int Rename(const std::string& from, const std::string& to) override { return real_.Rename(from, to); }
  int SyncFolder(const std::string& folder) override { return real_.SyncFolder(folder); }
  int StatPath(const std::string& path, struct stat* info, bool followLinks) override {
    const int result = real_.StatPath(path, info, followLinks);
    if (stage_ == 0 && path.ends_with("compfile.jnl")) {
      stage_ = 1;
      home_.write("tavro/compfile.jnl", first_);  // just after the look
    }
    return result;
  }
  int Flock(int fd, int operation) override {
    if (stage_ == 1 && (operation & LOCK_EX)) WritersGoOn();
    return real_.Flock(fd, operation);
  }
  // The writers' story goes on whether or not the reader waited for them.
  void WritersGoOn() {
    if (stage_ != 1) return;
    stage_ = 2;
    home_.write("tavro/compfile.dat", Records({"A", "B", "C", "D", "F", "G"}));
    home_.write("tavro/compfile.idx", CountBytes(6));
    home_.write("tavro/compfile.jnl", later_);
  }

 private:
  HostFiles& real_ = PosixHostFiles();
  TempHome& home_;
  std::string first_, later_;
  int stage_ = 0;
};

TEST_F(OpenTest, AReaderActsOnAJournalOnlyAsItReadsItUnderTheWritersLock) {
  const std::string deleteE = CloseUpJournal(home, {"A", "B", "C", "D", "E", "F"}, 4);
  const std::string deleteA = CloseUpJournal(home, {"A", "B", "C", "D", "F", "G"}, 0);
  WriteCatalogue({"A", "B", "C", "D", "E", "F"});
  WritersComeAndGo files(home, deleteE, deleteA);
  {
    ScopedHostFiles installed(files);
    ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0) << ::testing::PrintToString(messages.texts());
    const std::vector<std::string> seen = Names();
    EXPECT_TRUE(seen == (std::vector<std::string>{"A", "B", "C", "D", "E", "F"}) ||
                seen == (std::vector<std::string>{"A", "B", "C", "D", "F", "G"}))
        << "the reader answered from no state of the catalogue: " << ::testing::PrintToString(seen);
    Fcpquit();
  }
  files.WritersGoOn();
  // The next writer undoes the stopped delete of A, whose smaller count never reached the disk.
  Open();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "F", "G"}));
  EXPECT_FALSE(home.exists("tavro/compfile.jnl"));
  ExpectConsistent();
}

TEST_F(OpenTest, AReaderCreatesAndChangesNothing) {
  // A folder without a catalogue answers as an empty one, and stays empty.
  home.mkdir("tavro");
  ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
  EXPECT_EQ(Fcpcount(), 0);
  recform key = Rec("A");
  EXPECT_EQ(Fcpget(kOwner, &key), -1);
  Fcpquit();
  EXPECT_TRUE(std::filesystem::is_empty(home.host("tavro")));

  // A catalogue is read, listed and found without a byte or a time of its folder changing, and a
  // change is refused with a message.
  WriteCatalogue({"C", "A", "B"});
  const auto before = Snapshot(home.host("tavro"));
  ASSERT_EQ(Fcpopen(kOwner, kHome, FcpAccess::Read), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Stored("B"), Record("B", "2"));
  EXPECT_TRUE(messages.calls().empty());
  EXPECT_EQ(Add("D"), 2);
  EXPECT_EQ(Fcpdel(kOwner, "A"), 1);
  EXPECT_EQ(FcpSeq(kOwner, kHome), 0);
  EXPECT_EQ(messages.texts(), std::vector<std::string>(3, "The catalogue in " + home.host("tavro") +
                                                             " was opened for reading only."));
  Fcpquit();
  EXPECT_EQ(Snapshot(home.host("tavro")), before);
}

}  // namespace

namespace {

TEST_F(OpenTest, ARefreshSeesAnotherProgramsChangeQuietly) {
  WriteCatalogue({"A", "B"});
  Open();
  // Another program adds C: the count in memory follows only after a look at the files.
  WriteFiles(Records({"A", "B", "C"}), CountBytes(3));
  const timespec later[2] = {{0, UTIME_OMIT}, {std::time(nullptr) + 60, 0}};
  ASSERT_EQ(::utimensat(AT_FDCWD, home.host("tavro/compfile.idx").c_str(), later, 0), 0);
  EXPECT_EQ(Fcpcount(), 2);
  EXPECT_EQ(FcpRefresh(), 0);
  EXPECT_EQ(Fcpcount(), 3);

  // While a writer moves records the look is put off, without a word and without waiting.
  ForeignLock other(home.host("tavro"));
  ASSERT_TRUE(other.Take());
  ASSERT_TRUE(other.MarkRewriting());
  EXPECT_EQ(FcpRefresh(), 1);
  EXPECT_TRUE(messages.calls().empty());
  EXPECT_EQ(Fcpcount(), 3);
}

}  // namespace
