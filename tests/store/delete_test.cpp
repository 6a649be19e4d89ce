// Deleting entries: closing up the data file and the table, and what a failed delete leaves.

#include "store/detail/blocksize.h"
#include "tests/store/file_log.h"
#include "tests/store/store_fixture.h"

namespace {

using DeleteTest = StoreTest;

// The data file after deleting slot gone of names: the records behind it one slot down, and the
// last slot as it was.
std::string ClosedUp(const std::vector<std::string>& names, std::size_t gone) {
  const std::string before = Records(names);
  std::string data = before;
  data.erase(gone * 30, 30);
  return data + before.substr(before.size() - 30);
}

TEST_F(DeleteTest, DeletingClosesUpTheFileAndTheTable) {
  WriteCatalogue({"A", "C", "B", "D"});
  Open();
  EXPECT_EQ(Fcpdel(kOwner, "C"), 0);
  EXPECT_EQ(Data(), Records({"A", "C", "B", "D"}).substr(0, 30) + Record("B", "2") + Record("D", "3") +
                        Record("D", "3"));
  EXPECT_EQ(Index(), CountBytes(3));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "D"}));
  EXPECT_EQ(Stored("A"), Record("A", "0"));
  EXPECT_EQ(Stored("B"), Record("B", "2")) << "B now in slot 1";
  EXPECT_EQ(Stored("D"), Record("D", "3")) << "D now in slot 2";
  EXPECT_TRUE(messages.calls().empty());
  ExpectConsistent();
}

TEST_F(DeleteTest, EachSlotCanBeDeletedAcrossBlockBoundaries) {
  SetStoreBlockRecords(2);
  const std::vector<std::string> names = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};
  for (std::size_t gone = 0; gone < names.size(); ++gone) {
    SCOPED_TRACE(names[gone]);
    WriteCatalogue(names);
    Open();
    EXPECT_EQ(Fcpdel(kOwner, names[gone].c_str()), 0);
    EXPECT_EQ(Data(), ClosedUp(names, gone));
    EXPECT_EQ(Index(), CountBytes(8));
    ExpectConsistent();
    Fcpquit();
  }
}

TEST_F(DeleteTest, DeletingTheOnlyEntryEmptiesTheCatalogue) {
  Open();
  ASSERT_EQ(Add("ONLY"), 0);
  EXPECT_EQ(Fcpdel(kOwner, "ONLY"), 0);
  EXPECT_EQ(Fcpcount(), 0);
  EXPECT_TRUE(Names().empty());
  EXPECT_EQ(Data(), Record("ONLY")) << "the data file keeps its 30 bytes";
  EXPECT_EQ(Index(), CountBytes(0));
}

TEST_F(DeleteTest, ANameNotInTheCatalogueChangesNothing) {
  WriteCatalogue({"B", "D"});
  Open();
  for (const char* absent : {"A", "C", "E", "BB", "DDDDDDDDD", ""}) {
    SCOPED_TRACE(absent);
    EXPECT_EQ(Fcpdel(kOwner, absent), 1);
  }
  EXPECT_TRUE(messages.calls().empty());
  EXPECT_EQ(Data(), Records({"B", "D"}));
  EXPECT_EQ(Index(), CountBytes(2));
}

TEST_F(DeleteTest, OfEqualNamesTheFirstGoes) {
  WriteFiles(Record("DUP", "0") + Record("", "1") + Record("DUP", "2") + Record("", "3"), CountBytes(4));
  Open();
  EXPECT_EQ(Fcpdel(kOwner, "DUP"), 0);
  EXPECT_EQ(Stored("DUP"), Record("DUP", "2"));
  EXPECT_EQ(Fcpdel(kOwner, "BADREC"), 0) << "a record without a name is deleted under BADREC";
  EXPECT_EQ(Stored("BADREC"), Record("", "3"));
  EXPECT_EQ(Data(), Record("DUP", "2") + Record("", "3") + Record("", "3") + Record("", "3"));
  ExpectConsistent();
}

TEST_F(DeleteTest, TheJournalReachesTheDiskBeforeTheMovesAndTheMovesBeforeTheSmallerCount) {
  WriteCatalogue({"A", "B", "C"});
  Open();
  FileLog log;
  EXPECT_EQ(Fcpdel(kOwner, "A"), 0);
  EXPECT_EQ(log.Runs(), (std::vector<std::string>{
                            "write compfile.jnl", "sync compfile.jnl", "sync folder",  // the intent, whole
                            "write compfile.gen",  // raised while readers are out, before anything moves
                            "write compfile.dat", "sync compfile.dat",                 // the moves
                            "write compfile.idx", "sync compfile.idx",                 // the count decides
                            "write compfile.jnl", "sync compfile.jnl",                 // the journal made void
                            "write compfile.gen"}));
  EXPECT_FALSE(home.exists("tavro/compfile.jnl"));

  // The last record moves nothing: the count alone changes, and no journal is needed.
  FileLog last;
  EXPECT_EQ(Fcpdel(kOwner, "C"), 0);
  EXPECT_EQ(last.Runs(), (std::vector<std::string>{"write compfile.gen", "write compfile.idx", "sync compfile.idx", "write compfile.gen"}));
}

TEST_F(DeleteTest, AFailedDeletePutsEverythingBack) {
  // Fail each read, write, positioning and flush of the delete in turn, once: the delete shows
  // one message and leaves the files and the table as they were. A failure after the smaller
  // count is on disk (while the journal is made void) leaves the delete made, and says nothing.
  SetStoreBlockRecords(2);
  const std::vector<std::string> names = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};
  const FileCall kinds[] = {FileCall::Read, FileCall::Write, FileCall::Seek, FileCall::Sync};
  for (FileCall kind : kinds) {
    for (long nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " call " << nth);
      WriteCatalogue(names);
      Open();
      faults::FailFileCall(kind, nth);
      int result = Fcpdel(kOwner, "B");
      const bool fired = faults::FaultFired();
      faults::Reset();
      if (!fired || result == 0) {
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(messages.calls().empty());
        EXPECT_EQ(Names(), (std::vector<std::string>{"A", "C", "D", "E", "F", "G", "H", "I"}));
        EXPECT_EQ(Index(), CountBytes(8));
        ExpectConsistent();
        Fcpquit();
        if (!fired) break;
        continue;
      }
      EXPECT_EQ(result, 1);
      ASSERT_EQ(messages.calls().size(), 1u);
      const std::string shown = messages.calls()[0].text;
      EXPECT_TRUE(shown == kFcp012 || shown == kFcp011 || shown == kFcp001) << shown;
      EXPECT_EQ(Data(), Records(names));
      EXPECT_EQ(Index(), CountBytes(9));
      EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E", "F", "G", "H", "I"}));
      messages.clear();
      ExpectConsistent();
      Fcpquit();
    }
  }
}

TEST_F(DeleteTest, WhenNothingCanBeWrittenNoNameFindsAnotherRecord) {
  // Every write fails from some point on, so the moves cannot be put back either: no name ever
  // finds another's record, and once the disk works again every name finds its own.
  SetStoreBlockRecords(2);
  const std::vector<std::string> names = {"G", "B", "I", "A", "E", "H", "C", "F", "D"};
  for (long nth = 1; nth <= 4; ++nth) {
    SCOPED_TRACE(nth);
    WriteCatalogue(names);
    Open();
    faults::FailFileCall(FileCall::Write, nth, /*persist=*/true);
    EXPECT_EQ(Fcpdel(kOwner, "B"), 1);
    ASSERT_EQ(messages.calls().size(), 1u);
    EXPECT_TRUE(messages.texts()[0] == kFcp011 || messages.texts()[0] == kFcp012) << messages.texts()[0];
    // The store cannot trust its table now, and builds it again from the files, or refuses.
    for (const std::string name : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) {
      const std::string stored = Stored(name);
      if (!stored.empty()) {
        EXPECT_EQ(stored.substr(0, 2), name + '\0');
      }
    }
    faults::Reset();
    messages.clear();
    ExpectConsistent();
    Fcpquit();
  }
}

TEST_F(DeleteTest, RefusedMemoryShowsInf015AndChangesNothing) {
  WriteCatalogue({"A", "B"});
  Open();
  faults::FailMemoryRequest(1);
  EXPECT_EQ(Fcpdel(kOwner, "A"), 1);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kInf015});
  EXPECT_EQ(Data(), Records({"A", "B"}));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B"}));
}

}  // namespace
