// Resequencing: the data file rewritten in name order through the work file.

#include <algorithm>
#include <random>

#include "store/detail/blocksize.h"
#include "tests/store/file_log.h"
#include "tests/store/store_fixture.h"

namespace {

using ResequenceTest = StoreTest;

TEST_F(ResequenceTest, TheDataFileTakesTheTableOrder) {
  WriteCatalogue({"C", "A", "B"});
  Open();
  EXPECT_EQ(FcpSeq(kOwner, kHome), 1);
  // The second argument of each record is the slot it was written to at first: C, A, B took slots
  // 0, 1, 2, so sorted order reads 1, 2, 0. A record that lost its own contents on the way would
  // show the wrong digit.
  const std::string sorted = Record("A", "1") + Record("B", "2") + Record("C", "0");
  EXPECT_EQ(Data(), sorted);
  EXPECT_EQ(Work(), sorted) << "the work file is left holding the records";
  EXPECT_EQ(Index(), CountBytes(3));
  EXPECT_TRUE(messages.calls().empty());
  Reopen();
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_EQ(Stored("A"), Record("A", "1"));
  ExpectConsistent();
}

// The stale tail is two whole records and a three-byte fragment, so the file's length is no
// multiple of the record size. The count of 3 alone decides what is sorted; the work file gets
// those three records and nothing of the tail.
TEST_F(ResequenceTest, SlotsBehindTheCountKeepTheirBytes) {
  const std::string stale = Record("OLD", "x") + Record("OLDER", "y") + "cut";
  WriteFiles(Records({"Z", "Y", "X"}) + stale, CountBytes(3));
  Open();
  EXPECT_EQ(FcpSeq(kOwner, kHome), 1);
  EXPECT_EQ(Data(), Record("X", "2") + Record("Y", "1") + Record("Z", "0") + stale);
  EXPECT_EQ(Work(), Record("X", "2") + Record("Y", "1") + Record("Z", "0"));
}

TEST_F(ResequenceTest, AnEmptyCatalogueLeavesAnEmptyWorkFile) {
  home.write("tavro/compfile.tmp", "leftover");
  Open();
  // Zero here comes without a message, unlike a failed resequence, which also returns 0 but
  // reports once. The leftover work file is still emptied.
  EXPECT_EQ(FcpSeq(kOwner, kHome), 0);
  EXPECT_TRUE(home.exists("tavro/compfile.tmp"));
  EXPECT_EQ(Work(), "");
  EXPECT_EQ(Data(), std::string(30, '\0'));
  EXPECT_TRUE(messages.calls().empty());
}

TEST_F(ResequenceTest, AnOrderedFileIsRewrittenAsItWas) {
  WriteCatalogue({"B", "A", "D", "C"});
  Open();
  ASSERT_EQ(FcpSeq(kOwner, kHome), 1);
  const std::string once = Data();
  Reopen();
  ASSERT_EQ(FcpSeq(kOwner, kHome), 1);
  EXPECT_EQ(Data(), once);
}

// The digits show where each record came from. The empty name lands behind A, not in front as
// plain byte order would put it, and the two DUP records keep their earlier order, slot 0 before
// slot 3.
TEST_F(ResequenceTest, RecordsTravelWholeBadrecAndEqualNamesIncluded) {
  WriteFiles(Record("DUP", "0") + Record("", "1") + Record("ABCDEFGHI", "2") + Record("DUP", "3") +
                 Record("A", "4"),
             CountBytes(5));
  Open();
  ASSERT_EQ(FcpSeq(kOwner, kHome), 1);
  EXPECT_EQ(Data(), Record("A", "4") + Record("", "1") + Record("ABCDEFGHI", "2") + Record("DUP", "0") +
                        Record("DUP", "3"));
}

TEST_F(ResequenceTest, ManyRecordsAcrossBlocksAndWindows) {
  SetStoreBlockRecords(3);  // windows of 96 records
  std::vector<std::string> names;
  // 250 records make two full windows of 96 and a last one of 58, which also ends in a partial
  // block. Names of equal length sort as text just as they do by number.
  for (int i = 0; i < 250; ++i) names.push_back("R" + std::to_string(1000 + i));
  std::mt19937 random(7);
  std::shuffle(names.begin(), names.end(), random);
  WriteCatalogue(names);
  Open();
  ASSERT_EQ(FcpSeq(kOwner, kHome), 1);
  std::vector<std::string> sorted = names;
  std::sort(sorted.begin(), sorted.end());
  std::string expected;
  for (const std::string& name : sorted) {
    std::size_t slot = std::find(names.begin(), names.end(), name) - names.begin();
    expected += Record(name, std::to_string(slot));
  }
  EXPECT_EQ(Data(), expected);
  EXPECT_EQ(Work(), expected);
}

TEST_F(ResequenceTest, TheWorkFileAndItsJournalAreOnDiskBeforeTheDataFileIsRewritten) {
  WriteCatalogue({"C", "A", "B"});
  Open();
  // The log starts after the opening, so only the resequence's own file calls are compared.
  FileLog log;
  ASSERT_EQ(FcpSeq(kOwner, kHome), 1);
  EXPECT_EQ(log.Runs(), (std::vector<std::string>{
                            "write compfile.tmp", "sync compfile.tmp",                 // the records in order
                            "write compfile.jnl", "sync compfile.jnl", "sync folder",  // the intent, whole
                            "write compfile.gen",  // raised while readers are out, before anything moves
                            "write compfile.dat", "sync compfile.dat",                 // copied back in place
                            "write compfile.jnl", "sync compfile.jnl",                 // the journal made void
                            "write compfile.gen",
                        }));
  // The journal is voided and synced before it goes, so one that outlives a failed removal cannot
  // set off another copy.
  EXPECT_FALSE(home.exists("tavro/compfile.jnl"));
}

TEST_F(ResequenceTest, AFailedResequenceIsFinishedOrLeftUntouched) {
  // A failure before the journal is whole leaves the data file untouched; one after it leaves a
  // data file that the next opening finishes from the work file. Either way every name finds its
  // own record, and the slots behind the count keep their bytes.
  SetStoreBlockRecords(2);
  const std::vector<std::string> names = {"E", "B", "D", "A", "C"};
  const std::string stale = Record("STALE");
  const std::string sorted =
      Record("A", "3") + Record("B", "1") + Record("C", "4") + Record("D", "2") + Record("E", "0") + stale;
  const FileCall kinds[] = {FileCall::Open,  FileCall::Create, FileCall::Read,  FileCall::Write,
                            FileCall::Seek, FileCall::Sync,   FileCall::Rename};
  // Kind -1 fails memory requests, the others one kind of file call. For each, nth moves the
  // failure one call later until a run ends without reaching it.
  for (int kind = -1; kind < static_cast<int>(std::size(kinds)); ++kind) {
    for (long nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " call " << nth);
      WriteFiles(Records(names) + stale, CountBytes(5));
      Open();
      if (kind < 0) faults::FailMemoryRequest(nth); else faults::FailFileCall(kinds[kind], nth);
      int result = FcpSeq(kOwner, kHome);
      // Read before the reset, and kept apart from the result, since the loop must go on even if a
      // resequence succeeds despite a fault.
      const bool fired = faults::FaultFired();
      faults::Reset();
      // Noted before the reopening, which removes the journal.
      const bool pending = home.exists("tavro/compfile.jnl");
      if (result == 1) {
        EXPECT_TRUE(messages.calls().empty());
        EXPECT_EQ(Data(), sorted);
      } else {
        EXPECT_EQ(messages.calls().size(), 1u);
        // With a journal still there the data file may be half copied, so its bytes are checked
        // only after the reopening.
        if (!pending) {
          EXPECT_EQ(Data(), Records(names) + stale);
        }
      }
      messages.clear();
      Reopen();
      if (pending) {
        EXPECT_EQ(Data(), sorted) << "the opening finished the copy from the work file";
      }
      EXPECT_FALSE(home.exists("tavro/compfile.jnl"));
      EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C", "D", "E"}));
      ExpectConsistent();
      Fcpquit();
      if (!fired) break;
    }
  }
}

}  // namespace
