// Adding entries, alone and in batches, and what a failed add leaves behind.

#include "store/detail/blocksize.h"
#include "tests/store/file_log.h"
#include "tests/store/store_fixture.h"

namespace {

using AddTest = StoreTest;

TEST_F(AddTest, AddsAppendRecordsAndCountThem) {
  Open();
  EXPECT_EQ(Add("C"), 0);
  EXPECT_EQ(Data(), Record("C")) << "the first record overwrites the new file's slot";
  EXPECT_EQ(Index(), CountBytes(1));
  EXPECT_EQ(Add("A"), 0);
  EXPECT_EQ(Add("B"), 0);
  EXPECT_EQ(Data(), Record("C") + Record("A") + Record("B"));
  EXPECT_EQ(Index(), CountBytes(3));
  EXPECT_EQ(Fcpcount(), 3);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "C"}));
  EXPECT_TRUE(messages.calls().empty());
  ExpectConsistent();
}

TEST_F(AddTest, ANameAlreadyCataloguedIsNotAddedAgain) {
  WriteCatalogue({"B", "A"});
  Open();
  recform sameName = Rec("A", "BMP", "09/09/99");
  EXPECT_EQ(Fcpadd(kOwner, &sameName, 0), 1) << "only the name decides";
  EXPECT_EQ(Data(), Records({"B", "A"}));
  EXPECT_EQ(Index(), CountBytes(2));
}

TEST_F(AddTest, ABatchNeverCataloguesANameTwice) {
  // A walk of the unsorted tail that stopped early used to miss a batch's own adds, so that
  // "A, A over M" added A twice; every add now sees the batch's earlier adds.
  struct Case {
    const char* what;
    std::vector<std::string> catalogue;
    std::vector<std::string> batch;
    std::vector<int> results;
    std::vector<std::string> names;
  } cases[] = {
      {"A, A over M", {"M"}, {"A", "A"}, {0, 1}, {"A", "M"}},
      {"Z, Z over B", {"B"}, {"Z", "Z"}, {0, 1}, {"B", "Z"}},
      {"repeats in a new catalogue", {}, {"C", "A", "C", "B", "A"}, {0, 0, 1, 0, 1}, {"A", "B", "C"}},
      {"a batch name already catalogued", {"K"}, {"Q", "K", "Q"}, {0, 1, 1}, {"K", "Q"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteCatalogue(c.catalogue);
    Open();
    std::vector<int> results;
    int more = static_cast<int>(c.batch.size());
    for (const std::string& name : c.batch) results.push_back(Add(name, --more));
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(Names(), c.names);
    ExpectConsistent();
    Fcpquit();
  }
}

TEST_F(AddTest, LookupsInTheMiddleOfABatchSeeItsAdds) {
  WriteCatalogue({"M"});
  Open();
  EXPECT_EQ(Add("Z", 3), 0);
  EXPECT_EQ(Add("A", 2), 0);
  EXPECT_EQ(Stored("A"), Record("A"));
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "M", "Z"}));
  EXPECT_EQ(Add("A", 1), 1);
  EXPECT_EQ(Add("B", 0), 0);
  EXPECT_EQ(Names(), (std::vector<std::string>{"A", "B", "M", "Z"}));
  ExpectConsistent();
}

TEST_F(AddTest, ABatchFindsItsNamesEvenWithoutMemoryForItsIndex) {
  WriteCatalogue({"M"});
  Open();
  faults::FailMemoryRequest(1, /*persist=*/true);
  std::vector<int> results;
  for (int more : {3, 2, 1, 0}) results.push_back(Add(more % 2 ? "A" : "C", more));
  EXPECT_EQ(results, (std::vector<int>{0, 0, 1, 1}));
  EXPECT_TRUE(messages.calls().empty()) << "the table is sorted at once instead";
  faults::Reset();
  ExpectConsistent();
}

TEST_F(AddTest, TheFiftyFirstAddEnlargesTheTable) {
  Open();
  faults::Reset();
  for (int i = 0; i < 50; ++i) ASSERT_EQ(Add("N" + std::to_string(i)), 0);
  EXPECT_EQ(faults::MemoryRequestsMade(), 0) << "an empty catalogue has room for 50";

  faults::FailMemoryRequest(1);
  EXPECT_EQ(Add("FULL"), 2);
  EXPECT_EQ(messages.texts(), std::vector<std::string>{kInf016});
  EXPECT_EQ(Fcpcount(), 50);
  EXPECT_EQ(Index(), CountBytes(50));
  EXPECT_EQ(Data().substr(50 * 30), Record("FULL")) << "the record stays behind the count";

  EXPECT_EQ(Add("LATER"), 0);
  EXPECT_EQ(faults::MemoryRequestsMade(), 2);
  EXPECT_EQ(Data().size(), 51u * 30) << "the next append overwrites the uncounted record";
  EXPECT_EQ(Data().substr(50 * 30), Record("LATER"));
  for (int i = 0; i < 49; ++i) ASSERT_EQ(Add("M" + std::to_string(i)), 0);
  EXPECT_EQ(faults::MemoryRequestsMade(), 2) << "room for 100";
  EXPECT_EQ(Add("M49"), 0);
  EXPECT_EQ(faults::MemoryRequestsMade(), 3);
  messages.clear();
  ExpectConsistent();
}

TEST_F(AddTest, AFailedAddIsUndoneAndShowsItsMessage) {
  // Call numbers of one add with more 0: Seek 1 and Write 1 put the record in its slot, Sync 1
  // flushes the data file, Seek 2 and Write 2 write the count, Sync 2 flushes the index file.
  struct Case {
    bool first;  // the first record of an empty catalogue
    FileCall kind;
    long nth;
    std::string message;
  } cases[] = {
      {true, FileCall::Seek, 1, kFcp002},  {true, FileCall::Write, 1, kFcp011},
      {true, FileCall::Sync, 1, kFcp011},  {true, FileCall::Seek, 2, kFcp001},
      {true, FileCall::Write, 2, kFcp001}, {true, FileCall::Sync, 2, kFcp001},
      {false, FileCall::Seek, 1, kFcp014}, {false, FileCall::Write, 1, kFcp014},
      {false, FileCall::Sync, 1, kFcp011}, {false, FileCall::Seek, 2, kFcp001},
      {false, FileCall::Write, 2, kFcp001}, {false, FileCall::Sync, 2, kFcp001},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << (c.first ? "first" : "later") << " record, kind "
                                    << static_cast<int>(c.kind) << " call " << c.nth);
    const std::vector<std::string> before = c.first ? std::vector<std::string>{} : std::vector<std::string>{"B", "D"};
    WriteCatalogue(before);
    Open();
    faults::FailFileCall(c.kind, c.nth);
    EXPECT_EQ(Add("C"), 2);
    faults::Reset();
    EXPECT_EQ(messages.texts(), std::vector<std::string>{c.message});
    EXPECT_EQ(Fcpcount(), static_cast<std::int32_t>(before.size()));
    EXPECT_EQ(Index(), CountBytes(static_cast<std::int32_t>(before.size())));
    EXPECT_EQ(Stored("C"), "") << "nothing of the failed add is in the catalogue";

    messages.clear();
    EXPECT_EQ(Add("C"), 0) << "the same add succeeds once the fault is gone";
    EXPECT_EQ(Data(), Records(before) + Record("C"));
    ExpectConsistent();
    Fcpquit();
  }
}

TEST_F(AddTest, AFailedWriteOfABatchsRecordsUndoesTheBatchAsAWhole) {
  // Block: records a block holds; fault: which write of the data file fails; results: of adds
  // A, B, C, D with more 3 to 0. A failure at the end shows at the last add; one in the middle at
  // the add that filled the block, and the batch's end, whose adds then can no longer stand,
  // fails again.
  struct Case {
    int block;
    FileCall kind;
    std::vector<int> results;
    std::vector<std::string> texts;
  } cases[] = {
      {0, FileCall::Write, {0, 0, 0, 2}, {kFcp014}},
      {0, FileCall::Seek, {0, 0, 0, 2}, {kFcp014}},
      {0, FileCall::Sync, {0, 0, 0, 2}, {kFcp011}},
      {2, FileCall::Write, {0, 2, 0, 2}, {kFcp014, kFcp014}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "block " << c.block << ", kind " << static_cast<int>(c.kind));
    SetStoreBlockRecords(c.block);
    WriteCatalogue({"M"});
    Open();
    faults::FailFileCall(c.kind, 1);
    std::vector<int> results;
    int more = 4;
    for (const char* name : {"A", "B", "C", "D"}) results.push_back(Add(name, --more));
    faults::Reset();
    EXPECT_EQ(results, c.results);
    EXPECT_EQ(messages.texts(), c.texts);
    EXPECT_EQ(FcpBatchAdded(), 0);
    EXPECT_EQ(Names(), std::vector<std::string>{"M"});
    EXPECT_EQ(Index(), CountBytes(1));
    messages.clear();
    more = 4;
    for (const char* name : {"A", "B", "C", "D"}) EXPECT_EQ(Add(name, --more), 0) << "the batch again, without the fault";
    EXPECT_EQ(Data(), Records({"M"}) + Record("A") + Record("B") + Record("C") + Record("D"));
    ExpectConsistent();
    Fcpquit();
    SetStoreBlockRecords(0);
  }
}

TEST_F(AddTest, ABatchsHeldRecordsAreFoundAndRewrittenBeforeItEnds) {
  WriteCatalogue({"M"});
  Open();
  EXPECT_EQ(Add("A", 2), 0);
  EXPECT_EQ(Stored("A"), Record("A")) << "read from the batch's memory";
  recform changed = Rec("A", "PCX", "12/31/99");
  EXPECT_EQ(Fcpchg(kOwner, &changed), 0);
  EXPECT_EQ(Add("B", 1), 0);
  EXPECT_EQ(Data(), Records({"M"})) << "nothing written before the batch ends";
  EXPECT_EQ(Add("C", 0), 0);
  EXPECT_EQ(Data(), Records({"M"}) + Record("A", "PCX", "12/31/99") + Record("B") + Record("C"));
  ExpectConsistent();
}

TEST_F(AddTest, ABatchWritesItsDataBeforeTheCountThatCoversIt) {
  WriteCatalogue({"M"});
  Open();
  FileLog log;
  EXPECT_EQ(Add("A", 2), 0);
  EXPECT_EQ(Add("B", 1), 0);
  EXPECT_EQ(Add("C", 0), 0);
  // Only the batch's end writes a count, once every record of the batch is on disk: a disk may
  // keep unflushed writes in any order, and a count written before that could outlive a crash
  // that the records it covers did not.
  EXPECT_EQ(log.Changes(), (std::vector<std::string>{
                               "write compfile.dat", "sync compfile.dat",  // A, B and C in one write, on disk,
                               "write compfile.idx", "sync compfile.idx",  // then the count,
                               "write compfile.gen",                       // then others are told
                           }));
}

TEST_F(AddTest, ABatchGoesToTheDataFileInFewWritesAndTheTableGrowsOnce) {
  // Blocks of 1,000 records: 2,500 adds in three writes, and their slots as single adds fill them.
  SetStoreBlockRecords(1000);
  WriteCatalogue({"M", "B"});
  Open();
  std::vector<std::string> names = {"M", "B"};
  const int kAdds = 2500;
  FileLog log;
  int more = kAdds + 1;
  EXPECT_EQ(Add("N0", --more), 0);
  names.push_back("N0");
  // Its first add gave the batch its room: no later add needs memory (and the tail index, refused
  // it, gives way to sorting).
  faults::FailMemoryRequest(1, /*persist=*/true);
  EXPECT_EQ(Add("B", --more), 1) << "a name already there";
  for (int i = 1; i < kAdds; ++i) {
    const std::string name = "N" + std::to_string(i * 7 % kAdds);
    EXPECT_EQ(Add(name, --more), 0);
    names.push_back(name);
  }
  faults::Reset();
  EXPECT_TRUE(messages.calls().empty());
  const std::vector<std::string> dataWrites(3, "write compfile.dat");
  std::vector<std::string> expected = dataWrites;
  expected.insert(expected.end(), {"sync compfile.dat", "write compfile.idx", "sync compfile.idx", "write compfile.gen"});
  EXPECT_EQ(log.Changes(), expected);
  EXPECT_EQ(Data(), Records(names).substr(0, 60) + [&] {
    std::string added;
    for (std::size_t i = 2; i < names.size(); ++i) added += Record(names[i]);
    return added;
  }());
  EXPECT_EQ(FcpBatchAdded(), kAdds);
  ExpectConsistent();
  SetStoreBlockRecords(0);
}

TEST_F(AddTest, AnUnfinishedBatchIsFlushedAtFcpquit) {
  Open();
  EXPECT_EQ(Add("A", 5), 0);
  FileLog log;
  Fcpquit();
  EXPECT_EQ(log.Changes(),
            (std::vector<std::string>{"write compfile.dat", "sync compfile.dat", "write compfile.idx",
                                      "sync compfile.idx", "write compfile.gen"}));
  Open();
  EXPECT_EQ(Names(), std::vector<std::string>{"A"});
}

TEST_F(AddTest, ARecordWithoutAProperNameIsAddedAsBadrec) {
  Open();
  recform unnamed = Rec("", "JPG");
  EXPECT_EQ(Fcpadd(kOwner, &unnamed, 0), 0) << "as the next opening would list it";
  EXPECT_EQ(Names(), std::vector<std::string>{"BADREC"});
  EXPECT_EQ(Data(), Record("", "JPG"));
  ExpectConsistent();
}

TEST_F(AddTest, EveryInjectedFailureInABatchLeavesAConsistentCatalogue) {
  const FileCall kinds[] = {FileCall::Read, FileCall::Write, FileCall::Seek, FileCall::Sync};
  const std::vector<std::string> batch = {"E", "B", "E", "A", "F"};
  for (int kind = -1; kind < static_cast<int>(std::size(kinds)); ++kind) {
    for (long nth = 1;; ++nth) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << " call " << nth);
      WriteCatalogue({"D", "C"});
      Open();
      faults::Reset();
      if (kind < 0) faults::FailMemoryRequest(nth); else faults::FailFileCall(kinds[kind], nth);
      std::vector<std::string> added = {"C", "D"};
      int more = static_cast<int>(batch.size());
      for (const std::string& name : batch) {
        int result = Add(name, --more);
        if (result == 0) added.push_back(name);
        EXPECT_NE(result == 2, messages.calls().empty()) << "a failure, and only a failure, shows a message";
        messages.clear();
      }
      const bool fired = faults::FaultFired();
      faults::Reset();
      // A batch whose end could not be made durable is undone as a whole.
      if (Fcpcount() == 2) added = {"C", "D"};
      std::sort(added.begin(), added.end());
      added.erase(std::unique(added.begin(), added.end()), added.end());
      EXPECT_EQ(Names(), added) << "each name added once, and no failed add";
      ExpectConsistent();
      Fcpquit();
      if (!fired) break;
    }
  }
}

}  // namespace
